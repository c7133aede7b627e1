/*
 * Builds the main window and hands its work to helper objects made in the initializer list. Those
 * helpers handle menus and actions, tool bars, the document area, the status bar, menu commands
 * and startup, and most public methods forward to one of them. The constructor first registers the
 * window globally and opens the library tables. It then builds actions, connections, panels,
 * status bar, menus, tool bars, the front-window tracker and the timers. Finally it starts the
 * controller's auto-save and loads recent menus. The window also serves the navigator and document
 * windows through Action, a lazily made Signals object and the dock controls. The destructor saves
 * the tool bars' view settings and withdraws the registrations.
 */
#include "app/mainwindow/TformMain.h"

#include "app/mainwindow/ArchiveFailureBox.h"
#include "app/mainwindow/FrontWindow.h"
#include "app/mainwindow/MainDocumentArea.h"
#include "app/mainwindow/MainMenuActions.h"
#include "app/mainwindow/MainMenuCommands.h"
#include "app/mainwindow/MainStartup.h"
#include "app/mainwindow/MainStatusBar.h"
#include "app/mainwindow/MainToolBars.h"
#include "app/mainwindow/WorksheetToolBars.h"
#include "core/CenterController.h"
#include "core/InterfaceFont.h"
#include "core/MainWindowSignals.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TipsTable.h"
#include "core/WorksheetTarget.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Table.h"

#include <QAction>
#include <QCloseEvent>
#include <QStatusTipEvent>

// Set by the constructor. Cleared if construction fails, and cleared in the destructor only while
// it still points at that window.
TformMain* formMain = nullptr;

namespace {

constexpr int designWidth = 1060;
constexpr int designHeight = 739;

} // namespace

// Members are built in their declaration order, so commands and startup rely on documentArea,
// statusBarParts and toolBars being declared before them.
TformMain::TformMain(QWidget* parent)
    : QMainWindow(parent), menuActions(std::make_unique<MainMenuActions>(*this, *this)),
      toolBars(std::make_unique<MainToolBars>(*this, *this)),
      documentArea(std::make_unique<MainDocumentArea>(*this, *this, *this)),
      statusBarParts(std::make_unique<MainStatusBar>(*this, *this)),
      commands(std::make_unique<MainMenuCommands>(*this, *this, *this, *documentArea)),
      startup(std::make_unique<MainStartup>(*this, *this, *statusBarParts, *toolBars, *documentArea,
                                            *commands))
{
    // The controller and the recent menus reach the window through its host interface
    // while it is being built.
    formMain = this;
    MainWindowHost::install(this);
    ArchiveFailureBox::Install();
    setObjectName(QStringLiteral("formMain"));
    setWindowTitle(QStringLiteral("岱衡施工资料管理系统"));
    setFont(InterfaceFont::font(9));
    resize(designWidth, designHeight);
    // A throw here leaves the destructor unrun, so the global pointer and host registration are
    // withdrawn by hand before rethrowing. This keeps them from pointing at a half-built window.
    try {
        startup->openLibraryTables(tblSysSample, tblUserSample);
    } catch (...) {
        formMain = nullptr;
        MainWindowHost::install(nullptr);
        throw;
    }
    menuActions->createActions();
    // These actions are made by createActions, so the connections must come after it.
    connect(OfficeXPStyleAction, &QAction::triggered, this, &TformMain::officeXPStyleChanged);
    connect(actShowTips, &QAction::triggered, this, &TformMain::showTipsChanged);
    commands->connectActions();
    documentArea->createPanels();
    statusBarParts->createStatusBar();
    connect(statusBarParts.get(), &MainStatusBar::textChanged, this, &TformMain::statusTextChanged);
    menuActions->createMenus();
    toolBars->createToolBars();
    front = std::make_unique<FrontWindow>(*this, *this);
    front->Connect();
    worksheetTools = new WorksheetToolBars(*this);
    toolBars->bindViewSettings();
    statusBarParts->createTimers();
    commands->createUpdateTimer();

    controller = std::make_unique<CenterController>();
    // The controller is made only after the whole interface exists, and auto-save starts right
    // away.
    controller->SetupAutoSave();
    // Close, save and exit wait for an auto-save that its worker thread is writing.
    connect(controller.get(), &CenterController::WaitingForAutoSave, this, [this](bool waiting) {
        // true shows the waiting text as busy, and false ends the busy state with empty text.
        if (waiting)
            StartBusy(QStringLiteral("正在等待自动保存完成..."));
        else
            StopBusy(QString());
    });

    LoadRecentMenus();
    SetStatus(QStringLiteral("就绪"), 0);
    // Applies the region saved in the settings to the table names.
    ApplyRegionTableNames(Settings().read(SettingKeys::Region));
}

