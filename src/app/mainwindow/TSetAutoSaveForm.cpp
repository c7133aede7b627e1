/*
 * Dialog that edits the auto-save settings: whether auto-save is on, which of three scopes it
 * covers and the interval in minutes. The constructor lays out fixed controls, loads the stored
 * values and greys out scope and interval while the check box is off. OK only accepts once the
 * interval is valid, and Cancel rejects. SaveSettings writes the values back separately from the
 * buttons.
 */
#include "app/mainwindow/TSetAutoSaveForm.h"

#include "core/InterfaceFont.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace {

// Inclusive interval bounds in minutes, checked only by OKBtnClick, not by SaveSettings.
constexpr int minInterval = 2;
constexpr int maxInterval = 120;

} // namespace

TSetAutoSaveForm::TSetAutoSaveForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetAutoSaveForm"));
    setWindowTitle(QStringLiteral("设置自动保存"));
    setFont(InterfaceFont::font(9));
    setFixedSize(313, 173);

    checkUserAutoSave = new QCheckBox(QStringLiteral("启用自动保存"), this);
    checkUserAutoSave->setObjectName(QStringLiteral("checkUserAutoSave"));
    checkUserAutoSave->setGeometry(12, 10, 200, 20);
    connect(checkUserAutoSave, &QCheckBox::clicked, this,
            &TSetAutoSaveForm::checkUserAutoSaveClick);

    RadioGroup1 = new QGroupBox(QStringLiteral("保存范围："), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(12, 34, 180, 96);
    radioItems = new QButtonGroup(this);
    const QStringList items{QStringLiteral("所有打开的工程"), QStringLiteral("当前打开的工程"),
                            QStringLiteral("当前文档")};
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items.at(i), RadioGroup1);
        item->setObjectName(QStringLiteral("RadioItem%1").arg(i));
        item->setGeometry(10, 20 + i * 24, 160, 20);
        radioItems->addButton(item, i);
    }

    lblInterval = new QLabel(QStringLiteral("保存时间间隔："), this);
    lblInterval->setGeometry(204, 40, 100, 16);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit1->setGeometry(204, 60, 60, 22);
    lblInterval->setBuddy(LabeledEdit1);
    lblMinutes = new QLabel(QStringLiteral("分钟"), this);
    lblMinutes->setGeometry(270, 63, 36, 16);

    OKBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(136, 140, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &TSetAutoSaveForm::OKBtnClick);

    CancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(224, 140, 75, 25);
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The same keys and defaults as the auto-save timer.
    const Settings settings;
    checkUserAutoSave->setChecked(settings.read(SettingKeys::UseAutoSave));
    const int storedMode = settings.read(SettingKeys::AutoSaveMode);
    // button() gives null for an id outside 0..2 (a stored 5 or -1, say), so the first scope is
    // checked instead.
    QAbstractButton* modeItem = radioItems->button(storedMode);
    (modeItem ? modeItem : radioItems->button(0))->setChecked(true);
    LabeledEdit1->setText(QString::number(settings.read(SettingKeys::AutoSaveInterval)));
    // Runs after loading so the enabled state matches the stored check box.
    enableControls();
}

int TSetAutoSaveForm::mode() const
{
    // checkedId() is -1 when no button is checked; it is mapped to the first scope.
    return std::max(0, radioItems->checkedId());
}

bool TSetAutoSaveForm::SaveSettings() const
{
    Settings settings;
    // The && stops early: if the first write fails, the mode is not written.
    bool written = settings.write(SettingKeys::UseAutoSave, checkUserAutoSave->isChecked()) &&
                   settings.write(SettingKeys::AutoSaveMode, mode());
    bool isNumber = false;
    const int interval = LabeledEdit1->text().trimmed().toInt(&isNumber);
    // The interval write comes first in the expression, so it runs even after an earlier failure.
    // Text that is not a number keeps the stored interval, and no range check is made here.
    if (isNumber)
        written = settings.write(SettingKeys::AutoSaveInterval, interval) && written;
    return written;
}

void TSetAutoSaveForm::enableControls()
{
    RadioGroup1->setEnabled(checkUserAutoSave->isChecked());
    LabeledEdit1->setEnabled(checkUserAutoSave->isChecked());
}

void TSetAutoSaveForm::checkUserAutoSaveClick()
{
    enableControls();
    // Turning auto-save off leaves no unusable text behind: text that IsInteger rejects becomes
    // 10.
    if (!checkUserAutoSave->isChecked() && !IsInteger(LabeledEdit1->text()))
        LabeledEdit1->setText(QStringLiteral("10"));
}

void TSetAutoSaveForm::OKBtnClick()
{
    // With auto-save off the interval is not checked at all.
    if (!checkUserAutoSave->isChecked()) {
        accept();
        return;
    }
    bool isNumber = false;
    const int interval = LabeledEdit1->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        ShowMessageBox({}, QStringLiteral("请输入一个合理整数（2~120）。"), MessageKind::Error,
                       MessageButton::OK);
        LabeledEdit1->setFocus();
        return;
    }
    // " 30 " trims to 30 and passes, while "1" or "121" parse but fail here; the edit keeps focus
    // for correction.
    if (interval < minInterval || interval > maxInterval) {
        ShowMessageBox({}, QStringLiteral("存盘时间间隔不合理，请重新设定。"), MessageKind::Warning,
                       MessageButton::OK);
        LabeledEdit1->setFocus();
        return;
    }
    accept();
}
