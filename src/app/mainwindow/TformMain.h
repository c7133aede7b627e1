#pragma once

#include "app/mainwindow/NavigatorDock.h"
#include "core/MainWindowHost.h"
#include "core/Prompt.h"
#include "core/RecentLists.h"
#include "core/ViewSettings.h"

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class CenterController;
class ProjectNavigator;
class QAction;
class QActionGroup;
class QComboBox;
class QDockWidget;
class QLabel;
class QMdiArea;
class TformRecoveryProject;
class QMenu;
class QProgressBar;
class QScrollArea;
class QTimer;
class QToolBar;
class QToolButton;
class Table;
class TformTips;
class TipsTable;
class WorksheetToolBars;

// The program's main window: an MDI frame for the document windows with the menus and
// tool bars, the dock panel of the navigation window on the left, the bottom bar with one
// button per open document, and the status bar with progress bar and rotating tips.
class TformMain : public QMainWindow, public MainWindowHost
{
    Q_OBJECT

public:
    // Throws StartupError when a library table cannot be read.
    explicit TformMain(QWidget* parent = nullptr);
    // Throws StartupError, with a message for the user, when the library lacks a table the
    // program needs; run before the window is built.
    static void CheckLibrary();
    ~TformMain() override;

    // Status text and progress in per cent, repainted at once; no other event runs
    // meanwhile, so the step that reports is never re-entered.
    void SetStatus(const QString& text, int progress) override;
    // A long step without known length: the progress bar cycles until StopBusy while the
    // event loop runs.
    void StartBusy(const QString& text) override;
    // Moves the progress bar and repaints it at once; no other event runs meanwhile.
    void ShowProgress(int position) override;
    void StopBusy(const QString& text) override;
    bool IsBusy() const;
    // While a long step runs, closing a project and quitting are refused with a message.
    void BeginLongStep(const QString& name) override;
    void EndLongStep() override;
    bool LongStepRunning() const override { return !longSteps.isEmpty(); }
    // False, after telling the user, while a long step runs.
    bool MayClose();

    // The active document window's own menu stands in the menu bar after 文件(&F), in place
    // of the one shown before; null takes it away. A menu that is destroyed leaves the bar.
    void SetChildMenu(QMenu* menu);
    QMenu* ChildMenu() const { return childMenu; }

    // The project commands are available only while a project is open.
    void EnableProjectActions(bool enabled) override;
    void EnableProjectPassword() override;
    // The save dialog of the project commands, through the prompt: the chosen path or empty.
    QString dlgSave(const FileRequest& request) override;
    CenterController* Controller() override { return controller.get(); }
    QWidget* DocButtonPanel() override { return panelDocs; }
    QMenu* DocButtonMenu() override { return openedDocsPopup; }
    QWidget* ActiveDocumentWindow() override;
    // What the navigator and the document windows use of the main window.
    QAction* Action(MainAction which) override;
    QToolBar* ToolBar(MainToolBar which) override;
    QWidget* MainWidget() override { return this; }
    QMdiArea* MdiArea() override { return mdiArea; }
    MainWindowSignals* Signals() override;
    void SetDocumentMenu(QMenu* menu) override { SetChildMenu(menu); }
    QMenu* DocumentMenu() override { return ChildMenu(); }
    void ShowNavigatorDock(bool show, QWidget* window) override;
    bool NavigatorDockVisible() override;
    bool ResizeNavigatorDock(int width) override;
    void ShowCellFont(const CellDocument& document, int col, int row, int sheet) override;

    // The navigation window; the main window docks it and runs its project commands.
    void SetContent(ProjectNavigator* navigator);
    ProjectNavigator* content = nullptr;
    // Shows the left panel at 30 % of the width (with window, docked into it) or hides it.
    void ShowNavigator(bool show, QWidget* window = nullptr);
    void ShowContentActionExecute();

    void LoadRecentMenus() override;
    void RecentProjectClick(const QString& fileName);
    void RecentDocumentClick(int index);
    static QString IntToText(int value);
    // The project named on a command line, or empty: the arguments joined by blanks when
    // they end in ".kpj".
    static QString ProjectArgument(const QStringList& arguments);
    // The text of status panel 0 and of the tip panel.
    QString StatusText() const;
    QString TipText() const;
    TipsTable* tips() const { return tblTips.get(); }

