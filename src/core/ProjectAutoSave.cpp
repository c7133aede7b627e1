#include "core/ProjectAutoSave.h"

#include "core/BusyCursor.h"
#include "core/ProjectSaveJob.h"
#include "core/ProjectSaver.h"

#include <QScopeGuard>
#include <utility>

int ProjectAutoSave::StartAutoSave()
{
    if (state.saving)
        return 0;
    if (project.IsAutoSaving()) {
        // What changed since its snapshot goes into the next one.
        state.autoSaveAgain = true;
        return 1;
    }
    state.lastSaveFailed = false;
    bool saved = false;
    {
        state.saving = true;
        // However it ends, even by an exception, the next save may start.
        const auto reset = qScopeGuard([this] { state.saving = false; });
        saved = ProjectSaver(project, state).SaveWorksheets(true);
    }
    if (!saved) {
        state.lastSaveFailed = true;
        return 0;
    }
    // Crash recovery is off for a project opened without a working copy.
    if (state.workingCopy.isEmpty())
        return state.modified ? 1 : 0;
    // Worksheets saved on their own while a save ran still reach the working copy.
    if (!state.modified && !state.sheetsPending)
        return 0;
    StartWorkingCopyWrite();
    return state.modified ? 1 : 0;
}

void ProjectAutoSave::StartWorkingCopyWrite()
{
    if (!state.saveJob) {
        state.saveJob = std::make_unique<ProjectSaveJob>();
        QObject::connect(state.saveJob.get(), &ProjectSaveJob::Finished, state.saveJob.get(),
                         [owner = &project, shared = &state] {
                             ProjectAutoSave(*owner, *shared).AutoSaveEnded();
                         });
    }
    // The snapshot takes every worksheet saved so far.
    state.sheetsPending = false;
    state.saveJob->Start(ProjectSaver(project, state).ArchiveContent(state.workingCopy),
                         state.workingCopy);
}

void ProjectAutoSave::AutoSaveEnded()
{
    const bool ticked = state.autoSaveAgain;
    bool again = state.autoSaveAgain || state.sheetsPending;
    state.autoSaveAgain = false;
    const bool retried = state.autoSaveRetried;
    state.autoSaveRetried = false;
    const bool forWorksheet = std::exchange(state.worksheetBackup, false);
    if (state.saveJob->Succeeded()) {
        state.backupDeclined = false;
        ProjectSaver::ReportLeftOut(QStringLiteral("工程已自动保存。"), state.saveJob->LeftOut());
    } else {
        // The working copy misses what the snapshot held until a save writes it.
        state.sheetsPending = true;
        state.errorText = state.saveJob->ErrorText();
        if (!retried && state.saveJob->FullAt().isEmpty()) {
            // Many failures pass (a file changed while it was read): one more try at once,
            // and only its failure is told. A full disk is asked about at once.
            state.autoSaveRetried = again = true;
        } else {
            ProjectSaver saver(project, state);
            const QString fullAt = state.saveJob->FullAt();
            again = forWorksheet ? saver.AskBackupRetry(fullAt)
                                 : saver.AskRetry(state.workingCopy, fullAt);
            state.autoSaveRetried = again;
            if (!again)
                state.lastSaveFailed = true;
        }
    }
    if (again) {
        // Trying a worksheet's backup again is still that; a tick makes it an auto-save.
        state.worksheetBackup = forWorksheet && !ticked;
        StartAutoSave();
    }
    if (!project.IsAutoSaving())
        NotifyAutoSave(ProjectFile::AutoSaveEvent::Ended);
}

void ProjectAutoSave::WaitForAutoSave()
{
    if (!project.IsAutoSaving())
        return;
    NotifyAutoSave(ProjectFile::AutoSaveEvent::WaitStarted);
    {
        const BusyCursor cursor;
        state.saveJob->Wait();
    }
    NotifyAutoSave(ProjectFile::AutoSaveEvent::WaitEnded);
}

void ProjectAutoSave::NotifyAutoSave(ProjectFile::AutoSaveEvent event)
{
    if (state.autoSaveListener)
        state.autoSaveListener(event);
}
