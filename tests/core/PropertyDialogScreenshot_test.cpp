// A picture of the property dialog with the pick list of a row open, drawn by the X server
// (Xvfb) for a person to check.
#include "core/CustomDropDownList.h"
#include "core/PropertyDefinitions.h"
#include "core/TformProjectProperty.h"
#include "core/TframeProjProp.h"
#include "support/TestEnvironment.h"
#include "support/XvfbRun.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Set only in the child run; it carries the path where the child saves its picture.
constexpr char screenshotChildVariable[] = "TOLVANE_PROPERTY_SCREENSHOT_FILE";
const QSize screenSize(640, 480);

QString screenshotFile()
{
    return QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("property-picklist.png"));
}

} // namespace

TEST(PropertyDialogScreenshot, PickListDrawnByXvfb)
{
    // An empty target means the parent run. It starts this same test again under Xvfb at 640×480
    // and only checks the file the child wrote, skipping when Xvfb is absent.
    const QString target = XvfbRun::childTarget(screenshotChildVariable);
    if (target.isEmpty()) {
        if (!XvfbRun::runSelf(screenshotChildVariable, screenshotFile(),
                              QStringLiteral("PropertyDialogScreenshot.PickListDrawnByXvfb"),
                              screenSize))
            GTEST_SKIP() << "Xvfb is not installed";
        // A picture that loads at screenSize shows the child ran and grabbed the whole screen.
        const QImage picture(screenshotFile());
        ASSERT_FALSE(picture.isNull()) << "no picture at " << screenshotFile().toStdString();
        EXPECT_EQ(picture.size(), screenSize);
        return;
    }

    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CustomDropDownList lists;
    // The list named 单位 is the one the 施工单位 definition below points to, so row 1 gets a pick list
    // of three entries.
    ASSERT_TRUE(lists.ReplaceAll({{QStringLiteral("单位"),
                                   {QStringLiteral("第一建筑工程公司"), QStringLiteral("二建"),
                                    QStringLiteral("市政工程处")}}}));
    PropertyDefinitions::Define(QStringLiteral("工程名称"), QString());
    PropertyDefinitions::Define(QStringLiteral("施工单位"), QStringLiteral("单位"));
    PropertyDefinitions::Define(QStringLiteral("监理单位"), QString());
    TformProjectProperty page;
    page.LoadDefinitions();
    page.frmProjProp->SetRowValue(0, QStringLiteral("滨江花园二期"));
    page.move(40, 40);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, XvfbRun::timeLeft()));
    QTableWidget* grid = page.frmProjProp->vlstedtProjectProp;
    // The value's editor opens with the current cell.
    grid->setCurrentCell(1, 1);
    // setCurrentCell may already have opened the editor; otherwise editItem opens it, and the
    // combo box is then found as a child of the grid.
    if (!grid->findChild<QComboBox*>())
        grid->editItem(grid->item(1, 1));
    auto* combo = grid->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    combo->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->view()->window(), XvfbRun::timeLeft()));
    // Gives the popup time to be painted before the whole screen is grabbed.
    QTest::qWait(300);
    const QPixmap picture = page.screen()->grabWindow(0);
    ASSERT_TRUE(picture.save(target));
    combo->hidePopup();
}
