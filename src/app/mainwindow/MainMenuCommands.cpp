/*
 * Runs the main window's menu commands. connectActions binds the actions built by MainMenuActions
 * to handlers here, which work on the active project through the host's controller and on the
 * navigator in parts.content. Opening a project by any route here ends in projectOpened, which
 * turns the project actions on and shows the navigator panel through MainDocumentArea; closing
 * turns them off once no project remains. Long steps registered with BeginLongStep block closing
 * and exit through MayClose. A timer launches the update client once in tray mode, and the
 * recent-file menus are rebuilt from RecentLists.
 */
#include "app/mainwindow/MainMenuCommands.h"

#include "app/mainwindow/MainDocumentArea.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/NavigatorDock.h"
#include "app/mainwindow/TSetAutoSaveForm.h"
#include "app/mainwindow/TformAboutBox.h"
#include "app/mainwindow/TformDropDownListSet.h"
#include "app/mainwindow/TformGlobalPrintSetup.h"
#include "app/mainwindow/TformOption.h"
#include "app/mainwindow/TformProjectPassword.h"
#include "app/mainwindow/TformProjectPropertySet.h"
#include "core/CenterController.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/ProjectNavigator.h"
#include "core/Prompt.h"
#include "core/RecentLists.h"
#include "core/Settings.h"
#include "core/SettingsLaunchers.h"
#include "core/Sysdatadef.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "core/WorksheetPresence.h"
#include "platform/paths/PathUtil.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

// Six seconds between checks for the update client; the timer stops after the first launch.
constexpr int updateIntervalMs = 6000;

} // namespace

MainMenuCommands::MainMenuCommands(QMainWindow& frame, MainWindowParts& parts, MainWindowHost& host,
                                   MainDocumentArea& area)
    : frame(frame), parts(parts), host(host), area(area)
{
}

// Fetched from the host on each call and never cached here. The handlers below dereference it
// without a null check, so the host must have a controller before any command runs.
CenterController* MainMenuCommands::controller() const
{
    return host.Controller();
}

// Must run after MainMenuActions::createActions, since every parts action connected here is read
// now.
void MainMenuCommands::connectActions()
{
    using Commands = MainMenuCommands;
    connect(parts.FileNewAction, &QAction::triggered, this, &Commands::FileNewActionExecute);
    connect(parts.FileOpenAction, &QAction::triggered, this, &Commands::FileOpenActionExecute);
    connect(parts.FileCloseAction, &QAction::triggered, this, &Commands::FileCloseActionExecute);
    connect(parts.FileSaveAction, &QAction::triggered, this, &Commands::FileSaveActionExecut);
    connect(parts.FileSaveAsAction, &QAction::triggered, this, &Commands::FileSaveAsActionExecute);
    connect(parts.actionFileImport, &QAction::triggered, this, &Commands::actionFileImportExecute);
    connect(parts.FileExitAction, &QAction::triggered, this, &Commands::FileExitActionExecute);
    connect(parts.mnuShowTrashDoc, &QAction::triggered, this, &Commands::mnuShowTrashDocClick);
    connect(parts.mnuProjectPassword, &QAction::triggered, this,
            &Commands::mnuProjectPasswordClick);
    // The worksheet editor's settings dialogs bind their own commands to the items below.
    connect(parts.ProjectPropertyAction, &QAction::triggered, this,
            [this] { TformProjectPropertySet::Execute(*controller(), &frame); });
    connect(parts.mnuSetUnitName, &QAction::triggered, this, [this] {
        TformDropDownListSet dialog(&frame);
        Prompt::current().exec(dialog);
    });
    connect(parts.mnuAutoSaveSetup, &QAction::triggered, this, &Commands::mnuAutoSaveSetupClick);
    connect(parts.mnuOption, &QAction::triggered, this, &Commands::mnuOptionClick);
    connect(parts.mnuGlobalPrintSetup, &QAction::triggered, this,
            &Commands::mnuGlobalPrintSetupClick);
    // These four items are enabled only when SettingsLaunchers finds a launcher for their object
    // name, so renaming one in createActions disables it. The launcher is copied into the lambda
    // and given the frame as parent.
    for (QAction* seam : {parts.mnuAutoEvaluateSetup, parts.mnuFrequentWodsSetup,
                          parts.mnuCellRefFields, parts.mnuAutoFillNum}) {
        const SettingsLaunchers::Launcher launch = SettingsLaunchers::Find(seam->objectName());
        seam->setEnabled(bool(launch));
        if (launch)
            connect(seam, &QAction::triggered, this, [this, launch] { launch(&frame); });
    }
    connect(parts.mnuLiveUpdate, &QAction::triggered, this, &Commands::mnuLiveUpdateClick);
    connect(parts.mnuOpenHelp, &QAction::triggered, this, &Commands::mnuOpenHelpClick);
    connect(parts.About1, &QAction::triggered, this, &Commands::About1Click);
    connect(parts.btnAlphaSort, &QAction::triggered, this, &Commands::btnAlphaSortClick);
}

