#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// One drop-down list: its name and its items in order.
struct DropDownListEntry
{
    QString name;
    QStringList items;

    bool operator==(const DropDownListEntry&) const = default;
};
using DropDownLists = QList<DropDownListEntry>;

// The clerk's own drop-down lists, kept in "CustomDropDownList.ini" in the user's
// configuration folder (made from the program folder's shipped file at the first change):
// one section per list, its key names the items in file order, each with an empty value;
// an empty list is its section header alone.
class CustomDropDownList
{
public:
    // The user's file; until it exists, the lists are read from the shipped one.
    static QString defaultFileName();
    // What a missing file is created with: the two empty lists "常用人名" and "常用单位名称".
    static QByteArray defaultContent();

    explicit CustomDropDownList(QString fileName = defaultFileName());

    QString FileName() const { return fileName; }
    // The reason of the last failure, for the user.
    QString ErrorString() const { return error; }

    // Creates the file with the default content when it is missing.
    bool EnsureFile();
    // List names in file order.
    QStringList ListNames() const;
    bool HasList(const QString& list) const;
    // The items of list in file order; empty for a missing list.
    QStringList Items(const QString& list) const;
    // Every list of the file in order; false (ErrorString) when the file cannot be read.
    bool ReadAll(DropDownLists& lists) const;
    // Adds item to list. False, with nothing written, for a text that cannot stand as a
    // key on its own line (a line break, "=", a leading "[" or ";", or only blanks), or
    // when the file cannot be written.
    bool Learn(const QString& list, const QString& item);
    // Adds an empty list unless one of that name exists.
    bool CreateList(const QString& list);
    bool EraseList(const QString& list);
    // Erases each list's section and writes it anew at the end, in order, in one write;
    // other sections stay.
    bool WriteLists(const DropDownLists& lists);
    // The file holds exactly these lists afterwards, in one write.
    bool ReplaceAll(const DropDownLists& lists);

    // Whether a name can stand as a section, and an item as a key of its own line.
    static bool IsValidListName(const QString& name);
    static bool IsValidItem(const QString& item);
    // The lists of an INI file of this layout: blank items left out, an item once per list.
    static DropDownLists ListsOf(const IniFile& ini);
    // Writes lists into ini as WriteLists does.
    static bool WriteListsTo(IniFile& ini, const DropDownLists& lists);

    // Whether items holds text, letter case ignored.
    static bool Contains(const QStringList& items, const QString& text);
    // The cell's items that the list lacks, in their own order, then the list's items.
    static QStringList Merge(const QStringList& cellItems, const QStringList& listItems);
    // Items as the spreadsheet keeps them: CR LF between items.
    static QStringList FromCellText(const QString& text);
    static QString ToCellText(const QStringList& items);

private:
    bool Fail(const QString& reason);
    // The file reads look at: the user's file, else the shipped one it will be made from.
    QString readName() const;
    // Makes the user's file from the shipped one before its first change.
    bool adopt();

    QString fileName;
    // The program folder's file behind the user's default file; empty for other files.
    QString shipped;
    mutable QString error;
};
