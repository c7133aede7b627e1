#pragma once

#include "platform/cell/CellRange.h"
#include "platform/picture/Picture.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class CellDocument;
class CellGeometry;
struct CellDiagonal;
struct CellImageRef;
class QPainter;
struct Cell;
struct CellStyle;

// Paints the content of a sheet's cells onto any QPainter: grid lines (optional),
// backgrounds (the read-only colour for read-only cells without one), pictures, texts in
// their fonts, colours, alignment, wrapping and orientation, check-box and drop-down
// cells, borders per side and diagonals. Merged areas are painted as one cell, also when
// only part of them lies in the region. Shared by the TCell widget and the page engine.
//
// How to call it (the widget's paintEvent, scrolled so that cell (c0, r0) is at the top left
// of the viewport, at screen scale s):
//
//   CellPainter painter(document);          // keep it as a member: it caches pictures
//   CellPainter::Options options;
//   options.gridLines = sheet->showGridLine;
//   painter.setOptions(options);
//   CellGeometry geometry(*document.sheet(sheet), s, c0, r0, QPointF(0, 0));
//   QPainter p(viewport());
//   painter.paint(p, sheet, CellRange{c0, r0, lastVisibleCol, lastVisibleRow}, geometry);
//
// Geometry units are the painter's: sizes are the sheet's 96-dpi pixels times the scale,
// fonts are sized to match (a 9 pt font is 12 units at scale 1). Paint selection and the
// current-cell frame on top afterwards.
class CellPainter
{
public:
    struct Options
    {
        // Print: print-hidden cells are left out and no drop-down buttons are drawn.
        bool forPrint = false;
        // Light lines between all cells under the borders (screen; print with grid lines).
        bool gridLines = false;
        QColor gridColor = QColor(0xC0, 0xC0, 0xC0);
        // The small button at the right of drop-down cells (screen only).
        bool dropDownButtons = true;
        // The read-only colour for this painting; invalid: the document's.
        QColor readOnlyColor;
        // False: the cells' own backgrounds are left out.
        bool cellBackgrounds = true;
        // Print: further cells to leave out (sheet, col, row of the cell or merge anchor).
        std::function<bool(int, int, int)> hideCell;
        // A thin line round every cell and merged area of the painted region.
        bool frameCells = false;
    };

    explicit CellPainter(const CellDocument& document);

    void setOptions(const Options& options) { m_options = options; }
    const Options& options() const { return m_options; }

    void paint(QPainter& painter, int sheet, const CellRange& region,
               const CellGeometry& geometry) const;

    // The background of read-only cells without a background of their own: the document's
    // RdonlyCellColor property (0xRRGGBB).
    QColor readOnlyColor() const;
    // The font a cell's text is painted in at scale.
    static QFont fontOf(const CellDocument& document, const CellStyle& style, double scale);
    // Whether a cell's text runs on into empty neighbours: one line of text, not a number,
    // in a plain single cell that does not wrap, shrink or turn.
    static bool runsOn(const CellStyle& style, const QString& text, bool singleCell);
    // The font an upright cell's text (line breaks as "\n") is painted in inside rect, its
    // cell or merged area at scale: its own, or the smaller size that shows every character.
    // Null device: measured for the screen.
    static QFont shownFont(const CellDocument& document, const CellStyle& style,
                           const QString& text, const QRectF& rect, double scale,
                           QPaintDevice* device = nullptr);
    // A picture stretched over its cell, as the marks of judged values are, lies under the
    // cell's text: it leaves the text clear, so that a mark never hides the value it marks.
    static bool liesUnderText(const CellImageRef& image);
    // Whether the text of a check-box cell means ticked.
    static bool isChecked(const QString& text);
    // The cell's picture alone, in its style and position inside `rect` (the cell or its
    // merged area), leaving `keepClear` unpainted; used by the export as well.
    void paintPicture(QPainter& painter, const Cell& cell, const QRectF& rect, double scale,
                      const QPainterPath& keepClear = QPainterPath()) const;
    // Where another reader may draw the text of a cell or merged area (`area`, its rectangle
    // `rect` at scale) on device: the glyphs of the text on one line, as a reader that does
    // not break it sets it, and unless oneLine those of its lines as here, each with `room`
    // sheet pixels round it. With oneLine, that line at the size at which it fits its cell.
    // Empty when it shows no text.
    QPainterPath textArea(QPaintDevice* device, int sheet, const CellRange& area,
                          const QRectF& rect, double scale, double room, bool oneLine) const;
    // One diagonal line across `rect` (the rectangle of its range).
    void paintDiagonal(QPainter& painter, const CellDiagonal& diagonal, const QRectF& rect,
                       double scale) const;

private:
    struct Item
    {
        CellRange area; // the cell, or the whole merged area
        QRectF rect;
    };

    std::vector<Item> collectItems(int sheet, const CellRange& region,
                                   const CellGeometry& geometry) const;
    bool hidden(int sheet, int col, int row, const Cell* cell) const;
    void paintFrames(QPainter& painter, const CellRange& region, const CellGeometry& geometry,
                     const std::vector<Item>& items) const;
    void paintGrid(QPainter& painter, const CellRange& region, const CellGeometry& geometry,
                   const std::vector<Item>& items) const;
    void paintBackground(QPainter& painter, const Cell& cell, const Item& item) const;
    // A cell's text as paintText draws it: the room it has (its cell, or wider where it runs
    // on), the box and flags it is drawn with, in the font that shows every character; turned
    // texts are laid out in a box that transform turns into place.
    struct TextLayout
    {
        QString text;
        QRectF rect;
        QRectF box;
        int flags = 0;
        QFont font;
        QTransform transform;
        bool turned = false;
    };

    bool hasDropButton(const CellStyle& style) const;
    // Without geometry a text does not run on into its neighbours.
    std::optional<TextLayout> layoutText(QPaintDevice* device, int sheet, const Cell& cell,
                                         const Item& item, double scale,
                                         const CellGeometry* geometry) const;
    // Where a laid out text is drawn: each line's glyphs (a wrapped paragraph's whole box),
    // with `room` round them. With otherFaces, as a reader may draw it in faces of its own,
    // which stand taller or lower in their lines: each line's glyphs over its whole height.
    static QPainterPath lineBoxes(QPaintDevice* device, const TextLayout& layout, double room,
                                  bool otherFaces = false);
    void paintText(QPainter& painter, int sheet, const Cell& cell, const Item& item,
                   const CellGeometry& geometry) const;
    QRectF overflowRect(int sheet, const Item& item, double textWidth, int align,
                        const CellGeometry& geometry) const;
    void paintCheckBox(QPainter& painter, const QString& text, const Cell& cell, const QRectF& rect,
                       double scale) const;
    void paintDropButton(QPainter& painter, const QRectF& rect, double scale) const;
    // The edges of neighbouring cells meet on one line: a line already drawn in the same
    // style and colour is not drawn again (drawn keeps what was drawn).
    void paintBorders(QPainter& painter, int sheet, const Item& item, const CellGeometry& geometry,
                      std::set<std::array<qint64, 6>>& drawn) const;
    void paintDiagonals(QPainter& painter, int sheet, const CellRange& region,
                        const CellGeometry& geometry) const;
    void drawLine(QPainter& painter, QPointF from, QPointF to, int style, int color,
                  double scale) const;
    QColor paletteColor(int index, QColor fallback) const;
    const Picture* picture(int index) const;

    const CellDocument& m_document;
    Options m_options;
    mutable std::vector<Picture> m_pictures;
};
