/*
 * Gives every host call a default that does nothing or returns null or false, except dlgSave,
 * which asks the current Prompt for a save path. current() returns the host installed through
 * install(), or a static do-nothing instance when there is none, so callers never need a null
 * check.
 */
#include "core/MainWindowHost.h"

#include "core/Prompt.h"

namespace {

MainWindowHost* installedHost = nullptr;

} // namespace

void MainWindowHost::SetStatus(const QString&, int) {}

void MainWindowHost::StartBusy(const QString&) {}

void MainWindowHost::StopBusy(const QString&) {}

void MainWindowHost::ShowProgress(int) {}

void MainWindowHost::BeginLongStep(const QString&) {}

void MainWindowHost::EndLongStep() {}

bool MainWindowHost::LongStepRunning() const
{
    return false;
}

QString MainWindowHost::dlgSave(const FileRequest& request)
{
    return Prompt::current().saveFileName(request);
}

void MainWindowHost::EnableProjectActions(bool) {}

void MainWindowHost::EnableProjectPassword() {}

void MainWindowHost::LoadRecentMenus() {}

CenterController* MainWindowHost::Controller()
{
    return nullptr;
}

QWidget* MainWindowHost::DocButtonPanel()
{
    return nullptr;
}

QMenu* MainWindowHost::DocButtonMenu()
{
    return nullptr;
}

QWidget* MainWindowHost::ActiveDocumentWindow()
{
    return nullptr;
}

QAction* MainWindowHost::Action(MainAction)
{
    return nullptr;
}

QWidget* MainWindowHost::MainWidget()
{
    return nullptr;
}

QMdiArea* MainWindowHost::MdiArea()
{
    return nullptr;
}

MainWindowSignals* MainWindowHost::Signals()
{
    return nullptr;
}

void MainWindowHost::SetDocumentMenu(QMenu*) {}

QMenu* MainWindowHost::DocumentMenu()
{
    return nullptr;
}

void MainWindowHost::ShowNavigatorDock(bool, QWidget*) {}

bool MainWindowHost::NavigatorDockVisible()
{
    return false;
}

bool MainWindowHost::ResizeNavigatorDock(int)
{
    return false;
}

void MainWindowHost::ShowCellFont(const CellDocument&, int, int, int) {}

MainWindowHost& MainWindowHost::current()
{
    static MainWindowHost none;
    // The fallback is a function-local static, built on first use and shared by all callers while
    // no host is installed.
    return installedHost ? *installedHost : none;
}

MainWindowHost* MainWindowHost::install(MainWindowHost* host)
{
    MainWindowHost* previous = installedHost;
    // install deletes neither host; the caller keeps the previous one so it can restore it.
    installedHost = host;
    return previous;
}