    // File commands.
    void FileNewActionExecute();
    void FileOpenActionExecute();
    void actionFileImportExecute();
    void FileCloseActionExecute();
    void FileSaveActionExecut();
    void FileSaveAsActionExecute();
    void FileExitActionExecute();
    // Bottom bar pop-up, on the button at the menu's "Tag".
    void openedDocsPopupPopup();
    void menuDocSaveClick();
    void menuDocCloseClick();
    void mnuSaveAllDocClick();
    void mnuCloseAllDocClick();
    void mnuDocSaveOtherClick();
    void mnuDocCloseOtherClick();
    // Settings menu.
    void mnuProjectPasswordClick();
    void mnuAutoSaveSetupClick();
    void mnuOptionClick();
    void mnuGlobalPrintSetupClick();
    // Tips, help and updates.
    void tmrTipsTimer();
    void mnuPauseTipsClick();
    void mnuNextTipClick();
    void mnuPreviousTipClick();
    void mnuViewDetailTipClick();
    void StatusBar1DblClick();
    void mnuOpenHelpClick();
    void mnuLiveUpdateClick();
    void mnuCascade1Click();
    void tmrAutoUpdateTimer();
    void About1Click();
    // The help file and the update client, in the program folder.
    static QString HelpFileName();
    static QString UpdateClientName();

    QMdiArea* mdiArea = nullptr;
    NavigatorDock* panelLeft = nullptr;
    // The bottom bar: " 打开工作表(红色需要保存)： " and the buttons of open documents.
    QWidget* panelOpenedDocs = nullptr;
    QWidget* panelDocs = nullptr;
    QScrollArea* docsScroller = nullptr;
    QLabel* statusText = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* statusTips = nullptr;
    // Opened on a document button; its tag (property "Tag") is the button's index.
    QMenu* openedDocsPopup = nullptr;
    QMenu* pmRecentProjects = nullptr;
    QMenu* menuRecentProject = nullptr;
    QMenu* menuRecentDocument = nullptr;
    QMenu* pmTips = nullptr;
    QMenu* PMenu_DrawGridLine = nullptr;
    QMenu* PMenu_ClearGridLine = nullptr;

    QToolBar* tlbProjectAction = nullptr;
    QToolBar* tlbDocAction = nullptr;
    QToolBar* tlbEdit = nullptr;
    QToolBar* tlbCellFormat = nullptr;
    QToolBar* tlbCellBorder = nullptr;
    QToolBar* tlbCellInput = nullptr;
    QToolBar* tlbView = nullptr;
    QToolBar* tlbDocFontSize = nullptr;

