/*
 * Checks three settings dialogs: auto save, default project folder and global print setup. It
 * covers their defaults, their validation when OK is pressed, and how their values reach the
 * Settings file and come back. SetUp deletes the settings file so each test starts from defaults.
 * pressOk shows a dialog, clicks OK and returns any message text shown, so a refused value shows
 * up as a non-empty string with the dialog still open.
 */
#include "app/mainwindow/TSetAutoSaveForm.h"
#include "app/mainwindow/TformGlobalPrintSetup.h"
#include "app/mainwindow/TformOption.h"
#include "core/PromptAnswers.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "support/ScriptedPrompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class SettingsDialogs : public testing::Test
{
protected:
    // Each test starts without a settings file, so the dialogs show their built-in defaults.
    void SetUp() override { QFile::remove(Settings::fileName()); }
};

// Clicks OK; a refused value shows a message whose text is returned.
template <typename Dialog>
QString pressOk(Dialog& dialog, QPushButton* ok, bool expectMessage)
{
    ScriptedPrompt prompt;
    QString message;
    if (expectMessage)
        answerMessage(prompt, message);
    // The dialog must be visible before the click, and isVisible afterwards shows whether OK
    // accepted and closed it.
    dialog.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    return message;
}

TEST_F(SettingsDialogs, AutoSaveShowsTheTimerDefaults)
{
    TSetAutoSaveForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("设置自动保存"));
    EXPECT_FALSE(form.checkUserAutoSave->isChecked());
    EXPECT_EQ(form.mode(), 0);
    EXPECT_EQ(form.LabeledEdit1->text(), QStringLiteral("2"));
    EXPECT_FALSE(form.RadioGroup1->isEnabled());
    EXPECT_FALSE(form.LabeledEdit1->isEnabled());
}

