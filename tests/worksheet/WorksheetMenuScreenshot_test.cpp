// The cell context menu and the special-character dialog as the X server (Xvfb) draws them,
// side by side in one picture, for a person to check.
#include "WorksheetFixture.h"
#include "platform/cellview/TCell.h"
#include "support/XvfbRun.h"
#include "worksheet/TformDocument.h"
#include "worksheet/TformSpecialChar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Names the environment variable that ties the two runs together. XvfbRun::childTarget reads it,
// and an empty result means this is the outer run, which starts the same test again as a child
// under an X server.
constexpr char childVariable[] = "TOLVANE_WORKSHEET_MENU_SCREENSHOT_FILE";

QString screenshotFile()
{
    // Both runs build the same path. The outer run hands it to runSelf and afterwards loads the
    // child's picture from it.
    return QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("worksheet-menu.png"));
}

class WorksheetMenuScreenshot : public WorksheetFixture
{
};

} // namespace

TEST_F(WorksheetMenuScreenshot, DrawnByXvfb)
{
    const QString target = XvfbRun::childTarget(childVariable);
    if (target.isEmpty()) {
        // runSelf runs only the named test in a child process with a 1280x720 screen. A false
        // result is treated as Xvfb being absent and skips the test rather than failing it.
        if (!XvfbRun::runSelf(childVariable, screenshotFile(),
                              QStringLiteral("WorksheetMenuScreenshot.DrawnByXvfb"),
                              QSize(1280, 720)))
            GTEST_SKIP() << "Xvfb is not installed";
        const QImage picture(screenshotFile());
        ASSERT_FALSE(picture.isNull()) << "no picture at " << screenshotFile().toStdString();
        // The menu grab alone is 720 pixels wide, so a width of 600 or less means the two shots
        // were not put together.
        EXPECT_GT(picture.width(), 600);
        return;
    }

    // The child must draw through the xcb platform, so the pictures come from the X server and not
    // from an offscreen platform.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TformDocument window(nullptr, 1, worksheetPt, project.get());
    ASSERT_TRUE(window.LoadDocument());
    window.setGeometry(0, 0, 720, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, XvfbRun::timeLeft()));
    // Makes cell (2,7) current, so the context menu opens on the cell the event below is aimed at.
    window.docCell->MoveToCell(2, 7);

    // The menu runs its own loop: the picture is taken from inside it.
    QPixmap menuShot;
    // sendEvent below does not return while the menu's own loop runs. This timer fires inside that
    // loop after 300 ms, grabs the top-left 720x720 of the popup's screen and closes the popup so
    // sendEvent can return. If no popup is active, menuShot stays null and the assertion after
    // sendEvent fails.
    QTimer::singleShot(300, [&menuShot] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        menuShot = popup->screen()->grabWindow(0, 0, 0, 720, 720);
        popup->close();
    });
    const QRect cell = window.docCell->cellRect(2, 7);
    const QPoint at = cell.center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                            window.docCell->viewport()->mapToGlobal(at));
    QApplication::sendEvent(window.docCell->viewport(), &event);
    ASSERT_FALSE(menuShot.isNull()) << "the cell menu did not open";
    window.SetModified(false);
    window.hide();

    TformSpecialChar chars;
    // Tab page 3 of pgc1 is the page that ends up in the picture.
    chars.pgc1->setCurrentIndex(3);
    chars.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chars, XvfbRun::timeLeft()));
    // Gives the exposed dialog a further 200 ms to paint before its window is grabbed.
    QTest::qWait(200);
    const QPixmap dialogShot = chars.screen()->grabWindow(chars.winId());

    // The picture is the menu, a 10-pixel gap, then the dialog. It is as tall as the taller shot,
    // and the white fill shows in the gap and below the shorter one.
    QImage picture(menuShot.width() + dialogShot.width() + 10,
                   std::max(menuShot.height(), dialogShot.height()), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, menuShot);
    painter.drawPixmap(menuShot.width() + 10, 0, dialogShot);
    painter.end();
    ASSERT_TRUE(picture.save(target));
}
