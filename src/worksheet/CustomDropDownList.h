#pragma once

#include <QString>
#include <QStringList>

// The clerk's own drop-down lists, kept in "CustomDropDownList.ini" in the program folder:
// one section per list, its key names the items in file order, each with an empty value.
class CustomDropDownList
{
public:
    // The file in the program folder.
    static QString defaultFileName();

    explicit CustomDropDownList(QString fileName = defaultFileName());

    bool HasList(const QString& list) const;
    // The items of list in file order; empty for a missing list.
    QStringList Items(const QString& list) const;
    // Adds item to list. False, with nothing written, for a text that cannot stand as a
    // key on its own line (a line break, "=", a leading "[" or ";", or only blanks), or
    // when the file cannot be written.
    bool Learn(const QString& list, const QString& item);

    // Whether items holds text, letter case ignored.
    static bool Contains(const QStringList& items, const QString& text);
    // The cell's items that the list lacks, in their own order, then the list's items.
    static QStringList Merge(const QStringList& cellItems, const QStringList& listItems);
    // Items as the spreadsheet keeps them: CR LF between items.
    static QStringList FromCellText(const QString& text);
    static QString ToCellText(const QStringList& items);

private:
    QString fileName;
};
