/*
 * Reads and writes exported drop-down lists in the same INI layout as CustomDropDownList. Read
 * parses with ListsOf and rejects an empty result or any list name that cannot be stored. Write
 * delegates to WriteListsTo and copies the INI error on failure.
 */
#include "core/DropDownListFile.h"

#include "core/ExistingIniFile.h"

std::optional<DropDownLists> DropDownListFile::Read(const QString& path, QString& error)
{
    const std::optional<IniFile> ini = ExistingIniFile::Open(path, error);
    if (!ini)
        return std::nullopt;
    DropDownLists lists = CustomDropDownList::ListsOf(*ini);
    if (lists.isEmpty()) {
        error = QStringLiteral("文件“%1”中没有下拉列表。").arg(path);
        return std::nullopt;
    }
    for (const DropDownListEntry& list : std::as_const(lists)) {
        if (!CustomDropDownList::IsValidListName(list.name)) {
            error = QStringLiteral("列表名称“%1”无效。").arg(list.name);
            return std::nullopt;
        }
    }
    return lists;
}

bool DropDownListFile::Write(const QString& path, const DropDownLists& lists, QString& error)
{
    IniFile ini(path);
    if (CustomDropDownList::WriteListsTo(ini, lists))
        return true;
    error = ini.errorString();
    return false;
}
