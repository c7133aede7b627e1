#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class CenterController;
class MainDocumentArea;
class MainWindowHost;
class QMainWindow;
struct MainWindowParts;
struct RecentDocItem;

// What the main window's menu commands run: the project commands of 文件, the recent
// menus, the settings dialogs of 设置, the tree switches, help, updates and the about box;
// and the long-step guard that refuses closing while a step runs.
class MainMenuCommands : public QObject
{
public:
    MainMenuCommands(QMainWindow& frame, MainWindowParts& parts, MainWindowHost& host,
                     MainDocumentArea& area);

    // Ties the menu items to the commands below.
    void connectActions();
    // Starts the timer that looks for the update client once.
    void createUpdateTimer();

    // While a long step runs, closing a project and quitting are refused with a message.
    void BeginLongStep(const QString& name);
    void EndLongStep();
    bool LongStepRunning() const { return !longSteps.isEmpty(); }
    // False, after telling the user, while a long step runs.
    bool MayClose();

    void openProject(const QString& fileName);
    // A project was opened or made: the project commands and the navigator show.
    void projectOpened();

    void FileNewActionExecute();
    void FileOpenActionExecute();
    void actionFileImportExecute();
    void FileCloseActionExecute();
    void FileSaveActionExecut();
    void FileSaveAsActionExecute();
    void FileExitActionExecute();

    void LoadRecentMenus();
    void RecentProjectClick(const QString& fileName);
    void RecentDocumentClick(int index);

    void mnuProjectPasswordClick();
    void mnuAutoSaveSetupClick();
    void mnuOptionClick();
    void mnuGlobalPrintSetupClick();
    void mnuShowTrashDocClick();
    void btnAlphaSortClick();

    void mnuOpenHelpClick();
    void mnuLiveUpdateClick();
    void tmrAutoUpdateTimer();
    void About1Click();
    // The help file and the update client, in the program folder.
    static QString HelpFileName();
    static QString UpdateClientName();

private:
    // Says that the worksheet of a recent entry is gone and offers to take it off the list.
    void offerToForget(const RecentDocItem& item);
    bool startUpdateClient(const QStringList& arguments);
    CenterController* controller() const;

    QMainWindow& frame;
    MainWindowParts& parts;
    MainWindowHost& host;
    MainDocumentArea& area;
    // The names of the long steps that run, innermost last.
    QStringList longSteps;
};