// The timer is owned by the frame and starts at once, so its first tick comes 6000 ms after this
// call.
void MainMenuCommands::createUpdateTimer()
{
    parts.tmrAutoUpdate = new QTimer(&frame);
    parts.tmrAutoUpdate->setObjectName(QStringLiteral("tmrAutoUpdate"));
    parts.tmrAutoUpdate->setInterval(updateIntervalMs);
    connect(parts.tmrAutoUpdate, &QTimer::timeout, this, &MainMenuCommands::tmrAutoUpdateTimer);
    parts.tmrAutoUpdate->start();
}

// Long steps form a stack of names. Each Begin should be paired with one End, which drops the
// newest name; an End with nothing pending is ignored.
void MainMenuCommands::BeginLongStep(const QString& name)
{
    longSteps << name;
}

void MainMenuCommands::EndLongStep()
{
    if (!longSteps.isEmpty())
        longSteps.removeLast();
}

// Returns true when no step is pending; otherwise it warns with the oldest pending name and
// refuses. Example: Begin(A), Begin(B), End() leaves A, so the message names A.
bool MainMenuCommands::MayClose()
{
    if (longSteps.isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("提示"),
                   QStringLiteral("正在%1，请等待完成后再关闭。").arg(longSteps.constFirst()),
                   MessageKind::Warning, MessageButton::OK);
    return false;
}

// The navigator is shown only while the left panel is hidden and a navigator exists, and the menu
// check is set to match. A panel hidden again is shown anew on the next opened project.
void MainMenuCommands::projectOpened()
{
    host.EnableProjectActions(true);
    if (!parts.panelLeft->isVisible() && parts.content) {
        area.ShowNavigator(true, parts.content->window());
        parts.ShowContentAction->setChecked(true);
    }
}

// Does nothing without a navigator or when it reports that opening failed.
void MainMenuCommands::openProject(const QString& fileName)
{
    if (parts.content && parts.content->OpenProject(fileName))
        projectOpened();
}

// projectOpened runs only when the navigator reports exactly one page afterwards; with two or more
// pages nothing else happens here.
void MainMenuCommands::FileNewActionExecute()
{
    if (!parts.content || !parts.content->NewProject())
        return;
    if (parts.content->PageCount() == 1)
        projectOpened();
}

void MainMenuCommands::FileOpenActionExecute()
{
    const Settings settings;
    FileRequest request;
    request.parent = &frame;
    request.title = QStringLiteral("选择要打开的工程文件");
    request.filter = ProjectFile::FileFilter();
    request.directory = UserFolders::projectDialogDir();
    const QString fileName = Prompt::current().openFileName(request);
    if (fileName.isEmpty())
        return;
    // The folder is stored in native separators before opening, so it is kept even if the project
    // then fails to open.
    Settings().write(SettingKeys::LastProjectDir,
                     QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()));
    openProject(fileName);
}

void MainMenuCommands::actionFileImportExecute()
{
    if (parts.content)
        parts.content->ImportFromProject();
}

// Refuses while a long step runs, closes only the active project, and disables the project actions
// once no project is left.
void MainMenuCommands::FileCloseActionExecute()
{
    if (!MayClose())
        return;
    if (ProjectFile* project = controller()->ActiveProject())
        project->Close();
    if (controller()->ProjectCount() == 0)
        host.EnableProjectActions(false);
}

void MainMenuCommands::FileSaveActionExecut()
{
    if (ProjectFile* project = controller()->ActiveProject())
        project->Save(false);
}

