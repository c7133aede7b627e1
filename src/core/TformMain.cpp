/*
 * Builds the main window: an MDI area above a scrolling bar of document buttons, a status bar
 * holding text and a progress bar, and the project actions, all starting disabled. The constructor
 * sets the global formMain before it creates the CenterController and starts its auto-save; the
 * destructor destroys the controller before clearing formMain. Progress is shown in one of two
 * ways: SetStatus with a known percentage, or StartBusy/StopBusy, between which a timer cycles the
 * bar.
 */
#include "core/TformMain.h"

#include "core/CenterController.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TformMain* formMain = nullptr;

namespace {

// Period of the busy animation in milliseconds; each tick moves the bar one step.
constexpr int busyIntervalMs = 5;

QAction* makeAction(QObject* parent, const QString& text, const QString& name)
{
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    // Every action starts disabled until EnableProjectActions turns the set on.
    action->setEnabled(false);
    return action;
}

} // namespace

TformMain::TformMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("岱衡施工资料管理系统"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdiArea = new QMdiArea(central);
    // Stretch factor 1 gives the MDI area all spare height, while the document bar keeps only its
    // own.
    layout->addWidget(mdiArea, 1);

    auto* docsBar = new QWidget(central);
    auto* docsLayout = new QHBoxLayout(docsBar);
    docsLayout->setContentsMargins(0, 0, 0, 0);
    docsLayout->addWidget(new QLabel(QStringLiteral("打开工作表(红色需要保存)："), docsBar));
    docsScroller = new QScrollArea(docsBar);
    docsScroller->setFrameShape(QFrame::NoFrame);
    docsScroller->setFixedHeight(26);
    docsScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Buttons are placed by CenterController::LayoutDocButtons, which also sets the width.
    panelDocs = new QWidget;
    panelDocs->setObjectName(QStringLiteral("panelDocs"));
    panelDocs->setFixedHeight(24);
    docsScroller->setWidget(panelDocs);
    docsLayout->addWidget(docsScroller, 1);
    layout->addWidget(docsBar);
    setCentralWidget(central);

    statusText = new QLabel(this);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setMaximumWidth(160);
    statusBar()->addWidget(statusText, 1);
    statusBar()->addPermanentWidget(progressBar);

    openedDocsPopup = new QMenu(this);
    // Starts at -1, which is no button's index.
    openedDocsPopup->setProperty("Tag", -1);

    FileCloseAction = makeAction(this, QStringLiteral("关闭工程(&C)"), "FileCloseAction");
    FileSaveAction = makeAction(this, QStringLiteral("保存工程(&S)"), "FileSaveAction");
    FileSaveAsAction = makeAction(this, QStringLiteral("工程另存为(&A)..."), "FileSaveAsAction");
    actionFileImport = makeAction(this, QStringLiteral("导入(&I)..."), "actionFileImport");
    ProjectPropertyAction =
        makeAction(this, QStringLiteral("工程属性(&P)..."), "ProjectPropertyAction");
    mnuProjectPassword = makeAction(this, QStringLiteral("工程密码(&W)..."), "mnuProjectPassword");

    busyTimer = new QTimer(this);
    busyTimer->setInterval(busyIntervalMs);
    connect(busyTimer, &QTimer::timeout, this, &TformMain::busyTick);

    // Set before the controller is created, so code running while the controller is constructed or
    // sets up auto-save can already reach this window through formMain.
    formMain = this;
    controller = std::make_unique<CenterController>();
    controller->SetupAutoSave();
}

TformMain::~TformMain()
{
    // The controller is destroyed while formMain still points here, so its teardown can still
    // reach the window.
    controller.reset();
    // Cleared only if it still points at this window, so a newer main window is not unset.
    if (formMain == this)
        formMain = nullptr;
}

void TformMain::SetStatus(const QString& text, int progress)
{
    statusText->setText(text);
    // Values outside 0..100 are clamped; for example 130 shows as 100 and -5 as 0.
    progressBar->setValue(qBound(0, progress, 100));
    // Lets the label and the bar repaint during long work on this thread; other queued events and
    // handlers may run here too.
    QApplication::processEvents();
}

void TformMain::StartBusy(const QString& text)
{
    statusText->setText(text);
    progressBar->setValue(0);
    busyTimer->start();
}

void TformMain::StopBusy(const QString& text)
{
    busyTimer->stop();
    progressBar->setValue(0);
    statusText->setText(text);
}

bool TformMain::IsBusy() const
{
    return busyTimer->isActive();
}

void TformMain::busyTick()
{
    // Counts 0 to 100 and wraps: from 100 the next tick gives 101 % 101 = 0. At 5 ms per tick, one
    // cycle takes about 505 ms.
    progressBar->setValue((progressBar->value() + 1) % 101);
}

void TformMain::EnableProjectActions(bool enabled)
{
    for (QAction* action : {FileCloseAction, FileSaveAction, FileSaveAsAction, actionFileImport,
                            ProjectPropertyAction, mnuProjectPassword})
        action->setEnabled(enabled);
}

QString TformMain::dlgSave(const FileRequest& request)
{
    FileRequest withParent = request;
    // A request without a parent is given this window as parent, so the dialog belongs to the main
    // window.
    if (!withParent.parent)
        withParent.parent = this;
    return Prompt::current().saveFileName(withParent);
}
