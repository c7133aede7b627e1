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
    // and their temporary folders, except work folders a recovery entry still names. No
    // working copy is removed: the entries that name it may be another registry's.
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
    // The working copy is complete: from now on an entry left without it has lost it.
    void RecordCopyMade();
    // Writes the working copy anew with the worksheet files of the work folder cellFiles
    // names, the project table and table folder as they are now, and the other worksheets
    // as it holds them; false when it could not (it stays as it was) or is gone.
    bool UpdateWorkingCopy(const QStringList& cellFiles);

private:
    ProjectFile& project;
    ProjectFileState& state;
};
