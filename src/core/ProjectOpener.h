#pragma once

#include "core/ProjectOwnEntries.h"
#include "platform/paths/FileIdentity.h"

#include <QString>
#include <string>
#include <unordered_set>
#include <vector>

class ArchiveProgress;
class ProjectFile;
struct ProjectFileState;
class TFlexCompress;

// Opens a project: checks and unpacks its project file into a work folder of its own,
// takes its lock and writes its working copy; or makes a new, untitled one.
class ProjectOpener
{
public:
    ProjectOpener(ProjectFile& project, ProjectFileState& state) : project(project), state(state) {}

    int Open();
    bool OpenForReading(bool sysPropOnly);
    bool ReadProperties(bool sysPropOnly = false);
    // Unpacks the project file into a new work folder and opens its project table there;
    // false (with the project's error text) when the archive is not a sound project.
    bool ExtractArchive();
    int CreateNew();
    // Waits for the working copy the opening makes, records the project file's identity
    // and puts the copy in place; after a failure crash recovery is off, with a message.
    void SettleWorkingCopy();

private:
    void ResolveFileName();
    bool CheckEntries(TFlexCompress& archive, QString& foundTable);
    // Opens the project file for reading, shared with other readers. While a writer holds
    // it the user may try again; false (told, with the error text) when not.
    bool OpenShared(TFlexCompress& archive);
    // Extracts the entries masks match but those named in another letter case like an
    // entry that stands for their name, and those too long for a save to read back.
    bool ExtractMatching(TFlexCompress& archive, ArchiveProgress& progress,
                         const std::vector<std::string>& masks, const ProjectOwnEntries& own);
    // Notes what the opening left in the file, but the two texts it read: every save carries
    // it along.
    void NoteCarried(const TFlexCompress& archive);
    // Opens the extracted project table; worksheets receives the files its records name.
    bool OpenProjectTable(ProjectOwnEntries::Names& worksheets);
    // Records where the entry name is extracted: true when that makes a file where another
    // entry makes a folder, or the other way round.
    bool PathsClash(const std::string& name);
    // What came in the table folder spelled in another letter case goes into the folder of
    // the program's spelling, where drawings are read; the entries extracted never share a
    // name there.
    bool AdoptTableFolder(const std::string& table);
    // The error text of an extraction that did not complete.
    QString ExtractionFailure() const;
    bool CheckWorksheetNames(ProjectOwnEntries::Names& worksheets);
    bool MakeWorkDir();
    bool UnpackWithWorkingCopy(bool& copied);
    // False (with the reason) when the file at the path is no longer the one the opening
    // began with.
    bool StillTheFileOpened();
    // The identity of the project file while it is still the one the opening read; else one
    // no file has, so a save never takes another file for it.
    FileIdentity OpenedIdentity() const;
    // Crash recovery goes off for this run, told with detail.
    void DropWorkingCopy(const QString& detail);
    void StartWorkingCopy();

    ProjectFile& project;
    ProjectFileState& state;
    // The errno of the write that failed the extraction; 0 for a damaged entry.
    int extractionError = 0;
    // The paths the extraction makes, as files and as folders.
    std::unordered_set<std::string> extractedFiles;
    std::unordered_set<std::string> extractedFolders;
    // The entries extracted, by index.
    std::unordered_set<size_t> extractedEntries;
};
