#pragma once

#include "core/ProjectArchiveWriter.h"
#include "platform/paths/FileIdentity.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <string>

class FileChangeCheck;
class FollowingCopy;
class SyncBehind;
class ProjectFile;
struct ProjectFileState;
class ProjectLock;

// Saves a project: its open worksheets into the work folder, then the work folder as a
// complete archive over the project file (or a file the user names) and the working copy;
// and the property entries alone.
class ProjectSaver
{
public:
    ProjectSaver(ProjectFile& project, ProjectFileState& state) : project(project), state(state) {}

    static void SetBeforeReplaceHook(std::function<void(const QString& target)> hook);

    int Save(bool autoSave);
    int SaveAs(const QString& target);
    bool WriteProperties();
    // Saves every open worksheet window; false when one could not be saved.
    bool SaveWorksheets(bool autoSave);
    // The work folder with the project table closed, and the property entries, for an
    // archive written to target.
    ProjectArchiveWriter::Content ArchiveContent(const QString& target);
    bool WriteArchive(const QString& target);
    // Tells, after a save that said saved, of the entries of the previous file that could
    // not be copied and are not in the saved one.
    static void ReportLeftOut(const QString& saved, const QStringList& names);
    // Tells of a failed save; true when the user wants to try again after making room.
    // fullAt, when given, is a path on the disk the failure itself found full: the question
    // names it even when others have freed space since.
    bool AskRetry(const QString& target, const QString& fullAt = {});
    // Tells that the working copy could not take a worksheet saved in its window (the
    // worksheet itself is saved); true when the user wants to try again after making room.
    // Once the user lets it be, later failures are not told until a working copy is written.
    bool AskBackupRetry(const QString& fullAt);

private:
    static QString GroupRefusal(const QString& target);
    int FirstSave();
    // Ends the entries under way and saves every open worksheet; false (the save failed)
    // when one could not be saved.
    bool SaveOpenWorksheets();
    // Whether the file at the project's path is still the one this run last read or wrote,
    // by its size and time; a save over it checks its content too.
    bool OpenedFileStands() const;
    int SaveNamed();
    // Writes the working copy with the worksheets saved on their own since it was last
    // written; a failure is told, and leaves them marked.
    void WritePendingSheets();
    int SaveAsTarget(const QString& target);
    // Save As that writes the whole project from what it holds, never from the file at its
    // path.
    int SaveWholeAs(const QString& chosen);
    // Gives the project's previous file a fresh table name, while it is still the file of
    // that identity.
    void RenameTableLeftBehind(const QString& previous, const FileIdentity& identity);
    // After a failed Save As: the file kept aside comes back to target, or target goes when
    // there was none; where neither can be done, the user is told what target now holds.
    void PutBack(const QString& target, const QString& aside, bool existed);
    bool CheckSaveTarget(const QString& target, ProjectLock& next);
    // 1 saved, 0 failed or cancelled, targetChanged: target was no longer as known, nothing
    // was written.
    int WriteAndReport(const QString& target, FileChangeCheck* check = nullptr);
    static constexpr int targetChanged = 2;
    bool WriteProjectFile(const QString& target, bool& copyUpdated, FileChangeCheck* check);
    QString AskSaveAsName();
    int OfferSaveAs(const QString& text);
    // Why a save over the project file was refused: it changed, or its lock was taken over.
    QString ChangedRefusal() const;
    qint64 WorkDirBytes() const;
    // "磁盘空间不足：<folder>" for the disk a save to target needs room on, or the one the
    // failure found full (fullAt); empty when none lacks room.
    QString Shortage(const QString& target, const QString& fullAt) const;
    QString WriteArchiveTemp(const QString& target, FileIdentity* written = nullptr,
                             FollowingCopy* copy = nullptr,
                             std::unique_ptr<SyncBehind>* flushing = nullptr);
    bool UpdateProperties(const QString& target, FileChangeCheck* check = nullptr);

    ProjectFile& project;
    ProjectFileState& state;
    // The identity of the file the last WriteProjectFile committed, when it could be taken
    // while the bytes were copied; else empty.
    FileIdentity writtenIdentity;
    bool targetWasChanged = false;
    // The entries the last archive written could not carry over.
    QStringList leftOut;
    // The entries beyond the project's own the last archive written carried over.
    std::set<std::string> carriedNow;
    // Where the last WriteProjectFile found the disk full; empty when it did not.
    QString fullAt;
    // The last WriteProjectFile could not read the file it carries entries from: a writer
    // held it.
    bool sourceBusy = false;
};
