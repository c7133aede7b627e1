#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class FileIdentity;

// Replaces files so that a crash leaves either the old or the new content: the new bytes go
// to a temporary file beside the target, named after its owner (pid and host) so leftovers
// of a dead process can be told from those of a running one, then are flushed, given the
// old file's mode and renamed into place, and the folder is synced.
class FileReplace
{
public:
    // "<pid>.<start>@<host>+<machine>+<boot>+<pidns>" of this process: its start time (clock
    // ticks since boot) tells it from a later process of the same number, the machine and
    // boot ids from a process of another computer of the same host name or of an earlier
    // boot, the pid namespace (a number) from a process of another container. The host keeps
    // only letters, digits, "." and "_"; the machine and boot ids are short hex digests.
    static QString OwnerTag();
    // Whether the process an owner tag names may still run. A process of another computer
    // or container counts as running: nothing here can tell. Tags of older builds
    // ("<pid>@<host>") are judged by host and process number.
    static bool OwnerAlive(const QString& tag);
    // Whether the tag names a process whose number means nothing here: one of another
    // computer, or of another container of this one (another host name or, in this boot,
    // another pid namespace).
    static bool OwnerElsewhere(const QString& tag);
    // The start time of process pid in clock ticks since boot; -1 when it does not run.
    static qint64 ProcessStart(qint64 pid);
    // The owner tag in a name made by TempBeside or TempName; empty for other names.
    static QString OwnerOf(const QString& fileName);
    // The name ".tolvane-<owner>-" + random + suffix, unused in folder.
    static QString TempName(const QString& folder, const QString& suffix = QStringLiteral(".tmp"));
    // Creates an empty, private temporary file beside target; empty on failure.
    static QString TempBeside(const QString& target,
                              const QString& suffix = QStringLiteral(".tmp"));
    // The name beside target (".tolvane-claim-" and 16 hex digits) by which one process at a
    // time claims the right to replace target while it holds content: every process that
    // read that content makes the same name, so the name cannot carry its maker. A claim's
    // text is that of a project lock, which names its maker: lines "user=", "host=",
    // "pid=", "owner=<tag>", "time=" and "nonce=".
    static QString ClaimName(const QString& target, const QByteArray& content);
    // Whether the claim at path, whose text was read as text, stands no longer: its text
    // names a process that has ended, or it is empty (its maker, where the folder takes no
    // links, was stopped between making and writing it) and older than the time a maker
    // takes to write it, by the clock of the claim's own disk.
    static bool ClaimStale(const QString& path, const QByteArray& text);
    // Removes path when it still holds text; true when it did. The file is moved aside
    // first, so that one put there meanwhile by another process is put back, not removed.
    static bool RemoveIfSame(const QString& path, const QByteArray& text);
    // Removes the temporaries this program writes beside a file whose owner has gone: only
    // plain files named ".tolvane-<owner>-" with an ending the program gives them (that of
    // TempName, "FC" and six letters from the archive engine, six letters and ".kpj" or
    // ".xlsx" from a QTemporaryFile), and the claims named by ClaimName (or, by older
    // builds, ".~lock.<file>#." and 16 hex digits) that ClaimStale finds stale (a text
    // that is a lock's exactly as the program writes it counts, none other); never a
    // folder, a link or any other name. Returns how many.
    static int RemoveDeadTemporaries(const QString& folder);
    // Removes the work folders in folder ("tolvane-<owner>-" and six letters, as GetTempDir
    // makes them: this user's, private to it) whose owner has gone, with their contents,
    // except those that hold one of the paths in keep; never a link or any other name.
    // Returns how many.
    static int RemoveDeadWorkFolders(const QString& folder, const QStringList& keep = {});

    // A file no one may write (no write bit set) is not replaced, not even by root.
    static bool IsReadOnly(const QString& path);
    // Gives temp the group and mode of target when target exists, else the mode a new file
    // gets under the umask. Fails (EPERM) when this user may not give it target's group:
    // the others of that group would lose the file.
    static bool AdoptMode(const QString& temp, const QString& target);
    // Whether this user may give a new file the group of path (true when path is missing).
    static bool MayKeepGroup(const QString& path);
    // The name of the group of path.
    static QString GroupName(const QString& path);
    // Lets the system drop the file's cached pages that are on the disk: a file about to be
    // replaced then costs less to free when it is.
    static void ForgetCached(const QString& path);
    static bool SyncFile(const QString& path);
    static bool SyncFolder(const QString& folder);
    // Syncs temp, gives it target's group and mode, renames it over target and syncs the
    // folder. ready, when given, is asked right before the rename, with nothing else in
    // between; false from it ends the commit (errno ESTALE). On failure temp is removed
    // and errno tells why.
    static bool Commit(const QString& temp, const QString& target,
                       const std::function<bool()>& ready = {});
    // Commit of a temp its writer has synced already: the rest without a second sync.
    static bool CommitSynced(const QString& temp, const QString& target,
                             const std::function<bool()>& ready = {});
    // Copies source to a new temporary file beside target and returns its name (not yet
    // synced); empty on failure, with errno set. With sourceIdentity, it receives the
    // identity of source as read for the copy (empty on failure); keepGoing, asked as the
    // bytes pass, stops that copy when it returns false (errno ECANCELED). Without one the
    // copy shares the source's blocks or is made inside the kernel where the file system
    // allows.
    static QString CopyBeside(const QString& source, const QString& target,
                              FileIdentity* sourceIdentity = nullptr,
                              const std::function<bool()>& keepGoing = {});
    // Copies source over target through a temporary file beside target (CopyBeside, then
    // Commit). With sourceIdentity, as for CopyBeside.
    static bool CopyOver(const QString& source, const QString& target,
                         FileIdentity* sourceIdentity = nullptr);
    // Whether errno says the disk or the quota is full.
    static bool NoSpace(int error);
    // Free bytes for this user on the file system of path (or of its nearest existing
    // folder).
    static qint64 FreeBytes(const QString& path);
};
