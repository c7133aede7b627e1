#include "core/ProjectSaver.h"

#include "archive/TFXCDirManager.h"
#include "archive/TFlexCompress.h"
#include "core/CenterController.h"
#include "core/LongStep.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/ProjectLockPrompt.h"
#include "core/ProjectRecovery.h"
#include "core/ProjectTableRename.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/TformWithButton.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "platform/paths/BackgroundTask.h"
#include "platform/paths/FileChangeCheck.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/FollowingCopy.h"
#include "platform/paths/PathUtil.h"
#include "platform/paths/SyncBehind.h"
#include "platform/paths/WholeFileBatch.h"
#include "platform/table/Table.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <future>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(const QString&)>& beforeReplaceHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// Another name for the file at target, beside it, so that it can come back after target was
// replaced; empty when there is no such file or it could not be kept.
QString keepAside(const QString& target)
{
    if (!QFileInfo::exists(target))
        return {};
    const QString aside = FileReplace::TempName(QFileInfo(target).absolutePath());
    if (!aside.isEmpty() &&
        ::link(QFile::encodeName(target).constData(), QFile::encodeName(aside).constData()) == 0)
        return aside;
    // Without hard links, a copy under a name of the program's own, which the clean-up of
    // ended runs knows, synced as every copy of the clerk's data.
    const QString copy = FileReplace::CopyBeside(target, target);
    if (!copy.isEmpty() && FileReplace::SyncFile(copy))
        return copy;
    if (!copy.isEmpty())
        QFile::remove(copy);
    return {};
}

// Whether the folders of both files lie on one file system.
bool onOneDisk(const QString& one, const QString& other)
{
    struct stat a = {};
    struct stat b = {};
    return ::stat(QFile::encodeName(QFileInfo(one).absolutePath()).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(QFileInfo(other).absolutePath()).constData(), &b) == 0 &&
           a.st_dev == b.st_dev;
}

} // namespace

bool ProjectSaver::UpdateProperties(const QString& target, FileChangeCheck* check)
{
    // A project opened without a working copy has none to update.
    if (target.isEmpty())
        return true;
    const QString temp = FileReplace::TempBeside(target);
    if (temp.isEmpty())
        return state.Fail(QStringLiteral("无法写入文件") + target);
    std::istringstream userLines(state.props.LinesText());
    std::istringstream sysLines(state.props.SysLinesText());
    bool ok = false;
    try {
        // The two entries anew, then every other entry copied as it is stored, so entries
        // of other programs, damaged or not, go along unread.
        TFlexCompress source;
        source.FileName = target.toStdString();
        source.OpenArchive(TFlexCompress::fmOpenRead);
        const TFXCDirManager& dir = *source.DirManager();
        // The entries spelled as the program writes them, else the first of the name in
        // another letter case; every one of exactly that name goes, so none is written twice.
        const auto own = [&dir](const std::string& name) {
            const int spelt = dir.FileSpelt(name);
            return spelt >= 0 ? spelt : dir.FileExists(name);
        };
        const int replaced[] = {own("properties"), own("sysProp")};
        std::vector<size_t> others;
        for (size_t i = 0; i < dir.CurrentDir.size(); ++i) {
            const std::string& name = dir.CurrentDir[i].Name;
            if (std::find(std::begin(replaced), std::end(replaced), int(i)) != std::end(replaced))
                continue;
            if (name == "properties" || name == "sysProp")
                leftOut << QStringLiteral("%1（与工程文件中的另一项同名）")
                               .arg(QString::fromStdString(name));
            else
                others.push_back(i);
        }
        ok =
            ProjectArchiveWriter::WriteUpdate(temp, state.workDir, {}, [&](TFlexCompress& archive) {
                std::vector<size_t> notCopied;
                const bool written =
                    archive.AddFromStream("properties", userLines, 0, 0, TFlexCompress::faArchive,
                                          0) == TFXCOutcome::Completed &&
                    archive.AddFromStream("sysProp", sysLines, 0, 0, TFlexCompress::faArchive, 0) ==
                        TFXCOutcome::Completed &&
                    archive.AddStoredEntries(source, others, notCopied) == TFXCOutcome::Completed;
                for (const size_t i : notCopied)
                    leftOut << QString::fromStdString(dir.CurrentDir[i].Name);
                return written;
            });
    } catch (const std::exception& error) {
        ok = state.Fail(QString::fromStdString(error.what()));
    }
    // As a save does: the last look at the file and the lock comes right before the rename.
    const auto ready = [&] {
        return !check || (check->StillSame() && (!state.lock.Held() || state.lock.StillHeld()));
    };
    if (ok && !FileReplace::Commit(temp, target, ready))
        ok = state.Fail(errno == ESTALE
                            ? QStringLiteral("工程文件在打开之后已被其他程序或用户修改。")
                            : GetLastErrorText());
    if (!ok) {
        QFile::remove(temp);
        return state.Fail(QStringLiteral("无法写入文件") + target + QStringLiteral("\r\n") +
                          state.errorText);
    }
    return true;
}

