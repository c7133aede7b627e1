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

MainWindowHost& MainWindowHost::current()
{
    static MainWindowHost none;
    return installedHost ? *installedHost : none;
}

MainWindowHost* MainWindowHost::install(MainWindowHost* host)
{
    MainWindowHost* previous = installedHost;
    installedHost = host;
    return previous;
}
