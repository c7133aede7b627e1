#pragma once

#include "core/ProjectFile.h"

// Auto-saves a project: its worksheets are saved at once, the working copy is written from a
// snapshot of the work folder on a worker thread.
class ProjectAutoSave
{
public:
    ProjectAutoSave(ProjectFile& project, ProjectFileState& state) : project(project), state(state)
    {
    }

    int StartAutoSave();
    // Starts writing the working copy from the work folder as it is, saving no window.
    void StartWorkingCopyWrite();
    void WaitForAutoSave();

private:
    void AutoSaveEnded();
    void NotifyAutoSave(ProjectFile::AutoSaveEvent event);

    ProjectFile& project;
    ProjectFileState& state;
};
