#pragma once

#include "core/ProjectFile.h"

// Auto-saves a project: its worksheets are saved at once, the working copy is written from a
// snapshot of the work folder on a worker thread.
class ProjectAutoSave
{
public:
    explicit ProjectAutoSave(ProjectFile& project) : project(project) {}

    int StartAutoSave();
    void WaitForAutoSave();

private:
    void AutoSaveEnded();
    void NotifyAutoSave(ProjectFile::AutoSaveEvent event);

    ProjectFile& project;
};
