/*
 * Reads crash-recovery entries from subkeys of one registry key and acts on them: it lists
 * entries, folders and copies, drops empty entries and restores a working copy. Restore checks
 * that the backup exists and then picks a target: the recorded file when its identity still
 * matches, otherwise a name the user chooses. It refuses targets open here or locked elsewhere,
 * confirms any overwrite, copies with CopyTo and then calls Discard. Each static lister loads
 * every key afresh through Load, so nothing is kept between calls.
 */
#include "core/RecoveryEntry.h"

#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/ProjectLock.h"
#include "core/Prompt.h"
#include "core/Utility.h"
#include "platform/paths/FileReplace.h"
#include "platform/settings/RegistryStore.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace {

bool sameFile(const QString& a, const QString& b)
{
    // Canonical paths, which resolve links and "..", are compared only when both files exist.
    // Otherwise the absolute spellings are compared, so a missing file matches only the same path.
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return left.absoluteFilePath() == right.absoluteFilePath();
}

} // namespace

double RecoveryEntry::DateTimeValue(const QDateTime& time)
{
    // The epoch is built in the time zone of time, so the result counts wall-clock time there:
    // 1899-12-31 at 12:00 gives 1.5.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), time.timeZone());
    return double(epoch.msecsTo(time)) / 86400000.0;
}

QString RecoveryEntry::RootKey()
{
    return QStringLiteral("\\SOFTWARE\\DAIHENG\\KESTRIN\\OPENDINGPROJECT");
}

QString RecoveryEntry::KeyPath(const QString& key)
{
    return RootKey() + QLatin1Char('\\') + key;
}

QStringList RecoveryEntry::Keys()
{
    RegistryStore registry;
    if (!registry.openKey(RootKey(), false))
        return {};
    return registry.getKeyNames();
}

std::optional<RecoveryEntry> RecoveryEntry::Load(const QString& key)
{
    RegistryStore registry;
    // An empty key, or one that cannot be opened, yields no entry.
    if (key.isEmpty() || !registry.openKey(KeyPath(key), false))
        return std::nullopt;
    const auto text = [&](const char* name) {
        // Missing values read as empty strings.
        return registry.readString(QString::fromLatin1(name)).value_or(QString());
    };
    RecoveryEntry entry;
    entry.key = key;
    entry.projectName = text("ProjectName");
    entry.fileName = text("FileName");
    entry.copyName = text("TempFileName");
    entry.owner = text("Owner");
    entry.workDir = text("WorkDir");
    entry.time = registry.readFloat(QStringLiteral("Time"));
    entry.fileIdentity = FileIdentity::FromText(text("FileIdentity"));
    // Only the exact text "1" marks the copy as made.
    entry.copyMade = text("CopyMade") == QLatin1String("1");
    return entry;
}

std::vector<RecoveryEntry> RecoveryEntry::LeftFor(const QString& fileName)
{
    std::vector<RecoveryEntry> out;
    for (const QString& key : Keys()) {
        std::optional<RecoveryEntry> entry = Load(key);
        // Entries of runs still going and entries without a file name are left out.
        if (entry && entry->RunEnded() && !entry->fileName.isEmpty() &&
            sameFile(entry->fileName, fileName))
            out.push_back(*entry);
    }
    return out;
}

QStringList RecoveryEntry::WorkFolders()
{
    QStringList out;
    for (const QString& key : Keys()) {
        std::optional<RecoveryEntry> entry = Load(key);
        if (entry && !entry->workDir.isEmpty())
            out << entry->workDir;
    }
    return out;
}

QStringList RecoveryEntry::WorkingCopies()
{
    QStringList out;
    for (const QString& key : Keys()) {
        std::optional<RecoveryEntry> entry = Load(key);
        if (entry && !entry->copyName.isEmpty())
            out << QFileInfo(entry->copyName).absoluteFilePath();
    }
    return out;
}

bool RecoveryEntry::Empty() const
{
    // Empty and Lost split the ended entries whose copy is missing by copyMade; an entry whose
    // copy still exists is neither.
    return RunEnded() && !copyMade && (copyName.isEmpty() || !QFileInfo(copyName).isFile());
}

