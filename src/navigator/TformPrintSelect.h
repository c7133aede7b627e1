#pragma once

#include "core/NodeRec.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Table;

// The print selection dialog ("选择打印"): the subtree of a node with a tick box on every
// node (ticking a node ticks its subtree), the number of copies and whether template nodes
// are printed.
class TformPrintSelect : public QDialog
{
    Q_OBJECT

public:
    explicit TformPrintSelect(const QList<QIcon>& images, QWidget* parent = nullptr);

    // The record of key and its subtree from the project table; records in the recycle bin
    // only when withDeleted. A missing key leaves the tree empty.
    void FillTree(Table& table, double key, bool withDeleted);
    // Ticked nodes in item order; only worksheets unless allKinds.
    std::vector<NodeRec> CollectChecked(bool allKinds) const;
    // The copies typed (valid after OK).
    int Copies() const;
    bool ExceptTemplates() const;

    void btnOKClick();

    QTreeWidget* tvProjectDocs = nullptr;
    QCheckBox* chkExceptTemplate = nullptr;
    QLineEdit* lbledtCount = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // More copies than a document can hold are refused.
    static constexpr int maxCopies = 999;

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const NodeRec& rec, const QString& title);

    QList<QIcon> images;
};
