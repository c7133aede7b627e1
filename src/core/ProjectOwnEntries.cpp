/*
 * Decides, for a project file's entries, which spellings count as the project's own when names
 * differ only in letter case, and whether an extracted path fits the file system. Table finds the
 * project table entry. IsOwn and Respelt work from the table name and worksheet set given at
 * construction. Lookalikes respells and reorders entries before handing them to
 * TFXCDirManager::CaseLookalikes, then maps its answers back to the original positions.
 */
#include "core/ProjectOwnEntries.h"

#include "archive/TDirItem.h"
#include "archive/TFXCDirManager.h"
#include "core/CellDrawingFile.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <unistd.h>
#include <utility>

ProjectOwnEntries::ProjectOwnEntries(std::string table, Names worksheets)
    : table(std::move(table)), worksheets(std::move(worksheets))
{
}

int ProjectOwnEntries::Table(const std::vector<TDirItem>& entries)
{
    // Holds the first top-level entry ending in a ".DB" key in any spelling, returned only when no
    // name equals its own IndexKey. For example, with x.db then PROJ.DB where only the second
    // equals its key, 1 is returned; with neither, 0 is returned.
    int first = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].Name;
        // Names shorter than the suffix and names inside a folder are skipped.
        if (name.size() < 3 || name.find('/') != std::string::npos ||
            TFXCDirManager::IndexKey(name.substr(name.size() - 3)) != ".DB")
            continue;
        if (name == TFXCDirManager::IndexKey(name))
            return static_cast<int>(i);
        if (first < 0)
            first = static_cast<int>(i);
    }
    return first;
}

bool ProjectOwnEntries::IsOwn(std::string_view part) const
{
    // Worksheet names match exactly and come before the table check; an empty table owns nothing
    // else.
    if (worksheets.contains(part))
        return true;
    if (table.empty())
        return false;
    const size_t slash = part.find('/');
    if (slash == std::string_view::npos) {
        if (!part.starts_with(table))
            return false;
        // The folder itself, or one of the table's files.
        const std::string_view rest = part.substr(table.size());
        // With table PROJ, "PROJ" and "PROJ.MB" are own, while "PROJX" and "PROJ.TXT" are not.
        return rest.empty() || rest == ".DB" || rest == ".MB" || rest == ".PX" || rest == ".VAL";
    }
    // A drawing, its key written with a small "e". The folder's spelling is judged on its own.
    if (TFXCDirManager::IndexKey(std::string(part.substr(0, slash))) !=
        TFXCDirManager::IndexKey(table))
        return false;
    // Only the text after the first slash is tested as a drawing name, and its part before the
    // first "!" must hold no capital E.
    const QString name =
        QString::fromUtf8(part.data() + slash + 1, qsizetype(part.size() - slash - 1));
    return CellDrawingFile::IsName(name) &&
           !name.section(QLatin1Char('!'), 0, 0).contains(QLatin1Char('E'));
}

bool ProjectOwnEntries::InOtherSpelling(std::string_view name) const
{
    // For table PROJ, "PROJX" fails the slash test, and "PROJ/a" is excluded below because its
    // folder equals the table.
    if (table.empty() || name.size() <= table.size() || name[table.size()] != '/')
        return false;
    const std::string folder(name.substr(0, table.size()));
    return folder != table && TFXCDirManager::IndexKey(folder) == TFXCDirManager::IndexKey(table);
}

std::string ProjectOwnEntries::Respelt(std::string_view name) const
{
    if (!InOtherSpelling(name))
        return std::string(name);
    return table + std::string(name.substr(table.size()));
}

std::vector<bool> ProjectOwnEntries::Lookalikes(const std::vector<TDirItem>& entries,
                                                const Own& own) const
{
    // With no entry in another spelling, the list goes to CaseLookalikes unchanged.
    if (std::none_of(entries.begin(), entries.end(),
                     [this](const TDirItem& entry) { return InOtherSpelling(entry.Name); }))
        return TFXCDirManager::CaseLookalikes(entries, own);
    // The entries of the table folder in another spelling are judged after all others, in
    // the program's spelling: of two of one name, the one spelled so is read.
    std::vector<size_t> order;
    order.reserve(entries.size());
    for (const bool respelt : {false, true})
        for (size_t i = 0; i < entries.size(); ++i)
            if (InOtherSpelling(entries[i].Name) == respelt)
                order.push_back(i);
    std::vector<TDirItem> judged;
    judged.reserve(entries.size());
    for (const size_t i : order) {
        judged.push_back(entries[i]);
        judged.back().Name = Respelt(entries[i].Name);
    }
    const std::vector<bool> found = TFXCDirManager::CaseLookalikes(judged, own);
    std::vector<bool> lookalikes(entries.size(), false);
    // order[k] is the original index of judged[k]. If entries are ["proj/x", "PROJ/x"] and the
    // first is in another spelling, order is [1, 0], so found[0] goes to entry 1.
    for (size_t k = 0; k < order.size(); ++k)
        lookalikes[order[k]] = found[k];
    return lookalikes;
}

std::vector<bool> ProjectOwnEntries::Lookalikes(const std::vector<TDirItem>& entries) const
{
    return Lookalikes(entries, [this](std::string_view part) { return IsOwn(part); });
}

bool ProjectOwnEntries::FitsBelow(const std::string& folder, std::string_view name)
{
    // A save opens the file by its whole path.
    if (folder.size() + name.size() >= PATH_MAX)
        return false;
    // When pathconf gives no positive limit for the folder, NAME_MAX is used instead.
    long partMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (partMax <= 0)
        partMax = NAME_MAX;
    // Each slash-separated part is measured on its own; with a limit of 1, "a/bb" fails on "bb".
    for (size_t start = 0; start < name.size();) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (end - start > size_t(partMax))
            return false;
        start = end + 1;
    }
    return true;
}