TformMain::~TformMain()
{
    // Runs before member destruction, while the tool bars still exist. The controller is then
    // released ahead of the other helpers.
    toolBars->saveViewSettings();
    controller.reset();
    if (formMain == this)
        formMain = nullptr;
    // Withdraws the host only if it is still this window, so a registration made by another window
    // is left alone.
    if (&MainWindowHost::current() == this)
        MainWindowHost::install(nullptr);
}

void TformMain::CheckLibrary()
{
    MainStartup::CheckLibrary();
}

QString TformMain::ProjectArgument(const QStringList& arguments)
{
    return MainStartup::ProjectArgument(arguments);
}

void TformMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The startup's first-show work runs only while shown is false.
    if (!shown)
        startup->FormShow();
}

void TformMain::closeEvent(QCloseEvent* event)
{
    // MayClose is asked first, and CloseAll is not called when it refuses. Any CloseAll result
    // other than 1 keeps the window open. Without a controller, MayClose alone decides.
    if (!MayClose() || (controller && controller->CloseAll() != 1)) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TformMain::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // The long part of a hint goes to status panel 0.
        statusBarParts->showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // When the window is activated after the first show, the tool bars' view checks are brought
    // back in line with the settings.
    if (event->type() == QEvent::WindowActivate && shown)
        toolBars->syncViewChecks();
    return QMainWindow::event(event);
}

// Status bar.

void TformMain::SetStatus(const QString& text, int progress)
{
    statusBarParts->SetStatus(text, progress);
}

void TformMain::StartBusy(const QString& text)
{
    statusBarParts->StartBusy(text);
}

void TformMain::ShowProgress(int position)
{
    statusBarParts->ShowProgress(position);
}

void TformMain::StopBusy(const QString& text)
{
    statusBarParts->StopBusy(text);
}

bool TformMain::IsBusy() const
{
    return statusBarParts->IsBusy();
}

QString TformMain::StatusText() const
{
    return statusBarParts->StatusText();
}

QString TformMain::TipText() const
{
    return statusBarParts->TipText();
}

TipsTable* TformMain::tips() const
{
    return statusBarParts->tips();
}

void TformMain::tmrTipsTimer()
{
    statusBarParts->tmrTipsTimer();
}

void TformMain::mnuPauseTipsClick()
{
    statusBarParts->mnuPauseTipsClick();
}

void TformMain::mnuNextTipClick()
{
    statusBarParts->mnuNextTipClick();
}

void TformMain::mnuPreviousTipClick()
{
    statusBarParts->mnuPreviousTipClick();
}

void TformMain::mnuViewDetailTipClick()
{
    statusBarParts->mnuViewDetailTipClick();
}

void TformMain::StatusBar1DblClick()
{
    statusBarParts->StatusBar1DblClick();
}

QString TformMain::IntToText(int value)
{
    return QString::number(value);
}

// Long steps and the commands of the menus.

void TformMain::BeginLongStep(const QString& name)
{
    commands->BeginLongStep(name);
}

void TformMain::EndLongStep()
{
    commands->EndLongStep();
}

