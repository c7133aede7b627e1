#pragma once

#include <QDialog>

class CenterController;
class ProjectFile;
class QPushButton;
class TframeProjProp;

// "工程属性" of the main window: edits the properties of the active project. OK stores them
// in the project and its files at once and refreshes the worksheets open for editing in
// every project.
class TformProjectPropertySet : public QDialog
{
    Q_OBJECT

public:
    explicit TformProjectPropertySet(QWidget* parent = nullptr);

    void LoadProjectProperties(const ProjectFile& project);

    // The whole command on the active project: 1 stored, 0 cancelled, failed or no project.
    static int Execute(const CenterController& controller, QWidget* owner);

    TframeProjProp* frmProjProp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
