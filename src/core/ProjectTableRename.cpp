#include "core/ProjectTableRename.h"

#include "archive/TFXCDirManager.h"
#include "archive/TFlexCompress.h"
#include "core/ProjectOwnEntries.h"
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

// The name of the project table, as the opening finds it.
QString findTable(const TFlexCompress& archive)
{
    const TFXCDirArray& entries = archive.DirManager()->CurrentDir;
    const int table = ProjectOwnEntries::Table(entries);
    return table < 0 ? QString() : QString::fromStdString(entries[size_t(table)].Name).chopped(3);
}

// Writes into the file at copy the archive at path with its table renamed; the other entries
// are copied as they are stored, never expanded, so entries of other programs that we
// cannot read go along. One whose bytes cannot be copied at all is left out: the Save As
// that renames the table has named it already.
int renameInto(const QString& path, const QString& copy, QString& newName, QString& error)
{
    QTemporaryDir folder(GetTempDir() + QStringLiteral("rename-XXXXXX"));
    if (!folder.isValid()) {
        error = QStringLiteral("无法建立临时文件夹。");
        return 0;
    }
    TFlexCompress source;
    source.FileName = utf8(path);
    source.BaseDir = utf8(folder.path());
    source.OpenArchive(TFlexCompress::fmOpenRead);
    const QString table = findTable(source);
    if (table.isEmpty())
        return -1;
    QString fresh;
    do {
        fresh = RandomLetters(8);
    } while (fresh.compare(table, Qt::CaseInsensitive) == 0);
    // The table's entries are spelled as its name is: one named like them in another letter
    // case is another program's and goes along as it is stored.
    const std::string tableMask = utf8(table + QStringLiteral(".*"));
    const TFXCDirArray& entries = source.DirManager()->CurrentDir;
    std::vector<bool> isTable(entries.size(), false);
    std::vector<size_t> tableEntries;
    TFXCArchiveItem item;
    for (bool found = source.FindFirst(tableMask, item, TFlexCompress::faDefault); found;
         found = source.FindNext(item)) {
        const size_t index = size_t(item.Handle.Index);
        if (entries[index].Name.starts_with(utf8(table))) {
            isTable[index] = true;
            tableEntries.push_back(index);
        }
    }
    if (source.ExtractItems(tableEntries) != TFXCOutcome::Completed) {
        error = QStringLiteral("无法取出工程表文件。");
        return 0;
    }
    const QDir dir(folder.path());
    for (const char* extension : tableExtensions) {
        const QString from = dir.filePath(table + QLatin1String(extension));
        if (QFileInfo::exists(from) &&
            !QFile::rename(from, dir.filePath(fresh + QLatin1String(extension)))) {
            error = QStringLiteral("无法改名工程表文件。");
            return 0;
        }
    }
    // Every entry but the table's, in their order; the renamed table follows them.
    std::vector<size_t> others;
    for (size_t i = 0; i < isTable.size(); ++i)
        if (!isTable[i])
            others.push_back(i);
    TFlexCompress archive;
    archive.FileName = utf8(copy);
    archive.BaseDir = utf8(folder.path());
    archive.Options.FlushBuffers = false;
    archive.OpenArchive(TFlexCompress::fmCreate);
    archive.BeginUpdate();
    std::vector<size_t> leftOut;
    const bool added =
        archive.AddStoredEntries(source, others, leftOut) == TFXCOutcome::Completed &&
        archive.AddFiles(utf8(fresh + QStringLiteral(".*"))) == TFXCOutcome::Completed;
    if (!added || archive.EndUpdate() != TFXCOutcome::Completed) {
        archive.CancelUpdate();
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
    if (!copy.open()) {
        error = QStringLiteral("无法复制工程文件“%1”。").arg(projectFile);
        return 0;
    }
    copy.close();
    int result = 0;
    try {
        result = renameInto(projectFile, copy.fileName(), newName, error);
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
