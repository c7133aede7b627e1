/*
 * Builds the main window's central area: the MDI area above a strip of buttons for the open
 * worksheets, the navigator dock, and the popup menu for those buttons. It also carries out the
 * popup's save and close commands. createPanels must run before the other methods, because it
 * connects the actions and creates the widgets they reach through MainWindowParts. The popup
 * commands find their target through the popup's "Tag" property, a button index or -1, and look
 * windows up through the host's controller. Saves of several windows share one WholeFileBatch.
 */
#include "app/mainwindow/MainDocumentArea.h"

#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/NavigatorDock.h"
#include "core/CenterController.h"
#include "core/MainWindowHost.h"
#include "core/ProjectNavigator.h"
#include "core/TformWithButton.h"
#include "platform/paths/WholeFileBatch.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

// The fraction of the main window's width given to the navigator dock each time it is shown. For a
// window 1200 pixels wide, the dock is resized to 360.
constexpr double navigatorShare = 0.3;

} // namespace

MainDocumentArea::MainDocumentArea(QMainWindow& frame, MainWindowParts& parts, MainWindowHost& host)
    : frame(frame), parts(parts), host(host)
{
}

CenterController* MainDocumentArea::controller() const
{
    // The controller is asked from the host on each call and is not kept here.
    return host.Controller();
}

void MainDocumentArea::connectActions()
{
    // The actions in parts must already exist here, because createPanels calls this before it
    // builds any widget.
    connect(parts.ShowContentAction, &QAction::triggered, this,
            &MainDocumentArea::ShowContentActionExecute);
    connect(parts.menuDocSave, &QAction::triggered, this, &MainDocumentArea::menuDocSaveClick);
    connect(parts.menuDocClose, &QAction::triggered, this, &MainDocumentArea::menuDocCloseClick);
    connect(parts.mnuSaveAllDoc, &QAction::triggered, this, &MainDocumentArea::mnuSaveAllDocClick);
    connect(parts.mnuCloseAllDoc, &QAction::triggered, this,
            &MainDocumentArea::mnuCloseAllDocClick);
    connect(parts.mnuDocSaveOther, &QAction::triggered, this,
            &MainDocumentArea::mnuDocSaveOtherClick);
    connect(parts.mnuDocCloseOther, &QAction::triggered, this,
            &MainDocumentArea::mnuDocCloseOtherClick);
}

void MainDocumentArea::createPanels()
{
    connectActions();
    auto* central = new QWidget(&frame);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    parts.mdiArea = new QMdiArea(central);
    parts.mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A stretch of 1 gives the MDI area all the height that the fixed 25-pixel strip below leaves.
    layout->addWidget(parts.mdiArea, 1);
    connect(parts.mnuTile1, &QAction::triggered, parts.mdiArea, &QMdiArea::tileSubWindows);
    connect(parts.mnuCascade1, &QAction::triggered, this, &MainDocumentArea::mnuCascade1Click);

    parts.panelOpenedDocs = new QFrame(central);
    parts.panelOpenedDocs->setObjectName(QStringLiteral("panelOpenedDocs"));
    // The cast holds because the widget was just created as a QFrame.
    static_cast<QFrame*>(parts.panelOpenedDocs)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    parts.panelOpenedDocs->setFixedHeight(25);
    auto* docsLayout = new QHBoxLayout(parts.panelOpenedDocs);
    docsLayout->setContentsMargins(0, 0, 0, 0);
    docsLayout->setSpacing(0);
    auto* label = new QLabel(QStringLiteral(" 打开工作表(红色需要保存)： "), parts.panelOpenedDocs);
    label->setObjectName(QStringLiteral("Label1"));
    label->setMinimumWidth(168);
    label->setAlignment(Qt::AlignCenter);
    docsLayout->addWidget(label);
    parts.docsScroller = new QScrollArea(parts.panelOpenedDocs);
    parts.docsScroller->setObjectName(QStringLiteral("PageScroller1"));
    parts.docsScroller->setFrameShape(QFrame::NoFrame);
    // The strip is a single row of buttons, so only horizontal scrolling is allowed.
    parts.docsScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Buttons are placed by CenterController::LayoutDocButtons, which also sets the width.
    parts.panelDocs = new QWidget;
    // The widget has no parent when created. setWidget then makes the scroll area its owner.
    parts.panelDocs->setObjectName(QStringLiteral("panelDocs"));
    parts.panelDocs->setFixedHeight(23);
    parts.docsScroller->setWidget(parts.panelDocs);
    docsLayout->addWidget(parts.docsScroller, 1);
    layout->addWidget(parts.panelOpenedDocs);
    frame.setCentralWidget(central);

    parts.panelLeft = new NavigatorDock(&frame);
    frame.addDockWidget(Qt::LeftDockWidgetArea, parts.panelLeft);
    // The dock starts hidden. ShowNavigator shows it, also when it is docked again after floating.
    parts.panelLeft->hide();
    connect(parts.panelLeft, &NavigatorDock::docked, this, [this] { ShowNavigator(true); });

    parts.openedDocsPopup = new QMenu(&frame);
    parts.openedDocsPopup->setObjectName(QStringLiteral("openedDocsPopup"));
    // A Tag of -1 means no button. The save and close commands then do nothing, and the commands
    // for the other windows skip no index.
    parts.openedDocsPopup->setProperty("Tag", -1);
    parts.openedDocsPopup->addActions({parts.menuDocSave, parts.menuDocClose});
    parts.openedDocsPopup->addSeparator();
    parts.openedDocsPopup->addActions({parts.mnuSaveAllDoc, parts.mnuCloseAllDoc});
    parts.openedDocsPopup->addSeparator();
    parts.openedDocsPopup->addActions({parts.mnuDocSaveOther, parts.mnuDocCloseOther});
    parts.openedDocsPopup->setDefaultAction(parts.menuDocSave);
    connect(parts.openedDocsPopup, &QMenu::aboutToShow, this,
            &MainDocumentArea::openedDocsPopupPopup);
}