bool TformMain::LongStepRunning() const
{
    return commands->LongStepRunning();
}

bool TformMain::MayClose()
{
    return commands->MayClose();
}

QString TformMain::dlgSave(const FileRequest& request)
{
    FileRequest withParent = request;
    // Works on a copy, so the caller's request is unchanged. The dialog is parented to this window
    // only when no parent was given.
    if (!withParent.parent)
        withParent.parent = this;
    return Prompt::current().saveFileName(withParent);
}

void TformMain::FileNewActionExecute()
{
    commands->FileNewActionExecute();
}

void TformMain::FileOpenActionExecute()
{
    commands->FileOpenActionExecute();
}

void TformMain::actionFileImportExecute()
{
    commands->actionFileImportExecute();
}

void TformMain::FileCloseActionExecute()
{
    commands->FileCloseActionExecute();
}

void TformMain::FileSaveActionExecut()
{
    commands->FileSaveActionExecut();
}

void TformMain::FileSaveAsActionExecute()
{
    commands->FileSaveAsActionExecute();
}

void TformMain::FileExitActionExecute()
{
    commands->FileExitActionExecute();
}

void TformMain::LoadRecentMenus()
{
    commands->LoadRecentMenus();
}

void TformMain::RecentProjectClick(const QString& fileName)
{
    commands->RecentProjectClick(fileName);
}

void TformMain::RecentDocumentClick(int index)
{
    commands->RecentDocumentClick(index);
}

void TformMain::mnuProjectPasswordClick()
{
    commands->mnuProjectPasswordClick();
}

void TformMain::mnuAutoSaveSetupClick()
{
    commands->mnuAutoSaveSetupClick();
}

void TformMain::mnuOptionClick()
{
    commands->mnuOptionClick();
}

void TformMain::mnuGlobalPrintSetupClick()
{
    commands->mnuGlobalPrintSetupClick();
}

void TformMain::mnuOpenHelpClick()
{
    commands->mnuOpenHelpClick();
}

void TformMain::mnuLiveUpdateClick()
{
    commands->mnuLiveUpdateClick();
}

void TformMain::tmrAutoUpdateTimer()
{
    commands->tmrAutoUpdateTimer();
}

void TformMain::About1Click()
{
    commands->About1Click();
}

QString TformMain::HelpFileName()
{
    return MainMenuCommands::HelpFileName();
}

QString TformMain::UpdateClientName()
{
    return MainMenuCommands::UpdateClientName();
}

// Menus and actions.

void TformMain::SetChildMenu(QMenu* menu)
{
    menuActions->SetChildMenu(menu);
}

QMenu* TformMain::ChildMenu() const
{
    return menuActions->ChildMenu();
}

void TformMain::EnableProjectActions(bool enabled)
{
    menuActions->EnableProjectActions(enabled);
}

void TformMain::EnableProjectPassword()
{
    menuActions->EnableProjectPassword();
}

// The document area and the navigator.

QWidget* TformMain::ActiveDocumentWindow()
{
    // Null before the front-window tracker is built.
    return front ? front->Window() : nullptr;
}

void TformMain::SetContent(ProjectNavigator* navigator)
{
    documentArea->SetContent(navigator);
}

void TformMain::ShowNavigator(bool show, QWidget* window)
{
    documentArea->ShowNavigator(show, window);
}

void TformMain::ShowContentActionExecute()
{
    documentArea->ShowContentActionExecute();
}

void TformMain::openedDocsPopupPopup()
{
    documentArea->openedDocsPopupPopup();
}

void TformMain::menuDocSaveClick()
{
    documentArea->menuDocSaveClick();
}

void TformMain::menuDocCloseClick()
{
    documentArea->menuDocCloseClick();
}

void TformMain::mnuSaveAllDocClick()
{
    documentArea->mnuSaveAllDocClick();
}

