/*
 * Reads and writes the program's name=value rules in a cell's note. Each call parses the note text
 * into a NameValueList, reads or changes that list, and writes the whole text back. The document
 * takes the cell as column, row, sheet, while these functions take the sheet first.
 */
#include "core/CellNoteProps.h"

#include "core/NameValueList.h"
#include "platform/cell/CellDocument.h"

namespace {

NameValueList noteOf(const CellDocument& doc, int sheet, int col, int row)
{
    return NameValueList::fromText(doc.GetCellNote(col, row, sheet));
}

} // namespace

QString CellNoteProps::GetCellNoteValue(const CellDocument& doc, int sheet, int col, int row,
                                        const QString& name)
{
    return noteOf(doc, sheet, col, row).value(name);
}

bool CellNoteProps::SetCellNoteValue(CellDocument& doc, int sheet, int col, int row,
                                     const QString& name, const QString& value)
{
    NameValueList note = noteOf(doc, sheet, col, row);
    // An existing name is updated in place and a new one is appended at the end. The note is
    // written back only when the list accepted the change, so a refused name leaves the cell's
    // note untouched.
    const bool done = note.contains(name) ? note.setValue(name, value) : note.append(name, value);
    if (done)
        doc.SetCellNote(col, row, sheet, note.toText());
    return done;
}

void CellNoteProps::RemoveCellNoteValue(CellDocument& doc, int sheet, int col, int row,
                                        const QString& name)
{
    NameValueList note = noteOf(doc, sheet, col, row);
    note.remove(name);
    // The note is written back even when no line of that name was there.
    doc.SetCellNote(col, row, sheet, note.toText());
}

bool CellNoteProps::IsCellLocked(const CellDocument& doc, int sheet, int col, int row)
{
    return IsLocked(noteOf(doc, sheet, col, row));
}

bool CellNoteProps::IsLocked(const NameValueList& note)
{
    return note.value(QStringLiteral("Locked")).toLower() == QLatin1String("true");
}

QString CellNoteProps::GetCellPropertyName(const CellDocument& doc, int sheet, int col, int row)
{
    return GetCellNoteValue(doc, sheet, col, row, QStringLiteral("Type"));
}

bool CellNoteProps::SetCellPropertyName(CellDocument& doc, int sheet, int col, int row,
                                        const QString& property)
{
    return SetCellNoteValue(doc, sheet, col, row, QStringLiteral("Type"), property);
}

bool CellNoteProps::IsReadOnlyCell(const CellDocument& doc, int sheet, int col, int row)
{
    return doc.GetCellInput(col, row, sheet) == 5;
}