bool ProjectSaver::WriteProperties()
{
    // A working copy being written is not updated beside it.
    project.WaitForAutoSave();
    project.SetSysProperty(QStringLiteral("version"), QStringLiteral("2"));
    state.props.MigratePassword();
    if (state.named && state.fileName != state.workingCopy && !state.readOnly) {
        if (FileReplace::IsReadOnly(state.fileName))
            return state.Fail(QStringLiteral("工程文件\"%1\"是只读的。").arg(state.fileName));
        FileChangeCheck check(state.fileName, state.knownIdentity);
        if (check.ChangedAtOnce() || !check.Unchanged())
            return state.Fail(QStringLiteral("工程文件\"%1\"在打开之后已被其他程序或用户修改。")
                                  .arg(state.fileName));
        // The working copy first: it is never older than the project file. One a save whose
        // copy gave way removed is not there to update.
        const QString copy = QFileInfo(state.workingCopy).isFile() ? state.workingCopy : QString();
        if (!UpdateProperties(copy) || !UpdateProperties(state.fileName, &check))
            return false;
        state.knownIdentity = FileIdentity::Of(state.fileName);
        ProjectRecovery(project, state).RecordFileIdentity();
    } else if (!UpdateProperties(state.workingCopy)) {
        return false;
    }
    leftOut.removeDuplicates();
    ReportLeftOut(QStringLiteral("工程属性已保存。"), leftOut);
    return true;
}

ProjectArchiveWriter::Content ProjectSaver::ArchiveContent(const QString& target)
{
    project.SetSysProperty(QStringLiteral("version"), QStringLiteral("2"));
    state.props.MigratePassword();
    // Every change of the table is in its file once it is closed.
    project.table->FlushBuffers();
    state.CloseTables();
    ProjectArchiveWriter::Content content{state.workDir, state.tableName, state.props.LinesText(),
                                          state.props.SysLinesText(), state.workingCopy};
    // What the project holds beyond the program's own entries lives in its working copy, a
    // copy of its file kept current, and in the file at its path only while that is still
    // the one opened: a save over it (which checks its content itself) reads it from there,
    // as does any write once the working copy is gone (a save whose copy gave way removed
    // it).
    if (OpenedFileStands() &&
        (target == state.fileName || !QFileInfo(state.workingCopy).isFile())) {
        content.carryFrom = state.fileName;
        if (target != state.fileName)
            content.carryIdentity = state.knownIdentity;
    }
    content.removed = state.removedSheets;
    content.unextracted = state.unextracted;
    content.carriedBefore = state.carried;
    return content;
}

bool ProjectSaver::OpenedFileStands() const
{
    return state.named && state.knownIdentity.MatchesStat(state.fileName);
}

QString ProjectSaver::WriteArchiveTemp(const QString& target, FileIdentity* written,
                                       FollowingCopy* copy, std::unique_ptr<SyncBehind>* flushing)
{
    return ProjectArchiveWriter::WriteTemp(ArchiveContent(target), target,
                                           ProjectFileState::ShowProgress, state.errorText,
                                           &leftOut, written, copy, flushing, &carriedNow);
}

