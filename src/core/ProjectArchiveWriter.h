#pragma once

#include "archive/TFXCEntrySpans.h"
#include "platform/paths/FileIdentity.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class FollowingCopy;
class SyncBehind;
class TFlexCompress;
struct TFXCFailure;

// Writes a complete project archive from a folder laid out as a work folder: the two text
// entries, the project table and its companions, the worksheet files and the table folder.
// It touches no widget and no project object, so it runs on any thread.
class ProjectArchiveWriter
{
public:
    struct Content
    {
        // The folder the files are read from, ending in "/".
        QString folder;
        // The project table's file name, "T.DB".
        QString tableName;
        // The legacy-encoded texts of "properties" and "sysProp".
        std::string properties;
        std::string sysProps;
        // The archive whose other entries the new one keeps: everything it holds that the
        // save does not write, except the table folder's entries, which the save writes whole.
        // Empty or missing: none.
        QString carryFrom;
        // When valid, carryFrom is read only while its content is still this: another file in
        // its place gives nothing.
        FileIdentity carryIdentity = {};
        // Called once every entry is listed, before any is read.
        std::function<void()> listed = {};
        // Worksheet files removed for good: not carried from carryFrom.
        QStringList removed = {};
        // Entries of carryFrom that are not in the folder, too long for it: carried as
        // stored, also from the table folder.
        std::set<std::string> unextracted = {};
        // The entries beyond the project's own that it held before this write: with nothing
        // to carry them from, each is named among those left out.
        std::set<std::string> carriedBefore = {};
        // When set, the archive is carryFrom brought up to date: the worksheet files of the
        // folder written are these (by file name) and those carryFrom lacks, and whatever
        // else carryFrom holds and the write does not replace is kept as stored, entries
        // alike but for letter case to those written too. Unset: every worksheet file of
        // the folder is written.
        std::optional<QStringList> sheets = {};
    };
    using Progress = std::function<void(int percent)>;
    using Entries = std::function<bool(TFlexCompress& archive)>;

    // Writes the whole archive to a temporary file beside target and returns its path; empty
    // (with error) when it could not, with nothing left behind. The file is not yet synced:
    // FileReplace::Commit syncs it. On failure errno is the error of the system call that
    // failed (ENOSPC for a full disk), or 0. leftOut, when given, receives the names of the
    // entries of content.carryFrom that could not be copied and are not in the new archive,
    // and, with a note, of those left out for having a name of its own in another letter case;
    // written, the new file's identity, taken while it was written (empty when it could not be);
    // copy, the new file's bytes as they are written. The file goes to the disk while it is
    // written; flushing, when given, takes that over as it stands at the end, and the caller
    // finishes it before the file is synced (its error is a failure of the write). carried,
    // when given, receives the names of the entries carried from content.carryFrom.
    static QString WriteTemp(const Content& content, const QString& target,
                             const Progress& progress, QString& error,
                             QStringList* leftOut = nullptr, FileIdentity* written = nullptr,
                             FollowingCopy* copy = nullptr,
                             std::unique_ptr<SyncBehind>* flushing = nullptr,
                             std::set<std::string>* carried = nullptr);
    // Writes the archive and renames it over target: target is either unchanged or complete.
    // On failure errno as for WriteTemp.
    static bool Write(const Content& content, const QString& target, const Progress& progress,
                      QString& error, QStringList* leftOut = nullptr);

    // Creates the archive file from the files below folder: entries adds them inside one
    // update, which is written when it returns true and cancelled when it returns false or
    // throws (the exception is passed on). True when the whole archive was written; the
    // caller syncs it. False with errno the system error of the entry that failed, or 0;
    // failed, when given, receives that entry's failure.
    static bool WriteUpdate(const QString& file, const QString& folder, const Progress& progress,
                            const Entries& entries, TFXCFailure* failed = nullptr);

private:
    // Why the entry failed, for the line under the error's first one.
    static QString FailureCause(const TFXCFailure& failure, const QString& folder);
    using Held = std::vector<std::unique_ptr<TFlexCompress>>;
    static bool WriteEntries(TFlexCompress& archive, const Content& content,
                             std::istringstream& props, std::istringstream& sys, Held& held,
                             QStringList& leftOut, std::set<std::string>& carriedNow);
    // Adds the worksheet files of the folder (its names in entries) that content asks for;
    // carried, when given, is the archive the others are carried from.
    static bool AddWorksheets(TFlexCompress& archive, const Content& content,
                              const QStringList& entries, const TFlexCompress* carried);
    // content.carryFrom opened for reading (none when there is none), with where its
    // entries lie when it may hold any a save does not write itself.
    struct Carried
    {
        std::unique_ptr<TFlexCompress> source;
        std::optional<TFXCEntrySpans> spans;
    };
    static Carried OpenCarried(const Content& content);
    // Adds the entries of the carried archive that archive does not hold yet, copied as they
    // are stored; the source stays open in held until the update is written. Those that
    // cannot be copied, or that differ from archive's own only in letter case, are named in
    // leftOut, as are those of content.carriedBefore when there is no carried archive;
    // carriedNow receives the names of those copied.
    static bool CarryEntries(TFlexCompress& archive, const Content& content, Carried carried,
                             Held& held, QStringList& leftOut, std::set<std::string>& carriedNow);
};