void MainMenuCommands::FileSaveAsActionExecute()
{
    ProjectFile* project = controller()->ActiveProject();
    if (!project)
        return;
    // A project that was never saved is saved under a name it asks for itself: its current
    // file is the working copy, which must keep the project's table.
    if (!project->IsNamed()) {
        project->Save(false);
        if (project->IsNamed() && parts.content)
            parts.content->SetActivePageCaption(QFileInfo(project->GetShownName()).fileName());
        return;
    }
    // The dialog starts with the project's shown name. An empty result ends the command with
    // nothing saved.
    FileRequest request = ProjectFile::SaveRequest(nullptr, {});
    request.fileName = project->GetShownName();
    const QString chosen = host.dlgSave(request);
    if (chosen.isEmpty())
        return;
    const QString previous = project->GetFileName();
    // canonicalFilePath is empty for a file that does not exist, hence the two exists checks
    // before comparing paths.
    const QFileInfo chosenInfo(chosen);
    const QFileInfo previousInfo(previous);
    // Onto its own file Save As is a plain save: a file is never copied onto itself.
    if (chosenInfo.exists() && previousInfo.exists() &&
        chosenInfo.canonicalFilePath() == previousInfo.canonicalFilePath()) {
        project->Save(false);
        return;
    }
    // The project goes on in its previous file when the new one could not be written.
    if (project->SaveAs(chosen) != 1)
        return;
    if (parts.content)
        parts.content->SetActivePageCaption(chosenInfo.fileName());
}

// Exit needs no running long step and a CloseAll result of exactly 1; any other result keeps the
// window open.
void MainMenuCommands::FileExitActionExecute()
{
    if (!MayClose() || controller()->CloseAll() != 1)
        return;
    frame.close();
}

void MainMenuCommands::mnuProjectPasswordClick()
{
    if (ProjectFile* project = controller()->ActiveProject())
        TformProjectPassword::Execute(*project, &frame);
}

// Nothing changes on cancel. On accept the form stores its settings first, and only then is
// auto-save set up again.
void MainMenuCommands::mnuAutoSaveSetupClick()
{
    TSetAutoSaveForm form(&frame);
    if (Prompt::current().exec(form) != QDialog::Accepted)
        return;
    form.SaveSettings();
    controller()->SetupAutoSave();
}

void MainMenuCommands::mnuOptionClick()
{
    TformOption form(&frame);
    if (Prompt::current().exec(form) == QDialog::Accepted)
        form.SaveSettings();
}

// Unlike the other dialogs here, the print setup form is made without a parent window.
void MainMenuCommands::mnuGlobalPrintSetupClick()
{
    TformGlobalPrintSetup form;
    if (Prompt::current().exec(form) == QDialog::Accepted)
        form.SaveSettings();
}

// The flag is taken from the check, then every open project's tree is rebuilt; with no project
// open only the flag changes.
void MainMenuCommands::mnuShowTrashDocClick()
{
    showDeletedDocs = parts.mnuShowTrashDoc->isChecked();
    for (int i = 0; i < controller()->ProjectCount(); ++i)
        controller()->GetProject(i)->BuildTree();
}

// When checked, each project that has a tree view is sorted by name in place. When unchecked, or
// when a project has no tree view, its tree is rebuilt instead.
void MainMenuCommands::btnAlphaSortClick()
{
    for (int i = 0; i < controller()->ProjectCount(); ++i) {
        ProjectFile* project = controller()->GetProject(i);
        if (parts.btnAlphaSort->isChecked() && project->TreeView())
            SortTreeByName(project->TreeView());
        else
            project->BuildTree();
    }
}

// Both recent-project menus, the File submenu and the pop-up, get the same handler, so choosing a
// project from either behaves the same.
void MainMenuCommands::LoadRecentMenus()
{
    const auto openProjectItem = [this](const QString& path) { RecentProjectClick(path); };
    RecentLists::LoadRecentProjectsMenu(parts.menuRecentProject, openProjectItem);
    RecentLists::LoadRecentDocumentsMenu(parts.menuRecentDocument, parts.recentDocs,
                                         [this](int index) { RecentDocumentClick(index); });
    RecentLists::LoadRecentProjectsMenu(parts.pmRecentProjects, openProjectItem);
}

