// Windows of the program on a desktop with a window manager: which one is on top and which
// takes the clicks and keys, as a clerk sees it.
#include "Program.h"
#include "app/mainwindow/TformTips.h"
#include "core/Settings.h"
#include "support/DesktopPrompt.h"
#include "support/RealDesktop.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DesktopWindows, TheStartTipIsOnTopAndGivesWayToAModalDialog)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    TestEnvironment::installLibrary();
    Settings().write(SettingKeys::ViewTipAtStart, true);
    Program program;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(program.main.get()));
    QPointer<TformTips> tip;
    ASSERT_TRUE(RealDesktop::waitFor([&] {
        tip = program.main->findChild<TformTips*>();
        return tip && tip->isVisible();
    }));
    // Seen at start, over the main window.
    ASSERT_TRUE(RealDesktop::waitFor(
        [&] { return QApplication::topLevelAt(tip->frameGeometry().center()) == tip; }));

    // 新建工程: the wizard comes uncovered and takes the keys.
    DesktopPrompt prompt;
    prompt.onDialog([&tip](QDialog& wizard) {
        EXPECT_TRUE(!tip || !tip->isVisible());
        EXPECT_EQ(QApplication::topLevelAt(wizard.frameGeometry().center()), &wizard);
        RealDesktop::key(QStringLiteral("Escape"));
    });
    program.main->FileNewAction->trigger();
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(RealDesktop::waitFor([&] { return !tip; }));
}

} // namespace
