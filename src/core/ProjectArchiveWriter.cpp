#include "core/ProjectArchiveWriter.h"

#include "archive/EFXCException.h"
#include "archive/FXCDosTime.h"
#include "archive/TDirItem.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFlexCompress.h"
#include "core/ArchiveProgress.h"
#include "core/ProjectOwnEntries.h"
#include "core/Utility.h"
#include "platform/paths/BackgroundTask.h"
#include "platform/paths/FileIdentityFollower.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/FollowingCopy.h"
#include "platform/paths/PathUtil.h"
#include "platform/paths/SyncBehind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

// Whether the archive may hold entries a save does not write itself: any beside the two
// texts, the worksheets and the project table's files and folder (base).
bool mayHoldForeign(const TFXCDirArray& entries, const QString& base)
{
    const std::string table = TFXCDirManager::IndexKey(base.toStdString());
    return std::any_of(entries.begin(), entries.end(), [&table](const TDirItem& item) {
        const std::string key = TFXCDirManager::IndexKey(item.Name);
        const bool tables = key.starts_with(table) && key.size() > table.size() &&
                            (key[table.size()] == '.' || key[table.size()] == '/');
        return key != TFXCDirManager::IndexKey("properties") &&
               key != TFXCDirManager::IndexKey("sysProp") && !key.ends_with(".CLL") && !tables;
    });
}

} // namespace

ProjectArchiveWriter::Carried ProjectArchiveWriter::OpenCarried(const Content& content)
{
    Carried carried;
    if (content.carryFrom.isEmpty() || !QFileInfo(content.carryFrom).isFile())
        return carried;
    if (content.carryIdentity.IsValid() &&
        !(FileIdentity::Of(content.carryFrom) == content.carryIdentity))
        return carried;
    carried.source = std::make_unique<TFlexCompress>();
    carried.source->FileName = content.carryFrom.toStdString();
    carried.source->OpenArchive(TFlexCompress::fmOpenRead);
    // Where the entries to copy lie is read here too, while the folder is listed.
    if (mayHoldForeign(carried.source->DirManager()->CurrentDir,
                       QFileInfo(content.tableName).completeBaseName()))
        carried.spans.emplace(carried.source->StoredSpans());
    return carried;
}

