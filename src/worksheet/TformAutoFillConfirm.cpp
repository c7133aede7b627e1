/*
 * Asks for the spread and the number of decimals of sample values, with both fields filled from
 * the settings section at construction ("1.0" and "0" when a key is missing). OK goes through
 * btnOKClick, which accepts only when both entries parse and fall in range. After an accepted run
 * the caller reads Range and Precision, and can call SaveSettings to store the two texts exactly
 * as typed.
 */
#include "worksheet/TformAutoFillConfirm.h"

#include "core/DialogButtons.h"
#include "core/InterfaceFont.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "worksheet/AutoNumberFill.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

const QString fillSection = QString::fromUtf8(SettingKeys::AutoFillNumbers);

} // namespace

TformAutoFillConfirm::TformAutoFillConfirm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formAutoFillConfirm"));
    setWindowTitle(QStringLiteral("样本数据设置"));
    setFont(InterfaceFont::font(9));
    setFixedSize(280, 170);

    lblRange = new QLabel(QStringLiteral("数据偏差范围（相对于标准值）："), this);
    lblRange->setGeometry(16, 10, 250, 18);
    lbledtRange = new QLineEdit(this);
    lbledtRange->setObjectName(QStringLiteral("lbledtRange"));
    lbledtRange->setGeometry(16, 30, 120, 22);
    lblRange->setBuddy(lbledtRange);
    lblPrecision = new QLabel(QStringLiteral("保留小数的位数："), this);
    lblPrecision->setGeometry(16, 60, 250, 18);
    lbledtPrecision = new QLineEdit(this);
    lbledtPrecision->setObjectName(QStringLiteral("lbledtPrecision"));
    lbledtPrecision->setGeometry(16, 80, 120, 22);
    lblPrecision->setBuddy(lbledtPrecision);
    chkOverwrite = new QCheckBox(QStringLiteral("覆盖现有值"), this);
    chkOverwrite->setObjectName(QStringLiteral("chkOverwrite"));
    chkOverwrite->setGeometry(150, 80, 120, 22);

    // The callback given for OK is btnOKClick, which calls accept only after its checks pass.
    const DialogButtons::OkCancel buttons =
        DialogButtons::placeOkCancel(this, QPoint(100, 130), [this] { btnOKClick(); });
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;

    const Settings settings;
    lbledtRange->setText(
        settings.ini().readString(fillSection, QStringLiteral("Range"), QStringLiteral("1.0")));
    lbledtPrecision->setText(
        settings.ini().readString(fillSection, QStringLiteral("Precision"), QStringLiteral("0")));
}

double TformAutoFillConfirm::Range() const
{
    return lbledtRange->text().trimmed().toDouble();
}

int TformAutoFillConfirm::Precision() const
{
    return lbledtPrecision->text().trimmed().toInt();
}

// The Range write runs first and the Precision write is evaluated before the &&, so both keys are
// written even if one fails. The result is true only when both writes succeeded.
bool TformAutoFillConfirm::SaveSettings() const
{
    Settings settings;
    const bool range =
        settings.ini().writeString(fillSection, QStringLiteral("Range"), lbledtRange->text());
    return settings.ini().writeString(fillSection, QStringLiteral("Precision"),
                                      lbledtPrecision->text()) &&
           range;
}

void TformAutoFillConfirm::Refuse(const QString& text, QLineEdit* focus)
{
    ShowMessageBox(QStringLiteral("错误"), text, MessageKind::Error, MessageButton::OK);
    // Focus goes back to the field named by the caller so the user can correct it right away.
    focus->setFocus();
}

void TformAutoFillConfirm::btnOKClick()
{
    bool rangeOk = false;
    const double range = lbledtRange->text().trimmed().toDouble(&rangeOk);
    // A specific message is shown only for a number that parses, is finite and is not positive.
    // For example, "-2" or "0" get it, while "abc" falls through to the general message below.
    if (rangeOk && std::isfinite(range) && range <= 0) {
        Refuse(QStringLiteral("偏差范围必须为一大于0的数字！"), lbledtRange);
        return;
    }
    bool precisionOk = false;
    const int precision = lbledtPrecision->text().trimmed().toInt(&precisionOk);
    // The precision message needs the range to have parsed as well. With range "abc" and precision
    // "-1", the general message wins and focus goes to the range field.
    if (rangeOk && precisionOk && precision < 0) {
        Refuse(QStringLiteral("小数位数必须为一不小于0的整数！"), lbledtPrecision);
        return;
    }
    // This catches range text that does not parse, an infinite or NaN range, precision text that
    // is not an integer ("1.5" fails toInt) and precision above MaxPrecision. Focus goes to the
    // range field even when precision is the cause.
    if (!rangeOk || !std::isfinite(range) || !precisionOk ||
        precision > AutoNumberFill::MaxPrecision) {
        Refuse(QStringLiteral("数字不合法！"), lbledtRange);
        return;
    }
    accept();
}