TEST_F(SettingsDialogs, AutoSaveValidatesTheInterval)
{
    struct Case
    {
        const char* interval;
        bool checked;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        {"1", true, "存盘时间间隔不合理，请重新设定。"},
        {"121", true, "存盘时间间隔不合理，请重新设定。"},
        {"abc", true, "请输入一个合理整数（2~120）。"},
        {"2.5", true, "请输入一个合理整数（2~120）。"},
        {"2", true, ""},
        {"120", true, ""},
        {"1", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        TSetAutoSaveForm form;
        form.checkUserAutoSave->setChecked(c.checked);
        form.LabeledEdit1->setText(QString::fromUtf8(c.interval));
        // A message whose first character is NUL marks a case that must be accepted.
        const bool refused = *c.message != 0;
        EXPECT_EQ(pressOk(form, form.OKBtn, refused), QString::fromUtf8(c.message));
        EXPECT_EQ(form.result(), refused ? 0 : int(QDialog::Accepted));
        // An accepted dialog closes with Accepted; a refused one stays open with result 0.
        EXPECT_EQ(form.isVisible(), refused);
    }
}

TEST_F(SettingsDialogs, AutoSaveCheckBoxEnablesAndRepairsTheInterval)
{
    TSetAutoSaveForm form;
    form.show();
    // The click lands at (8, 10) so it falls on the check box and toggles it.
    QTest::mouseClick(form.checkUserAutoSave, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(form.RadioGroup1->isEnabled());
    EXPECT_TRUE(form.LabeledEdit1->isEnabled());
    form.LabeledEdit1->setText(QStringLiteral("x"));
    QTest::mouseClick(form.checkUserAutoSave, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_FALSE(form.LabeledEdit1->isEnabled());
    // Unchecking with the invalid "x" replaces the interval with 10 and disables the edit again.
    EXPECT_EQ(form.LabeledEdit1->text(), QStringLiteral("10"));
}

TEST_F(SettingsDialogs, AutoSaveIsSavedAndReadBack)
{
    {
        TSetAutoSaveForm form;
        form.checkUserAutoSave->setChecked(true);
        form.radioItems->button(2)->setChecked(true);
        form.LabeledEdit1->setText(QStringLiteral("15"));
        // Mode 2 and interval 15 are written, then read back both from Settings and from a freshly
        // built form.
        ASSERT_TRUE(form.SaveSettings());
    }
    const Settings settings;
    EXPECT_TRUE(settings.read(SettingKeys::UseAutoSave));
    EXPECT_EQ(settings.read(SettingKeys::AutoSaveMode), 2);
    EXPECT_EQ(settings.read(SettingKeys::AutoSaveInterval), 15);
    TSetAutoSaveForm again;
    EXPECT_TRUE(again.checkUserAutoSave->isChecked());
    EXPECT_EQ(again.mode(), 2);
    EXPECT_EQ(again.LabeledEdit1->text(), QStringLiteral("15"));
    EXPECT_TRUE(again.LabeledEdit1->isEnabled());
}

TEST_F(SettingsDialogs, DefaultFolderDialogDefaultsSaveAndBrowse)
{
    {
        TformOption form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("默认工程路径"));
        EXPECT_EQ(form.edtDefaultProjectPath->text(), GetAppDir() + QStringLiteral("projects"));
        EXPECT_TRUE(form.chkRememberLastPath->isChecked());

        ScriptedPrompt prompt;
        prompt.answerFile(QStringLiteral("/srv/工程"));
        form.show();
        QTest::mouseClick(form.btnBrowser, Qt::LeftButton);
        EXPECT_EQ(form.edtDefaultProjectPath->text(), QStringLiteral("/srv/工程"));
        // An empty answer stands for a cancelled folder picker and leaves the previous path in the
        // edit.
        prompt.answerFile(QString());
        QTest::mouseClick(form.btnBrowser, Qt::LeftButton);
        EXPECT_EQ(form.edtDefaultProjectPath->text(), QStringLiteral("/srv/工程"));

        form.chkRememberLastPath->setChecked(false);
        ASSERT_TRUE(form.SaveSettings());
    }
    const Settings settings;
    EXPECT_EQ(settings.read(SettingKeys::DefaultProjectPath), QStringLiteral("/srv/工程"));
    EXPECT_FALSE(settings.read(SettingKeys::RememberLastPath));
    TformOption again;
    EXPECT_EQ(again.edtDefaultProjectPath->text(), QStringLiteral("/srv/工程"));
    EXPECT_FALSE(again.chkRememberLastPath->isChecked());
}

TEST_F(SettingsDialogs, PrintSetupShowsMillimetresAndStoresTenths)
{
    Settings().write(SettingKeys::BindingWidth, 155);
    TformGlobalPrintSetup form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("全局打印设置"));
    EXPECT_TRUE(form.chk1->isChecked());
    // Trace: the stored width 155 is shown as 15, and saving writes 15 × 10 = 150, so the dropped
    // fraction does not come back.
    EXPECT_EQ(form.edtWidth->text(), QStringLiteral("15"));
    form.chk1->setChecked(false);
    EXPECT_EQ(pressOk(form, form.OKBtn, false), QString());
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    ASSERT_TRUE(form.SaveSettings());
    const Settings settings;
    EXPECT_EQ(settings.read(SettingKeys::BindingWidth), 150);
    EXPECT_FALSE(settings.read(SettingKeys::LeaveBindingMargin));
    TformGlobalPrintSetup again;
    EXPECT_FALSE(again.chk1->isChecked());
    EXPECT_EQ(again.edtWidth->text(), QStringLiteral("15"));
}

TEST_F(SettingsDialogs, PrintSetupRefusesNegativeAndFractionalWidths)
{
    // Negative, fractional, empty and non-numeric widths all give the same message and leave the
    // dialog open.
    for (const char* width : {"-1", "2.5", "", "宽"}) {
        SCOPED_TRACE(width);
        TformGlobalPrintSetup form;
        form.edtWidth->setText(QString::fromUtf8(width));
        EXPECT_EQ(pressOk(form, form.OKBtn, true),
                  QStringLiteral("宽度应该是一个大于或者等于0的整数，请重新填写。"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), 0);
    }
}

} // namespace