    // 文件
    QAction* FileNewAction = nullptr;
    QAction* FileOpenAction = nullptr;
    QAction* FileCloseAction = nullptr;
    QAction* FileSaveAction = nullptr;
    QAction* FileSaveAsAction = nullptr;
    QAction* actionFileImport = nullptr;
    QAction* FileExitAction = nullptr;
    // 查看
    QAction* mnuViewProjectAction = nullptr;
    QAction* mnuViewDocAction = nullptr;
    QAction* mnuViewEdit = nullptr;
    QAction* mnuViewCellFormat = nullptr;
    QAction* mnuViewCellContent = nullptr;
    QAction* mnuViewCellBorder = nullptr;
    QAction* mnuViewStatusBar = nullptr;
    QAction* ShowContentAction = nullptr;
    QAction* mnuViewOpenedDocsList = nullptr;
    QAction* mnuAutoPreviewTemplate = nullptr;
    QAction* mnuAutoPreviewDoc = nullptr;
    QAction* mnuShowTrashDoc = nullptr;
    QAction* OfficeXPStyleAction = nullptr;
    QAction* actShowInformation = nullptr;
    QAction* actShowTips = nullptr;
    QAction* actionZoomIn = nullptr;
    QAction* actionZoomOut = nullptr;
    // 设置
    QAction* mnuProjectPassword = nullptr;
    QAction* mnuProjectVariant = nullptr;
    QAction* ProjectPropertyAction = nullptr;
    QAction* mnuLimitedEdit = nullptr;
    QAction* mnuFullEdit = nullptr;
    QAction* mnuSetUnitName = nullptr;
    QAction* mnuAutoEvaluateSetup = nullptr;
    QAction* mnuFrequentWodsSetup = nullptr;
    QAction* mnuAutoSaveSetup = nullptr;
    QAction* mnuCellRefFields = nullptr;
    QAction* mnuAutoFillNum = nullptr;
    QAction* mnuOption = nullptr;
    QAction* mnuGlobalPrintSetup = nullptr;
    // 窗口, 帮助
    QAction* mnuTile1 = nullptr;
    QAction* mnuCascade1 = nullptr;
    QAction* mnuLiveUpdate = nullptr;
    QAction* mnuOpenHelp = nullptr;
    QAction* About1 = nullptr;
    // Bottom bar pop-up.
    QAction* menuDocSave = nullptr;
    QAction* menuDocClose = nullptr;
    QAction* mnuSaveAllDoc = nullptr;
    QAction* mnuCloseAllDoc = nullptr;
    QAction* mnuDocSaveOther = nullptr;
    QAction* mnuDocCloseOther = nullptr;
    // Status bar tip menu.
    QAction* mnuPauseTips = nullptr;
    QAction* mnuNextTip = nullptr;
    QAction* mnuPreviousTip = nullptr;
    QAction* mnuViewDetailTip = nullptr;
    // Tool buttons that the worksheet window binds while it is active.
    QAction* ToolButtonPrintDoc = nullptr;
    QAction* ToolButtonPreviewDoc = nullptr;
    QAction* ToolButtonSaveDoc = nullptr;
    QAction* toolbtnExportExcel = nullptr;
    QAction* toolbtnUndo = nullptr;
    QAction* toolbtnCut = nullptr;
    QAction* toolbtnPaste = nullptr;
    QAction* toolbtnCopyText = nullptr;
    QComboBox* Combo_FontName = nullptr;
    QComboBox* Combo_FontSize = nullptr;
    QAction* TB_FontStyleBold = nullptr;
    QAction* TB_FontStyleItalic = nullptr;
    QAction* TB_FontStyleUnderline = nullptr;
    QAction* TB_BackColor = nullptr;
    QAction* toolbtnCellWrap = nullptr;
    QAction* TB_FontAlignLeft = nullptr;
    QAction* TB_FontAlignBet1 = nullptr;
    QAction* TB_FontAlignRight = nullptr;
    QAction* TB_FontAligntop = nullptr;
    QAction* TB_FontAlignBet2 = nullptr;
    QAction* TB_FontAlignbottom = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QToolButton* TB_DrawGridLine = nullptr;
    QToolButton* TB_ClearGridLine = nullptr;
    QAction* toolbtnSlash = nullptr;
    QAction* toolbtnAntiSlash = nullptr;
    QAction* toolbtnCircle = nullptr;
    QAction* toolbtnSanjiao = nullptr;
    QAction* btnCorrect = nullptr;
    QAction* btnWrong = nullptr;
    QAction* btnClearGraphic = nullptr;
    QAction* toolbtnClear = nullptr;
    QAction* btnAlphaSort = nullptr;
    QAction* btnZoomIn = nullptr;
    QAction* btnZoomOut = nullptr;

    QTimer* tmrTips = nullptr;
    QTimer* tmrAutoUpdate = nullptr;

    bool shown = false;
    int tipCount = 0;
    QString busyText;
    int busyCounter = 0;

    std::unique_ptr<CenterController> controller;
    // The sample tables of the worksheet editor, open while the window lives.
    std::unique_ptr<Table> tblSysSample;
    std::unique_ptr<Table> tblUserSample;
    // Behind the recent-worksheet menu, in item order.
    std::vector<RecentDocItem> recentDocs;
    // The cell tool bars, zoom and edit-mode items on the current worksheet.
    WorksheetToolBars* worksheetTools = nullptr;

signals:
    // The worksheet windows follow these switches.
    void showTipsChanged(bool show);
    void officeXPStyleChanged(bool active);
    // After the user chose 限制编辑 or 完全编辑, changed or not.
    void editModeChanged(bool full);
    // Status panel 0 shows another message.
    void statusTextChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStatusText(const QString& text);
    QPointer<QMenu> childMenu;
    QAction* makeAction(const char* name, const QString& text, const QKeySequence& shortcut = {});
    QAction* makeCheck(const char* name, const QString& text, bool checked);
    QToolBar* makeToolBar(const char* name, const QString& title);
    void openLibraryTables();
    void createActions();
    void createMenus();
    void createToolBars();
    void createPanels();
    void createStatusBar();
    void bindViewSettings();
    void FormShow();
    void applyCommandLine();
    TformRecoveryProject* offerRecovery();
    void showStartTip();
    void busyTick();
    void openProject(const QString& fileName);
    void projectOpened();
    void mnuShowTrashDocClick();
    void btnAlphaSortClick();
    bool startUpdateClient(const QStringList& arguments);
    void setTipsRunning(bool running);
    void applyTipDialogChoice(const TformTips& form, bool wasRunning);

    QTimer* busyTimer = nullptr;
    // The names of the long steps that run, innermost last.
    QStringList longSteps;
    std::unique_ptr<TipsTable> tblTips;
    ViewSettings viewSettings;
    MainWindowSignals* hostSignals = nullptr;
};

// The one main window; null while none exists.
extern TformMain* formMain;
