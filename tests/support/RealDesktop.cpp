/*
 * Drives a test on an X server with a window manager. Input goes out, and answers come back,
 * through the xdotool and xprop command-line tools, which runTool runs. Results are awaited by
 * serving Qt events in QTest's waits, which by default last as long as XvfbRun::timeLeft allows.
 * runCurrentTest runs the current gtest test again through XvfbRun, handing it the variable that
 * here() reads. Window ids come from windowOf, so that a window made anew still matches the ids
 * the server reports.
 */
#include "support/RealDesktop.h"

#include "support/XvfbRun.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

constexpr char desktopVariable[] = "TOLVANE_REAL_DESKTOP";

// Waits of ms milliseconds, or as long as the run's time allows.
int patience(int ms)
{
    // untilRunEnds (-1) becomes the time left in the run; any other value is used as it is.
    return ms == RealDesktop::untilRunEnds ? XvfbRun::timeLeft() : ms;
}

QString secondsSince(QElapsedTimer waited)
{
    // Seconds to one decimal, e.g. 2360 ms gives "2.4".
    return QString::number(double(waited.elapsed()) / 1000, 'f', 1);
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // A tool is quick: it has its while even once the run's time is over.
    if (!tool.waitForFinished(std::max(XvfbRun::timeLeft(), 10000))) {
        ADD_FAILURE() << program.toStdString() << ' ' << arguments.join(u' ').toStdString()
                      << " did not finish";
        // Killed and reaped so the tool does not outlive the wait; whatever it printed so far is
        // still returned.
        tool.kill();
        tool.waitForFinished();
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The X window of widget's window as the server knows it now (a widget's own id can be
// stale once its window was made again, as for a dock widget that floats).
WId windowOf(const QWidget* widget)
{
    const QWindow* window = widget->window()->windowHandle();
    // Before the window has a native QWindow, the widget's own id is used.
    return window ? window->winId() : widget->window()->winId();
}

// The window of widget as a failure names it: its title, or its class.
std::string windowName(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QString title = window->windowTitle();
    return (title.isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                            : QLatin1Char('"') + title + QLatin1Char('"'))
               .toStdString() +
           " (0x" + QString::number(windowOf(widget), 16).toStdString() + ')';
}

} // namespace

bool RealDesktop::here()
{
    // Only the exact value "1" counts; the variable's name is what runCurrentTest hands to
    // XvfbRun::runSelfOnDesktop.
    return qEnvironmentVariable(desktopVariable) == QLatin1String("1");
}

QString RealDesktop::runCurrentTest(QSize screen)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The suite and test names joined by a dot, e.g. suite Tree and test Drag give "Tree.Drag".
    const QString name =
        QString::fromStdString(std::string(test->test_suite_name()) + '.' + test->name());
    return XvfbRun::runSelfOnDesktop(desktopVariable, name, screen);
}

QString RealDesktop::xdotool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

QPoint RealDesktop::onScreen(QTreeWidgetItem* node)
{
    QTreeWidget* tree = node->treeWidget();
    const auto place = [tree, node] {
        // In the middle: a scroll bar that comes later does not cover it.
        tree->scrollToItem(node, QAbstractItemView::PositionAtCenter);
        return tree->viewport()->mapToGlobal(tree->visualItemRect(node).center());
    };
    // A tree just filled may still move once its posted events are served, or once the
    // pointer comes over it: the pointer goes there until it stays on the node.
    QPoint at = place();
    // Up to five rounds: each moves the pointer, waits until two places in a row agree, and stops
    // once the pointer is reported at that place.
    for (int tries = 0; tries < 5; ++tries) {
        moveTo(at);
        waitFor([&] {
            // at takes the new place, and the wait ends when it equals the previous one.
            const QPoint before = std::exchange(at, place());
            return before == at;
        });
        if (QCursor::pos() == at)
            break;
    }
    // After five rounds that did not settle, the last place is returned anyway.
    return at;
}

