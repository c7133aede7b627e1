/*
 * Drives the navigation dock through its own title bar with synthetic presses and moves, and
 * checks floating, the stay-on-top flag, and the left-edge drop preview. It also checks re-docking
 * at about 300 pixels, the close button, and the show action that brings it back. Every test
 * starts from a 1000×700 main window whose navigator was shown through ShowContentAction. After
 * each step settle flushes posted and pending events, so the layout is current before it is
 * checked. FormDestroy's cleanup of temporary files is tested too. A floating-navigator picture is
 * saved when the test runs itself again on Xvfb.
 */
#include "NavigatorFixture.h"

#include "app/mainwindow/NavigatorDock.h"
#include "support/TestEnvironment.h"
#include "support/XvfbRun.h"

#include <QImage>
#include <QMdiArea>
#include <QRubberBand>
#include <QScreen>
#include <QToolButton>

namespace {

class NavigatorDockingTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        main->resize(1000, 700);
        // The action is checked first and its handler then run directly, so the action and the
        // dock agree from the start.
        main->ShowContentAction->setChecked(true);
        main->ShowContentActionExecute();
        settle();
        dock = main->panelLeft;
        ASSERT_TRUE(dock->isVisible());
    }

    static void settle()
    {
        // Posted events are sent first, then the remaining pending events are processed.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The title bar under the pointer at a global point.
    void moveTo(const QPoint& global)
    {
        // QTest::mouseMove needs widget-local points, so each global point is mapped into the
        // title bar, even when it lies outside the bar.
        QTest::mouseMove(dock->titleBar, dock->titleBar->mapFromGlobal(global));
    }

    // The MDI area's left edge in main-window coordinates. It is 0 when nothing sits on the left
    // and about 300 when the navigator is docked.
    int mdiLeft() const { return main->mdiArea->mapTo(main.get(), QPoint(0, 0)).x(); }

    NavigatorDock* dock = nullptr;
};

// Drawn out by its title bar the navigator floats on top and the left panel collapses;
// drawn back to the left edge it shows a quarter-width preview and docks at 30 %.
TEST_F(NavigatorDockingTest, TitleBarDragsTheNavigatorOutAndBackIn)
{
    // Docked width starts at 30 % of the 1000-pixel window, give or take 8.
    EXPECT_NEAR(dock->width(), 300, 8);
    EXPECT_GE(mdiLeft(), 295);
    QWidget* bar = dock->titleBar;
    ASSERT_GT(bar->height(), 0);
    EXPECT_EQ(dock->titleCaption->text(), QStringLiteral("导航窗口"));

    const QPoint grip = bar->rect().center();
    const QPoint start = bar->mapToGlobal(grip);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    // A two-pixel move must not start a drag.
    moveTo(start + QPoint(2, 0));
    EXPECT_FALSE(dock->isFloating()) << "a jiggle is no drag";
    const QPoint out = main->mapToGlobal(QPoint(600, 300));
    moveTo(out);
    settle();
    EXPECT_TRUE(dock->isFloating());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(dock->windowFlags() & Qt::WindowStaysOnTopHint);
    // The point grabbed on the bar stays under the pointer horizontally while floating.
    EXPECT_EQ(dock->titleBar->mapToGlobal(grip).x(), out.x());
    // Never off the screen, whatever the main window's height.
    EXPECT_TRUE(main->screen()->availableGeometry().contains(dock->frameGeometry()))
        << dock->frameGeometry().bottom() << " > " << main->screen()->availableGeometry().bottom();
    // Floating frees the left panel, so the MDI area starts at 0.
    EXPECT_EQ(mdiLeft(), 0);
    EXPECT_FALSE(dock->dropPreview->isVisible());
    // Released away from the left strip, the dock keeps floating and the show action stays ticked.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(out));
    settle();
    EXPECT_TRUE(dock->isFloating()) << "dropped away from the panel it stays floating";
    EXPECT_TRUE(main->ShowContentAction->isChecked());

    // Back over the left edge: the preview, then the panel on release.
    const QPoint again = bar->mapToGlobal(grip);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    // Moving 30 pixels first gets past the jiggle limit seen above, so a drag is under way before
    // the edge is reached.
    moveTo(again + QPoint(0, 30));
    const int top = main->centralWidget()->geometry().top();
    const QPoint edge = main->mapToGlobal(QPoint(4, top + 200));
    moveTo(edge);
    ASSERT_TRUE(dock->dropPreview->isVisible());
    // The preview is at x 0, from the central widget's top, one quarter of the window wide (250
    // for 1000) and as tall as the central widget.
    EXPECT_EQ(dock->dropPreview->geometry(),
              QRect(0, top, main->width() / 4, main->centralWidget()->height()));
    // Away again: no preview.
    moveTo(main->mapToGlobal(QPoint(500, top + 200)));
    EXPECT_FALSE(dock->dropPreview->isVisible());
    moveTo(edge);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(edge));
    settle();
    EXPECT_FALSE(dock->isFloating());
    EXPECT_FALSE(dock->dropPreview->isVisible());
    EXPECT_FALSE(dock->windowFlags() & Qt::WindowStaysOnTopHint);
    // Docking back restores about 300 pixels of width, so the MDI area again starts at 295 or
    // more.
    EXPECT_NEAR(dock->width(), 300, 8);
    EXPECT_GE(mdiLeft(), 295);
}