// A missing file only produces a warning; its entry stays in the list.
void MainMenuCommands::RecentProjectClick(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        ShowMessageBox(QStringLiteral("文件不存在"),
                       QStringLiteral("工程文件不存在，无法打开:\n\r“") + fileName +
                           QStringLiteral("“已经被删除或者已经被移动。"),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    openProject(fileName);
}

void MainMenuCommands::RecentDocumentClick(int index)
{
    // An out-of-range index or a missing navigator does nothing.
    if (index < 0 || std::size_t(index) >= parts.recentDocs.size() || !parts.content)
        return;
    const RecentDocItem item = parts.recentDocs.at(std::size_t(index));
    // An open project is looked up first by absolute path and then by the stored path as given, so
    // a relative entry still matches.
    int open = controller()->IndexOfProject(QFileInfo(item.project).absoluteFilePath());
    if (open < 0)
        open = controller()->IndexOfProject(item.project);
    const bool wasOpen = open >= 0;
    // Told before anything opens, where the project file can tell.
    const WorksheetPresence::Answer presence =
        wasOpen ? WorksheetPresence::InProject(*controller()->GetProject(open), item.pt)
                : WorksheetPresence::InFile(item.project, item.pt);
    // When the worksheet is known to be gone, the user is offered its removal and nothing opens.
    if (presence == WorksheetPresence::Answer::Gone) {
        offerToForget(item);
        return;
    }
    if (!parts.content->OpenProject(item.project))
        return;
    projectOpened();
    ProjectFile* project = controller()->ActiveProject();
    if (!project)
        return;
    // When the answer was Unknown before opening, the check is repeated on the project that is now
    // open.
    if (presence == WorksheetPresence::Answer::Unknown &&
        WorksheetPresence::InProject(*project, item.pt) == WorksheetPresence::Answer::Gone) {
        // What the choice opened for nothing closes again.
        if (!wasOpen) {
            project->Close();
            if (controller()->ProjectCount() == 0)
                host.EnableProjectActions(false);
        }
        offerToForget(item);
        return;
    }
    project->OpenDocument(item.pt, nullptr, 0);
}

// Removing the entry reloads every recent menu so the change shows at once; any answer but Yes
// keeps the entry.
void MainMenuCommands::offerToForget(const RecentDocItem& item)
{
    const QString text =
        QStringLiteral(
            "工作表“%1”已经不在工程“%2”中，无法打开。\r\n是否把它从最近打开的工作表中去掉？")
            .arg(item.docName, QDir::toNativeSeparators(item.project));
    if (ShowMessageBox(QStringLiteral("工作表不存在"), text, MessageKind::Warning,
                       MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
        return;
    RecentLists::RemoveDocument(item.key);
    LoadRecentMenus();
}

QString MainMenuCommands::HelpFileName()
{
    // The file name is joined straight onto GetAppDir with no separator added.
    return GetAppDir() + QStringLiteral("tolvane.chm");
}

// Finds the client's name in any letter case in the application folder. When none is found it
// still returns the usual spelling there, so callers check that the file exists.
QString MainMenuCommands::UpdateClientName()
{
    const QString found =
        PathUtil::findCaseInsensitive(GetAppDir(), QStringLiteral("AuClient.exe"));
    return found.isEmpty() ? GetAppDir() + QStringLiteral("AuClient.exe") : found;
}

void MainMenuCommands::mnuOpenHelpClick()
{
    const QString help = HelpFileName();
    if (!QFileInfo::exists(help)) {
        ShowMessageBox({},
                       QStringLiteral("找不到帮助文件“%1”。").arg(QDir::toNativeSeparators(help)),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        ShowMessageBox({},
                       QStringLiteral("无法打开帮助文件“%1”。").arg(QDir::toNativeSeparators(help)),
                       MessageKind::Warning, MessageButton::OK);
}

// Returns false when the client file is missing or cannot be started.
bool MainMenuCommands::startUpdateClient(const QStringList& arguments)
{
    const QString client = UpdateClientName();
    if (!QFileInfo(client).isFile())
        return false;
    // Started directly with an argument list: no shell reads the path.
    return QProcess::startDetached(client, arguments);
}

// Starts the client with no arguments; any failure is shown as one generic warning.
void MainMenuCommands::mnuLiveUpdateClick()
{
    if (!startUpdateClient({}))
        ShowMessageBox(QStringLiteral("检查更新"),
                       QStringLiteral("无法连接到任何更新来源，请稍后再试。"), MessageKind::Warning,
                       MessageButton::OK);
}

// While the client is missing, the timer keeps firing every 6 s and returns here. Once the client
// is found it is started with /Tray and the timer stops, even if startDetached failed, so it
// launches at most once per timer start.
void MainMenuCommands::tmrAutoUpdateTimer()
{
    if (!QFileInfo(UpdateClientName()).isFile())
        return;
    parts.statusText->setText(QStringLiteral("检查更新"));
    startUpdateClient({QStringLiteral("/Tray")});
    parts.tmrAutoUpdate->stop();
}

void MainMenuCommands::About1Click()
{
    TformAboutBox box;
    Prompt::current().exec(box);
}
