/*
 * Copies the selection to the system clipboard as tab-separated text, and pastes such text back
 * cell by cell as one undo step. It also copies a range as a CellBlock, beside its text, and
 * pastes that block with its formats and merges inside one applyRegion step. Every method reads
 * and writes the current sheet through the same TCell, CellViewAccess and CellDocument. Each entry
 * point calls view.SaveEdit() before it reads or writes any cell.
 */
#include "platform/cellview/CellClipboard.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellBlock.h"
#include "platform/cellview/CellEditing.h"
#include "platform/cellview/CellTextTable.h"
#include "platform/cellview/CellUndo.h"
#include "platform/cellview/CellViewAccess.h"
#include "platform/cellview/TCell.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <optional>
#include <vector>

CellClipboard::CellClipboard(TCell& cellView, CellViewAccess& viewAccess)
    : view(cellView), access(viewAccess), doc(*cellView.document())
{
}

void CellClipboard::copy()
{
    // A negative current column stands for no current cell, so there is nothing to copy.
    if (view.GetCurrentCol() < 0)
        return;
    view.SaveEdit();
    int c1, r1, c2, r2;
    view.GetSelectRange(c1, r1, c2, r2);
    QApplication::clipboard()->setText(CellTextTable::toText(texts(CellRange{c1, r1, c2, r2})));
}

void CellClipboard::cut()
{
    copy();
    access.editing().deleteSelection();
}

void CellClipboard::paste()
{
    // Nothing is pasted when there is no current cell or the workbook property is set; the
    // clipboard is not even read then.
    if (view.GetCurrentCol() < 0 || doc.GetProperty(CellBook::WorkbookReadonly) != 0)
        return;
    view.SaveEdit();
    const QList<QStringList> table = CellTextTable::fromText(QApplication::clipboard()->text());
    if (table.isEmpty())
        return;
    int c1, r1, c2, r2;
    view.GetSelectRange(c1, r1, c2, r2);
    int width = 0;
    for (const QStringList& line : table)
        width = std::max(width, int(line.size()));
    // A lone value fills the whole selection. For example, "x" over columns 1..2 and rows 1..3
    // gives width 2 and height 3, and all six cells get "x". Any other table keeps its own size,
    // anchored at the selection's top left.
    const bool fill = table.size() == 1 && width == 1;
    const int height = fill ? r2 - r1 + 1 : int(table.size());
    if (fill)
        width = c2 - c1 + 1;
    const int s = access.sheetIndex();
    QList<CellTextChange> changes;
    // Rows and columns past the end of the sheet are dropped rather than added.
    for (int i = 0; i < height && r1 + i < access.rowAxis().count(); ++i) {
        for (int j = 0; j < width && c1 + j < access.colAxis().count(); ++j) {
            const int c = c1 + j;
            const int r = r1 + i;
            const QRect m = access.selection().mergedArea(c, r);
            // Skips cells whose merged area starts elsewhere, so a merge receives only one text,
            // at its top left.
            if (m.left() != c || m.top() != r)
                continue;
            const QStringList& line = fill ? table.first() : table[i];
            // Rows shorter than the widest row are padded with empty strings, so the cells under
            // them are cleared. For example, rows of 3 and 1 values give width 3.
            const QString text = fill ? line.first() : (j < line.size() ? line[j] : QString());
            if (!access.editing().askAllowEdit(c, r))
                continue;
            const QString old = access.editing().storedText(c, r, s);
            // Unchanged cells are left out, so an identical paste makes no undo step.
            if (old != text)
                changes.append({c, r, old, text});
        }
    }
    // Clamped to the sheet: with c1=8, width 5 and 10 columns, lastCol is 9.
    const int lastCol = std::min(c1 + width, access.colAxis().count()) - 1;
    const int lastRow = std::min(r1 + height, access.rowAxis().count()) - 1;
    if (changes.isEmpty())
        return;
    access.setSelection(c1, r1, lastCol, lastRow);
    access.undoRecord().applyTexts(changes, TCell::tr("粘贴"));
    view.selectRange(c1, r1, lastCol, lastRow);
}

void CellClipboard::copyRange(int col1, int row1, int col2, int row2)
{
    view.SaveEdit();
    const CellRange range = CellRange{col1, row1, col2, row2}.normalized();
    const CellBlock block = CellBlock::take(doc, access.sheetIndex(), range);
    if (block.cols() == 0)
        return;
    // QClipboard::setMimeData takes ownership of the data, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(CellBlock::mimeType(), block.toBytes());
    // The plain text goes beside the block, so other programs can still read the copy.
    mime->setText(CellTextTable::toText(texts(range)));
    QApplication::clipboard()->setMimeData(mime);
}

