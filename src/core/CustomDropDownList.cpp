/*
 * Keeps drop-down lists in an INI file written in GB18030, one section per list and each item a
 * key with an empty value. Reads go through readName, which falls back to the program folder's
 * shipped file while the user's default file is missing. Learn, CreateList, EraseList, WriteLists
 * and EnsureFile pass adopt before writing. Single changes go through IniFile, while EnsureFile
 * and ReplaceAll save whole files with WholeFileWriter. Failures keep their reason through Fail
 * for ErrorString.
 */
#include "core/CustomDropDownList.h"

#include "core/UserFolders.h"
#include "core/Utility.h"
#include "platform/paths/PathUtil.h"
#include "platform/paths/WholeFileWriter.h"
#include "platform/settings/IniFile.h"
#include "platform/text/Gb18030.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace {

const QString crlf = QStringLiteral("\r\n");

// Goes through UTF-8 to GB18030, the bytes that the whole-file writes save.
QByteArray legacy(const QString& text)
{
    const std::string bytes = Gb18030::fromUtf8(text.toStdString());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

namespace {

const QString listFileName = QStringLiteral("CustomDropDownList.ini");

} // namespace

QString CustomDropDownList::defaultFileName()
{
    return UserFolders::configDir() + listFileName;
}

QByteArray CustomDropDownList::defaultContent()
{
    return legacy(QStringLiteral("[常用人名]\r\n[常用单位名称]\r\n"));
}

CustomDropDownList::CustomDropDownList(QString fileName) : fileName(std::move(fileName))
{
    // Only the default user file has a shipped counterpart. For any other file, shipped stays
    // empty and reads and writes use fileName alone.
    if (this->fileName == defaultFileName())
        shipped = PathUtil::join(GetAppDir(), listFileName);
}

QString CustomDropDownList::readName() const
{
    return shipped.isEmpty() || QFile::exists(fileName) ? fileName : shipped;
}

bool CustomDropDownList::adopt()
{
    // There is nothing to check without a shipped file or once the user's file exists. Otherwise
    // writing goes ahead only when UserFolders::writableFile gives this object's own file name.
    if (shipped.isEmpty() || QFile::exists(fileName))
        return true;
    if (UserFolders::writableFile(listFileName) != fileName)
        return Fail(QStringLiteral("无法写入文件“%1”。").arg(fileName));
    return true;
}

bool CustomDropDownList::Fail(const QString& reason)
{
    error = reason;
    return false;
}

bool CustomDropDownList::EnsureFile()
{
    if (!adopt())
        return false;
    if (QFile::exists(fileName))
        return true;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    WholeFileWriter file(fileName);
    if (!file.Save(defaultContent()))
        return Fail(QStringLiteral("无法写入文件“%1”：%2").arg(fileName, file.Reason()));
    return true;
}

QStringList CustomDropDownList::ListNames() const
{
    return IniFile(readName()).readSections();
}

bool CustomDropDownList::HasList(const QString& list) const
{
    if (!IniFile::isValidSectionName(list))
        return false;
    return IniFile(readName()).hasSectionHeader(list);
}

QStringList CustomDropDownList::Items(const QString& list) const
{
    if (!IniFile::isValidSectionName(list))
        return {};
    return IniFile(readName()).readSection(list);
}

bool CustomDropDownList::ReadAll(DropDownLists& lists) const
{
    const IniFile ini(readName());
    // error is mutable so that this const read can record the reason; lists stays untouched on
    // failure.
    if (!ini.isReadable()) {
        error = ini.errorString();
        return false;
    }
    lists = ListsOf(ini);
    return true;
}

bool CustomDropDownList::Learn(const QString& list, const QString& item)
{
    // These checks come before adopt, so an invalid text writes nothing and leaves error as it
    // was.
    if (!IsValidItem(item) || !IsValidListName(list))
        return false;
    if (!adopt())
        return false;
    IniFile ini(fileName);
    // Fail returns false, so a failed write gives false with the INI error kept.
    return ini.writeString(list, item, QString()) || Fail(ini.errorString());
}

bool CustomDropDownList::CreateList(const QString& list)
{
    if (!IsValidListName(list))
        return Fail(QStringLiteral("列表名称“%1”无效。").arg(list));
    if (!adopt())
        return false;
    IniFile ini(fileName);
    return ini.ensureSections({list}) || Fail(ini.errorString());
}

bool CustomDropDownList::EraseList(const QString& list)
{
    if (!adopt())
        return false;
    IniFile ini(fileName);
    return ini.eraseSection(list) || Fail(ini.errorString());
}

bool CustomDropDownList::WriteLists(const DropDownLists& lists)
{
    if (!adopt())
        return false;
    IniFile ini(fileName);
    return WriteListsTo(ini, lists) || Fail(ini.errorString());
}

bool CustomDropDownList::ReplaceAll(const DropDownLists& lists)
{
    QString text;
    // Every name and item is checked while the text is built, so one invalid entry fails before
    // anything is written. Example: list "A" with items "x" and "y" gives "[A]\r\nx=\r\ny=\r\n".
    for (const DropDownListEntry& list : lists) {
        if (!IsValidListName(list.name))
            return Fail(QStringLiteral("列表名称“%1”无效。").arg(list.name));
        text += QLatin1Char('[') + list.name.trimmed() + QLatin1Char(']') + crlf;
        for (const QString& item : list.items) {
            if (!IsValidItem(item))
                return Fail(QStringLiteral("列表值“%1”无效。").arg(item));
            text += item.trimmed() + QLatin1Char('=') + crlf;
        }
    }
    const QByteArray content = legacy(text);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    WholeFileWriter file(fileName);
    if (!file.Save(content))
        return Fail(QStringLiteral("无法写入文件“%1”：%2").arg(fileName, file.Reason()));
    return true;
}

bool CustomDropDownList::IsValidListName(const QString& name)
{
    return IniFile::isValidSectionName(name);
}

bool CustomDropDownList::IsValidItem(const QString& item)
{
    // A key of blanks alone would read back as an empty name.
    return !item.trimmed().isEmpty() && IniFile::isValidKeyName(item);
}

DropDownLists CustomDropDownList::ListsOf(const IniFile& ini)
{
    DropDownLists lists;
    // Invalid items are dropped, and so are repeats that differ only in letter case, keeping the
    // first spelling: x, X, y gives x, y.
    for (const QString& name : ini.readSections()) {
        DropDownListEntry list{name, {}};
        for (const QString& item : ini.readSection(name)) {
            if (IsValidItem(item) && !Contains(list.items, item))
                list.items << item;
        }
        lists << list;
    }
    return lists;
}

bool CustomDropDownList::WriteListsTo(IniFile& ini, const DropDownLists& lists)
{
    IniFile::Batch batch;
    for (const DropDownListEntry& list : lists) {
        std::vector<std::pair<QString, QString>> keys;
        for (const QString& item : list.items) {
            // Blank items would come back as no item at all.
            if (item.trimmed().isEmpty())
                continue;
            keys.emplace_back(item, QString());
        }
        batch.rewriteSection(list.name, std::move(keys));
    }
    return ini.apply(batch);
}

bool CustomDropDownList::Contains(const QStringList& items, const QString& text)
{
    return items.contains(text, Qt::CaseInsensitive);
}

QStringList CustomDropDownList::Merge(const QStringList& cellItems, const QStringList& listItems)
{
    QStringList merged = listItems;
    // Walks the cell items backwards and prepends each one the result lacks, so they lead in their
    // own order: cell b, c, a and list a, d give b, c, a, d.
    for (auto it = cellItems.crbegin(); it != cellItems.crend(); ++it)
        if (!Contains(merged, *it))
            merged.prepend(*it);
    return merged;
}

QStringList CustomDropDownList::FromCellText(const QString& text)
{
    QStringList items = text.split(crlf);
    // Empty pieces from a doubled or trailing CR LF are removed: "a\r\n\r\nb\r\n" gives a, b.
    items.removeAll(QString());
    return items;
}

QString CustomDropDownList::ToCellText(const QStringList& items)
{
    return items.join(crlf);
}
