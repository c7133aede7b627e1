#include "core/ProjectTableRename.h"

#include "archive/TFlexCompress.h"
#include "core/Utility.h"
#include "platform/paths/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <exception>

namespace {

const char* const tableExtensions[] = {".DB", ".MB", ".PX", ".VAL"};

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The name of the project table: the first "*.DB" entry outside any folder.
QString findTable(TFlexCompress& archive)
{
    TFXCArchiveItem item;
    for (bool found = archive.FindFirst("*.DB", item); found; found = archive.FindNext(item)) {
        if (!item.StoredPath.empty())
            continue;
        const QString name = QString::fromStdString(item.FileName);
        return name.left(name.size() - 3);
    }
    return {};
}

// Renames the table inside the archive at path; false with error when a step fails.
int renameInside(const QString& path, QString& newName, QString& error)
{
    QTemporaryDir folder(GetTempDir() + QStringLiteral("rename-XXXXXX"));
    if (!folder.isValid()) {
        error = QStringLiteral("无法建立临时文件夹。");
        return 0;
    }
    TFlexCompress archive;
    archive.FileName = utf8(path);
    archive.BaseDir = utf8(folder.path());
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    const QString table = findTable(archive);
    if (table.isEmpty()) {
        archive.CloseArchive();
        return -1;
    }
    QString fresh;
    do {
        fresh = RandomLetters(8);
    } while (fresh.compare(table, Qt::CaseInsensitive) == 0);
    if (archive.ExtractFiles(utf8(table + QStringLiteral(".*"))) != TFXCOutcome::Completed) {
        archive.CloseArchive();
        error = QStringLiteral("无法取出工程表文件。");
        return 0;
    }
    const QDir dir(folder.path());
    for (const char* extension : tableExtensions) {
        const QString from = dir.filePath(table + QLatin1String(extension));
        if (QFileInfo::exists(from) &&
            !QFile::rename(from, dir.filePath(fresh + QLatin1String(extension)))) {
            archive.CloseArchive();
            error = QStringLiteral("无法改名工程表文件。");
            return 0;
        }
    }
    archive.BeginUpdate();
    const bool deleted =
        archive.DeleteFiles(utf8(table + QStringLiteral(".*"))) == TFXCOutcome::Completed;
    const bool added =
        deleted && archive.AddFiles(utf8(fresh + QStringLiteral(".*"))) == TFXCOutcome::Completed;
    if (!added) {
        archive.CancelUpdate();
        archive.CloseArchive();
        error = QStringLiteral("无法写入工程表文件。");
        return 0;
    }
    if (archive.EndUpdate() != TFXCOutcome::Completed) {
        archive.CloseArchive();
        error = QStringLiteral("无法写入工程表文件。");
        return 0;
    }
    archive.CloseArchive();
    newName = fresh;
    return 1;
}

} // namespace

int ProjectTableRename::Rename(const QString& projectFile, QString& newName, QString& error)
{
    const QFileInfo info(projectFile);
    // The copy lies beside the file, so the final rename replaces it in one step; it is
    // named by its owner, so a later run removes it once this one has ended.
    QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.tolvane-") +
                        FileReplace::OwnerTag() + QStringLiteral("-XXXXXX.kpj"));
    QFile source(projectFile);
    if (!copy.open() || !source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法复制工程文件“%1”。").arg(projectFile);
        return 0;
    }
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() || copy.write(block) != block.size()) {
            error = QStringLiteral("无法复制工程文件“%1”。").arg(projectFile);
            return 0;
        }
    }
    source.close();
    if (!copy.flush()) {
        error = QStringLiteral("无法复制工程文件“%1”。").arg(projectFile);
        return 0;
    }
    copy.close();
    int result = 0;
    try {
        result = renameInside(copy.fileName(), newName, error);
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
        return 0;
    }
    if (result != 1)
        return result;
    // The file keeps its group and mode.
    if (!FileReplace::Commit(copy.fileName(), info.absoluteFilePath())) {
        error = QStringLiteral("无法替换工程文件“%1”：%2")
                    .arg(projectFile, QString::fromLocal8Bit(std::strerror(errno)));
        newName.clear();
        return 0;
    }
    copy.setAutoRemove(false);
    return 1;
}
