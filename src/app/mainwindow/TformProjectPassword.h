#pragma once

#include <QDialog>

class ProjectFile;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Sets or removes the password of a project. The stored password is never shown: with a
// password set, the box is ticked and both fields start empty, and OK with the fields left
// empty keeps it. Only unticking the box removes it, after a question.
class TformProjectPassword : public QDialog
{
    Q_OBJECT

public:
    TformProjectPassword(QWidget* owner, const ProjectFile* project);

    // The whole command on a project: the current password first, when there is one, then
    // this dialog; the result is written to the project's files at once. 1 changed, 0 not.
    static int Execute(ProjectFile& project, QWidget* owner = nullptr);

    QCheckBox* chkSetPassword = nullptr;
    QLabel* lbl1 = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLabel* lbl2 = nullptr;
    QLineEdit* edtRePassword = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The box is ticked and no new password was typed: the password stays as it is.
    bool KeepsPassword() const;

private:
    bool hadPassword = false;
    void chkSetPasswordClick();
    void OKBtnClick();
    void enableFields(bool enabled);
};
