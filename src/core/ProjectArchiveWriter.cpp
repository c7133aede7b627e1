#include "core/ProjectArchiveWriter.h"

#include "archive/FXCDosTime.h"
#include "archive/TDirItem.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFlexCompress.h"
#include "core/ArchiveProgress.h"
#include "core/Utility.h"
#include "platform/paths/FileIdentityFollower.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/PathUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

} // namespace

bool ProjectArchiveWriter::CarryEntries(TFlexCompress& archive, const Content& content, Held& held)
{
    if (content.carryFrom.isEmpty() || !QFileInfo(content.carryFrom).isFile())
        return true;
    std::set<std::string> written;
    for (const TDirItem& item : archive.DirManager()->CurrentDir)
        written.insert(TFXCDirManager::IndexKey(item.Name));
    const std::string tableFolder = TFXCDirManager::IndexKey(
        QFileInfo(content.tableName).completeBaseName().toStdString() + "/");
    TFlexCompress source;
    source.FileName = content.carryFrom.toStdString();
    source.OpenArchive(TFlexCompress::fmOpenRead);
    const TFXCDirArray& entries = source.DirManager()->CurrentDir;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TDirItem& item = entries[i];
        const std::string key = TFXCDirManager::IndexKey(item.Name);
        // Folder entries hold no data; the files below them are carried.
        if (item.Name.empty() || item.Name.back() == '/' || written.count(key) ||
            key.starts_with(tableFolder))
            continue;
        // An unlinked file: the data may be large, and nothing stays behind after a crash.
        const QString path = FileReplace::TempName(GetTempDir());
        auto data = std::make_unique<std::fstream>(
            path.toStdString(), std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
        QFile::remove(path);
        if (path.isEmpty() || !*data)
            throw std::runtime_error(QStringLiteral("无法创建临时文件。").toStdString());
        source.ExtractItemToStream(i, *data);
        data->flush();
        data->seekg(0);
        if (!*data)
            throw std::runtime_error(QStringLiteral("无法读取工程文件中的\"%1\"。")
                                         .arg(QString::fromStdString(item.Name))
                                         .toStdString());
        const std::time_t date = FXCDosTime::toTime(item.CentralDir.Date, item.CentralDir.Time);
        const bool ok =
            archive.AddFromStream(item.Name, *data, 0, 0, item.CentralDir.ExternalAttributes,
                                  date) == TFXCOutcome::Completed;
        held.push_back(std::move(data));
        if (!ok)
            return false;
        written.insert(key);
    }
    source.CloseArchive();
    return true;
}

bool ProjectArchiveWriter::WriteEntries(TFlexCompress& archive, const Content& content,
                                        std::istringstream& props, std::istringstream& sys,
                                        Held& held)
{
    const auto complete = [](TFXCOutcome outcome) { return outcome == TFXCOutcome::Completed; };
    if (!complete(archive.AddFromStream("properties", props, 0, 0, TFlexCompress::faArchive, 0)) ||
        !complete(archive.AddFromStream("sysProp", sys, 0, 0, TFlexCompress::faArchive, 0)))
        return false;
    const std::string t = QFileInfo(content.tableName).completeBaseName().toStdString();
    archive.Options.Recurse = false;
    // One listing of the folder serves the four lookups.
    const QStringList entries = PathUtil::Entries(content.folder);
    for (const char* ext : {".DB", ".MB", ".PX", ".VAL"}) {
        const QString found =
            PathUtil::findCaseInsensitive(entries, QString::fromStdString(t + ext));
        if (!found.isEmpty() && QFileInfo(content.folder + found).isFile() &&
            !complete(archive.AddFiles(found.toStdString())))
            return false;
    }
    if (!QDir(content.folder).entryList({QStringLiteral("*.cll")}, QDir::Files).isEmpty() &&
        !complete(archive.AddFiles("*.cll")))
        return false;
    // The table folder: its own entry "T/", then everything below it.
    const bool folderWritten = !QFileInfo(content.folder + QString::fromStdString(t)).isDir() ||
                               complete(archive.AddFiles(t));
    archive.Options.Recurse = true;
    return folderWritten && CarryEntries(archive, content, held);
}

bool ProjectArchiveWriter::WriteUpdate(const QString& file, const QString& folder,
                                       const Progress& progress, const Entries& entries)
{
    TFlexCompress archive;
    archive.FileName = file.toStdString();
    archive.BaseDir = folder.toStdString();
    // Callers sync the file before it replaces anything (Commit does).
    archive.Options.FlushBuffers = false;
    // The first failing entry ends the update; the caller reports it once.
    archive.OnProcessFileFailure = nullptr;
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
    return ok;
}

QString ProjectArchiveWriter::WriteTemp(const Content& content, const QString& target,
                                        const Progress& progress, QString& error,
                                        FileIdentity* written)
{
    // The whole new archive goes to a temporary file beside the target; only a complete,
    // flushed archive may replace it.
    const QString temp = FileReplace::TempBeside(target);
    if (temp.isEmpty()) {
        error =
            QStringLiteral("无法写入文件") + target + QStringLiteral("\r\n") + GetLastErrorText();
        return {};
    }
    bool ok = false;
    // The archive reads the two texts when the update is written: they outlive it.
    std::istringstream props(content.properties);
    std::istringstream sys(content.sysProps);
    Held held;
    // The new file is hashed right behind its writer, not read again once it is written.
    std::optional<FileIdentityFollower> follower;
    if (written) {
        *written = {};
        follower.emplace(temp);
    }
    try {
        ok = WriteUpdate(temp, content.folder, progress, [&](TFlexCompress& archive) {
            if (follower)
                archive.OnSettled = [&follower](uint64_t offset) { follower->Settled(offset); };
            return WriteEntries(archive, content, props, sys, held);
        });
        if (!ok)
            error = QStringLiteral("保存工程文件时发生错误：") + target;
    } catch (const std::exception& failure) {
        ok = false;
        error = QStringLiteral("保存工程文件时发生错误：") + target + QStringLiteral("\r\n") +
                QString::fromStdString(failure.what());
    }
    if (progress)
        progress(0);
    if (!ok) {
        QFile::remove(temp);
        return {};
    }
    if (follower)
        *written = follower->Finish();
    return temp;
}

bool ProjectArchiveWriter::Write(const Content& content, const QString& target,
                                 const Progress& progress, QString& error)
{
    const QString temp = WriteTemp(content, target, progress, error);
    if (temp.isEmpty())
        return false;
    if (!FileReplace::Commit(temp, target)) {
        error =
            QStringLiteral("无法写入文件") + target + QStringLiteral("\r\n") + GetLastErrorText();
        return false;
    }
    return true;
}