void RealDesktop::moveTo(QPoint global)
{
    // Asked of the server: the pointer is there once the server says so.
    if (QCursor::pos() == global)
        return;
    xdotool(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    QElapsedTimer waited;
    waited.start();
    // A failure is added rather than asserted, so the test goes on with the pointer wherever it
    // ended up.
    if (!waitFor([global] { return QCursor::pos() == global; }))
        ADD_FAILURE() << "the pointer did not reach " << global.x() << ',' << global.y()
                      << " within " << secondsSince(waited).toStdString() << " s";
}

void RealDesktop::click(QPoint global)
{
    moveTo(global);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void RealDesktop::click(const QWidget* widget, QPoint at)
{
    ASSERT_NE(widget, nullptr);
    // The default (-1, -1) stands for the centre of widget's rect; ASSERT_NE returns from this
    // void function when widget is null.
    click(widget->mapToGlobal(at == QPoint(-1, -1) ? widget->rect().center() : at));
}

void RealDesktop::doubleClick(QPoint global)
{
    moveTo(global);
    // Two presses of button 1, 80 ms apart, at the point moveTo reached.
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

void RealDesktop::key(const QString& name)
{
    xdotool({QStringLiteral("key"), name});
}

bool RealDesktop::chooseMenu(const QMenuBar* bar, const QStringList& path)
{
    const QWidget* from = bar;
    QList<QAction*> actions = bar->actions();
    for (const QString& caption : path) {
        QAction* entry = nullptr;
        for (QAction* action : actions) {
            // There is no break, so the last visible action whose caption starts with caption,
            // once '&' is removed, wins; e.g. "&File" matches "Fi".
            if (action->isVisible() && QString(action->text()).remove(u'&').startsWith(caption))
                entry = action;
        }
        if (!entry) {
            ADD_FAILURE() << "no menu entry " << caption.toStdString();
            return false;
        }
        const auto* menu = qobject_cast<const QMenu*>(from);
        // The first step clicks a title in the bar; later steps click an entry in the menu that
        // the previous click opened.
        const QRect at = menu ? menu->actionGeometry(entry) : bar->actionGeometry(entry);
        click(from->mapToGlobal(at.center()));
        const QMenu* next = entry->menu();
        // A final plain entry ends the path once clicked; a final entry that holds a menu is also
        // waited for below.
        if (caption == path.last() && !next)
            return true;
        if (!next || !waitFor([next] { return next->isVisible(); })) {
            ADD_FAILURE() << "the menu " << caption.toStdString() << " did not open";
            return false;
        }
        from = next;
        actions = next->actions();
    }
    return true;
}

WId RealDesktop::activeWindow()
{
    // toULongLong gives 0 when xdotool prints nothing or no number, which is the "none" of
    // activeWindow.
    return xdotool({QStringLiteral("getactivewindow")}).toULongLong();
}

QList<WId> RealDesktop::stacking()
{
    const QString said =
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                          QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> windows;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    // Every hex id in xprop's output, in the order the property lists them.
    for (const QRegularExpressionMatch& match : id.globalMatch(said))
        windows << match.captured().toULongLong(nullptr, 16);
    return windows;
}

bool RealDesktop::above(const QWidget* upper, const QWidget* lower)
{
    const QList<WId> order = stacking();
    const qsizetype up = order.indexOf(windowOf(upper));
    const qsizetype down = order.indexOf(windowOf(lower));
    // False when either window is not in the list; a higher index lies higher, since the list runs
    // bottom to top.
    return up >= 0 && down >= 0 && up > down;
}

QString RealDesktop::title(const QWidget* widget)
{
    return xdotool({QStringLiteral("getwindowname"), QString::number(windowOf(widget))});
}

bool RealDesktop::waitFor(const std::function<bool()>& condition, int ms)
{
    return QTest::qWaitFor(condition, patience(ms));
}

testing::AssertionResult RealDesktop::waitActive(const QWidget* widget, int ms)
{
    const WId id = windowOf(widget);
    QElapsedTimer waited;
    waited.start();
    WId active = 0;
    // active keeps the last id seen, so the failure message can name it.
    if (waitFor([id, &active] { return (active = activeWindow()) == id; }, ms))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "waited " << secondsSince(waited).toStdString() << " s for the window "
           << windowName(widget) << " to become the active one; the active one is 0x" << std::hex
           << active;
}

testing::AssertionResult RealDesktop::waitExposed(const QWidget* widget, int ms)
{
    QElapsedTimer waited;
    waited.start();
    // Waits for the widget's top-level window, not for the widget itself.
    if (QTest::qWaitForWindowExposed(widget->window(), patience(ms)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "waited " << secondsSince(waited).toStdString() << " s for the window "
           << windowName(widget) << " to be shown on the screen";
}
