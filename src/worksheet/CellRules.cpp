/*
 * Applies the worksheet's cell rules as static functions over a CellDocument. Property binding and
 * locking live in cell notes and are read and written through CellNoteProps. Read-only state is
 * the cell's input type. Every value shown for a property comes through the optional
 * PropertyLookup. StoredCells collects coordinates before any writing loop starts, so that loop
 * never walks the sheet's storage while its writes change it. The first cell of sheet 0 holds note
 * keys for the whole worksheet, which MarkTemplateReadOnlyCells checks and KeepWorksheetNotes puts
 * back.
 */
#include "worksheet/CellRules.h"

#include "core/CellNoteProps.h"
#include "core/NameValueList.h"
#include "platform/cell/CellBook.h"
#include "platform/cell/CellDocument.h"

#include <QRgb>

// A value of "true" under this key, in the note of cell (0,0) of sheet 0, records that the
// template's coloured cells were already made read-only.
const QString CellRules::readOnlyMarkedKey = QStringLiteral("ReadOnlyMarked");

namespace {

// The two input types handed to SetCellInput: SwitchReadOnly alternates between them, and template
// marking only ever sets ReadOnlyInput.
constexpr int NormalInput = 1;
constexpr int ReadOnlyInput = 5;

// An empty lookup (no project) gives an empty string instead of calling an empty std::function, so
// a bound cell is blanked.
QString lookup(const CellRules::PropertyLookup& property, const QString& name)
{
    return property ? property(name) : QString();
}

} // namespace

void CellRules::RefreshPropertyCells(CellDocument& doc, const PropertyLookup& property)
{
    // Sheets are walked by index. Each sheet's bound cells are gathered before any are written.
    for (int s = 0; s < doc.GetTotalSheets(); ++s) {
        // Only cells with a note can be bound.
        const QList<QPair<int, int>> bound =
            StoredCells(doc, s, [](const Cell& cell) { return !cell.note.isEmpty(); });
        for (const auto& [col, row] : bound) {
            // A cell with a note but no property name, or a locked one, keeps the text it has.
            const QString name = CellNoteProps::GetCellPropertyName(doc, s, col, row);
            if (!name.isEmpty() && !CellNoteProps::IsCellLocked(doc, s, col, row))
                doc.S(col, row, s, lookup(property, name));
        }
    }
    // Recalculated once after every sheet is written, so formulas that read bound cells see all
    // the new values.
    doc.CalculateAll();
}

QString CellRules::PropertySource(const Cell& cell)
{
    // A note with Type=Owner shows "Owner" as its source. If CellNoteProps reports the same note
    // locked, the source is "", because the text no longer follows the property.
    const NameValueList note = NameValueList::fromText(cell.note);
    return CellNoteProps::IsLocked(note) ? QString() : note.value(QStringLiteral("Type"));
}

void CellRules::SetCellLocked(CellDocument& doc, int sheet, int col, int row)
{
    // Only the note changes: the cell keeps whatever text it showed when it was locked.
    CellNoteProps::SetCellNoteValue(doc, sheet, col, row, QStringLiteral("Locked"),
                                    QStringLiteral("true"));
}

void CellRules::ClearCellLocked(CellDocument& doc, int sheet, int col, int row,
                                const PropertyLookup& property)
{
    // The lock goes first, so that the property value written next is what the now unlocked cell
    // shows. An unbound cell keeps its text.
    CellNoteProps::SetCellNoteValue(doc, sheet, col, row, QStringLiteral("Locked"),
                                    QStringLiteral("false"));
    const QString name = CellNoteProps::GetCellPropertyName(doc, sheet, col, row);
    if (!name.isEmpty())
        doc.SetCellString(col, row, sheet, lookup(property, name));
}

bool CellRules::BindCellToProperty(CellDocument& doc, int sheet, int col, int row,
                                   const QString& name, const PropertyLookup& property)
{
    // An empty name is refused before the note is touched. If the note rejects the name, the text
    // stays as it was.
    if (name.isEmpty() || !CellNoteProps::SetCellPropertyName(doc, sheet, col, row, name))
        return false;
    doc.SetCellString(col, row, sheet, lookup(property, name));
    return true;
}

void CellRules::SwitchReadOnly(CellDocument& doc, int sheet, int col1, int row1, int col2, int row2,
                               bool currentReadOnly)
{
    // The caller's reading of the current cell decides for the whole range, so a range of mixed
    // cells all gets one type. Both bounds are inclusive: (2,3)-(4,3) sets three cells, and col1 >
    // col2 sets none.
    const int type = currentReadOnly ? NormalInput : ReadOnlyInput;
    for (int col = col1; col <= col2; ++col)
        for (int row = row1; row <= row2; ++row)
            doc.SetCellInput(col, row, sheet, type);
}