bool ProjectSaver::WriteArchive(const QString& target)
{
    return ProjectArchiveWriter::Write(ArchiveContent(target), target,
                                       ProjectFileState::ShowProgress, state.errorText);
}

bool ProjectSaver::WriteProjectFile(const QString& target, bool& copyUpdated,
                                    FileChangeCheck* check)
{
    writtenIdentity = {};
    fullAt.clear();
    sourceBusy = false;
    FileIdentity written;
    // The working copy's next content is copied from the new archive as it is written. The
    // current one is not read by a save over the project file: its pages leave the cache
    // meanwhile, so replacing it takes less.
    std::optional<FollowingCopy> copy;
    std::future<void> forgotten;
    if (!state.workingCopy.isEmpty()) {
        copy.emplace(state.workingCopy);
        // Only a hint to the system: without a thread of its own it is left out.
        if (target == state.fileName)
            forgotten = BackgroundTask::Start(
                [copied = state.workingCopy] { FileReplace::ForgetCached(copied); });
    }
    std::unique_ptr<SyncBehind> flushing;
    QString temp = WriteArchiveTemp(target, &written, copy ? &*copy : nullptr, &flushing);
    if (temp.isEmpty() && FileReplace::NoSpace(errno) && copy && copy->TookRoom() &&
        onOneDisk(target, state.workingCopy)) {
        // The copy took the room the file needed: the file is saved without it, and the
        // working copy follows as far as the room left allows.
        copy.reset();
        temp = WriteArchiveTemp(target, &written, nullptr, &flushing);
    }
    if (temp.isEmpty()) {
        if (FileReplace::NoSpace(errno))
            fullAt = target;
        // The project file read for what it holds beyond the project's entries is being
        // written by someone else.
        sourceBusy = errno == EWOULDBLOCK;
        return false;
    }
    // The target's content was hashed while the archive was written.
    if (check && !check->Unchanged()) {
        QFile::remove(temp);
        targetWasChanged = true;
        return false;
    }
    // While the working copy is put in place, the new archive goes to the disk; nothing else
    // writes the temporary file. Its identity was taken as it was written (read again only
    // when that could not be done).
    std::future<int> synced = BackgroundTask::Start([temp, target, flushing = std::move(flushing)] {
        if (const int error = flushing ? flushing->Finish() : 0)
            return error;
        // Nothing reads the file being replaced any more.
        FileReplace::ForgetCached(target);
        return FileReplace::SyncFile(temp) ? 0 : errno;
    });
    std::future<FileIdentity> identity;
    if (!written.IsValid())
        identity = BackgroundTask::Start([temp] { return FileIdentity::Of(temp); });
    // The working copy first: whatever a crash leaves, it is never older than the file. A
    // project opened without one has nothing to mirror. Where the copy made while writing
    // failed, the file is copied again, sharing its blocks where the file system allows.
    const QString copied = copy ? copy->Take(quint64(QFileInfo(temp).size())) : QString();
    copyUpdated = state.workingCopy.isEmpty() ||
                  (copied.isEmpty() ? FileReplace::CopyOver(temp, state.workingCopy)
                                    : FileReplace::Commit(copied, state.workingCopy));
    writtenIdentity = identity.valid() ? identity.get() : written;
    // A failed sync is reported once: its error is the one to show.
    const int syncError = synced.get();
    if (syncError != 0)
        QFile::remove(temp);
    if (const std::function<void(const QString&)>& hook = beforeReplaceHook())
        hook(target);
    // The last look before the rename, under the lock: the file is still the one whose
    // content was checked, and the lock is still ours. Nothing but the rename follows.
    const auto ready = [&] {
        targetWasChanged =
            (target == state.fileName && state.lock.Held() && !state.lock.StillHeld()) ||
            (check && !check->StillSame());
        return !targetWasChanged;
    };
    if (syncError != 0 || !FileReplace::CommitSynced(temp, target, ready)) {
        writtenIdentity = {};
        if (targetWasChanged)
            return false;
        if (syncError != 0)
            errno = syncError;
        if (FileReplace::NoSpace(errno))
            fullAt = target;
        if (errno == EPERM && !FileReplace::MayKeepGroup(target))
            return state.Fail(GroupRefusal(target));
        return state.Fail(QStringLiteral("无法写入文件") + target + QStringLiteral("\r\n") +
                          GetLastErrorText());
    }
    // Renaming keeps size and time: anything else at target now is not what was hashed.
    if (!writtenIdentity.MatchesStat(target))
        writtenIdentity = {};
    return true;
}

