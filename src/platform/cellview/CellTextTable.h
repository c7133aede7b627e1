#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A block of cell texts as tab-separated lines, the plain-text form other spreadsheets put
// on the clipboard: fields holding a tab, a line break or a quote are quoted, inner quotes
// doubled; lines end with CR LF.
class CellTextTable
{
public:
    static QString toText(const QList<QStringList>& rows);
    // A cell's text as other programs read it: a number on one line, its sign kept, also where
    // the worksheet sets the sign on a line of its own ("+" CR LF "80" gives "+80"); any other
    // text as it is.
    static QString plainText(const QString& cellText);
    // Reads either line ending; a final line break does not add an empty row. Quoted fields
    // keep their line breaks as CR LF, the form cells store them in.
    static QList<QStringList> fromText(const QString& text);
};
