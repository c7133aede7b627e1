#include "worksheet/TformAutoFillNumSetup.h"

#include "core/Settings.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

const QString section = QString::fromUtf8(SettingKeys::AutoFillNumbers);

} // namespace

TformAutoFillNumSetup::TformAutoFillNumSetup(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formAutoFillNumSetup"));
    setWindowTitle(QStringLiteral("自动填写数字格式设置"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setFixedSize(260, 120);

    chkAddSign = new QCheckBox(QStringLiteral("正值数据前面加“+”号"), this);
    chkAddSign->setObjectName(QStringLiteral("chkAddSign"));
    chkAddSign->setGeometry(20, 14, 220, 20);
    chkNumNewLine = new QCheckBox(QStringLiteral("数据、正负号分行填写"), this);
    chkNumNewLine->setObjectName(QStringLiteral("chkNumNewLine"));
    chkNumNewLine->setGeometry(20, 44, 220, 20);

    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(80, 82, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(170, 82, 75, 25);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const Settings settings;
    chkAddSign->setChecked(settings.ini().readBool(section, QStringLiteral("Signed"), true));
    chkNumNewLine->setChecked(
        settings.ini().readBool(section, QStringLiteral("SignNewLine"), true));
}

bool TformAutoFillNumSetup::SaveSettings() const
{
    Settings settings;
    const bool sign =
        settings.ini().writeBool(section, QStringLiteral("Signed"), chkAddSign->isChecked());
    return settings.ini().writeBool(section, QStringLiteral("SignNewLine"),
                                    chkNumNewLine->isChecked()) &&
           sign;
}
