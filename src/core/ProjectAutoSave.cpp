#include "core/ProjectAutoSave.h"

#include "core/BusyCursor.h"
#include "core/ProjectSaveJob.h"
#include "core/ProjectSaver.h"

int ProjectAutoSave::StartAutoSave()
{
    if (project.saving)
        return 0;
    if (project.IsAutoSaving()) {
        // What changed since its snapshot goes into the next one.
        project.autoSaveAgain = true;
        return 1;
    }
    project.saving = true;
    project.lastSaveFailed = false;
    const bool saved = ProjectSaver(project).SaveWorksheets(true);
    project.saving = false;
    if (!saved) {
        project.lastSaveFailed = true;
        return 0;
    }
    // Crash recovery is off for a project opened without a working copy.
    if (project.workingCopy.isEmpty())
        return project.modified ? 1 : 0;
    // Worksheets saved on their own while a save ran still reach the working copy.
    if (!project.modified && !project.sheetsPending)
        return 0;
    if (!project.saveJob) {
        project.saveJob = std::make_unique<ProjectSaveJob>();
        QObject::connect(project.saveJob.get(), &ProjectSaveJob::Finished, project.saveJob.get(),
                         [owner = &project] { ProjectAutoSave(*owner).AutoSaveEnded(); });
    }
    // The snapshot takes every worksheet saved so far.
    project.sheetsPending = false;
    project.saveJob->Start(ProjectSaver(project).ArchiveContent(project.workingCopy),
                           project.workingCopy);
    return project.modified ? 1 : 0;
}

void ProjectAutoSave::AutoSaveEnded()
{
    bool again = project.autoSaveAgain || project.sheetsPending;
    project.autoSaveAgain = false;
    if (project.saveJob->Succeeded()) {
        ProjectSaver::ReportLeftOut(QStringLiteral("工程已自动保存。"), project.saveJob->LeftOut());
    } else {
        // The working copy misses what the snapshot held until a save writes it.
        project.sheetsPending = true;
        project.errorText = project.saveJob->ErrorText();
        again = ProjectSaver(project).AskRetry(project.workingCopy, project.saveJob->FullAt());
        if (!again)
            project.lastSaveFailed = true;
    }
    if (again)
        StartAutoSave();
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
        project.saveJob->Wait();
    }
    NotifyAutoSave(ProjectFile::AutoSaveEvent::WaitEnded);
}

void ProjectAutoSave::NotifyAutoSave(ProjectFile::AutoSaveEvent event)
{
    if (project.autoSaveListener)
        project.autoSaveListener(event);
}