bool ProjectArchiveWriter::CarryEntries(TFlexCompress& archive, const Content& content,
                                        Carried carried, Held& held, QStringList& leftOut,
                                        std::set<std::string>& carriedNow)
{
    std::unique_ptr<TFlexCompress>& source = carried.source;
    if (!source) {
        // Neither the file opened nor the working copy is left to carry them from.
        for (const std::string& name : content.carriedBefore)
            if (!content.removed.contains(QString::fromStdString(name)))
                leftOut << QStringLiteral("%1（工程文件已被移走或替换，也没有备份）")
                               .arg(QString::fromStdString(name));
        return true;
    }
    // The names written, by key: an entry of one of them in another letter case cannot go
    // beside it, since a reader that ignores case would take either for the other. With
    // them, the spelling of the folders they lie in.
    std::set<std::string> written;
    std::set<std::string> writtenAsSpelt;
    std::map<std::string, std::string> spelt;
    for (const TDirItem& item : archive.DirManager()->CurrentDir) {
        written.insert(TFXCDirManager::IndexKey(item.Name));
        writtenAsSpelt.insert(item.Name);
        std::string_view name = item.Name;
        while (!name.empty() && name.back() == '/')
            name.remove_suffix(1);
        for (size_t end = name.find('/');; end = name.find('/', end + 1)) {
            const std::string part(name.substr(0, end));
            spelt.emplace(TFXCDirManager::IndexKey(part), part);
            if (end == std::string_view::npos)
                break;
        }
    }
    const std::string tableFolder =
        QFileInfo(content.tableName).completeBaseName().toStdString() + "/";
    const std::string tableFolderKey = TFXCDirManager::IndexKey(tableFolder);
    const TFXCDirArray& entries = source->DirManager()->CurrentDir;
    // The entries the opening read, as it picks them: the one spelled as written, or else the
    // first of the name; what was written stands for them. The others are left out.
    const auto spelledAsWritten = [&spelt](std::string_view part) {
        const auto own = spelt.find(TFXCDirManager::IndexKey(std::string(part)));
        const auto last = [](std::string_view name) { return name.substr(name.rfind('/') + 1); };
        return own != spelt.end() && last(own->second) == last(part);
    };
    const ProjectOwnEntries table(QFileInfo(content.tableName).completeBaseName().toStdString());
    const std::vector<bool> leftBehind = table.Lookalikes(entries, spelledAsWritten);
    // The names of the entries the written ones stand for.
    std::set<std::string_view> read;
    const auto tell = [&](const std::string& name, const std::string& key) {
        if (read.contains(name)) {
            leftOut << QStringLiteral("%1（与工程文件中的另一项同名）")
                           .arg(QString::fromStdString(name));
            return;
        }
        const auto own = spelt.find(key);
        leftOut << QStringLiteral("%1（与本程序的“%2”只有字母大小写不同）")
                       .arg(QString::fromStdString(name),
                            QString::fromStdString(own != spelt.end() ? own->second : tableFolder));
    };
    // Foreign entries are copied as stored, never expanded: one whose data is damaged or
    // in a form we cannot read is kept as it was, and costs no more than its stored bytes.
    // Those with the same name in another letter case are all kept.
    std::vector<size_t> foreign;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].Name;
        // Folder entries hold no data; the files below them are carried.
        if (name.empty() || name.back() == '/')
            continue;
        const std::string key = TFXCDirManager::IndexKey(name);
        if (content.removed.contains(QString::fromStdString(name)))
            continue;
        // The table folder is written whole, but for what it could not hold.
        if (written.contains(key) || key.starts_with(tableFolderKey)) {
            // An update keeps the look-alikes of what it writes, as the file held them.
            if (leftBehind[i] && content.sheets && !writtenAsSpelt.contains(name))
                foreign.push_back(i);
            else if (leftBehind[i])
                tell(name, key);
            else if (!written.contains(key) && content.unextracted.contains(name))
                foreign.push_back(i);
            else
                read.insert(name);
            continue;
        }
        foreign.push_back(i);
    }
    if (foreign.empty())
        return true;
    std::vector<size_t> notCopied;
    const bool added = archive.AddStoredEntries(*source, foreign, notCopied,
                                                carried.spans ? &*carried.spans : nullptr) ==
                       TFXCOutcome::Completed;
    for (const size_t i : foreign)
        carriedNow.insert(entries[i].Name);
    for (const size_t i : notCopied) {
        leftOut << QString::fromStdString(entries[i].Name);
        carriedNow.erase(entries[i].Name);
    }
    held.push_back(std::move(source));
    return added;
}

bool ProjectArchiveWriter::WriteEntries(TFlexCompress& archive, const Content& content,
                                        std::istringstream& props, std::istringstream& sys,
                                        Held& held, QStringList& leftOut,
                                        std::set<std::string>& carriedNow)
{
    // The archive whose foreign entries go along is read while the folder is listed.
    std::future<Carried> carried =
        BackgroundTask::Start([&content] { return OpenCarried(content); });
    const auto complete = [](TFXCOutcome outcome) { return outcome == TFXCOutcome::Completed; };
    if (!complete(archive.AddFromStream("properties", props, 0, 0, TFlexCompress::faArchive, 0)) ||
        !complete(archive.AddFromStream("sysProp", sys, 0, 0, TFlexCompress::faArchive, 0)))
        return false;
    const std::string t = QFileInfo(content.tableName).completeBaseName().toStdString();
    archive.Options.Recurse = false;
    // One listing of the folder serves the lookups.
    const QStringList entries = PathUtil::Entries(content.folder);
    for (const char* ext : {".DB", ".MB", ".PX", ".VAL"}) {
        const QString found =
            PathUtil::findCaseInsensitive(entries, QString::fromStdString(t + ext));
        if (!found.isEmpty() && QFileInfo(content.folder + found).isFile() &&
            !complete(archive.AddFiles(found.toStdString())))
            return false;
    }
    // Which worksheets the carried archive holds decides which are written.
    std::optional<Carried> early;
    if (content.sheets)
        early.emplace(carried.get());
    if (!AddWorksheets(archive, content, entries, early ? early->source.get() : nullptr))
        return false;
    // The table folder: its own entry "T/", then everything below it.
    const bool folderWritten = !QFileInfo(content.folder + QString::fromStdString(t)).isDir() ||
                               complete(archive.AddFiles(t));
    archive.Options.Recurse = true;
    return folderWritten &&
           CarryEntries(archive, content, early ? std::move(*early) : carried.get(), held, leftOut,
                        carriedNow);
}

