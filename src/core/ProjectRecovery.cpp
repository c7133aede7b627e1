/*
 * Manages the crash-recovery side of one open project: a registry entry under a random key and a
 * working copy of the project file. MakeWorkingCopyName picks the copy's name, and
 * RegisterOpenProject writes the whole entry in one write. WriteEntryValue, RecordFileIdentity and
 * RecordCopyMade then change single values of that entry, and UnregisterOpenProject deletes it.
 * ResolveLeftEntries lets the user settle the entries that crashed runs left for the same file,
 * then removes work folders that are no longer held. UpdateWorkingCopy rewrites the copy through a
 * temporary file. All of these share the ProjectFileState they are given.
 */
#include "core/ProjectRecovery.h"

#include "core/MessageBox.h"
#include "core/ProjectArchiveWriter.h"
#include "core/ProjectFile.h"
#include "core/ProjectSaver.h"
#include "core/RecoveryEntry.h"
#include "core/Sysdatadef.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "platform/paths/FileReplace.h"
#include "platform/settings/RegistryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace {

// Each open project has a subkey under this key, named by state.recoveryKey.
const QString openingKey = QStringLiteral("SOFTWARE\\DAIHENG\\KESTRIN\\OPENDINGPROJECT");

// Days since 30 December 1899, the registry's date-time.
} // namespace

// Empty entries are dropped first, so the work folders they named are no longer held when the
// system temporary folder is cleared.
void ProjectRecovery::RemoveDeadLeftovers()
{
    RecoveryEntry::DropEmpty();
    const QString copies = UserFolders::workingCopyDir();
    // No working-copy folder means there are no temporaries there to remove.
    if (!copies.isEmpty())
        FileReplace::RemoveDeadTemporaries(copies);
    FileReplace::RemoveDeadWorkFolders(QDir::tempPath(), RecoveryEntry::WorkFolders());
}

// Each workDir's ancestors are walked up until one is named like a run's folder and carries an
// owner tag. The folder that holds it is then collected. For example, "/tmp/tolvane-X/proj" yields
// "/tmp" when "tolvane-X" has an owner. The walk stops at the root, where the file name is empty.
void ProjectRecovery::RemoveSettledWorkFolders(const QStringList& workDirs)
{
    QStringList folders;
    for (const QString& workDir : workDirs) {
        // The run's own folder is the one named after it, above the project's.
        for (QFileInfo at(QDir::cleanPath(workDir)); !at.fileName().isEmpty();
             at = QFileInfo(at.absolutePath())) {
            if (at.fileName().startsWith(QStringLiteral("tolvane-")) &&
                !FileReplace::OwnerOf(at.fileName()).isEmpty()) {
                if (!folders.contains(at.absolutePath()))
                    folders << at.absolutePath();
                break;
            }
        }
    }
    if (folders.isEmpty())
        return;
    // The held folders are read once, after every entry has been settled.
    const QStringList held = RecoveryEntry::WorkFolders();
    for (const QString& folder : folders)
        FileReplace::RemoveDeadWorkFolders(folder, held);
}

// Up to 100 random names "~" plus seven letters plus ".kpt" are tried. A name is only checked as
// unused; no file is created here.
bool ProjectRecovery::MakeWorkingCopyName()
{
    const QString dir = UserFolders::workingCopyDir();
    // Fail records the error text for the project and returns false.
    if (dir.isEmpty())
        return state.Fail(QStringLiteral("无法创建文件夹") + UserFolders::writableBase() +
                          projectDirName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = dir + QStringLiteral("/~") + RandomLetters(7) + QStringLiteral(".kpt");
        if (!QFileInfo::exists(name)) {
            state.workingCopy = name;
            return true;
        }
    }
    return state.Fail(QStringLiteral("无法创建工作副本。"));
}