int CellRules::AllowEditCell(const CellDocument& doc, int sheet, int col, int row, bool limitedEdit)
{
    // Returns 0 to refuse and 1 to allow. The "date" comparison is exact, so only that lower-case
    // name refuses typing whatever limitedEdit says.
    if (limitedEdit && CellNoteProps::IsReadOnlyCell(doc, sheet, col, row))
        return 0;
    return CellNoteProps::GetCellPropertyName(doc, sheet, col, row) == QLatin1String("date") ? 0
                                                                                             : 1;
}

bool CellRules::MarkTemplateReadOnlyCells(CellDocument& doc)
{
    // The record is checked before any sheet is touched and written only after all of them are
    // marked.
    if (CellNoteProps::GetCellNoteValue(doc, 0, 0, 0, readOnlyMarkedKey) == QLatin1String("true"))
        return false;
    for (int s = 0; s < doc.GetTotalSheets(); ++s)
        MarkTemplateSheetReadOnly(doc, s);
    CellNoteProps::SetCellNoteValue(doc, 0, 0, 0, readOnlyMarkedKey, QStringLiteral("true"));
    return true;
}

void CellRules::MarkTemplateSheetReadOnly(CellDocument& doc, int sheet)
{
    // A sheet index without content is skipped quietly.
    if (!doc.sheet(sheet))
        return;
    // Cells with no background (-1) or a white one count as plain and stay editable.
    const int white = doc.FindColorIndex(qRgb(255, 255, 255), 1);
    const QList<QPair<int, int>> coloured = StoredCells(doc, sheet, [white](const Cell& cell) {
        return cell.style.backColor != -1 && cell.style.backColor != white;
    });
    for (const auto& [col, row] : coloured) {
        // The background is cleared as the cell is locked, so the template's colour no longer
        // shows.
        doc.SetCellInput(col, row, sheet, ReadOnlyInput);
        doc.SetCellBackColor(col, row, sheet, -1);
    }
}

QList<QPair<int, int>> CellRules::StoredCells(const CellDocument& doc, int sheet,
                                              const std::function<bool(const Cell&)>& keep)
{
    // A missing sheet gives an empty list.
    QList<QPair<int, int>> out;
    const CellSheet* content = doc.sheet(sheet);
    if (!content)
        return out;
    const int cols = doc.GetCols(sheet);
    const int rows = doc.GetRows(sheet);
    // Only stored cells are visited. Their column and row are decoded from the storage key, and
    // any entry beyond GetCols/GetRows is left out.
    for (const auto& entry : content->cells()) {
        const int col = CellSheet::colOf(entry.first);
        const int row = CellSheet::rowOf(entry.first);
        if (col < cols && row < rows && keep(entry.second))
            out.append({col, row});
    }
    return out;
}

void CellRules::ShowReadOnlyColor(CellDocument& doc)
{
    // The alpha byte is forced full so the stored property gives an opaque colour even without
    // alpha bits.
    const QRgb rgb = QRgb(doc.GetProperty(CellBook::RdonlyCellColor)) | 0xff000000u;
    const int color = doc.FindColorIndex(rgb, 1);
    // Every cell inside each sheet's size is coloured, empty ones included.
    for (int s = 0; s < doc.GetTotalSheets(); ++s)
        for (int col = 0; col < doc.GetCols(s); ++col)
            for (int row = 0; row < doc.GetRows(s); ++row)
                doc.SetCellBackColor(col, row, s, color);
}

void CellRules::LabelSheets(CellDocument& doc)
{
    for (int s = 0; s < doc.GetTotalSheets(); ++s)
        if (doc.GetSheetLabel(s).isEmpty())
            doc.SetSheetLabel(s, QStringLiteral("第%1页").arg(s + 1));
}

void CellRules::KeepWorksheetNotes(CellDocument& doc, const std::function<void()>& change)
{
    static const QString keys[] = {QStringLiteral("ImageIndexCircle"),
                                   QStringLiteral("ImageIndexTrangle"), readOnlyMarkedKey};
    // The three values are read before change runs, with "" for a key the note lacks.
    QString values[std::size(keys)];
    for (size_t i = 0; i < std::size(keys); ++i)
        values[i] = CellNoteProps::GetCellNoteValue(doc, 0, 0, 0, keys[i]);
    change();
    for (size_t i = 0; i < std::size(keys); ++i) {
        // A key the change left at its old value is not rewritten.
        if (CellNoteProps::GetCellNoteValue(doc, 0, 0, 0, keys[i]) == values[i])
            continue;
        // A key that was absent before is removed again, so a value the change brought into cell
        // (0,0) under that key is dropped.
        if (values[i].isEmpty())
            CellNoteProps::RemoveCellNoteValue(doc, 0, 0, 0, keys[i]);
        else
            CellNoteProps::SetCellNoteValue(doc, 0, 0, 0, keys[i], values[i]);
    }
}