bool RecoveryEntry::Lost() const
{
    return RunEnded() && copyMade && (copyName.isEmpty() || !QFileInfo(copyName).isFile());
}

void RecoveryEntry::DropEmpty()
{
    for (const QString& key : Keys()) {
        std::optional<RecoveryEntry> entry = Load(key);
        if (entry && entry->Empty())
            entry->Discard();
    }
}

bool RecoveryEntry::RunEnded() const
{
    return owner.isEmpty() || !FileReplace::OwnerAlive(owner);
}

std::optional<double> RecoveryEntry::CopyTime() const
{
    const QFileInfo info(copyName);
    // Without a readable copy, the recorded time is returned, and that may itself be empty.
    if (copyName.isEmpty() || !info.isFile())
        return time;
    return DateTimeValue(info.lastModified());
}

bool RecoveryEntry::Discard() const
{
    // Failures to remove the copy or the folder are not reported; the result is only that of the
    // registry deletion.
    if (!copyName.isEmpty())
        QFile::remove(copyName);
    if (!workDir.isEmpty() && QFileInfo(workDir).isDir())
        DeleteDirTree(workDir);
    RegistryStore registry;
    return registry.deleteKey(KeyPath(key));
}

bool RecoveryEntry::CopyTo(const QString& target) const
{
    // An existing read-only target is refused before anything is touched.
    if (QFileInfo::exists(target) && FileReplace::IsReadOnly(target)) {
        ShowMessageBox(
            QStringLiteral("警告"),
            QStringLiteral("文件\"%1\"是只读的，恢复工程\"%2\"没有成功。").arg(target, projectName),
            MessageKind::Warning, MessageButton::OK);
        return false;
    }
    // A run killed while it saved may have left its temporary, as large as the file, where
    // the copy needs the room.
    FileReplace::RemoveDeadTemporaries(QFileInfo(target).absolutePath());
    if (!FileReplace::CopyOver(copyName, target)) {
        // errno is read right after CopyOver fails. A full disk names the target's folder, and any
        // other error uses GetLastErrorText.
        const QString reason = FileReplace::NoSpace(errno)
                                   ? QStringLiteral("磁盘空间不足：") + QFileInfo(target).path()
                                   : GetLastErrorText();
        ShowMessageBox(
            QStringLiteral("警告"), QStringLiteral("恢复工程\"%1\"没有成功。").arg(projectName),
            MessageKind::Warning, MessageButton::OK, QStringLiteral("错误原因：") + reason);
        return false;
    }
    return true;
}

