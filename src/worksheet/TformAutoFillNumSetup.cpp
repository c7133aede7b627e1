/*
 * Sets two switches for filled and typed positive values: whether a "+" is put before them and
 * whether the number and its sign go on separate lines. Both check boxes are loaded from the
 * settings section when the dialog is built. SaveSettings writes them back only when the caller
 * asks.
 */
#include "worksheet/TformAutoFillNumSetup.h"

#include "core/DialogButtons.h"
#include "core/InterfaceFont.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

const QString signSection = QString::fromUtf8(SettingKeys::AutoFillNumbers);

} // namespace

TformAutoFillNumSetup::TformAutoFillNumSetup(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formAutoFillNumSetup"));
    setWindowTitle(QStringLiteral("自动填写数字格式设置"));
    setFont(InterfaceFont::font(9));
    setFixedSize(260, 120);

    chkAddSign = new QCheckBox(QStringLiteral("正值数据前面加“+”号"), this);
    chkAddSign->setObjectName(QStringLiteral("chkAddSign"));
    chkAddSign->setGeometry(20, 14, 220, 20);
    chkNumNewLine = new QCheckBox(QStringLiteral("数据、正负号分行填写"), this);
    chkNumNewLine->setObjectName(QStringLiteral("chkNumNewLine"));
    chkNumNewLine->setGeometry(20, 44, 220, 20);

    // No OK callback is passed here, because there is nothing to validate before closing.
    const DialogButtons::OkCancel buttons = DialogButtons::placeOkCancel(this, QPoint(80, 82));
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;

    const Settings settings;
    // A missing key counts as true, so both switches start checked until they have been saved
    // once.
    chkAddSign->setChecked(settings.ini().readBool(signSection, QStringLiteral("Signed"), true));
    chkNumNewLine->setChecked(
        settings.ini().readBool(signSection, QStringLiteral("SignNewLine"), true));
}

bool TformAutoFillNumSetup::SaveSettings() const
{
    Settings settings;
    // Each write is done on its own before the && so that neither key is skipped. The result is
    // true only when both writes succeeded.
    const bool sign =
        settings.ini().writeBool(signSection, QStringLiteral("Signed"), chkAddSign->isChecked());
    return settings.ini().writeBool(signSection, QStringLiteral("SignNewLine"),
                                    chkNumNewLine->isChecked()) &&
           sign;
}