void MainDocumentArea::SetContent(ProjectNavigator* navigator)
{
    parts.content = navigator;
    // The sink holds a pointer to the host and passes each status text and progress on to it.
    if (parts.content)
        parts.content->SetStatusSink(
            [sink = &host](const QString& text, int progress) { sink->SetStatus(text, progress); });
    // A navigator without a window leaves the dock's current widget in place.
    if (parts.content && parts.content->window())
        parts.panelLeft->setWidget(parts.content->window());
}

void MainDocumentArea::ShowNavigator(bool show, QWidget* window)
{
    // The dock's widget is replaced only by a different, non-null one. A null window keeps the
    // current widget.
    if (window && parts.panelLeft->widget() != window)
        parts.panelLeft->setWidget(window);
    parts.panelLeft->setVisible(show);
    if (show) {
        if (window)
            window->show();
        // The dock is resized every time it is shown, so it always comes back at navigatorShare of
        // the window's current width.
        frame.resizeDocks({parts.panelLeft}, {int(frame.width() * navigatorShare)}, Qt::Horizontal);
    }
}

void MainDocumentArea::ShowContentActionExecute()
{
    QWidget* window = parts.content ? parts.content->window() : nullptr;
    // The dock shows only while the action is checked and the navigator has a window. Without a
    // window the check mark is removed, so the action does not claim a dock that is not there.
    ShowNavigator(parts.ShowContentAction->isChecked() && window, window);
    if (!window)
        parts.ShowContentAction->setChecked(false);
}

void MainDocumentArea::openedDocsPopupPopup()
{
    const int tag = parts.openedDocsPopup->property("Tag").toInt();
    const TformWithButton* window =
        tag >= 0 ? controller()->GetButtonDocument(unsigned(tag)) : nullptr;
    // Save is enabled only when GetButtonDocument gives a window for the tag. Close is left
    // enabled, because it uses GetButtonForm.
    parts.menuDocSave->setEnabled(window != nullptr);
}

void MainDocumentArea::menuDocSaveClick()
{
    const int tag = parts.openedDocsPopup->property("Tag").toInt();
    if (tag < 0)
        return;
    // The tag is cast to unsigned only after the negative check above, so -1 never becomes a huge
    // index.
    if (TformWithButton* window = controller()->GetButtonDocument(unsigned(tag)))
        window->docSaveActionExecute(parts.menuDocSave);
}

void MainDocumentArea::menuDocCloseClick()
{
    const int tag = parts.openedDocsPopup->property("Tag").toInt();
    if (tag < 0)
        return;
    // Close looks the window up with GetButtonForm, so it also reaches buttons for which
    // GetButtonDocument gives no window to save.
    if (TformWithButton* window = controller()->GetButtonForm(unsigned(tag)))
        window->CloseWindow();
}