bool ProjectArchiveWriter::AddWorksheets(TFlexCompress& archive, const Content& content,
                                         const QStringList& entries, const TFlexCompress* carried)
{
    QStringList sheets;
    for (const QString& name : entries) {
        if (name.endsWith(QLatin1String(".cll"), Qt::CaseInsensitive) &&
            QFileInfo(content.folder + name).isFile())
            sheets << name;
    }
    if (!content.sheets)
        return sheets.isEmpty() || archive.AddFiles("*.cll") == TFXCOutcome::Completed;
    std::set<std::string> held;
    if (carried) {
        for (const TDirItem& item : carried->DirManager()->CurrentDir)
            held.insert(TFXCDirManager::IndexKey(item.Name));
    }
    for (const QString& name : std::as_const(sheets)) {
        const std::string stored = name.toStdString();
        if ((content.sheets->contains(name, Qt::CaseInsensitive) ||
             !held.contains(TFXCDirManager::IndexKey(stored))) &&
            archive.AddFiles(stored) != TFXCOutcome::Completed)
            return false;
    }
    return true;
}

QString ProjectArchiveWriter::FailureCause(const TFXCFailure& failure, const QString& folder)
{
    if (failure.SystemError != 0)
        return qt_error_string(failure.SystemError);
    QString name = QString::fromStdString(failure.FileName);
    if (name.startsWith(folder))
        name = name.mid(folder.size());
    // The engine's "size" failure without a failed write: the file changed while it was read.
    if (failure.NativeError == 34)
        return QStringLiteral("文件\"%1\"在保存过程中被修改了，没有保存进去。").arg(name);
    return QString::fromStdString(failure.Message);
}

bool ProjectArchiveWriter::WriteUpdate(const QString& file, const QString& folder,
                                       const Progress& progress, const Entries& entries,
                                       TFXCFailure* failed)
{
    TFlexCompress archive;
    archive.FileName = file.toStdString();
    archive.BaseDir = folder.toStdString();
    // Callers sync the file before it replaces anything (Commit does).
    archive.Options.FlushBuffers = false;
    // The first failing entry ends the update; the caller reports it once, told by errno
    // whether a write failed for lack of space.
    int failedWith = 0;
    archive.OnProcessFileFailure = [&failedWith, failed](const TFXCFailure& failure) {
        failedWith = failure.SystemError;
        if (failed)
            *failed = failure;
        return fxaAbort;
    };
    archive.OpenArchive(TFlexCompress::fmCreate);
    archive.BeginUpdate();
    std::optional<ArchiveProgress> shown;
    if (progress) {
        shown.emplace(archive, 1, progress);
        shown->BeginStep(1);
    }
    bool ok = false;
    try {
        ok = entries(archive) && archive.EndUpdate() == TFXCOutcome::Completed;
    } catch (...) {
        if (archive.InUpdate())
            archive.CancelUpdate();
        throw;
    }
    if (archive.InUpdate())
        archive.CancelUpdate();
    archive.CloseArchive();
    errno = ok ? 0 : failedWith;
    return ok;
}