void ProjectRecovery::ResolveLeftEntries()
{
    // A backup a crashed run left for this file is settled before the file is used, so it
    // cannot come back over later work unnoticed.
    const std::vector<RecoveryEntry> left = RecoveryEntry::LeftFor(state.fileName);
    for (const RecoveryEntry& entry : left) {
        if (entry.Empty()) {
            // Nothing is left to recover: the file is the latest the crashed run kept.
            entry.Discard();
            continue;
        }
        if (entry.Lost()) {
            ShowMessageBox(QStringLiteral("警告"),
                           QStringLiteral("工程\"%1\"在程序上次异常退出时留下的备份文件已经"
                                          "不存在，无法恢复。")
                               .arg(state.fileName),
                           MessageKind::Warning, MessageButton::OK,
                           QStringLiteral("备份文件名：") + entry.copyName);
            entry.Discard();
            continue;
        }
        // Yes restores, No asks a second time before discarding, and any other answer keeps the
        // backup apart.
        const MessageResult answer = ShowMessageBox(
            QStringLiteral("确认"),
            QStringLiteral("工程\"%1\"有一份程序上次异常退出时留下的备份。\r\n"
                           "是：用备份恢复工程；否：丢弃备份；取消：保留两者（把备份另存为"
                           "其他文件）。")
                .arg(state.fileName),
            MessageKind::Confirmation,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        if (answer == MessageResult::Yes) {
            entry.Restore(nullptr, nullptr);
        } else if (answer == MessageResult::No) {
            if (ShowMessageBox(QStringLiteral("警告"),
                               QStringLiteral("确定丢弃备份？丢弃后它将不能恢复。"),
                               MessageKind::Warning, MessageButton::Yes | MessageButton::No, {},
                               MessageUse::DestroysData) == MessageResult::Yes)
                entry.Discard();
        } else {
            // A cancelled name keeps the backup for later.
            entry.Restore(nullptr, nullptr, false);
        }
    }
    // The work folders of every entry are collected, including discarded ones. They are removed
    // only once no entry holds them.
    QStringList workDirs;
    for (const RecoveryEntry& entry : left)
        workDirs << entry.workDir;
    RemoveSettledWorkFolders(workDirs);
}

// Nothing is written before RegisterOpenProject has picked a key. The key is created when it is
// missing.
void ProjectRecovery::WriteEntryValue(const QString& name, const QString& value)
{
    RegistryStore registry;
    if (!state.recoveryKey.isEmpty() &&
        registry.openKey(QLatin1Char('\\') + openingKey + QLatin1Char('\\') + state.recoveryKey,
                         true))
        registry.writeString(name, value);
}

// An unnamed project has no file whose identity could be recorded.
void ProjectRecovery::RecordFileIdentity()
{
    if (state.named)
        WriteEntryValue(QStringLiteral("FileIdentity"), state.knownIdentity.ToText());
}

void ProjectRecovery::RecordCopyMade()
{
    // Keeping the flag in the state lets a later full RegisterOpenProject write CopyMade again.
    state.copyMade = true;
    WriteEntryValue(QStringLiteral("CopyMade"), QStringLiteral("1"));
}

void ProjectRecovery::RegisterOpenProject()
{
    // Without a working copy there is nothing to recover.
    if (state.workingCopy.isEmpty())
        return;
    RegistryStore registry;
    // The key is picked only once; registering again rewrites the same entry. Random eight-letter
    // names are tried until one is not already in use.
    if (state.recoveryKey.isEmpty()) {
        if (!registry.openKey(openingKey, true))
            return;
        do {
            state.recoveryKey = RandomLetters(8);
        } while (registry.keyExists(openingKey + QLatin1Char('\\') + state.recoveryKey));
    }
    // The whole entry in one write: a kill never leaves half of one.
    std::vector<std::pair<QString, RegistryStore::Value>> values = {
        {QStringLiteral("ProjectName"), project.GetProperty(QStringLiteral("工程名称"))}};
    // Only a named project has a file to restore to.
    if (state.named) {
        values.emplace_back(QStringLiteral("FileName"),
                            QFileInfo(state.fileName).absoluteFilePath());
        values.emplace_back(QStringLiteral("FileIdentity"), state.knownIdentity.ToText());
    }
    values.emplace_back(QStringLiteral("TempFileName"), state.workingCopy);
    if (state.copyMade)
        values.emplace_back(QStringLiteral("CopyMade"), QStringLiteral("1"));
    values.emplace_back(QStringLiteral("Owner"), FileReplace::OwnerTag());
    values.emplace_back(QStringLiteral("WorkDir"), state.workDir);
    values.emplace_back(QStringLiteral("Time"),
                        RecoveryEntry::DateTimeValue(QDateTime::currentDateTime()));
    registry.writeKey(QLatin1Char('\\') + openingKey + QLatin1Char('\\') + state.recoveryKey,
                      values);
}

void ProjectRecovery::UnregisterOpenProject()
{
    // Nothing was registered when no key was ever picked.
    if (state.recoveryKey.isEmpty())
        return;
    RegistryStore registry;
    registry.deleteKey(openingKey + QLatin1Char('\\') + state.recoveryKey);
}

bool ProjectRecovery::UpdateWorkingCopy(const QStringList& cellFiles)
{
    // Without a working copy crash recovery is off.
    if (state.workingCopy.isEmpty())
        return true;
    // The worksheets not named come from it: without it, every one must be written.
    if (!QFileInfo(state.workingCopy).isFile())
        return false;
    // The carried entries come from the working copy itself. Only the worksheets whose files are
    // named are taken from the work folder.
    ProjectArchiveWriter::Content content =
        ProjectSaver(project, state).ArchiveContent(state.workingCopy);
    content.carryFrom = state.workingCopy;
    QStringList names;
    // Only the file names are kept; the work-folder paths are dropped.
    for (const QString& cellFile : cellFiles)
        names << QFileInfo(cellFile).fileName();
    content.sheets = names;
    QString error;
    QStringList leftOut;
    const QString temp =
        ProjectArchiveWriter::WriteTemp(content, state.workingCopy, {}, error, &leftOut);
    if (temp.isEmpty())
        return false;
    // Entries it could not copy are for a whole write to tell of.
    if (leftOut.isEmpty() && FileReplace::Commit(temp, state.workingCopy))
        return true;
    // The temporary file goes whether it was left incomplete or failed to replace the working
    // copy, which stays as it was.
    QFile::remove(temp);
    return false;
}
