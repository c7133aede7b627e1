#pragma once

#include <QString>

class CellDocument;
class NameValueList;

// The program's rules kept in a cell's note as name=value lines (NameValueList).
// Every function takes the document, then the cell as sheet, column, row.
class CellNoteProps
{
public:
    // The value of name in the note; "" when missing.
    static QString GetCellNoteValue(const CellDocument& doc, int sheet, int col, int row,
                                    const QString& name);
    // Sets or adds the line name=value (a missing name is added even with an empty value;
    // an existing one with an empty value is deleted) and writes the note back. A name or
    // value holding a line break, or a name holding "=", is refused: false, note unchanged.
    static bool SetCellNoteValue(CellDocument& doc, int sheet, int col, int row,
                                 const QString& name, const QString& value);
    // Deletes the first line of that name and writes the note back.
    static void RemoveCellNoteValue(CellDocument& doc, int sheet, int col, int row,
                                    const QString& name);
    // "Locked" is "true" in any letter case.
    static bool IsCellLocked(const CellDocument& doc, int sheet, int col, int row);
    // The same for a note read into a list.
    static bool IsLocked(const NameValueList& note);
    // The value of "Type": the project property the cell shows.
    static QString GetCellPropertyName(const CellDocument& doc, int sheet, int col, int row);
    static bool SetCellPropertyName(CellDocument& doc, int sheet, int col, int row,
                                    const QString& property);
    // The cell's input type is 5.
    static bool IsReadOnlyCell(const CellDocument& doc, int sheet, int col, int row);
};