QString ProjectArchiveWriter::WriteTemp(const Content& content, const QString& target,
                                        const Progress& progress, QString& error,
                                        QStringList* leftOut, FileIdentity* written,
                                        FollowingCopy* copy, std::unique_ptr<SyncBehind>* flushing,
                                        std::set<std::string>* carried)
{
    // The whole new archive goes to a temporary file beside the target; only a complete,
    // flushed archive may replace it.
    const QString temp = FileReplace::TempBeside(target);
    if (temp.isEmpty()) {
        const int cause = errno;
        error =
            QStringLiteral("无法写入文件") + target + QStringLiteral("\r\n") + GetLastErrorText();
        errno = cause;
        return {};
    }
    bool ok = false;
    int cause = 0;
    // The archive reads the two texts when the update is written: they outlive it.
    std::istringstream props(content.properties);
    std::istringstream sys(content.sysProps);
    Held held;
    QStringList notCopied;
    std::set<std::string> carriedNow;
    // The new file goes to the disk while it is written, so the sync before it replaces the
    // target is short; it is hashed and copied right behind its writer, not read again.
    auto flushed = std::make_unique<SyncBehind>(temp);
    std::optional<FileIdentityFollower> follower;
    if (written)
        *written = {};
    if (written || copy)
        follower.emplace(temp,
                         copy ? FileIdentityFollower::Reader([copy](const char* data, size_t size) {
                             copy->Append(data, size);
                         })
                              : FileIdentityFollower::Reader());
    const auto entries = [&](TFlexCompress& archive) {
        archive.OnSettled = [&flushed, &follower](uint64_t offset) {
            flushed->Written(offset);
            if (follower)
                follower->Settled(offset);
        };
        const bool listed = WriteEntries(archive, content, props, sys, held, notCopied, carriedNow);
        if (listed && content.listed)
            content.listed();
        return listed;
    };
    TFXCFailure failed;
    try {
        ok = WriteUpdate(temp, content.folder, progress, entries, &failed);
        cause = errno;
        if (!ok)
            error = QStringLiteral("保存工程文件时发生错误：") + target;
        if (!ok && !failed.FileName.empty())
            error += QStringLiteral("\r\n") + FailureCause(failed, content.folder);
    } catch (const std::exception& failure) {
        ok = false;
        if (const auto* system = dynamic_cast<const std::system_error*>(&failure))
            cause = system->code().value();
        else if (const auto* archiveError = dynamic_cast<const EFXCException*>(&failure))
            cause = archiveError->SystemError();
        error = QStringLiteral("保存工程文件时发生错误：") + target + QStringLiteral("\r\n") +
                QString::fromStdString(failure.what());
    }
    // A flush that failed may not be reported by the sync that follows. The caller that
    // takes the flushing under way learns its end later.
    if (const int flushError = ok && flushing ? 0 : flushed->Finish(); ok && flushError != 0) {
        ok = false;
        cause = errno = flushError;
        error = QStringLiteral("保存工程文件时发生错误：") + target + QStringLiteral("\r\n") +
                GetLastErrorText();
    }
    if (progress)
        progress(0);
    if (!ok) {
        follower.reset();
        QFile::remove(temp);
        errno = cause;
        return {};
    }
    if (leftOut)
        *leftOut = notCopied;
    if (carried)
        *carried = std::move(carriedNow);
    if (follower) {
        const FileIdentity identity = follower->Finish();
        if (written)
            *written = identity;
        // Its thread has passed on its last byte once it is gone.
        follower.reset();
    }
    if (flushing)
        *flushing = std::move(flushed);
    return temp;
}

bool ProjectArchiveWriter::Write(const Content& content, const QString& target,
                                 const Progress& progress, QString& error, QStringList* leftOut)
{
    const QString temp = WriteTemp(content, target, progress, error, leftOut);
    if (temp.isEmpty())
        return false;
    if (!FileReplace::Commit(temp, target)) {
        const int cause = errno;
        error =
            QStringLiteral("无法写入文件") + target + QStringLiteral("\r\n") + GetLastErrorText();
        errno = cause;
        return false;
    }
    return true;
}