qint64 ProjectSaver::WorkDirBytes() const
{
    qint64 total = 0;
    if (state.workDir.isEmpty())
        return total;
    QDirIterator it(state.workDir, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

QString ProjectSaver::Shortage(const QString& target, const QString& fullAt) const
{
    // Where the failure found the disk full; else the target's folder, or the temporary
    // folder a save also writes to, when they lack room now.
    if (!fullAt.isEmpty()) {
        const QFileInfo full(fullAt);
        return QStringLiteral("磁盘空间不足：") +
               QDir::toNativeSeparators(full.isDir() ? full.absoluteFilePath()
                                                     : full.absolutePath());
    }
    QString shortage = state.SpaceShortage(target, WorkDirBytes());
    if (shortage.isEmpty() && !GetTempDir().isEmpty())
        shortage = state.SpaceShortage(GetTempDir(), WorkDirBytes());
    return shortage;
}

bool ProjectSaver::AskRetry(const QString& target, const QString& fullAt)
{
    const QString shortage = Shortage(target, fullAt);
    QString text = QStringLiteral("保存工程失败，原文件没有改变。");
    if (shortage.isEmpty() && sourceBusy) {
        text +=
            QStringLiteral("\r\n工程文件正被其他程序或用户写入，现在不能读取。\r\n请稍候重试。");
        return ShowMessageBox(QStringLiteral("错误"), text, MessageKind::Error,
                              MessageButton::Retry | MessageButton::Cancel) == MessageResult::Retry;
    }
    if (shortage.isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), text, MessageKind::Error, MessageButton::OK,
                       state.errorText);
        return false;
    }
    text += QStringLiteral("\r\n") + shortage + QStringLiteral("\r\n请腾出空间后重试。");
    return ShowMessageBox(QStringLiteral("错误"), text, MessageKind::Error,
                          MessageButton::Retry | MessageButton::Cancel,
                          state.errorText) == MessageResult::Retry;
}

bool ProjectSaver::AskBackupRetry(const QString& fullAt)
{
    if (state.backupDeclined)
        return false;
    const QString shortage = Shortage(state.workingCopy, fullAt);
    QString text = QStringLiteral("工作表已经保存，但是崩溃恢复用的备份还没有更新。");
    if (shortage.isEmpty()) {
        ShowMessageBox(QStringLiteral("警告"),
                       text + QStringLiteral("\r\n备份将在下次保存时更新。"), MessageKind::Warning,
                       MessageButton::OK, state.errorText);
        state.backupDeclined = true;
        return false;
    }
    text += QStringLiteral("\r\n") + shortage + QStringLiteral("\r\n请腾出空间后重试。");
    const bool retry = ShowMessageBox(QStringLiteral("警告"), text, MessageKind::Warning,
                                      MessageButton::Retry | MessageButton::Cancel,
                                      state.errorText) == MessageResult::Retry;
    state.backupDeclined = !retry;
    return retry;
}

void ProjectSaver::ReportLeftOut(const QString& saved, const QStringList& names)
{
    if (names.isEmpty())
        return;
    ShowMessageBox(QStringLiteral("警告"),
                   saved + QStringLiteral("\r\n但是原文件中有%1项内容已经损坏、无法复制，或者与"
                                          "本程序的内容同名或只有字母大小写不同，没有保存进去。")
                               .arg(names.size()),
                   MessageKind::Warning, MessageButton::OK,
                   QStringLiteral("没有保存的内容：\r\n") + names.join(QStringLiteral("\r\n")));
}

