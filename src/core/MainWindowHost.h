#pragma once

#include <QString>

class CenterController;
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

    // The installed host, or one that does nothing.
    static MainWindowHost& current();
    // Installs host (null: none) and returns the one installed before.
    static MainWindowHost* install(MainWindowHost* host);
};
