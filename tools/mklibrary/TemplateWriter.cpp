/*
 * Writes a TemplateSpec into a CellDocument. write checks the page width first, clears the
 * document and passes each sheet to writeSheet, which sizes its columns and rows and passes each
 * cell to writeCell. write then ends with an A4 print setup whose orientation comes from the first
 * sheet. All methods are static and keep no state.
 */
#include "mklibrary/TemplateWriter.h"

#include "core/NameValueList.h"
#include "mklibrary/SourceError.h"
#include "platform/cell/CellDocument.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignCenter = 4;
constexpr int kAlignTop = 8;
constexpr int kAlignMiddle = 32;
constexpr int kBold = 2;
constexpr int kWrapped = 2;
constexpr int kThinLine = 1;
constexpr int kDropDown = 3;
constexpr int kCheckBox = 4;
constexpr int kPaperA4 = 9;
// A4 in 0.1 mm, and the margins: top, left (binding), bottom, right.
constexpr int kPaperWidth = 2100;
constexpr int kPaperHeight = 2970;
constexpr int kMarginTop = 150;
constexpr int kMarginLeft = 200;
constexpr int kMarginBottom = 150;
constexpr int kMarginRight = 100;
// 96 pixels per inch divided by 254 tenths of a millimetre per inch.
constexpr double kPixelsPerTenthMm = 96.0 / 254.0;

} // namespace

void TemplateWriter::write(const TemplateSpec& layout, CellDocument& doc)
{
    // Called before ResetContent, so a layout that is too wide throws before the document is
    // changed.
    checkWidth(layout);
    doc.ResetContent();
    // Only sheets after the first are inserted, from index 1: three sheets insert two, and sheet 0
    // is expected to be the one the reset document holds.
    if (layout.sheets.size() > 1)
        doc.InsertSheet(1, int(layout.sheets.size()) - 1);
    for (int i = 0; i < layout.sheets.size(); ++i)
        writeSheet(layout.sheets[i], i, doc);
    doc.SetCurSheet(0);
    doc.PrintSetPaper(kPaperA4);
    doc.PrintSetOrient(layout.sheets.first().landscape ? 1 : 0);
    doc.PrintSetMargin(kMarginTop, kMarginLeft, kMarginBottom, kMarginRight);
    doc.PrintSetScale(1.0);
    doc.PrintSetAlign(1, 0);
    doc.PrintSetSheetOpt(3);
}

void TemplateWriter::checkWidth(const TemplateSpec& layout)
{
    if (layout.sheets.isEmpty())
        return;
    // Every sheet is measured against the first sheet's orientation. In portrait, (2100 - 200 -
    // 100) × 96/254 ≈ 680.3 pixels, so 680 passes and 681 fails; in landscape, 2670 × 96/254 ≈
    // 1009.1, so 1009 passes and 1010 fails.
    const int paper = layout.sheets.first().landscape ? kPaperHeight : kPaperWidth;
    const double printable = (paper - kMarginLeft - kMarginRight) * kPixelsPerTenthMm;
    for (const TemplateSheet& sheet : layout.sheets) {
        int width = 0;
        for (int w : sheet.colWidths)
            width += w;
        // The page engine allows half a pixel for rounding.
        if (width > printable + 0.5)
            throw SourceError(QStringLiteral("%1: sheet %2 is %3 pixels wide; the page holds %4 "
                                             "at 100 %")
                                  .arg(layout.name, sheet.label)
                                  .arg(width)
                                  .arg(int(printable)));
    }
}

void TemplateWriter::writeSheet(const TemplateSheet& sheet, int index, CellDocument& doc)
{
    doc.SetSheetLabel(index, sheet.label);
    doc.SetCols(sheet.cols(), index);
    doc.SetRows(sheet.rows(), index);
    for (int c = 0; c < sheet.cols(); ++c)
        doc.SetColWidth(1, sheet.colWidths[c], c, index);
    for (int r = 0; r < sheet.rows(); ++r)
        doc.SetRowHeight(1, sheet.rowHeights[r], r, index);
    for (const TemplateCell& cell : sheet.cells)
        writeCell(cell, index, doc);
    doc.ShowGridLine(0, index);
}