void TformMain::mnuCloseAllDocClick()
{
    documentArea->mnuCloseAllDocClick();
}

void TformMain::mnuDocSaveOtherClick()
{
    documentArea->mnuDocSaveOtherClick();
}

void TformMain::mnuDocCloseOtherClick()
{
    documentArea->mnuDocCloseOtherClick();
}

void TformMain::mnuCascade1Click()
{
    documentArea->mnuCascade1Click();
}

// --- What the navigator and the document windows use of the main window ---

QAction* TformMain::Action(MainAction which)
{
    // Maps each MainAction to the action or tool button the helpers created. A value outside these
    // cases gives null.
    switch (which) {
    case MainAction::FileSave:
        return FileSaveAction;
    case MainAction::FileClose:
        return FileCloseAction;
    case MainAction::ShowContent:
        return ShowContentAction;
    case MainAction::AlphaSort:
        return btnAlphaSort;
    case MainAction::AutoPreviewDoc:
        return mnuAutoPreviewDoc;
    case MainAction::AutoPreviewTemplate:
        return mnuAutoPreviewTemplate;
    case MainAction::ShowTips:
        return actShowTips;
    case MainAction::FullEdit:
        return mnuFullEdit;
    case MainAction::PrintDoc:
        return ToolButtonPrintDoc;
    case MainAction::PreviewDoc:
        return ToolButtonPreviewDoc;
    case MainAction::SaveDoc:
        return ToolButtonSaveDoc;
    case MainAction::ExportExcel:
        return toolbtnExportExcel;
    case MainAction::Undo:
        return toolbtnUndo;
    case MainAction::Cut:
        return toolbtnCut;
    case MainAction::Paste:
        return toolbtnPaste;
    case MainAction::CopyText:
        return toolbtnCopyText;
    case MainAction::ZoomIn:
        return actionZoomIn;
    case MainAction::ZoomOut:
        return actionZoomOut;
    case MainAction::ToolZoomIn:
        return btnZoomIn;
    case MainAction::ToolZoomOut:
        return btnZoomOut;
    }
    return nullptr;
}

MainWindowSignals* TformMain::Signals()
{
    // Made on first use as a child of the window, so Qt deletes it. Its connections are made once.
    // panelLeft must therefore exist before the first call.
    if (!hostSignals) {
        hostSignals = new MainWindowSignals(this);
        connect(this, &TformMain::editModeChanged, hostSignals,
                &MainWindowSignals::editModeChanged);
        connect(this, &TformMain::showTipsChanged, hostSignals,
                &MainWindowSignals::showTipsChanged);
        connect(panelLeft, &NavigatorDock::closeRequested, hostSignals,
                &MainWindowSignals::navigatorCloseRequested);
    }
    return hostSignals;
}

void TformMain::ShowNavigatorDock(bool show, QWidget* window)
{
    // The check state is set first. Showing goes straight to the navigator with the given window,
    // while hiding takes the same path as the menu command.
    ShowContentAction->setChecked(show);
    if (show)
        ShowNavigator(true, window);
    else
        ShowContentActionExecute();
}

bool TformMain::NavigatorDockVisible()
{
    return panelLeft->isVisible();
}

bool TformMain::ResizeNavigatorDock(int width)
{
    // Returns false, leaving the layout alone, while there is no dock.
    if (!panelLeft)
        return false;
    resizeDocks({panelLeft}, {width}, Qt::Horizontal);
    return true;
}

void TformMain::ShowCellFont(const CellDocument& document, int col, int row, int sheet)
{
    // Only the worksheet in front shows its cell in the tool bars.
    const WorksheetTarget* target = front ? front->Worksheet() : nullptr;
    // The document is also compared, so a cell reported from a document other than the front
    // worksheet's own leaves the tool bars unchanged.
    if (worksheetTools && target && target->TargetCell() &&
        target->TargetCell()->document() == &document)
        worksheetTools->ShowCellFont(document, col, row, sheet);
}