QString RecoveryEntry::ShownName() const
{
    // A project saved once records its file as its name.
    if (!QFileInfo(projectName).isAbsolute())
        return projectName;
    // For example, "D:\work\Plan.KPJ" gives "Plan"; the extension is cut regardless of case.
    QString name = QFileInfo(projectName).fileName();
    if (name.endsWith(QStringLiteral(".kpj"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString RecoveryEntry::AskOtherName(QWidget* parent, const QString& avoid) const
{
    // Loops until the user cancels, which returns empty, or picks a file other than avoid.
    for (;;) {
        FileRequest request;
        if (avoid.isEmpty()) {
            // Never saved: where and as the project's first save would offer it.
            request =
                ProjectFile::FirstSaveRequest(parent, QStringLiteral("备份另存为"), ShownName());
        } else {
            const QFileInfo info(avoid);
            request = ProjectFile::SaveRequest(parent, QStringLiteral("备份另存为"));
            request.directory = info.path();
            // Offers "<base>(恢复).kpj" in the same folder as the file to avoid.
            request.fileName = info.completeBaseName() + QStringLiteral("(恢复).kpj");
        }
        const QString chosen = Prompt::current().saveFileName(request);
        if (chosen.isEmpty())
            return {};
        if (avoid.isEmpty() || !sameFile(chosen, avoid))
            return QFileInfo(chosen).absoluteFilePath();
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("备份不能覆盖工程文件\"%1\"，请另选一个文件名。").arg(avoid),
                       MessageKind::Warning, MessageButton::OK);
    }
}

bool RecoveryEntry::InUse(const QString& target, const IsOpen& isOpen, bool runAlive) const
{
    ProjectLock::Holder holder;
    // The lock is checked only when the entry's run has ended; a live run is reported as open
    // instead.
    if (!runAlive && ProjectLock::HeldByOther(target, holder)) {
        ShowMessageBox(
            QStringLiteral("警告"),
            QStringLiteral("工程\"%1\"正被%2（计算机 %3，进程 %4）打开，请等它关闭后再恢复。")
                .arg(target, holder.user, holder.host, QString::number(holder.pid)),
            MessageKind::Warning, MessageButton::OK);
        return true;
    }
    if (runAlive || (isOpen && isOpen(target))) {
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("工程\"%1\"已经打开，请先关闭它再恢复。").arg(target),
                       MessageKind::Warning, MessageButton::OK);
        return true;
    }
    return false;
}

QString RecoveryEntry::Restore(QWidget* parent, const IsOpen& isOpen, bool mayReplaceFile) const
{
    if (copyName.isEmpty() || !QFileInfo(copyName).isFile()) {
        ShowMessageBox(
            QStringLiteral("警告"),
            QStringLiteral("备份文件已经不存在，恢复工程\"%1\"没有成功。").arg(projectName),
            MessageKind::Warning, MessageButton::OK, QStringLiteral("备份文件名：") + copyName);
        return {};
    }
    QString target = fileName;
    // A recorded target needs an absolute path to a file that still exists; anything else leads to
    // asking the user for a name.
    const bool recorded =
        !target.isEmpty() && !QFileInfo(target).isRelative() && QFileInfo(target).isFile();
    if (recorded)
        target = QFileInfo(target).absoluteFilePath();
    // The backup of a project still open (here or in another running program) is live.
    if ((recorded || !RunEnded()) &&
        InUse(target.isEmpty() ? projectName : target, isOpen, !RunEnded()))
        return {};
    if (recorded && !mayReplaceFile) {
        target = AskOtherName(parent, QFileInfo(target).absoluteFilePath());
        if (target.isEmpty())
            return {};
    } else if (recorded) {
        const FileIdentity now = FileIdentity::Of(target);
        // When the content already equals the backup, no copy is made: the entry is dropped and
        // the file is returned as restored.
        if (now.SameContent(FileIdentity::Of(copyName))) {
            // Nothing was lost: the file already holds the copy.
            Discard();
            return target;
        }
        // An identity that was never recorded counts as changed, so the user is asked for another
        // name.
        if (!fileIdentity.IsValid() || !(now == fileIdentity)) {
            // A restore over it would throw away what was saved since.
            ShowMessageBox(
                QStringLiteral("警告"),
                QStringLiteral("工程文件\"%1\"在程序异常退出之后已经改变（保存了更新的内容"
                               "或被其他人修改），备份不能覆盖它。\r\n请为备份另选一个"
                               "文件名（另存为），两份都会保留。")
                    .arg(target),
                MessageKind::Warning, MessageButton::OK);
            target = AskOtherName(parent, target);
            if (target.isEmpty())
                return {};
        }
    } else {
        target = AskOtherName(parent, QString());
        if (target.isEmpty())
            return {};
    }
    // The chosen target is checked again, this time with runAlive false.
    if (InUse(target, isOpen))
        return {};
    // An existing file is overwritten only after a Yes to a confirmation marked as destroying
    // data.
    if (QFileInfo::exists(target) &&
        ShowMessageBox(QStringLiteral("确认"),
                       QStringLiteral("确定需要恢复工程\"%1\"?\r\n现有的工程文件\"%2\"将被覆盖。")
                           .arg(projectName, target),
                       MessageKind::Confirmation, MessageButton::Yes | MessageButton::No, {},
                       MessageUse::DestroysData) != MessageResult::Yes)
        return {};
    if (!CopyTo(target))
        return {};
    // The entry goes only after a successful copy, and the result of Discard does not change the
    // return value.
    Discard();
    return target;
}