void TemplateWriter::writeCell(const TemplateCell& cell, int sheet, CellDocument& doc)
{
    // Last covered column and row, inclusive: col 3 with colSpan 2 ends at column 4. A 1×1 cell
    // gives col2 == col and row2 == row, so it is not merged.
    const int col2 = cell.col + cell.colSpan - 1;
    const int row2 = cell.row + cell.rowSpan - 1;
    if (col2 > cell.col || row2 > cell.row)
        doc.MergeCells(cell.col, cell.row, col2, row2, sheet);
    // Font, size, alignment, text, note and type go only to the top-left cell, which stands for
    // the whole merged area.
    doc.SetCellFont(cell.col, cell.row, sheet,
                    doc.FindFontIndex(CellDocument::defaultFontName(), 1));
    const double size = cell.title ? kTitleFontSize : cell.small ? kSmallFontSize : kFontSize;
    doc.SetCellFontSize(cell.col, cell.row, sheet, size);
    if (cell.bold)
        doc.SetCellFontStyle(cell.col, cell.row, sheet, kBold);
    // The vertical and horizontal values add up: a left-aligned top cell gets 8 + 1 = 9, and a
    // centred middle cell gets 32 + 4 = 36.
    int align = cell.top ? kAlignTop : kAlignMiddle;
    switch (cell.align) {
    case TemplateCell::Align::Left:
        align += kAlignLeft;
        break;
    case TemplateCell::Align::Right:
        align += kAlignRight;
        break;
    case TemplateCell::Align::Center:
        align += kAlignCenter;
        break;
    }
    doc.SetCellAlign(cell.col, cell.row, sheet, align);
    if (!cell.title)
        doc.SetCellTextStyle(cell.col, cell.row, sheet, kWrapped);
    if (cell.label) {
        const int color = doc.FindColorIndex(kLabelColor, 1);
        // The colour goes to every covered cell, not just the top-left one, so the whole merged
        // area shows as a label.
        for (int r = cell.row; r <= row2; ++r) {
            for (int c = cell.col; c <= col2; ++c)
                doc.SetCellBackColor(c, r, sheet, color);
        }
    }
    if (!cell.text.isEmpty())
        doc.SetCellString(cell.col, cell.row, sheet, cell.text);
    if (!cell.note.isEmpty())
        doc.SetCellNote(cell.col, cell.row, sheet, NameValueList(cell.note).toText());
    if (cell.dropDown) {
        // The cell's own items are joined with CRLF, and the list is attached before the type is
        // set.
        doc.SetDroplistCell(cell.col, cell.row, sheet, cell.items.join("\r\n"), 0);
        doc.SetCellType(cell.col, cell.row, sheet, kDropDown);
    }
    if (cell.checkBox)
        doc.SetCellType(cell.col, cell.row, sheet, kCheckBox);
    if (cell.bordered)
        drawFrame(cell, sheet, doc);
}

void TemplateWriter::drawFrame(const TemplateCell& cell, int sheet, CellDocument& doc)
{
    const int col2 = cell.col + cell.colSpan - 1;
    const int row2 = cell.row + cell.rowSpan - 1;
    // Only the outer edges of the area get a line: cells in the first column get side 0, the first
    // row side 1, the last column side 2 and the last row side 3. In a 2×2 area, each cell
    // therefore gets two sides and there are no inner lines.
    for (int r = cell.row; r <= row2; ++r) {
        for (int c = cell.col; c <= col2; ++c) {
            if (c == cell.col)
                doc.SetCellBorder(c, r, sheet, 0, kThinLine);
            if (r == cell.row)
                doc.SetCellBorder(c, r, sheet, 1, kThinLine);
            if (c == col2)
                doc.SetCellBorder(c, r, sheet, 2, kThinLine);
            if (r == row2)
                doc.SetCellBorder(c, r, sheet, 3, kThinLine);
        }
    }
}
