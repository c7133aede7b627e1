/*
 * Paints one dirty rectangle of a sheet view at a time. paint clips to the rectangle, fills the
 * cells' part of it with a muted colour, draws the cells under it through a CellPainter, then the
 * page breaks and the selection, and draws the headings when the rectangle reaches left of or
 * above the cell area. Everything that depends on the view (axes, scroll origin, selection in
 * cells and on screen, palette, font) arrives in the Frame on each call, so the painter holds only
 * the document and its CellPainter. Column and row ranges come from the axes by pixel offsets from
 * the scrolled origin, clamped to the axis counts.
 */
#include "platform/cellview/CellViewPainter.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellGeometry.h"
#include "platform/cellprint/CellPainter.h"
#include "platform/cellview/CellAxis.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace {

// Turns a zero-based column index into heading letters, counting in base 26 with no zero digit:
// col 0 gives n = 1 and "A"; col 25 gives n = 26 and "Z"; col 27 gives n = 28, first (27 % 26) = 1
// for 'B', then n = 27 / 26 = 1 for 'A', so "AB". A negative index gives an empty name.
QString columnName(int col)
{
    QString name;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

} // namespace

CellViewPainter::CellViewPainter(const CellDocument& document)
    : doc(document), cellPainter(std::make_unique<CellPainter>(document))
{
}

CellViewPainter::~CellViewPainter() = default;

void CellViewPainter::paint(QPainter& painter, const QRect& dirty, const Frame& frame) const
{
    // Everything stays inside this rectangle: the next one of the region must not be
    // painted over.
    painter.save();
    // Each later save and restore keeps this clip, so nothing drawn below can leave the dirty
    // rectangle.
    painter.setClipRect(dirty);
    const QRect& area = frame.area;
    const CellAxis& cols = *frame.cols;
    const CellAxis& rows = *frame.rows;
    const int x0 = frame.origin.x();
    const int y0 = frame.origin.y();
    // Only the columns and rows under the dirty rectangle are painted.
    const QRect cellsDirty = dirty.intersected(area);
    // With no columns or no rows the cells' part is left as it is; the headings below may still be
    // painted.
    if (!cellsDirty.isEmpty() && cols.count() > 0 && rows.count() > 0) {
        // The pixel offsets are taken from the scrolled origin; the clamping keeps the first and
        // last index within 0 and count - 1 even when the rectangle reaches past the sheet's edge.
        const int col1 = std::max(0, cols.indexAt(cellsDirty.left() - x0));
        const int col2 = std::min(cols.count() - 1, cols.indexAt(cellsDirty.right() - x0));
        const int row1 = std::max(0, rows.indexAt(cellsDirty.top() - y0));
        const int row2 = std::min(rows.count() - 1, rows.indexAt(cellsDirty.bottom() - y0));
        painter.save();
        painter.setClipRect(cellsDirty, Qt::IntersectClip);
        // The whole dirty cell area first gets this colour, so the space beyond the last row or
        // column keeps it; paintCells then paints only the sheet's own extent white.
        const QColor outside = frame.palette.color(QPalette::Mid).lighter(130);
        painter.fillRect(cellsDirty, outside);
        if (col1 <= col2 && row1 <= row2) {
            paintCells(painter, frame, col1, row1, col2, row2);
            // The selection is drawn after the cells so its outline and shading lie on top of
            // them.
            paintSelection(painter, frame);
        }
        painter.restore();
    }
    // The headings are painted only when the dirty rectangle reaches into the strip above or to
    // the left of the cells.
    if (dirty.top() < area.top() || dirty.left() < area.left()) {
        // The column range starts where the cells start, so a rectangle reaching into the corner
        // still begins at the first visible column; with an empty axis col2 becomes -1 and the
        // heading loop does not run.
        const int col1 = std::max(0, cols.indexAt(std::max(dirty.left(), area.left()) - x0));
        const int col2 = std::min(cols.count() - 1, cols.indexAt(dirty.right() - x0));
        const int row1 = std::max(0, rows.indexAt(std::max(dirty.top(), area.top()) - y0));
        const int row2 = std::min(rows.count() - 1, rows.indexAt(dirty.bottom() - y0));
        paintHeadings(painter, frame, col1, row1, col2, row2);
    }
    painter.restore();
}