bool CellClipboard::pasteCells(int col, int row, int what, bool keepReadOnly,
                               const std::function<bool(int col, int row)>& keepCell,
                               const std::function<void(const CellRange& pasted)>& finish)
{
    // Returns false before any change when the workbook is read-only, the clipboard holds no
    // decodable block, or the anchor lies off the sheet.
    if (doc.GetProperty(CellBook::WorkbookReadonly) != 0)
        return false;
    view.SaveEdit();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(CellBlock::mimeType()))
        return false;
    std::optional<CellBlock> block = CellBlock::fromBytes(mime->data(CellBlock::mimeType()));
    if (!block)
        return false;
    const int s = access.sheetIndex();
    if (col < 0 || row < 0 || col >= access.colAxis().count() || row >= access.rowAxis().count())
        return false;
    // The block is clipped to the sheet: with col=7, a 5-column block and 10 columns, only 3
    // columns are pasted.
    const int lastCol = std::min(col + block->cols(), access.colAxis().count()) - 1;
    const int lastRow = std::min(row + block->rows(), access.rowAxis().count()) - 1;
    const CellRange target{col, row, lastCol, lastRow};
    const auto keptCell = [&](int c, int r) {
        // A cell is kept when keepReadOnly is set and its input kind is 5, or when keepCell says
        // so.
        return (keepReadOnly && doc.GetCellInput(c, r, s) == 5) || (keepCell && keepCell(c, r));
    };
    // A kept cell keeps its merged area whole: the area and all its cells stay as they are.
    std::vector<CellRange> keptAreas;
    std::vector<CellRange> splitAreas;
    // Each merge touching the target holding at least one kept cell stays whole; all others are
    // unmerged inside the step, so pasted cells never fall into an old merge.
    for (const CellRange& m : doc.sheet(s)->merges()) {
        if (!m.intersects(target))
            continue;
        bool kept = false;
        for (int r = m.row1; r <= m.row2 && !kept; ++r)
            for (int c = m.col1; c <= m.col2 && !kept; ++c)
                kept = keptCell(c, r);
        (kept ? keptAreas : splitAreas).push_back(m);
    }
    const auto inKeptArea = [&keptAreas](int c, int r) {
        return std::any_of(keptAreas.begin(), keptAreas.end(),
                           [c, r](const CellRange& m) { return m.contains(c, r); });
    };
    access.undoRecord().applyRegion(
        s, target,
        [&] {
            for (const CellRange& m : splitAreas)
                doc.UnmergeCells(m.col1, m.row1, m.col2, m.row2, s);
            for (int r = row; r <= lastRow; ++r) {
                for (int c = col; c <= lastCol; ++c) {
                    // A cell inside a kept area is skipped even when it is not kept itself.
                    if (keptCell(c, r) || inKeptArea(c, r))
                        continue;
                    Cell cell = block->cellFor(c - col, r - row, doc);
                    const Cell old = doc.cell(c, r, s);
                    // With what 1 the old cell's format stays and only text and value come from
                    // the block. With what 2 the old text, value and note stay and everything else
                    // comes from the block.
                    if (what == 1) {
                        Cell kept = old;
                        kept.text = cell.text;
                        kept.value = cell.value;
                        cell = kept;
                    } else if (what == 2) {
                        cell.text = old.text;
                        cell.value = old.value;
                        cell.note = old.note;
                    }
                    doc.setCell(c, r, s, cell);
                }
            }
            // Block merges are shifted to the anchor; a merge that runs past the clipped edge is
            // dropped.
            for (const CellRange& m : block->merges()) {
                const CellRange placed{col + m.col1, row + m.row1, col + m.col2, row + m.row2};
                if (placed.col2 > lastCol || placed.row2 > lastRow)
                    continue;
                // A merge over a kept cell would swallow it.
                bool free = true;
                for (int r = placed.row1; r <= placed.row2 && free; ++r)
                    for (int c = placed.col1; c <= placed.col2 && free; ++c)
                        free = !keptCell(c, r) && !inKeptArea(c, r);
                if (free)
                    doc.MergeCells(placed.col1, placed.row1, placed.col2, placed.row2, s);
            }
            // Selecting and calling finish inside the lambda makes both part of the step.
            view.selectRange(col, row, lastCol, lastRow);
            if (finish)
                finish(target);
        },
        TCell::tr("格式粘贴"));
    return true;
}

QList<QStringList> CellClipboard::texts(const CellRange& range) const
{
    const int s = access.sheetIndex();
    QList<QStringList> table;
    // Row by row, and within a row column by column, matching the row-major order
    // CellTextTable::toText expects.
    for (int r = range.row1; r <= range.row2; ++r) {
        QStringList line;
        for (int c = range.col1; c <= range.col2; ++c)
            line << CellTextTable::plainText(doc.GetCellString(c, r, s));
        table << line;
    }
    return table;
}
