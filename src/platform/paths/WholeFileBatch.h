#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

// Files written one after another through WholeFileWriter, many into one folder: each file
// is still synced as it is written, but each folder that took a new name is synced once, by
// Sync or at the end of the batch, instead of once per file. The caller owns the batch for
// the length of the step and hands it to each writer. What follows from the files written is
// done once for all of them, when the batch ends.
class WholeFileBatch
{
public:
    WholeFileBatch() = default;
    // Syncs the folders still pending, then runs the steps left for the end.
    ~WholeFileBatch();
    WholeFileBatch(const WholeFileBatch&) = delete;
    WholeFileBatch& operator=(const WholeFileBatch&) = delete;

    // Syncs each folder a file took its name in since the last Sync; false when one could
    // not be synced, with errno telling why. The names survive a power cut from here on.
    bool Sync();
    // A file took its name in folder.
    void Named(const QString& folder);
    // Runs step when the batch ends, after its folders are synced; one step per owner, the
    // later replacing the earlier. Forget drops the step of an owner that goes first.
    void AtEnd(const void* owner, std::function<void()> step);
    void Forget(const void* owner);

private:
    QStringList folders;
    std::vector<std::pair<const void*, std::function<void()>>> steps;
};
