#pragma once

#include <QString>
#include <QStringList>

class ProjectFile;
struct ProjectFileState;

// The crash-recovery side of one open project: its entry among the open projects, which a
// run that ends abnormally leaves for the next start to offer, and its working copy.
class ProjectRecovery
{
public:
    ProjectRecovery(ProjectFile& project, ProjectFileState& state) : project(project), state(state)
    {
    }

    // Removes what runs that have ended left behind: temporaries in the working-copy folder
    // and their temporary folders, except work folders a recovery entry still names.
    static void RemoveDeadLeftovers();
    // Removes the work folders of ended runs that held workDirs (folders inside them, named
    // by recovery entries a recovery has just settled) once no entry holds them any more.
    static void RemoveSettledWorkFolders(const QStringList& workDirs);
    // Picks an unused name for the working copy; false (with the project's error text) when
    // there is no folder for it.
    bool MakeWorkingCopyName();
    // Settles, with the user, the backups that crashed runs left for the project file.
    void ResolveLeftEntries();
    // Writes the project's entry, naming its file, working copy and work folder.
    void RegisterOpenProject();
    void UnregisterOpenProject();
    void WriteEntryValue(const QString& name, const QString& value);
    void RecordFileIdentity();
    // Puts a worksheet file of the work folder into the working copy; false when the working
    // copy could not take it (it stays as it was) or is gone.
    bool AddToWorkingCopy(const QString& cellFile);

private:
    ProjectFile& project;
    ProjectFileState& state;
};
