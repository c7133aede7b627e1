/*
 * Builds the modal password prompt: a label, a masked line edit, and OK and Cancel buttons. OK is
 * the default button, so Enter accepts. After an accepted result the caller reads the text through
 * password().
 */
#include "navigator/ProjectPasswordDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ProjectPasswordDialog::ProjectPasswordDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("工程密码"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入工程密码："), this));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    // The masked echo keeps the typed characters hidden.
    Password->setEchoMode(QLineEdit::Password);
    layout->addWidget(Password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // OK closes with Accepted and Cancel with Rejected.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString ProjectPasswordDialog::password() const
{
    return Password->text();
}
