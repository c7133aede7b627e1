/*
 * Builds a fixed-size dialog for one line of text: a prompt label, an edit field and OK/Cancel
 * buttons placed at fixed pixel positions.
 */
#include "core/TformInputQuery.h"

#include "core/InterfaceFont.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TformInputQuery::TformInputQuery(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formInputQuery"));
    setFont(InterfaceFont::font(9));
    setFixedSize(350, 95);

    lblprompt = new QLabel(this);
    lblprompt->setObjectName(QStringLiteral("lblprompt"));
    lblprompt->setGeometry(9, 8, 332, 16);
    // Plain text, so a prompt that contains markup characters is shown literally.
    lblprompt->setTextFormat(Qt::PlainText);

    edtInputString = new QLineEdit(this);
    edtInputString->setObjectName(QStringLiteral("edtInputString"));
    edtInputString->setGeometry(9, 28, 332, 22);

    OKBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(185, 60, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(266, 60, 75, 25);
    // OK is the default button and Cancel is not auto-default, so Enter in the field accepts.
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    edtInputString->setFocus();
}
