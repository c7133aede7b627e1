#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class QMenuBar;
class QTreeWidgetItem;

#include <gtest/gtest.h>

// A test on an X server of its own with a window manager (openbox): the pointer and the
// keys go through the server's XTest extension (xdotool), and what the server and the
// window manager say is read back: the active window, the stacking order, window titles.
// Start a test with TOLVANE_ON_REAL_DESKTOP(); the rest of it then runs on the desktop.
class RealDesktop
{
public:
    // True in the run on the desktop.
    static bool here();
    // Runs the current test once more on a desktop of its own. Empty when it ran (a desktop
    // that did not come up in time fails it), else which program the desktop needs is not
    // installed.
    static QString runCurrentTest(QSize screen);

    // The centre of node on the screen, scrolled into sight, the pointer over it once the
    // tree has laid it out where it stays.
    static QPoint onScreen(QTreeWidgetItem* node);
    // Moves the pointer to a point of the screen.
    static void moveTo(QPoint global);
    // A press and release of the left button at a point of the screen, or at a point of
    // widget (its centre by default).
    static void click(QPoint global);
    static void click(const QWidget* widget, QPoint at = QPoint(-1, -1));
    static void doubleClick(QPoint global);
    // One key by its X name: "Escape", "Return", "space".
    static void key(const QString& name);
    // Clicks through the menus of bar as a clerk does: the title path[0], then each entry
    // in turn (matched by the start of its caption, '&' left out). Whether each was found and
    // each menu opened; the last entry is clicked, and when it holds a menu, waited for.
    static bool chooseMenu(const QMenuBar* bar, const QStringList& path);

    // The window the window manager made active, 0 for none.
    static WId activeWindow();
    // Every managed window, bottom to top.
    static QList<WId> stacking();
    // Whether upper's window lies above lower's in the window manager's stacking order.
    static bool above(const QWidget* upper, const QWidget* lower);
    // The title the window manager shows for widget's window.
    static QString title(const QWidget* widget);
    // The waits' default: as long as the run's time allows.
    static constexpr int untilRunEnds = -1;
    // Serves events until condition holds or `ms` have passed (by default as long as the
    // run's time allows: XvfbRun::timeLeft); whether it held.
    static bool waitFor(const std::function<bool()>& condition, int ms = untilRunEnds);
    // Serves events until the window of widget is the active one; on failure says which
    // window was waited for, how long, and which one was active.
    static testing::AssertionResult waitActive(const QWidget* widget, int ms = untilRunEnds);
    // Serves events until the window of widget is shown on the screen; on failure says which
    // window was waited for and how long.
    static testing::AssertionResult waitExposed(const QWidget* widget, int ms = untilRunEnds);

private:
    static QString xdotool(const QStringList& arguments);
};

#define TOLVANE_ON_REAL_DESKTOP(screen)                                                            \
    if (!RealDesktop::here()) {                                                                    \
        const QString notStarted = RealDesktop::runCurrentTest(screen);                            \
        if (!notStarted.isEmpty())                                                                 \
            GTEST_SKIP() << "no desktop: " << notStarted.toStdString();                            \
        return;                                                                                    \
    }
