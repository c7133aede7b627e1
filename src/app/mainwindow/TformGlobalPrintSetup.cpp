/*
 * Edits two settings at fixed positions: whether printouts leave a binding margin on the left, and
 * its width. The width is stored in tenths of a millimetre and shown in millimetres. OKBtnClick
 * only validates the text and accepts the dialog. Writing happens separately, in SaveSettings,
 * only when that is called.
 */
#include "app/mainwindow/TformGlobalPrintSetup.h"

#include "core/InterfaceFont.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <limits>

TformGlobalPrintSetup::TformGlobalPrintSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formGlobalPrintSetup"));
    setWindowTitle(QStringLiteral("全局打印设置"));
    setFont(InterfaceFont::font(9));
    setFixedSize(311, 108);

    chk1 = new QCheckBox(QStringLiteral("在左边留"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setGeometry(16, 20, 80, 20);
    edtWidth = new QLineEdit(this);
    edtWidth->setObjectName(QStringLiteral("edtWidth"));
    edtWidth->setGeometry(98, 19, 50, 22);
    lblUnit = new QLabel(QStringLiteral("毫米装订。"), this);
    lblUnit->setGeometry(154, 22, 100, 16);

    OKBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(136, 72, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &TformGlobalPrintSetup::OKBtnClick);

    CancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(224, 72, 75, 25);
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    const Settings settings;
    chk1->setChecked(settings.read(SettingKeys::LeaveBindingMargin));
    // The stored value is in tenths, so it is divided by 10 for display.
    edtWidth->setText(QString::number(settings.read(SettingKeys::BindingWidth) / 10));
}

bool TformGlobalPrintSetup::SaveSettings() const
{
    Settings settings;
    // The switch is always written, and any failed write turns the result false.
    bool written = settings.write(SettingKeys::LeaveBindingMargin, chk1->isChecked());
    bool isNumber = false;
    const double millimetres = edtWidth->text().trimmed().toDouble(&isNumber);
    // Converts millimetres to tenths, dropping the rest. For example, "12.37" gives 123.7, which
    // truncates to 123.
    const double tenths = std::trunc(millimetres * 10);
    // Text that is not a number, is negative or is too large for an int leaves the stored width as
    // it was.
    if (isNumber && tenths >= 0 && tenths <= std::numeric_limits<int>::max())
        written = settings.write(SettingKeys::BindingWidth, static_cast<int>(tenths)) && written;
    return written;
}

void TformGlobalPrintSetup::OKBtnClick()
{
    const QString text = edtWidth->text();
    // Only whole numbers of 0 or more pass, so through OK the tenths part is always 0. For
    // example, "15" is stored as 150.
    if (IsInteger(text) && text.trimmed().toDouble() >= 0) {
        accept();
        return;
    }
    ShowSystemMessageBox(QStringLiteral("宽度应该是一个大于或者等于0的整数，请重新填写。"),
                         TolvaneApplication::title(), QMessageBox::Critical);
    // The dialog stays open, with focus back in the width box for correction.
    edtWidth->setFocus();
}
