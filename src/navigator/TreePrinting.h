#pragma once

#include "core/NodeRec.h"
#include "platform/cellprint/CellPrintJob.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ProjectFile;
class QTreeWidgetItem;
class QWidget;

// The project tree's print commands: 打印 (one worksheet, or a ticked selection below a
// folder or template node as one job), 打印预览 (a worksheet or library template) and 套打
// (a worksheet's filled-in values for pre-printed forms). Worksheets are read from their
// files, or from their edit windows when open there; nothing is written anywhere.
class TreePrinting
{
public:
    using Status = std::function<void(const QString& text, int progress)>;

    TreePrinting(ProjectFile& project, QWidget* parent, Status status);

    void Print(const QTreeWidgetItem* node, bool showDeleted, const QList<QIcon>& images);
    void Preview(const QTreeWidgetItem* node);
    void Overlay(const QTreeWidgetItem* node);

    // The chosen nodes as one job onto a printer chosen through the prompt: worksheets,
    // and templates unless exceptTemplates, copies times over.
    CellPrintJob::Status PrintSelection(const std::vector<NodeRec>& chosen, bool exceptTemplates,
                                        int copies);

private:
    struct Item
    {
        double pt = 0;
        bool isTemplate = false;
        QString title;
    };

    // The worksheet pt, or the library template pt, as a private document prepared for print.
    std::shared_ptr<CellDocument> load(const Item& item) const;
    std::shared_ptr<CellDocument> loadWorksheet(double pt) const;
    CellPrintJob::Document printed(std::shared_ptr<CellDocument> doc, bool isTemplate) const;
    // The edit window of pt: true when there is one (mode 1 windows run command).
    bool handledByWindow(double pt, bool preview) const;
    QString titleOf(double pt) const;
    void status(const QString& text, int progress) const;

    ProjectFile& project;
    QWidget* parent;
    Status statusSink;
};
