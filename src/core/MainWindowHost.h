#pragma once

#include <QString>

class CellDocument;
class CenterController;
class MainWindowSignals;
class QAction;
class QMdiArea;
class QMenu;
class QWidget;
struct FileRequest;

// What the model needs of the main window: status text and progress, the busy indicator,
// the long-step mark, the save-file question, the project commands' state, the recent
// menus, the controller of the open projects and the row of document buttons. The main
// window implements it and installs itself; without one the calls do nothing, and a test
// installs a fake. No call runs pending events: a step that reports progress is never
// re-entered or has its project deleted under it.
class MainWindowHost
{
public:
    virtual ~MainWindowHost() = default;

    // Status text and progress in per cent, painted at once.
    virtual void SetStatus(const QString& text, int progress);
    // A long step without known length; StopBusy shows text with progress 0.
    virtual void StartBusy(const QString& text);
    virtual void StopBusy(const QString& text);
    virtual void ShowProgress(int position);
    // A long step runs from Begin to End (they nest); meanwhile closing a project and
    // quitting are refused. name says what runs: "导入工作表".
    virtual void BeginLongStep(const QString& name);
    virtual void EndLongStep();
    virtual bool LongStepRunning() const;
    // The save dialog of the project commands: the chosen path or empty.
    virtual QString dlgSave(const FileRequest& request);
    // The project commands are available only while a project is open.
    virtual void EnableProjectActions(bool enabled);
    // A project was opened or made: its password command becomes available.
    virtual void EnableProjectPassword();
    virtual void LoadRecentMenus();
    // The controller of the open projects, or null.
    virtual CenterController* Controller();
    // The row that holds the document buttons, the menu opened on a button (its "Tag" is
    // the button's index) and the active document window; null when there is none.
    virtual QWidget* DocButtonPanel();
    virtual QMenu* DocButtonMenu();
    virtual QWidget* ActiveDocumentWindow();

    // What the navigator and the document windows use of the main window. Without a main
    // window each call does nothing and returns null or false.

    // The actions and tool bars that the windows show, check or point at themselves.
    enum class MainAction {
        FileSave,
        FileClose,
        ShowContent,
        AlphaSort,
        AutoPreviewDoc,
        AutoPreviewTemplate,
        ShowTips,
        FullEdit,
        PrintDoc,
        PreviewDoc,
        SaveDoc,
        ExportExcel,
        Undo,
        Cut,
        Paste,
        CopyText,
        ZoomIn,
        ZoomOut,
        ToolZoomIn,
        ToolZoomOut,
    };
    virtual QAction* Action(MainAction which);
    // The main window itself and the area of its document windows.
    virtual QWidget* MainWidget();
    virtual QMdiArea* MdiArea();
    // The switches and the dock's close button, as signals.
    virtual MainWindowSignals* Signals();
    // The active document window's own menu in the menu bar (null: none) and the one shown.
    virtual void SetDocumentMenu(QMenu* menu);
    virtual QMenu* DocumentMenu();
    // The navigation window's dock: shown with window docked into it or hidden, as its
    // view switch says; whether it shows; its width (false: there is no dock).
    virtual void ShowNavigatorDock(bool show, QWidget* window);
    virtual bool NavigatorDockVisible();
    virtual bool ResizeNavigatorDock(int width);
    // The cell tool bars show the font and format of a cell.
    virtual void ShowCellFont(const CellDocument& document, int col, int row, int sheet);

    // The installed host, or one that does nothing.
    static MainWindowHost& current();
    // Installs host (null: none) and returns the one installed before.
    static MainWindowHost* install(MainWindowHost* host);
};