int ProjectSaver::WriteAndReport(const QString& target, FileChangeCheck* check)
{
    bool copyUpdated = false;
    for (;;) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        targetWasChanged = false;
        const bool ok = WriteProjectFile(target, copyUpdated, check);
        QApplication::restoreOverrideCursor();
        if (ok)
            break;
        if (targetWasChanged)
            return targetChanged;
        if (!AskRetry(target, fullAt)) {
            state.lastSaveFailed = true;
            return 0;
        }
    }
    // The working copy was written whole, or is gone.
    state.sheetsPending = false;
    state.backupDeclined = false;
    state.carried = carriedNow;
    ReportLeftOut(QStringLiteral("工程已保存到\"%1\"。").arg(target), leftOut);
    if (!copyUpdated) {
        // An older copy must not come back over the saved file after a crash.
        const QString reason = state.SpaceShortage(state.workingCopy, QFileInfo(target).size());
        QFile::remove(state.workingCopy);
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("工程已保存到\"%1\"。\r\n但是崩溃恢复用的备份没有更新；万一"
                                      "程序异常退出，将以已保存的工程文件为准。")
                           .arg(target),
                       MessageKind::Warning, MessageButton::OK,
                       reason.isEmpty() ? QStringLiteral("无法写入") + state.workingCopy : reason);
    }
    return 1;
}

void ProjectSaver::WritePendingSheets()
{
    while (!WriteArchive(state.workingCopy)) {
        const QString full = FileReplace::NoSpace(errno) ? state.workingCopy : QString();
        if (!AskRetry(state.workingCopy, full)) {
            // Still marked: the next save or auto-save tries again.
            state.lastSaveFailed = true;
            return;
        }
    }
    state.sheetsPending = false;
    state.backupDeclined = false;
}

bool ProjectSaver::SaveOpenWorksheets()
{
    for (const auto& window : std::vector<QPointer<TformWithButton>>(state.documents))
        if (window)
            window->FinishEntry();
    if (SaveWorksheets(false))
        return true;
    state.lastSaveFailed = true;
    return false;
}

bool ProjectSaver::SaveWorksheets(bool autoSave)
{
    const std::vector<QPointer<TformWithButton>> windows = state.documents;
    const int n = int(windows.size());
    // The worksheets share the work folder: it is synced once, at the end.
    WholeFileBatch batch;
    for (int i = 0; i < n; ++i) {
        TformWithButton* window = windows[size_t(i)];
        if (!window)
            continue;
        MainWindowHost::current().SetStatus(
            QStringLiteral("正在保存工作表\"%1\"").arg(window->title), i * 100 / n);
        if (window->SaveDocumentWith(batch, autoSave) != 1)
            return false;
    }
    MainWindowHost::current().SetStatus(QStringLiteral("已保存工作表。"), 0);
    return true;
}

int ProjectSaver::Save(bool autoSave)
{
    if (autoSave) {
        const int result = project.StartAutoSave();
        project.WaitForAutoSave();
        return state.lastSaveFailed ? 0 : result;
    }
    // A question box of the save serves events; a second save must not start inside it.
    if (state.saving)
        return 0;
    const LongStep step(QStringLiteral("保存工程"));
    // Never two writers on the working copy.
    project.WaitForAutoSave();
    state.saving = true;
    // However the save ends, even by an exception, the next one may start.
    const auto saved = qScopeGuard([this] { state.saving = false; });
    state.lastSaveFailed = false;
    if (!SaveOpenWorksheets())
        return 0;
    if (!state.modified) {
        // Worksheets saved on their own still reach the working copy.
        if (state.sheetsPending && !state.workingCopy.isEmpty())
            WritePendingSheets();
        return 0;
    }
    if (!state.named)
        return FirstSave();
    return SaveNamed();
}

