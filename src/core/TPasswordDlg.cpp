/*
 * Builds a small grid-laid dialog with a label over a masked password field, then OK and Cancel,
 * which accept or reject; the field's text is left for the caller to read.
 */
#include "core/TPasswordDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TPasswordDlg::TPasswordDlg(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("输入密码"));
    resize(234, 91);
    auto* layout = new QGridLayout(this);
    Label = new QLabel(QStringLiteral("请输入工程当前密码："), this);
    Label->setObjectName(QStringLiteral("Label"));
    layout->addWidget(Label, 0, 0, 1, 2);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    layout->addWidget(Password, 1, 0, 1, 2);
    OKBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    // OK is the default button, so Enter in the password field accepts.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    layout->addWidget(OKBtn, 2, 0);
    layout->addWidget(CancelBtn, 2, 1);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswordDlg::SetLabel(const QString& text)
{
    Label->setText(text);
}