void MainDocumentArea::mnuSaveAllDocClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // The worksheets of a project share its work folder and its working copy: each is
        // written and synced once, at the end.
        WholeFileBatch batch;
        // DocButtonCount is read again on each step. Buttons without a document window are
        // skipped.
        for (int i = 0; i < controller()->DocButtonCount(); ++i) {
            TformWithButton* window = controller()->GetButtonDocument(unsigned(i));
            if (!window)
                continue;
            parts.statusText->setText(QStringLiteral("正在保存工作表") + window->windowTitle() +
                                      QStringLiteral("..."));
            // repaint, rather than update, draws the text at once, before the save blocks the
            // event loop.
            parts.statusText->repaint();
            // Every save receives the same batch.
            window->docSaveActionExecute(parts.mnuSaveAllDoc, &batch);
        }
    }
    // The cursor is restored only after the batch's scope has closed, so whatever the batch does
    // when destroyed also happens under the wait cursor.
    QApplication::restoreOverrideCursor();
    parts.statusText->setText(QStringLiteral("操作完成。"));
}

void MainDocumentArea::mnuCloseAllDocClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Each pass closes the window of the first button. The loop ends when no buttons are left,
    // when that button gives no window, or on the refusal checked below.
    while (controller()->DocButtonCount() > 0) {
        // The QPointer reads as null afterwards if CloseWindow deletes the window.
        QPointer<TformWithButton> window = controller()->GetButtonForm(0);
        if (!window)
            break;
        parts.statusText->setText(QStringLiteral("正在关闭工作表") + window->windowTitle() +
                                  QStringLiteral("..."));
        parts.statusText->repaint();
        // A window that refuses (its save question was cancelled) ends the command instead
        // of being asked again and again.
        if (!window->CloseWindow() && window && controller()->GetButtonForm(0) == window)
            break;
    }
    QApplication::restoreOverrideCursor();
    parts.statusText->setText(QStringLiteral("操作完成。"));
}

void MainDocumentArea::mnuDocSaveOtherClick()
{
    const int tag = parts.openedDocsPopup->property("Tag").toInt();
    // As 保存所有工作表: the work folders synced and the working copies written once.
    WholeFileBatch batch;
    // With a tag of -1 no index is skipped, so every document window is saved into the one batch.
    for (int i = 0; i < controller()->DocButtonCount(); ++i) {
        if (i == tag)
            continue;
        if (TformWithButton* window = controller()->GetButtonDocument(unsigned(i)))
            window->docSaveActionExecute(parts.mnuDocSaveOther, &batch);
    }
}

void MainDocumentArea::mnuDocCloseOtherClick()
{
    const int tag = parts.openedDocsPopup->property("Tag").toInt();
    // Closing removes buttons, so the windows are collected first.
    std::vector<QPointer<TformWithButton>> others;
    for (int i = 0; i < controller()->DocButtonCount(); ++i) {
        // GetButtonForm may give null. Such entries are skipped when closing below.
        if (i != tag)
            others.emplace_back(controller()->GetButtonForm(unsigned(i)));
    }
    for (const QPointer<TformWithButton>& window : others) {
        // A window already deleted by an earlier close in this loop reads as null and is skipped.
        if (window)
            window->CloseWindow();
    }
}

void MainDocumentArea::mnuCascade1Click()
{
    // The toolkit's cascade sizes windows by their hints, which leaves worksheets tiny:
    // each takes two thirds of the area, stepped down by one title bar.
    QList<QMdiSubWindow*> windows;
    // StackingOrder lists the bottom window first, so raising the windows in turn keeps their
    // order and ends with the last one on top.
    for (QMdiSubWindow* window : parts.mdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    }
    const QSize area = parts.mdiArea->viewport()->size();
    // For a viewport of 900 by 600, each window becomes 600 by 400. The minimum of 1 keeps an
    // empty viewport from giving zero sizes.
    const QSize size(std::max(area.width() * 2 / 3, 1), std::max(area.height() * 2 / 3, 1));
    // The step is the larger of the style's title bar height and the font height plus 8.
    const int step = std::max(frame.style()->pixelMetric(QStyle::PM_TitleBarHeight),
                              frame.fontMetrics().height() + 8);
    const int room = std::max(area.height() - size.height(), 0);
    // Worked example: 600 - 400 leaves 200 pixels. With a step of 25 that gives 8 positions, so
    // the ninth window wraps back to offset 0. At least 1 position, so the modulo below never
    // divides by zero.
    const int steps = std::max(room / step, 1);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        // showNormal comes first, so a maximized window accepts the new geometry.
        window->showNormal();
        const int offset = int(i % steps) * step;
        window->setGeometry(QRect(QPoint(offset, offset), size));
        window->raise();
    }
    if (!windows.isEmpty())
        parts.mdiArea->setActiveSubWindow(windows.last());
}