QString ProjectSaver::GroupRefusal(const QString& target)
{
    return QStringLiteral("工程文件\"%1\"属于用户组\"%2\"，当前用户不是该组的成员，保存后的文件"
                          "将不再属于该组，组内其他用户将无法打开它，所以本次没有保存。")
        .arg(target, FileReplace::GroupName(target));
}

void ProjectSaver::SetBeforeReplaceHook(std::function<void(const QString& target)> hook)
{
    beforeReplaceHook() = std::move(hook);
}

int ProjectSaver::SaveNamed()
{
    if (state.readOnly)
        return OfferSaveAs(
            QStringLiteral("工程是以只读方式打开的，不能保存到\"%1\"。").arg(state.fileName));
    if (FileReplace::IsReadOnly(state.fileName))
        return OfferSaveAs(
            QStringLiteral("工程文件\"%1\"是只读的，不能保存。").arg(state.fileName));
    if (!FileReplace::MayKeepGroup(state.fileName))
        return OfferSaveAs(GroupRefusal(state.fileName));
    // The file's content is hashed while the new archive is written beside it.
    FileChangeCheck check(state.fileName, state.knownIdentity);
    if (check.ChangedAtOnce())
        return OfferSaveAs(ChangedRefusal());
    const int written = WriteAndReport(state.fileName, &check);
    if (written == targetChanged)
        return OfferSaveAs(ChangedRefusal());
    if (written != 1)
        return 0;
    state.knownIdentity =
        writtenIdentity.IsValid() ? writtenIdentity : FileIdentity::Of(state.fileName);
    ProjectRecovery(project, state).RecordFileIdentity();
    project.SetModified(false);
    return 1;
}

QString ProjectSaver::ChangedRefusal() const
{
    // Someone who took the project over after a warning is named, not taken for a change
    // nobody saw.
    ProjectLock::Holder holder;
    if (state.lock.Held() && !state.lock.StillHeld() &&
        ProjectLock::HeldByOther(state.fileName, holder))
        return QStringLiteral("工程文件\"%1\"已被%2接管，为了不覆盖别人的改动，本次没有保存。")
            .arg(state.fileName, ProjectLockPrompt::HolderText(holder));
    return QStringLiteral("工程文件\"%1\"在打开之后已被其他程序或用户修改，为了不覆盖别人的改动，"
                          "本次没有保存。")
        .arg(state.fileName);
}

