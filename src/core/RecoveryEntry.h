#pragma once

#include "platform/paths/FileIdentity.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QDateTime;
class QWidget;

// One crash-recovery entry: the registry key an open project writes and a normal close
// deletes, with the working copy it names and what its run last saw of the project file.
class RecoveryEntry
{
public:
    // The full registry path of the entries' parent key.
    static QString RootKey();
    // A time as the recovery entries keep it: days since 1899-12-30.
    static double DateTimeValue(const QDateTime& time);
    static QString KeyPath(const QString& key);
    static QStringList Keys();
    static std::optional<RecoveryEntry> Load(const QString& key);
    // Entries of runs that have ended, left for the project file fileName.
    static std::vector<RecoveryEntry> LeftFor(const QString& fileName);
    // Every work folder an entry still names.
    static QStringList WorkFolders();
    // Every working copy an entry names, as absolute paths.
    static QStringList WorkingCopies();
    // Deletes the entries of ended runs whose working copy never came: nothing is left to
    // recover (a run killed while it opened a project, or older half-written entries).
    static void DropEmpty();
    // Whether the entry has nothing to recover: its run ended before its working copy was
    // made.
    bool Empty() const;
    // Whether the working copy of the entry of an ended run went after it was made: a
    // restore can only say so.
    bool Lost() const;

    // Whether the run that wrote the entry has ended. Entries without an owner come from
    // older runs and count as ended.
    bool RunEnded() const;
    // When the working copy was last written; the entry's time when it is gone.
    std::optional<double> CopyTime() const;
    // Deletes the working copy, the run's work folder and the entry.
    bool Discard() const;

    // Restores the working copy onto the recorded project file when that file is still
    // what the crashed run saw; otherwise, or when there is none, onto a file the user
    // names; with mayReplaceFile false always onto another file. Returns the restored
    // file; empty when nothing was restored (after a message or a cancel). The entry is
    // gone after a restore.
    // isOpen tells whether a file is open as a project in this run; such a file is never
    // restored over.
    using IsOpen = std::function<bool(const QString& fileName)>;
    QString Restore(QWidget* parent, const IsOpen& isOpen, bool mayReplaceFile = true) const;

    QString key;
    QString projectName;
    QString fileName;
    QString copyName;
    QString owner;
    QString workDir;
    std::optional<double> time;
    FileIdentity fileIdentity;
    // The working copy was complete once.
    bool copyMade = false;

private:
    // Says so when target is open in this run, held by another running program, or when
    // the entry's own run still goes on (runAlive).
    bool InUse(const QString& target, const IsOpen& isOpen, bool runAlive = false) const;
    // The project's name without a folder or ".kpj".
    QString ShownName() const;
    QString AskOtherName(QWidget* parent, const QString& avoid) const;
    bool CopyTo(const QString& target) const;
};
