#pragma once

#include <QString>
#include <QStringList>

// Files written one after another through WholeFileWriter, many into one folder: each file
// is still synced as it is written, but each folder that took a new name is synced once, by
// Sync or at the end of the batch, instead of once per file. The caller owns the batch for
// the length of the step and hands it to each writer.
class WholeFileBatch
{
public:
    WholeFileBatch() = default;
    // Syncs the folders still pending.
    ~WholeFileBatch();
    WholeFileBatch(const WholeFileBatch&) = delete;
    WholeFileBatch& operator=(const WholeFileBatch&) = delete;

    // Syncs each folder a file took its name in since the last Sync; false when one could
    // not be synced, with errno telling why. The names survive a power cut from here on.
    bool Sync();
    // A file took its name in folder.
    void Named(const QString& folder);

private:
    QStringList folders;
};