int ProjectSaver::OfferSaveAs(const QString& text)
{
    state.lastSaveFailed = true;
    if (ShowMessageBox(
            QStringLiteral("警告"), text + QStringLiteral("\r\n是否把工程另存为其他文件？"),
            MessageKind::Warning, MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
        return 0;
    const QString chosen = AskSaveAsName();
    if (chosen.isEmpty())
        return 0;
    const int result = SaveAsTarget(chosen);
    if (result == 1)
        state.lastSaveFailed = false;
    return result;
}

QString ProjectSaver::AskSaveAsName()
{
    Settings settings;
    const FileRequest request = ProjectFile::FirstSaveRequest(
        nullptr, QStringLiteral("请指定文件名:"), project.GetProperty(QStringLiteral("工程名称")));
    QString chosen = MainWindowHost::current().dlgSave(request);
    if (chosen.isEmpty())
        return {};
    QFileInfo info(chosen);
    if (info.suffix().toUpper() != QLatin1String("KPJ"))
        chosen = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".kpj");
    settings.write(SettingKeys::LastProjectDir, QFileInfo(chosen).path());
    return QFileInfo(chosen).absoluteFilePath();
}

int ProjectSaver::FirstSave()
{
    const QString chosen = AskSaveAsName();
    if (chosen.isEmpty()) {
        project.SetModified(true);
        return 0;
    }
    if (SaveAsTarget(chosen) != 1) {
        project.SetModified(true);
        return 0;
    }
    return 1;
}

int ProjectSaver::SaveAs(const QString& chosen)
{
    if (state.saving)
        return 0;
    const LongStep step(QStringLiteral("保存工程"));
    // The project file of a project never saved is its working copy.
    project.WaitForAutoSave();
    state.lastSaveFailed = false;
    // Only the file opened is copied; its content is hashed meanwhile. In place of another
    // program's file, or of none, the project is written whole from what it holds.
    FileChangeCheck opened(state.fileName, state.knownIdentity);
    if (!OpenedFileStands())
        return SaveWholeAs(chosen);
    const QString shown = QFileInfo(chosen).absoluteFilePath();
    const QString target = PathUtil::realPath(shown);
    ProjectLock next;
    if (!CheckSaveTarget(target, next))
        return 0;
    // The project file is copied first, so whatever the project file holds beyond the
    // project's own entries goes along. A file it replaces comes back if the save fails.
    const bool existed = QFileInfo::exists(target);
    const QString aside = keepAside(target);
    const QString copyFailed = QStringLiteral("无法把工程文件复制为“%1”。").arg(target);
    bool notOpened = false;
    const auto copyOpened = [&] {
        const QString copy = FileReplace::CopyBeside(state.fileName, target);
        if (copy.isEmpty())
            return false;
        notOpened = !opened.Unchanged() || !opened.StillSame();
        if (notOpened) {
            QFile::remove(copy);
            return false;
        }
        return FileReplace::Commit(copy, target);
    };
    bool copied = copyOpened();
    // A full disk is asked about as in every save: the user may make room and go on.
    bool toldFull = false;
    while (!copied && !notOpened && FileReplace::NoSpace(errno)) {
        state.errorText = copyFailed + QStringLiteral("\r\n") + GetLastErrorText();
        toldFull = !AskRetry(target, target);
        if (toldFull)
            break;
        copied = copyOpened();
    }
    if (notOpened) {
        if (!aside.isEmpty())
            QFile::remove(aside);
        next.Release();
        return SaveWholeAs(chosen);
    }
    if (!copied) {
        if (!aside.isEmpty())
            QFile::remove(aside);
        if (!toldFull) {
            const QString shortage = state.SpaceShortage(target, QFileInfo(state.fileName).size());
            ShowMessageBox({}, copyFailed, MessageKind::Error, MessageButton::OK,
                           shortage.isEmpty() ? GetLastErrorText() : shortage);
        }
        state.lastSaveFailed = true;
        return 0;
    }
    const QString previous = state.fileName;
    const QString previousShown = state.shownName;
    const FileIdentity previousIdentity = state.knownIdentity;
    ProjectLock previousLock = std::move(state.lock);
    const auto follow = [this](const QString& name, const QString& shown) {
        state.fileName = name;
        state.shownName = shown;
        state.knownIdentity = FileIdentity::Of(state.fileName);
        // A crash from now on restores to this file, never over the other one.
        ProjectRecovery(project, state).WriteEntryValue(QStringLiteral("FileName"), state.fileName);
        ProjectRecovery(project, state).RecordFileIdentity();
    };
    state.lock = std::move(next);
    state.readOnly = false;
    follow(target, shown);
    if (Save(false) != 1 && state.lastSaveFailed) {
        // The project goes on in its previous file, and the chosen name holds what it held.
        state.lock = std::move(previousLock);
        follow(previous, previousShown);
        state.knownIdentity = previousIdentity;
        ProjectRecovery(project, state).RecordFileIdentity();
        PutBack(target, aside, existed);
        return 0;
    }
    if (!aside.isEmpty())
        QFile::remove(aside);
    RenameTableLeftBehind(previous, previousIdentity);
    return 1;
}

int ProjectSaver::SaveWholeAs(const QString& chosen)
{
    // As a save: the worksheets first, and no second save inside its questions.
    state.saving = true;
    const auto saved = qScopeGuard([this] { state.saving = false; });
    if (!SaveOpenWorksheets())
        return 0;
    return SaveAsTarget(chosen);
}

void ProjectSaver::RenameTableLeftBehind(const QString& previous, const FileIdentity& identity)
{
    // The file left behind shares the project's table name no more; it is touched only while
    // it is still the project's own, and never when the project goes on in it.
    FileChangeCheck check(previous, identity);
    if (previous == state.fileName || !identity.MatchesStat(previous))
        return;
    const auto stillOwn = [&check] { return check.Unchanged() && check.StillSame(); };
    QString freshName;
    QString error;
    if (ProjectTableRename::Rename(previous, freshName, error, stillOwn) == 0 && stillOwn())
        ShowMessageBox({}, error, MessageKind::Warning, MessageButton::OK);
}

void ProjectSaver::PutBack(const QString& target, const QString& aside, bool existed)
{
    const QByteArray name = QFile::encodeName(target);
    if (aside.isEmpty() ? !existed && ::unlink(name.constData()) == 0
                        : ::rename(QFile::encodeName(aside).constData(), name.constData()) == 0)
        return;
    if (!QFileInfo::exists(target))
        return;
    if (!aside.isEmpty())
        QFile::remove(aside);
    ShowMessageBox(QStringLiteral("警告"),
                   QStringLiteral("文件\"%1\"中现在是工程\"%2\"上次保存的内容，不是这次没能"
                                  "保存的内容。")
                       .arg(target, state.fileName),
                   MessageKind::Warning, MessageButton::OK);
}

bool ProjectSaver::CheckSaveTarget(const QString& target, ProjectLock& next)
{
    const CenterController* controller = MainWindowHost::current().Controller();
    if (controller && target != state.fileName && controller->IndexOfProject(target) >= 0) {
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("工程\"%1\"已经打开，不能覆盖。").arg(target),
                       MessageKind::Warning, MessageButton::OK);
        state.lastSaveFailed = true;
        return false;
    }
    if (QFileInfo::exists(target) && FileReplace::IsReadOnly(target)) {
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("文件\"%1\"是只读的，不能覆盖。").arg(target),
                       MessageKind::Warning, MessageButton::OK);
        state.lastSaveFailed = true;
        return false;
    }
    ProjectLock::Holder holder;
    ProjectLock::Result taken =
        target != state.fileName ? next.Acquire(target, holder) : ProjectLock::Result::Taken;
    // A full disk is asked about as in every save: the user may make room and go on.
    while (taken == ProjectLock::Result::FolderFull && AskRetry(target, target))
        taken = next.Acquire(target, holder);
    if (taken == ProjectLock::Result::FolderFull) {
        state.lastSaveFailed = true;
        return false;
    }
    if (taken != ProjectLock::Result::Taken) {
        ShowMessageBox(QStringLiteral("警告"),
                       taken == ProjectLock::Result::Busy
                           ? QStringLiteral("工程文件\"%1\"正被%2打开，不能覆盖。")
                                 .arg(target, ProjectLockPrompt::HolderText(holder))
                           : QStringLiteral("文件夹\"%1\"不能写入。")
                                 .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())),
                       MessageKind::Warning, MessageButton::OK);
        state.lastSaveFailed = true;
        return false;
    }
    return true;
}

int ProjectSaver::SaveAsTarget(const QString& chosen)
{
    const QString shown = QFileInfo(chosen).absoluteFilePath();
    const QString target = PathUtil::realPath(shown);
    ProjectLock next;
    if (!CheckSaveTarget(target, next))
        return 0;
    if (WriteAndReport(target) != 1)
        return 0;
    const bool wasNamed = state.named;
    if (target != state.fileName)
        state.lock = std::move(next);
    state.fileName = target;
    state.shownName = shown;
    state.named = true;
    state.readOnly = false;
    state.knownIdentity =
        writtenIdentity.IsValid() ? writtenIdentity : FileIdentity::Of(state.fileName);
    // A crash from now on restores to the new file, never over the previous one.
    ProjectRecovery(project, state).WriteEntryValue(QStringLiteral("FileName"), state.fileName);
    if (!wasNamed)
        ProjectRecovery(project, state)
            .WriteEntryValue(QStringLiteral("ProjectName"), state.fileName);
    ProjectRecovery(project, state).RecordFileIdentity();
    project.SetModified(false);
    state.ShowCaption();
    return 1;
}
