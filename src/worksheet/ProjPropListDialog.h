#pragma once

#include <QDialog>

class ProjectFile;
class QComboBox;
class QPushButton;

// "工程属性列表": picks the project property a cell is bound to, from the property types of
// the settings, and can add a new one.
class ProjPropListDialog : public QDialog
{
    Q_OBJECT

public:
    ProjPropListDialog(QWidget* parent, ProjectFile* project);

    QString SelectedName() const;

    QComboBox* cbbProjPropList = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAdd = nullptr;

private:
    void OkClick();
    void AddClick();

    ProjectFile* project = nullptr;
};
