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
    if (table.empty())
        return false;
    const size_t slash = part.find('/');
    if (slash == std::string_view::npos) {
        if (!part.starts_with(table))
            return false;
        // The folder itself, or one of the table's files.
        const std::string_view rest = part.substr(table.size());
        return rest.empty() || rest == ".DB" || rest == ".MB" || rest == ".PX" || rest == ".VAL";
    }
    // A drawing, its key written with a small "e". The folder's spelling is judged on its own.
    if (TFXCDirManager::IndexKey(std::string(part.substr(0, slash))) !=
        TFXCDirManager::IndexKey(table))
        return false;
    const QString name =
        QString::fromUtf8(part.data() + slash + 1, qsizetype(part.size() - slash - 1));
    return CellDrawingFile::IsName(name) &&
           !name.section(QLatin1Char('!'), 0, 0).contains(QLatin1Char('E'));
}
