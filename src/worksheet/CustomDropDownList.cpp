/*
 * Reads and writes the lists through an IniFile opened anew for each call on the file named at
 * construction. Names are checked against IniFile's section and key rules first, so an invalid
 * list name reads as a missing list. The static helpers convert between CR LF cell text and item
 * lists, and merge lists ignoring letter case.
 */
#include "worksheet/CustomDropDownList.h"

#include "core/Utility.h"
#include "platform/paths/PathUtil.h"
#include "platform/settings/IniFile.h"

#include <utility>

namespace {

const QString crlf = QStringLiteral("\r\n");

} // namespace

QString CustomDropDownList::defaultFileName()
{
    return PathUtil::join(GetAppDir(), QStringLiteral("CustomDropDownList.ini"));
}

CustomDropDownList::CustomDropDownList(QString fileName) : fileName(std::move(fileName)) {}

bool CustomDropDownList::HasList(const QString& list) const
{
    if (!IniFile::isValidSectionName(list))
        return false;
    return IniFile(fileName).hasSectionHeader(list);
}

QStringList CustomDropDownList::Items(const QString& list) const
{
    if (!IniFile::isValidSectionName(list))
        return {};
    return IniFile(fileName).readSection(list);
}

bool CustomDropDownList::Learn(const QString& list, const QString& item)
{
    // A key of blanks alone would read back as an empty name.
    if (item.trimmed().isEmpty() || !IniFile::isValidSectionName(list) ||
        !IniFile::isValidKeyName(item))
        return false;
    // The item is the key and its value is empty. The result is writeString's.
    return IniFile(fileName).writeString(list, item, QString());
}

bool CustomDropDownList::Contains(const QStringList& items, const QString& text)
{
    return items.contains(text, Qt::CaseInsensitive);
}

QStringList CustomDropDownList::Merge(const QStringList& cellItems, const QStringList& listItems)
{
    QStringList merged = listItems;
    // Walking the cell items backwards while prepending keeps their order. Cell ["b","a"] and list
    // ["A","c"] skip "a" as already present and give ["b","A","c"].
    for (auto it = cellItems.crbegin(); it != cellItems.crend(); ++it)
        if (!Contains(merged, *it))
            merged.prepend(*it);
    return merged;
}

QStringList CustomDropDownList::FromCellText(const QString& text)
{
    QStringList items = text.split(crlf);
    // Empty pieces are dropped, so "x\r\n\r\ny\r\n" gives ["x","y"].
    items.removeAll(QString());
    return items;
}

QString CustomDropDownList::ToCellText(const QStringList& items)
{
    return items.join(crlf);
}