// Paints the sheet's white background, the cells in the given inclusive range, and the page breaks
// that fall on them. Nothing is drawn when the sheet index has no sheet.
void CellViewPainter::paintCells(QPainter& painter, const Frame& frame, int col1, int row1,
                                 int col2, int row2) const
{
    const int s = frame.sheet;
    const CellSheet* sheet = doc.sheet(s);
    if (!sheet)
        return;
    const CellAxis& cols = *frame.cols;
    const CellAxis& rows = *frame.rows;
    const int x0 = frame.origin.x();
    const int y0 = frame.origin.y();
    const QRect sheetRect(x0, y0, cols.total(), rows.total());
    // The white covers only the sheet's extent (axis totals from the origin) within the current
    // clip, leaving the muted fill beyond it.
    painter.fillRect(sheetRect.intersected(painter.clipBoundingRect().toAlignedRect()), Qt::white);
    CellPainter::Options options;
    // Grid lines follow the sheet's own setting, set again on each call since the CellPainter is
    // shared by all sheets.
    options.gridLines = sheet->showGridLine;
    cellPainter->setOptions(options);
    // The geometry starts at the first painted cell, so its sums stay short.
    const CellGeometry geometry(*sheet, doc.GetScreenScale(s), col1, row1,
                                QPointF(x0 + cols.position(col1), y0 + rows.position(row1)));
    cellPainter->paint(painter, s, CellRange{col1, row1, col2, row2}, geometry);
    // A break at row r is drawn on the top edge of row r, so breaks up to row2 + 1 are taken to
    // include the bottom edge of the last painted row: with rows 10 to 20 painted, breaks 10 to 21
    // are drawn. The lines span only the painted columns (rows for column breaks).
    if (doc.IsPageBreakShown()) {
        painter.setPen(QPen(QColor(0, 0, 255), 1, Qt::DashLine));
        for (auto it = sheet->rowBreaks.lower_bound(row1);
             it != sheet->rowBreaks.end() && *it <= row2 + 1; ++it) {
            const int y = y0 + rows.position(*it);
            painter.drawLine(x0 + cols.position(col1), y, x0 + cols.position(col2 + 1), y);
        }
        for (auto it = sheet->colBreaks.lower_bound(col1);
             it != sheet->colBreaks.end() && *it <= col2 + 1; ++it) {
            const int x = x0 + cols.position(*it);
            painter.drawLine(x, y0 + rows.position(row1), x, y0 + rows.position(row2 + 1));
        }
    }
}

// Shades a selection of more than one cell and outlines it; nothing is drawn without a current
// cell or with an empty selection.
void CellViewPainter::paintSelection(QPainter& painter, const Frame& frame) const
{
    const QRect& selection = frame.selection;
    if (!frame.hasCurrent || selection.isEmpty())
        return;
    const QRect& sel = frame.selectionRect;
    const QColor accent = frame.palette.color(QPalette::Highlight);
    // The current cell's on-screen rectangle is cut out of the shaded region, so it stays unshaded
    // inside a larger selection.
    if (selection.width() > 1 || selection.height() > 1) {
        QColor fill = accent;
        fill.setAlpha(40);
        QRegion shaded(sel);
        shaded -= QRegion(frame.currentRect);
        painter.save();
        painter.setClipRegion(shaded, Qt::IntersectClip);
        painter.fillRect(sel, fill);
        painter.restore();
    }
    painter.setPen(QPen(accent, 2));
    painter.setBrush(Qt::NoBrush);
    // drawRect on an integer rectangle reaches one pixel past its right and bottom edges, so the
    // rectangle is shrunk by one to outline exactly the selected pixels.
    painter.drawRect(sel.adjusted(0, 0, -1, -1));
}

// Draws the column letters above the cells and the row numbers to their left for the given index
// ranges, highlighting those inside the selection, then the corner where the two strips meet.
void CellViewPainter::paintHeadings(QPainter& painter, const Frame& frame, int col1, int row1,
                                    int col2, int row2) const
{
    const QRect& area = frame.area;
    const QRect& selection = frame.selection;
    const QPalette& palette = frame.palette;
    const CellAxis& cols = *frame.cols;
    const CellAxis& rows = *frame.rows;
    const int x0 = frame.origin.x();
    const int y0 = frame.origin.y();
    const QColor face = palette.color(QPalette::Button);
    const QColor line = palette.color(QPalette::Mid);
    const QColor marked = palette.color(QPalette::Highlight).lighter(170);
    painter.setFont(frame.font);
    if (area.top() > 0) {
        painter.save();
        // Each strip gets its own clip, so headings partly scrolled under the corner are not drawn
        // into it.
        painter.setClipRect(QRect(area.left(), 0, area.width(), area.top()), Qt::IntersectClip);
        painter.fillRect(QRect(area.left(), 0, area.width(), area.top()), face);
        // The c >= 0 test stops the loop when the range came from an empty axis.
        for (int c = col1; c <= col2 && c >= 0; ++c) {
            const QRect r(x0 + cols.position(c), 0, cols.size(c), area.top());
            if (!selection.isEmpty() && c >= selection.left() && c <= selection.right())
                painter.fillRect(r, marked);
            painter.setPen(line);
            painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
            painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            painter.setPen(palette.color(QPalette::ButtonText));
            painter.drawText(r, Qt::AlignCenter, columnName(c));
        }
        painter.restore();
    }
    if (area.left() > 0) {
        painter.save();
        painter.setClipRect(QRect(0, area.top(), area.left(), area.height()), Qt::IntersectClip);
        painter.fillRect(QRect(0, area.top(), area.left(), area.height()), face);
        for (int r = row1; r <= row2 && r >= 0; ++r) {
            const QRect rect(0, y0 + rows.position(r), area.left(), rows.size(r));
            if (!selection.isEmpty() && r >= selection.top() && r <= selection.bottom())
                painter.fillRect(rect, marked);
            painter.setPen(line);
            painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
            painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
            painter.setPen(palette.color(QPalette::ButtonText));
            // Rows are numbered from 1 on screen while indices start at 0.
            painter.drawText(rect, Qt::AlignCenter, QString::number(r + 1));
        }
        painter.restore();
    }
    // The corner belongs to neither strip's clip, so it is filled and lined on its own, inside the
    // dirty clip only.
    if (area.left() > 0 && area.top() > 0) {
        const QRect corner(0, 0, area.left(), area.top());
        painter.fillRect(corner, face);
        painter.setPen(line);
        painter.drawLine(corner.right(), 0, corner.right(), corner.bottom());
        painter.drawLine(0, corner.bottom(), corner.right(), corner.bottom());
    }
}
