#include "core/ProjectOwnEntries.h"

#include "archive/TFXCDirManager.h"
#include "core/CellDrawingFile.h"

#include <QString>
#include <utility>

ProjectOwnEntries::ProjectOwnEntries(std::string table, Names worksheets)
    : table(std::move(table)), worksheets(std::move(worksheets))
{
}

int ProjectOwnEntries::Table(const std::vector<TDirItem>& entries)
{
    int first = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].Name;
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
    if (worksheets.contains(part))
        return true;
    if (table.empty() || !part.starts_with(table))
        return false;
    const std::string_view rest = part.substr(table.size());
    // The folder itself, or one of the table's files.
    if (rest.empty() || rest == ".DB" || rest == ".MB" || rest == ".PX" || rest == ".VAL")
        return true;
    if (rest.front() != '/')
        return false;
    // A drawing, its key written with a small "e".
    const QString name = QString::fromUtf8(rest.data() + 1, qsizetype(rest.size() - 1));
    return CellDrawingFile::IsName(name) &&
           !name.section(QLatin1Char('!'), 0, 0).contains(QLatin1Char('E'));
}
