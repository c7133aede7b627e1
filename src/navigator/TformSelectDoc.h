#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>

class ProjectFile;
class QPushButton;
class QTreeWidget;

// Picks the worksheet of a project whose fields a new worksheet takes over
// ("选择参考工作表"); only a worksheet is accepted.
class TformSelectDoc : public QDialog
{
    Q_OBJECT

public:
    explicit TformSelectDoc(QWidget* parent = nullptr);

    void LoadTree(ProjectFile& project, const QList<QIcon>& images);
    void btnOKClick();
    // The key of the chosen worksheet (valid after OK).
    double SelectedPt() const;

    QTreeWidget* tvProjectStructure = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
