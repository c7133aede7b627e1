#pragma once

#include "app/mainwindow/MainWindowParts.h"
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
class FrontWindow;
class MainDocumentArea;
class MainMenuActions;
class MainMenuCommands;
class MainStartup;
class MainStatusBar;
class MainToolBars;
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
class QToolButton;
class Table;
class TformTips;
class TipsTable;
class WorksheetToolBars;

// The program's main window: an MDI frame for the document windows with the menus and
// tool bars, the dock panel of the navigation window on the left, the bottom bar with one
// button per open document, and the status bar with progress bar and rotating tips.
// The window wires and delegates; its jobs are done by helpers that share its widgets
// (MainWindowParts) and reach it through MainWindowHost: MainMenuActions builds the actions
// and menus, MainMenuCommands runs them, MainToolBars builds the tool bars and view
// switches, MainDocumentArea holds the MDI area, document buttons and navigator panel,
// MainStatusBar the status bar and tips, and MainStartup the library tables, the first
// showing and the command line.
class TformMain : public QMainWindow, public MainWindowHost, public MainWindowParts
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
    bool LongStepRunning() const override;
    // False, after telling the user, while a long step runs.
    bool MayClose();

    // The active document window's own menu stands in the menu bar after 文件(&F), in place
    // of the one shown before; null takes it away. A menu that is destroyed leaves the bar.
    void SetChildMenu(QMenu* menu);
    QMenu* ChildMenu() const;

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
    TipsTable* tips() const;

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

    std::unique_ptr<CenterController> controller;
    // The sample tables of the worksheet editor, open while the window lives.
    std::unique_ptr<Table> tblSysSample;
    std::unique_ptr<Table> tblUserSample;
    // The window in front, which the shared commands follow and act on.
    std::unique_ptr<FrontWindow> front;
    // The cell tool bars, zoom and edit-mode items on the worksheet in front.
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

private:
    // The window's jobs, each in a helper that works on the parts it shares with the window.
    std::unique_ptr<MainMenuActions> menuActions;
    std::unique_ptr<MainToolBars> toolBars;
    std::unique_ptr<MainDocumentArea> documentArea;
    std::unique_ptr<MainStatusBar> statusBarParts;
    std::unique_ptr<MainMenuCommands> commands;
    std::unique_ptr<MainStartup> startup;
    MainWindowSignals* hostSignals = nullptr;
};

// The one main window; null while none exists.
extern TformMain* formMain;
