#include "core/ProjectTableRename.h"

#include "archive/TFXCDirManager.h"
#include "archive/TFlexCompress.h"
#include "core/ProjectOwnEntries.h"
#include "core/Utility.h"
#include "platform/paths/FileReplace.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <exception>
#include <numeric>
#include <set>
#include <sstream>

namespace {

const char* const tableExtensions[] = {".DB", ".MB", ".PX", ".VAL"};

// The text of a name before its first "." or "/", by key.
std::string stemKey(const std::string& name)
{
    return TFXCDirManager::IndexKey(name.substr(0, name.find_first_of("./")));
}

// A name of 8 capital letters that no entry starts with in any letter case.
std::string freshName(const TFXCDirArray& entries)
{
    std::set<std::string> taken;
    for (const TDirItem& item : entries)
        taken.insert(stemKey(item.Name));
    std::string fresh;
    do {
        fresh = RandomLetters(8).toStdString();
    } while (taken.contains(fresh));
    return fresh;
}

// The new start of the name of each entry that belongs to the table: its four files, named
// as the program names them, and everything in its folder. They are found as the opening
// finds them: an entry named like one of them in another letter case is another program's
// and keeps its name.
std::vector<TFlexCompress::NameStart>
tableStarts(const TFXCDirArray& entries, const std::string& table, const std::string& fresh)
{
    const ProjectOwnEntries own(table);
    const std::vector<bool> lookalikes = own.Lookalikes(entries);
    const std::string key = TFXCDirManager::IndexKey(table);
    std::vector<TFlexCompress::NameStart> starts(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].Name;
        if (lookalikes[i] || name.size() <= table.size() ||
            TFXCDirManager::IndexKey(name.substr(0, table.size())) != key)
            continue;
        if (name[table.size()] == '/') {
            starts[i] = {table.size(), fresh};
            continue;
        }
        for (const char* extension : tableExtensions)
            if (TFXCDirManager::IndexKey(name) == key + extension)
                starts[i] = {name.size(), fresh + extension};
    }
    return starts;
}

// Whether the archive at path has the table fresh as the opening finds its table, with data
// that reads back.
bool hasTable(const QString& path, const std::string& fresh)
{
    TFlexCompress written;
    written.FileName = path.toStdString();
    written.OpenArchive(TFlexCompress::fmOpenRead);
    const TFXCDirArray& entries = written.DirManager()->CurrentDir;
    const int table = ProjectOwnEntries::Table(entries);
    if (table < 0 || entries[size_t(table)].Name != fresh + ".DB")
        return false;
    std::ostringstream data;
    written.ExtractItemToStream(size_t(table), data);
    return true;
}

// Writes into the file at copy the archive at path with its table renamed; every entry is
// copied as it is stored, never expanded, so entries of other programs that we cannot read
// go along. One whose bytes cannot be copied at all is left out: the Save As that renames
// the table has named it already.
int renameInto(const QString& path, const QString& copy, QString& newName, QString& error)
{
    TFlexCompress source;
    source.FileName = path.toStdString();
    source.OpenArchive(TFlexCompress::fmOpenRead);
    const TFXCDirArray& entries = source.DirManager()->CurrentDir;
    const int table = ProjectOwnEntries::Table(entries);
    if (table < 0)
        return -1;
    const std::string name = entries[size_t(table)].Name;
    const std::string fresh = freshName(entries);
    const std::vector<TFlexCompress::NameStart> starts =
        tableStarts(entries, name.substr(0, name.size() - 3), fresh);
    std::vector<size_t> all(entries.size());
    std::iota(all.begin(), all.end(), size_t(0));
    TFlexCompress archive;
    archive.FileName = copy.toStdString();
    archive.Options.FlushBuffers = false;
    archive.OpenArchive(TFlexCompress::fmCreate);
    std::vector<size_t> leftOut;
    if (archive.AddStoredEntries(source, all, leftOut, nullptr, &starts) !=
        TFXCOutcome::Completed) {
        error = QStringLiteral("无法写入工程表文件。");
        return 0;
    }
    archive.CloseArchive();
    // A file left behind without its table would not open: it is kept as it was.
    if (!hasTable(copy, fresh)) {
        error = QStringLiteral("改名后的工程文件中没有找到工程表。");
        return 0;
    }
    newName = QString::fromStdString(fresh);
    return 1;
}

} // namespace

int ProjectTableRename::Rename(const QString& projectFile, QString& newName, QString& error,
                               const std::function<bool()>& ready)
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
    if (!FileReplace::Commit(copy.fileName(), info.absoluteFilePath(), ready)) {
        error = QStringLiteral("无法替换工程文件“%1”：%2")
                    .arg(projectFile, QString::fromLocal8Bit(std::strerror(errno)));
        newName.clear();
        return 0;
    }
    copy.setAutoRemove(false);
    return 1;
}