// A floating navigator docks again when dropped anywhere over the strip its preview shows,
// not only at the very edge.
TEST_F(NavigatorDockingTest, DropOverTheLeftQuarterDocksAgain)
{
    QWidget* bar = dock->titleBar;
    const QPoint grip = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    moveTo(main->mapToGlobal(QPoint(600, 300)));
    QTest::mouseRelease(bar, Qt::LeftButton, {},
                        bar->mapFromGlobal(main->mapToGlobal(QPoint(600, 300))));
    settle();
    ASSERT_TRUE(dock->isFloating());

    const int top = main->centralWidget()->geometry().top();
    // For a 1000-wide window this is x 220, inside the 250-pixel preview strip but not at the
    // edge.
    const QPoint inside = main->mapToGlobal(QPoint(main->width() / 4 - 30, top + 100));
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    moveTo(bar->mapToGlobal(grip) + QPoint(0, 30));
    moveTo(inside);
    EXPECT_TRUE(dock->dropPreview->isVisible());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(inside));
    settle();
    EXPECT_FALSE(dock->isFloating());
    EXPECT_NEAR(dock->width(), 300, 8);
}

// Its close button hides the navigator and unticks 导航栏; the window stays for later.
TEST_F(NavigatorDockingTest, CloseHidesTheNavigatorAndTheMenuShowsItAgain)
{
    // Runs once docked and once floating. SCOPED_TRACE labels any failure with the case.
    for (bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "docked");
        dock->setFloating(floating);
        settle();
        QTest::mouseClick(dock->btnClose, Qt::LeftButton);
        settle();
        EXPECT_FALSE(main->ShowContentAction->isChecked());
        EXPECT_FALSE(dock->isVisible());
        EXPECT_EQ(mdiLeft(), 0);
        // Closing only hides the dock: it still holds the same content widget, which is then shown
        // again.
        ASSERT_EQ(dock->widget(), content);

        main->ShowContentAction->setChecked(true);
        main->ShowContentActionExecute();
        settle();
        EXPECT_TRUE(dock->isVisible());
        EXPECT_TRUE(content->isVisible());
    }
}

TEST_F(NavigatorDockingTest, FormDestroyDeletesTheTemporaryFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("print.cll"));
    writeCll(file, {QStringLiteral("x")});
    // One file exists and one never did. FormDestroy must delete the first, cope with the second,
    // and empty the list.
    content->tempFiles << file << dir.filePath(QStringLiteral("gone-already.cll"));
    content->FormDestroy();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(content->tempFiles.isEmpty());
}

// A picture of the navigator floating over the main window, drawn by the X server.
TEST_F(NavigatorDockingTest, FloatingNavigatorScreenshot)
{
    constexpr char variable[] = "TOLVANE_NAVIGATOR_SHOT";
    const QString target = XvfbRun::childTarget(variable);
    // Same parent/child scheme as the import screenshots: the parent runs itself on a 1100×760
    // Xvfb screen and checks that the picture loads.
    if (target.isEmpty()) {
        const QString file =
            QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("navigator-floating.png"));
        if (!XvfbRun::runSelf(variable, file,
                              QStringLiteral("NavigatorDockingTest.FloatingNavigatorScreenshot"),
                              QSize(1100, 760)))
            GTEST_SKIP() << "Xvfb is not installed";
        const QImage picture(file);
        ASSERT_FALSE(picture.isNull()) << "no picture at " << file.toStdString();
        return;
    }
    // The main window is inset 100 pixels on the right and 60 at the bottom from the available
    // screen.
    main->setGeometry(main->screen()->availableGeometry().adjusted(0, 0, -100, -60));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get(), XvfbRun::timeLeft()));
    ASSERT_NE(newProject(7), nullptr);
    nodeByTitle(tree(), QStringLiteral("土建"))->setExpanded(true);
    dock->setFloating(true);
    // The floating dock is placed at (420, 120) in main-window coordinates, 280×480 in size.
    dock->setGeometry(QRect(main->mapToGlobal(QPoint(420, 120)), QSize(280, 480)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock, XvfbRun::timeLeft()));
    EXPECT_TRUE(dock->windowFlags() & Qt::WindowStaysOnTopHint);
    // Waits 400 ms for painting before the root window is grabbed into target.
    QTest::qWait(400);
    ASSERT_TRUE(main->screen()->grabWindow(0).save(target));
}

} // namespace
