/*
 * Sets, keeps or removes a project's password in two steps run by Execute. When the project
 * already has a password, it must first be entered correctly in TPasswordDlg; then this dialog
 * decides the new state. The checkbox turns the two fields on and off through enableFields, and
 * OKBtnClick checks the entries before accepting. KeepsPassword tells Execute to leave the stored
 * password alone; otherwise Execute sets the typed password, or an empty one when the box is
 * unticked, and writes the project's properties at once.
 */
#include "app/mainwindow/TformProjectPassword.h"

#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/TPasswordDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TformProjectPassword::TformProjectPassword(QWidget* owner, const ProjectFile* project)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("formProjectPassword"));
    setWindowTitle(QStringLiteral("设置工程密码"));
    resize(265, 134);
    auto* layout = new QGridLayout(this);
    chkSetPassword = new QCheckBox(QStringLiteral("启用密码"), this);
    lbl1 = new QLabel(QStringLiteral("输入密码："), this);
    edtPassword = new QLineEdit(this);
    lbl2 = new QLabel(QStringLiteral("重输确认："), this);
    edtRePassword = new QLineEdit(this);
    for (QLineEdit* edit : {edtPassword, edtRePassword})
        edit->setEchoMode(QLineEdit::Password);
    OKBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    layout->addWidget(chkSetPassword, 0, 0, 1, 2);
    layout->addWidget(lbl1, 1, 0);
    layout->addWidget(edtPassword, 1, 1);
    layout->addWidget(lbl2, 2, 0);
    layout->addWidget(edtRePassword, 2, 1);
    layout->addWidget(OKBtn, 3, 0);
    layout->addWidget(CancelBtn, 3, 1);
    connect(chkSetPassword, &QCheckBox::clicked, this, &TformProjectPassword::chkSetPasswordClick);
    connect(OKBtn, &QPushButton::clicked, this, &TformProjectPassword::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // A null project counts as one without a password, so the box starts unticked and the fields
    // disabled.
    hadPassword = project && project->HasProjectPassword();
    chkSetPassword->setChecked(hadPassword);
    enableFields(hadPassword);
}

void TformProjectPassword::enableFields(bool enabled)
{
    for (QWidget* widget :
         {static_cast<QWidget*>(lbl1), static_cast<QWidget*>(lbl2),
          static_cast<QWidget*>(edtPassword), static_cast<QWidget*>(edtRePassword)})
        widget->setEnabled(enabled);
    // Disabling also empties both fields, so unticking and ticking again starts with blank entries
    // and no hidden text reaches Execute.
    if (!enabled) {
        edtPassword->clear();
        edtRePassword->clear();
    }
}

void TformProjectPassword::chkSetPasswordClick()
{
    enableFields(chkSetPassword->isChecked());
}

void TformProjectPassword::OKBtnClick()
{
    if (!chkSetPassword->isChecked()) {
        // Taking a password away is always asked, also with information boxes off.
        if (hadPassword &&
            ShowMessageBox(QStringLiteral("确认"), QStringLiteral("确实需要取消工程的密码？"),
                           MessageKind::Confirmation, MessageButton::Yes | MessageButton::No, {},
                           MessageUse::DestroysData) != MessageResult::Yes)
            return;
        accept();
        return;
    }
    // Ticked with both fields empty passes this check and later counts as keeping the password.
    // One field typed and the other empty fails it, and the first field is selected for retyping.
    if (edtPassword->text() != edtRePassword->text()) {
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("两次输入的密码不相同，请重新输入。"),
                       MessageKind::Warning, MessageButton::OK);
        edtPassword->selectAll();
        edtPassword->setFocus();
        return;
    }
    accept();
}

bool TformProjectPassword::KeepsPassword() const
{
    return chkSetPassword->isChecked() && edtPassword->text().isEmpty();
}

int TformProjectPassword::Execute(ProjectFile& project, QWidget* owner)
{
    // A wrong password ends the command before this dialog opens; cancelling the question ends it
    // too, without a message.
    if (project.HasProjectPassword()) {
        TPasswordDlg ask(owner);
        if (Prompt::current().exec(ask) != QDialog::Accepted)
            return 0;
        if (!project.CheckProjectPassword(ask.Password->text())) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("你输入的密码不正确"),
                           MessageKind::Error, MessageButton::OK);
            return 0;
        }
    }
    TformProjectPassword dialog(owner, &project);
    // Cancel and the keep case both return 0 with nothing written; for example, box ticked and
    // fields empty makes KeepsPassword true.
    if (Prompt::current().exec(dialog) != QDialog::Accepted || dialog.KeepsPassword())
        return 0;
    // Unticked passes an empty string, which drops the password. This path also runs when there
    // was no password before, so the properties are written again.
    project.SetProjectPassword(dialog.chkSetPassword->isChecked() ? dialog.edtPassword->text()
                                                                  : QString());
    // A failed write shows the project's error text as detail and returns 0.
    if (!project.WriteProperties()) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("保存工程密码失败。"),
                       MessageKind::Error, MessageButton::OK, project.ErrorText());
        return 0;
    }
    return 1;
}
