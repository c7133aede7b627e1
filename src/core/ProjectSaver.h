#pragma once

#include "core/ProjectArchiveWriter.h"
#include "platform/paths/FileIdentity.h"

#include <QString>
#include <functional>

class FileChangeCheck;
class ProjectFile;
class ProjectLock;

// Saves a project: its open worksheets into the work folder, then the work folder as a
// complete archive over the project file (or a file the user names) and the working copy;
// and the property entries alone.
class ProjectSaver
{
public:
    explicit ProjectSaver(ProjectFile& project) : project(project) {}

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
    // Tells of a failed save; true when the user wants to try again after making room.
    bool AskRetry(const QString& target);

private:
    static QString GroupRefusal(const QString& target);
    int FirstSave();
    int SaveNamed();
    int SaveAsTarget(const QString& target);
    bool CheckSaveTarget(const QString& target, ProjectLock& next);
    // 1 saved, 0 failed or cancelled, targetChanged: target was no longer as known, nothing
    // was written.
    int WriteAndReport(const QString& target, FileChangeCheck* check = nullptr);
    static constexpr int targetChanged = 2;
    bool WriteProjectFile(const QString& target, bool& copyUpdated, FileChangeCheck* check);
    QString AskSaveAsName();
    int OfferSaveAs(const QString& text);
    qint64 WorkDirBytes() const;
    QString WriteArchiveTemp(const QString& target, FileIdentity* written = nullptr);
    bool UpdateProperties(const QString& target, FileChangeCheck* check = nullptr);

    ProjectFile& project;
    // The identity of the file the last WriteProjectFile committed, when it could be taken
    // while the bytes were copied; else empty.
    FileIdentity writtenIdentity;
    bool targetWasChanged = false;
};
