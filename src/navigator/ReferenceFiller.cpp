/*
 * Fills labelled cells of a worksheet, taking the values either from another worksheet or from
 * name=value lines. Each fill scans all cells first, collecting writes, and only then applies
 * them, so the cell map is not changed while it is being walked. A value goes into the cell right
 * of the label's merged area. Only labels in read-only cells of the target are used.
 */
#include "navigator/ReferenceFiller.h"

#include "core/CellNoteProps.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"
#include "platform/cell/CellSheet.h"

#include <QHash>
#include <tuple>
#include <vector>

namespace {

struct Place
{
    int sheet;
    int col;
    int row;
};

struct Write
{
    Place at;
    QString text;
};

// Calls visit(sheet, col, row) for every written cell inside its sheet.
template <typename Visit>
void forEachCell(const CellDocument& doc, Visit visit)
{
    // Cells beyond the sheet's column or row count are skipped, even if the sheet's cell map holds
    // them.
    for (int s = 0; s < doc.GetTotalSheets(); ++s) {
        const CellSheet* sheet = doc.sheet(s);
        if (!sheet)
            continue;
        const int cols = doc.GetCols(s);
        const int rows = doc.GetRows(s);
        for (auto it = sheet->cells().begin(); it != sheet->cells().end(); ++it) {
            const int col = CellSheet::colOf(it->first);
            const int row = CellSheet::rowOf(it->first);
            if (col < cols && row < rows)
                visit(s, col, row);
        }
    }
}

// The cell right of the merged area of (col, row): last column + 1, first row.
Place rightOf(const CellDocument& doc, int sheet, int col, int row)
{
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;
    // For example, a label merged over columns 2 to 4 of row 7 gives column 5, row 7.
    doc.GetMergeRange(col, row, sheet, col1, row1, col2, row2);
    return {sheet, col2 + 1, row1};
}

bool isFirstOfArea(const CellDocument& doc, int sheet, int col, int row)
{
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;
    doc.GetMergeRange(col, row, sheet, col1, row1, col2, row2);
    // True only for the top-left cell of its merged area, so a merged label is looked at once.
    return col1 == col && row1 == row;
}

int applyWrites(CellDocument& doc, const std::vector<Write>& writes)
{
    for (const Write& w : writes)
        doc.SetCellString(w.at.col, w.at.row, w.at.sheet, w.text);
    return int(writes.size());
}

} // namespace

int ReferenceFiller::FromWorksheet(CellDocument& doc, const CellDocument& reference,
                                   const QStringList& labels)
{
    // The first place of each text in the reference, in sheet, column, row order.
    QHash<QString, Place> first;
    // Keeps the earliest place by sheet, then column, then row, whatever order the cells come in.
    forEachCell(reference, [&](int s, int c, int r) {
        const QString text = RemoveLineBreaks(reference.GetCellString(c, r, s));
        if (text.isEmpty())
            return;
        auto found = first.find(text);
        if (found == first.end())
            first.insert(text, {s, c, r});
        else if (std::tie(s, c, r) < std::tie(found->sheet, found->col, found->row))
            *found = {s, c, r};
    });
    std::vector<Write> writes;
    forEachCell(doc, [&](int s, int c, int r) {
        const QString label = RemoveLineBreaks(doc.GetCellString(c, r, s));
        // The label list matches without regard to case, but the lookup in first is exact. A label
        // that differs from the reference text only in case finds nothing.
        if (label.isEmpty() || !labels.contains(label, Qt::CaseInsensitive) ||
            !CellNoteProps::IsReadOnlyCell(doc, s, c, r))
            return;
        const auto found = first.constFind(label);
        if (found == first.constEnd())
            return;
        const Place source = rightOf(reference, found->sheet, found->col, found->row);
        // Copies the reference text as it is, line breaks included, from the cell right of the
        // reference label's area.
        writes.push_back(
            {rightOf(doc, s, c, r), reference.GetCellString(source.col, source.row, source.sheet)});
    });
    // Returns the number of writes: one for each matching label cell, even when two of them write
    // to the same place.
    return applyWrites(doc, writes);
}

int ReferenceFiller::FromContents(CellDocument& doc, const QStringList& contents)
{
    QHash<QString, QString> values;
    for (const QString& line : contents) {
        // eq > 0 skips lines with no '=' (eq is -1) and lines that start with '=' (eq is 0). Names
        // are lower-cased and the first line wins; for example, A=1 followed by a=2 keeps 1.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq).toLower();
        if (eq > 0 && !values.contains(name))
            values.insert(name, line.mid(eq + 1));
    }
    std::vector<Write> writes;
    forEachCell(doc, [&](int s, int c, int r) {
        // No label list here: any read-only top-left cell whose lower-cased text, without line
        // breaks, names a value gets filled.
        if (!isFirstOfArea(doc, s, c, r) || !CellNoteProps::IsReadOnlyCell(doc, s, c, r))
            return;
        const auto found = values.constFind(RemoveLineBreaks(doc.GetCellString(c, r, s)).toLower());
        if (found != values.constEnd())
            writes.push_back({rightOf(doc, s, c, r), *found});
    });
    return applyWrites(doc, writes);
}
