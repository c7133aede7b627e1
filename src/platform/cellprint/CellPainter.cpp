/*
 * Paints a rectangle of one sheet of a CellDocument onto a QPainter, in the device units given by
 * a CellGeometry. paint clips the asked range to the sheet, and collectItems turns merged areas
 * and stored cells into items, each with its rectangle. Each layer is then drawn across all items
 * before the next one starts: grid, backgrounds, pictures, text, borders, frames and diagonals, so
 * later layers lie over earlier ones. layoutText is shared by paintText, the picture layer and
 * textArea, so the text a picture keeps clear of is the same text that gets drawn. The painter
 * options decide what print mode hides and whether backgrounds, grid, frames and drop buttons
 * show, and decoded pictures are kept in m_pictures between calls.
 */
#include "platform/cellprint/CellPainter.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellGeometry.h"
#include "platform/cellprint/CellTextFit.h"
#include "platform/picture/FontNames.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>
#include <set>

namespace {

// A cell that was never written paints nothing of its own.
const Cell& emptyCell()
{
    // A function-local static, built once and shared by every call, so the returned reference
    // stays valid; it paints whatever a default-constructed Cell paints.
    static const Cell cell;
    return cell;
}

// Bit 4 wins over bit 2, and with neither set the text is left-aligned; for example, align 6 gives
// AlignHCenter.
int horizontalPart(int align)
{
    if (align & 4)
        return Qt::AlignHCenter;
    if (align & 2)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Bit 32 wins over bit 8, and with neither set the text is bottom-aligned, so align 0 means bottom
// left.
int verticalPart(int align)
{
    if (align & 32)
        return Qt::AlignVCenter;
    if (align & 8)
        return Qt::AlignTop;
    return Qt::AlignBottom;
}

// The cell's alignment in the frame of a turned text, so that "left" still means the
// cell's left side: upwards the text's top faces the cell's left, downwards its right.
int turnedAlignment(int align, int orientation)
{
    const int h = horizontalPart(align);
    const int v = verticalPart(align);
    // Orientation 2 is turned by -90° about the cell's bottom left in layoutText. The box's top
    // then lies on the cell's left and its lines start at the cell's bottom, so a bottom-aligned
    // cell gives AlignLeft.
    if (orientation == 2) {
        const int across = h == Qt::AlignLeft    ? Qt::AlignTop
                           : h == Qt::AlignRight ? Qt::AlignBottom
                                                 : Qt::AlignVCenter;
        const int along = v == Qt::AlignBottom ? Qt::AlignLeft
                          : v == Qt::AlignTop  ? Qt::AlignRight
                                               : Qt::AlignHCenter;
        return across | along;
    }
    // Orientation 3 is turned by +90° about the cell's top right. The box's bottom lies on the
    // cell's left and lines start at the cell's top.
    if (orientation == 3) {
        const int across = h == Qt::AlignLeft    ? Qt::AlignBottom
                           : h == Qt::AlignRight ? Qt::AlignTop
                                                 : Qt::AlignVCenter;
        const int along = v == Qt::AlignTop      ? Qt::AlignLeft
                          : v == Qt::AlignBottom ? Qt::AlignRight
                                                 : Qt::AlignHCenter;
        return across | along;
    }
    // Any other orientation keeps the cell's own flags.
    return h | v;
}

// A value as a number is written ("-9.40", "+\n12.50", "96.3%"): it never runs into the
// cells beside it.
bool looksNumeric(const QString& text)
{
    // Static, so the pattern is compiled once. A digit must come first after the optional sign, so
    // ".5" is not numeric. The \s between sign and digits also matches the newline in "+\n12.50".
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+\\-±]?\\s*[0-9][0-9.,]*\\s*%?\\s*$"));
    return number.match(text).hasMatch();
}

// The room a picture under a text leaves round each line of it, in sheet pixels.
constexpr double textRoom = 2;

} // namespace

// Only a reference is kept, so the document must outlive the painter.
CellPainter::CellPainter(const CellDocument& document) : m_document(document) {}

QFont CellPainter::fontOf(const CellDocument& document, const CellStyle& style, double scale)
{
    QFont font(FontNames::family(document.GetFontName(style.font)));
    const double points = style.fontSize > 0 ? style.fontSize : CellDocument::defaultFontSize();
    // Points become pixels at 96 per inch, then scaled: 12 pt at scale 1.5 gives 12*96/72*1.5 = 24
    // px. A size of 0 or less uses the document default, and the result is never below 1 px.
    font.setPixelSize(std::max(1, int(std::lround(points * 96 / 72 * scale))));
    // fontStyle bits 2, 4 and 8 select bold, italic and underline.
    font.setBold(style.fontStyle & 2);
    font.setItalic(style.fontStyle & 4);
    font.setUnderline(style.fontStyle & 8);
    return font;
}

bool CellPainter::runsOn(const CellStyle& style, const QString& text, bool singleCell)
{
    // All must hold: not wrapped or elided (textStyle 0 or 1), upright (orientation 0 or 1), one
    // line, one cell, plain type 0, and not number-like.
    return style.textStyle <= 1 && style.orientation <= 1 && !text.contains(QLatin1Char('\n')) &&
           singleCell && style.type == 0 && !looksNumeric(text);
}

QFont CellPainter::shownFont(const CellDocument& document, const CellStyle& style,
                             const QString& text, const QRectF& rect, double scale,
                             QPaintDevice* device)
{
    // As paintText lays out an upright text: padded, wrapped when the cell wraps, and
    // allowed into the upper and lower padding.
    const QRectF room = rect.adjusted(2 * scale, 0, -2 * scale, 0);
    const int flags =
        turnedAlignment(style.align, 0) | (style.textStyle == 2 ? Qt::TextWordWrap : 0);
    // The height is left unpadded here, which is the same room layoutText falls back to when a
    // text needs the vertical padding. The font returned is therefore the size paintText would use
    // for the same scale and device.
    return CellTextFit::fit(fontOf(document, style, scale), text, flags, room.size(), device);
}

QColor CellPainter::readOnlyColor() const
{
    // A valid colour set in the options overrides the document property.
    if (m_options.readOnlyColor.isValid())
        return m_options.readOnlyColor;
    const int value = m_document.GetProperty(CellBook::RdonlyCellColor);
    // Only the low 24 bits of the property are used, so any higher byte is dropped and the colour
    // is opaque.
    return QColor::fromRgb(QRgb(value) & 0xFFFFFF);
}

bool CellPainter::liesUnderText(const CellImageRef& image)
{
    // The low three bits must equal exactly 1; a style of 5, with the tiled bit set, does not lie
    // under text.
    return (image.style & 7) == 1;
}

bool CellPainter::isChecked(const QString& text)
{
    // The text is trimmed and compared without case, so " TRUE " is ticked; any other text, "0"
    // and empty included, is unticked.
    static const char16_t* const ticked[] = {u"1", u"√", u"✓", u"✔", u"☑", u"是", u"true"};
    const QString t = text.trimmed();
    for (const char16_t* value : ticked)
        if (t.compare(QString::fromUtf16(value), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QColor CellPainter::paletteColor(int index, QColor fallback) const
{
    // A negative index, or one at or past the end of the book's colour table, gives the fallback.
    if (index < 0 || index >= m_document.book().colors.size())
        return fallback;
    return QColor::fromRgb(m_document.GetColor(index));
}

const Picture* CellPainter::picture(int index) const
{
    const auto& pictures = m_document.book().pictures;
    if (index < 0 || size_t(index) >= pictures.size())
        return nullptr;
    // The cache is resized whenever the book's picture count differs, so slots line up with
    // document indices.
    if (m_pictures.size() != pictures.size())
        m_pictures.resize(pictures.size());
    Picture& cached = m_pictures[size_t(index)];
    // The document's bytes are shared with the cache until the document replaces them.
    if (!cached.data().isSharedWith(pictures[size_t(index)].data))
        cached = Picture(pictures[size_t(index)].data);
    // Null both for an index out of range and for bytes that did not load as a picture.
    return cached.isNull() ? nullptr : &cached;
}

bool CellPainter::hidden(int sheet, int col, int row, const Cell* cell) const
{
    // Outside print mode nothing is hidden. In print mode, the stored printHide flag wins, then
    // the optional hideCell callback decides; an empty callback hides nothing.
    if (!m_options.forPrint)
        return false;
    if (cell && cell->style.printHide)
        return true;
    return m_options.hideCell && m_options.hideCell(sheet, col, row);
}

std::vector<CellPainter::Item> CellPainter::collectItems(int sheet, const CellRange& region,
                                                         const CellGeometry& geometry) const
{
    // Cells with no stored entry outside any merge give no item, so they get no background or
    // text, only the grid.
    std::vector<Item> items;
    const CellSheet* s = m_document.sheet(sheet);
    if (!s)
        return items;
    // Merged areas touching the region, painted whole.
    std::set<CellSheet::Key> anchors;
    // Every merge touching the region is taken whole, so its rectangle may reach beyond the
    // region.
    for (const CellRange& merge : s->merges()) {
        if (!merge.intersects(region))
            continue;
        items.push_back(Item{merge, geometry.rangeRect(merge)});
        anchors.insert(CellSheet::key(merge.col1, merge.row1));
    }
    // Stored cells of the region, row by row; cells inside a merged area belong to it.
    const auto& cells = s->storedCells();
    for (int row = region.row1; row <= region.row2; ++row) {
        // The walk starts at lower_bound of (col1, row) and stops when the key's row changes or
        // its column passes col2, which relies on keys ordering by row and then column.
        for (auto it = cells.lower_bound(CellSheet::key(region.col1, row));
             it != cells.end() && CellSheet::rowOf(it->first) == row &&
             CellSheet::colOf(it->first) <= region.col2;
             ++it) {
            const int col = CellSheet::colOf(it->first);
            // A cell inside a merge, its anchor included, is skipped because the merge's item
            // already covers it.
            if (s->mergeAt(col, row))
                continue;
            items.push_back(Item{CellRange{col, row, col, row}, geometry.cellRect(col, row)});
        }
    }
    return items;
}

void CellPainter::paint(QPainter& painter, int sheet, const CellRange& range,
                        const CellGeometry& geometry) const
{
    const CellSheet* s = m_document.sheet(sheet);
    if (!s || s->cols <= 0 || s->rows <= 0)
        return;
    // Reversed corners are normalized, then clamped to the sheet: columns -3..500 on a 26-column
    // sheet become 0..25. Nothing is painted when nothing remains.
    CellRange region = range.normalized();
    region.col1 = std::max(region.col1, 0);
    region.row1 = std::max(region.row1, 0);
    region.col2 = std::min(region.col2, s->cols - 1);
    region.row2 = std::min(region.row2, s->rows - 1);
    if (region.col1 > region.col2 || region.row1 > region.row2)
        return;

    const std::vector<Item> items = collectItems(sheet, region, geometry);
    const double scale = geometry.scale();
    painter.save();
    // Fills and lines are drawn aliased; only pictures, text and diagonals turn antialiasing on
    // for themselves.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_options.gridLines)
        paintGrid(painter, region, geometry, items);
    // Layer by layer, so a long text that runs into empty neighbours stays above their fill.
    std::vector<std::pair<const Item*, const Cell*>> shown;
    shown.reserve(items.size());
    // Hidden cells are dropped from every later layer, but the grid and frames still use all
    // items. A merge with no stored anchor is painted as the empty cell.
    for (const Item& item : items) {
        const Cell* stored = s->find(item.area.col1, item.area.row1);
        const Cell& cell = stored ? *stored : emptyCell();
        if (!hidden(sheet, item.area.col1, item.area.row1, stored))
            shown.emplace_back(&item, &cell);
    }
    for (const auto& [item, cell] : shown)
        paintBackground(painter, *cell, *item);
    for (const auto& [item, cell] : shown) {
        std::optional<TextLayout> text;
        // Only a picture that lies under text gets the text laid out first. The text's line boxes,
        // grown by textRoom, are cut out of the picture's clip, and run-on text is included
        // because the geometry is passed.
        if (cell->image.index >= 0 && liesUnderText(cell->image))
            text = layoutText(painter.device(), sheet, *cell, *item, scale, &geometry);
        paintPicture(painter, *cell, item->rect, scale,
                     text ? lineBoxes(painter.device(), *text, textRoom * scale) : QPainterPath());
    }
    // A nested save, so text antialiasing ends before the borders are drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const auto& [item, cell] : shown)
        paintText(painter, sheet, *cell, *item, geometry);
    painter.restore();
    // Shared by every item, so a line two neighbours both define is drawn once.
    std::set<std::array<qint64, 6>> drawn;
    for (const auto& [item, cell] : shown)
        paintBorders(painter, sheet, *item, geometry, drawn);
    if (m_options.frameCells)
        paintFrames(painter, region, geometry, items);
    // Diagonals come last, over text and borders, and check hiding on their own because they are
    // not taken from shown.
    paintDiagonals(painter, sheet, region, geometry);
    painter.restore();
}

void CellPainter::paintGrid(QPainter& painter, const CellRange& region,
                            const CellGeometry& geometry, const std::vector<Item>& items) const
{
    const QRectF all = geometry.rangeRect(region);
    painter.save();
    QPen pen(m_options.gridColor);
    pen.setCosmetic(true);
    painter.setPen(pen);
    // The loops run to col2 + 1 and row2 + 1 so the far edges of the last cells are drawn. The
    // cosmetic pen stays one device pixel wide at any scale.
    for (int col = region.col1; col <= region.col2 + 1; ++col) {
        const double x = geometry.colX(col);
        painter.drawLine(QPointF(x, all.top()), QPointF(x, all.bottom()));
    }
    for (int row = region.row1; row <= region.row2 + 1; ++row) {
        const double y = geometry.rowY(row);
        painter.drawLine(QPointF(all.left(), y), QPointF(all.right(), y));
    }
    // No grid inside merged areas: their inside is painted over, keeping the outer lines.
    for (const Item& item : items) {
        // The fill is inset by 1 only on the left and top, so the merge's outer left and top lines
        // survive.
        if (!item.area.isSingleCell())
            painter.fillRect(item.rect.adjusted(1, 1, 0, 0), Qt::white);
    }
    painter.restore();
}

void CellPainter::paintFrames(QPainter& painter, const CellRange& region,
                              const CellGeometry& geometry, const std::vector<Item>& items) const
{
    const QRectF all = geometry.rangeRect(region);
    painter.save();
    QPen pen(Qt::black);
    // Frame lines are one sheet pixel wide, scaled with the page.
    pen.setWidthF(geometry.scale());
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The lines between the cells, interrupted where a merged area lies.
    auto insideMerge = [&](double x, double y) {
        for (const Item& item : items) {
            // The test is strict and is applied to a segment's midpoint, so segments on a merge's
            // outline are kept and those crossing its inside are dropped.
            if (!item.area.isSingleCell() && x > item.rect.left() && x < item.rect.right() &&
                y > item.rect.top() && y < item.rect.bottom())
                return true;
        }
        return false;
    };
    for (int col = region.col1; col <= region.col2 + 1; ++col) {
        const double x = geometry.colX(col);
        for (int row = region.row1; row <= region.row2; ++row) {
            const double y = geometry.rowY(row);
            const double h = geometry.rowHeight(row);
            if (!insideMerge(x, y + h / 2))
                painter.drawLine(QLineF(x, y, x, y + h));
        }
    }
    for (int row = region.row1; row <= region.row2 + 1; ++row) {
        const double y = geometry.rowY(row);
        for (int col = region.col1; col <= region.col2; ++col) {
            const double x = geometry.colX(col);
            const double w = geometry.colWidth(col);
            if (!insideMerge(x + w / 2, y))
                painter.drawLine(QLineF(x, y, x + w, y));
        }
    }
    // Merged areas reaching out of the region keep their whole outline.
    for (const Item& item : items) {
        // Each merge whose rectangle overlaps the painted area gets its full outline, even the
        // part outside it.
        if (!item.area.isSingleCell() && !item.rect.intersected(all).isEmpty())
            painter.drawRect(item.rect);
    }
    painter.restore();
}

void CellPainter::paintBackground(QPainter& painter, const Cell& cell, const Item& item) const
{
    QColor color;
    // A back colour wins when backgrounds are enabled. Otherwise, or when the back colour is
    // unset, read-only cells take readOnlyColor. An index out of range gives an invalid colour and
    // no fill.
    if (cell.style.backColor >= 0 && m_options.cellBackgrounds)
        color = paletteColor(cell.style.backColor, QColor());
    else if (cell.style.input == CellStyle::kReadOnly)
        color = readOnlyColor();
    // White on printed paper, with nothing painted below it yet, is no paint at all.
    if (!color.isValid() || (m_options.forPrint && !m_options.gridLines && color == Qt::white))
        return;
    // With grid lines the left and top lines stay visible, as they do around white cells.
    const QRectF rect = m_options.gridLines && color != QColor(Qt::white)
                            ? item.rect.adjusted(1, 1, 0, 0)
                            : item.rect;
    // A cell painted white with grid lines on keeps its full rectangle and so covers its own grid
    // lines.
    painter.fillRect(rect, color);
}

void CellPainter::paintPicture(QPainter& painter, const Cell& cell, const QRectF& rect,
                               double scale, const QPainterPath& keepClear) const
{
    const Picture* pic = picture(cell.image.index);
    if (!pic || rect.isEmpty())
        return;
    const CellImageRef& ref = cell.image;
    // The picture's own size times the page scale, used when it is neither stretched nor tiled.
    const QSizeF natural = pic->size() * scale;
    painter.save();
    // The clip to the cell keeps an oversized picture from spilling into neighbours; keepClear
    // further removes the text's line boxes.
    painter.setClipRect(rect, Qt::IntersectClip);
    if (!keepClear.isEmpty()) {
        QPainterPath outside;
        outside.addRect(rect);
        painter.setClipPath(outside.subtracted(keepClear), Qt::IntersectClip);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (ref.style & 4) {
        // Tiled: one tile rendered at its painted size, repeated by a texture brush.
        const QSize tile = natural.toSize().expandedTo(QSize(1, 1)).boundedTo(QSize(4096, 4096));
        const QImage image = pic->toImage(tile, Qt::transparent);
        if (!image.isNull()) {
            QBrush brush(image);
            // Anchors the pattern at the cell's top left instead of the device origin.
            brush.setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
            painter.fillRect(rect, brush);
        }
        painter.restore();
        return;
    }
    QSizeF size = natural;
    // Bit 1 stretches the picture to the cell, and with bit 2 also set it keeps its aspect ratio
    // inside the cell.
    if (ref.style & 1)
        size = (ref.style & 2) ? natural.scaled(rect.size(), Qt::KeepAspectRatio) : rect.size();
    double x = rect.left();
    double y = rect.top();
    // Alignments 2 and 3 centre or push to the far edge; any other value keeps the near edge.
    if (ref.horizontal == 2)
        x = rect.left() + (rect.width() - size.width()) / 2;
    else if (ref.horizontal == 3)
        x = rect.right() - size.width();
    if (ref.vertical == 2)
        y = rect.top() + (rect.height() - size.height()) / 2;
    else if (ref.vertical == 3)
        y = rect.bottom() - size.height();
    // Stretched without aspect, the picture fills the whole cell, so alignment is reset to the top
    // left.
    if ((ref.style & 1) && !(ref.style & 2)) {
        x = rect.left();
        y = rect.top();
    }
    pic->draw(painter, QRectF(QPointF(x, y), size));
    painter.restore();
}

QRectF CellPainter::overflowRect(int sheet, const Item& item, double textWidth, int align,
                                 const CellGeometry& geometry) const
{
    // Like a spreadsheet, a one-line text too long for its cell runs on into the empty cells
    // beside it: to the right when left-aligned, to the left when right-aligned, both ways
    // when centred.
    const CellSheet* s = m_document.sheet(sheet);
    QRectF rect = item.rect;
    const int row = item.area.row1;
    auto isFree = [&](int col) {
        // A neighbour is free only when it is inside the sheet, outside any merge, and either
        // unstored or stored with empty text, plain type and no picture.
        if (col < 0 || col >= s->cols || s->mergeAt(col, row))
            return false;
        const Cell* c = s->find(col, row);
        return !c || (c->displayText().isEmpty() && c->style.type == 0 && c->image.index < 0);
    };
    const int h = horizontalPart(align);
    // The shortfall goes all to one side, or half to each when centred. Example: a 150-wide
    // centred text in a 64-wide cell needs 86, so 43 per side, and one 64-wide free column on each
    // side covers it.
    const double need = textWidth - rect.width();
    double right = h == Qt::AlignLeft ? need : h == Qt::AlignHCenter ? need / 2 : 0;
    double left = h == Qt::AlignRight ? need : h == Qt::AlignHCenter ? need / 2 : 0;
    constexpr int kMaxRun = 64;
    // Whole columns are added until the shortfall is met, a cell is not free, the sheet ends, or
    // 64 columns have been taken.
    for (int col = item.area.col2 + 1; right > 0 && col <= item.area.col2 + kMaxRun && isFree(col);
         ++col) {
        rect.setRight(rect.right() + geometry.colWidth(col));
        right -= geometry.colWidth(col);
    }
    for (int col = item.area.col1 - 1; left > 0 && col >= item.area.col1 - kMaxRun && isFree(col);
         --col) {
        rect.setLeft(rect.left() - geometry.colWidth(col));
        left -= geometry.colWidth(col);
    }
    return rect;
}

bool CellPainter::hasDropButton(const CellStyle& style) const
{
    return style.type == CellStyle::kDropDown && !m_options.forPrint && m_options.dropDownButtons;
}

std::optional<CellPainter::TextLayout> CellPainter::layoutText(QPaintDevice* device, int sheet,
                                                               const Cell& cell, const Item& item,
                                                               double scale,
                                                               const CellGeometry* geometry) const
{
    const CellStyle& style = cell.style;
    if (style.type == CellStyle::kCheckBox)
        return std::nullopt;
    TextLayout layout;
    QRectF& rect = layout.rect;
    rect = item.rect;
    // The same width paintDropButton uses, min(16*scale, half the cell), so text never runs under
    // the button.
    if (hasDropButton(style))
        rect.setRight(rect.right() - std::min(16 * scale, rect.width() / 2));
    QString text = m_document.GetCellString(item.area.col1, item.area.row1, sheet);
    // Checkboxes, empty strings and cells left with no room give no layout, and callers then paint
    // no text.
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    // CR LF pairs and lone CRs become LF before anything counts or measures lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const QFont font = fontOf(m_document, style, scale);
    // A text runs on into empty neighbours; a number stays inside its own cell, as in a
    // spreadsheet, so that it is never read as the value of the cell beside it.
    if (geometry && runsOn(style, text, item.area.isSingleCell())) {
        // The extra 4*scale is the 2*scale padding on each side.
        const double width = QFontMetricsF(font, device).horizontalAdvance(text) + 4 * scale;
        if (width > rect.width()) {
            const QRectF wider = overflowRect(sheet, item, width, style.align, *geometry);
            // The text keeps its place in its own cell; only the room around it grows.
            if (horizontalPart(style.align) == Qt::AlignLeft)
                rect.setRight(wider.right());
            else if (horizontalPart(style.align) == Qt::AlignRight)
                rect.setLeft(wider.left());
            else
                rect = wider;
        }
    }

    // Vertical texts are laid out in a box turned by a quarter.
    layout.turned = style.orientation == 2 || style.orientation == 3;
    QRectF box = rect;
    if (layout.turned) {
        // Orientation 2 pivots at the bottom left and turns -90°, and orientation 3 pivots at the
        // top right and turns +90°. The box swaps width and height: an 80×20 cell gives a 20×80
        // box.
        layout.transform.translate(style.orientation == 2 ? rect.left() : rect.right(),
                                   style.orientation == 2 ? rect.bottom() : rect.top());
        layout.transform.rotate(style.orientation == 2 ? -90 : 90);
        box = QRectF(0, 0, rect.height(), rect.width());
    }
    // The padding is applied in the box's own frame, so for a turned text the 2*scale pads the
    // cell's top and bottom.
    const double padX = 2 * scale;
    const double padY = 1 * scale;
    box.adjust(padX, padY, -padX, -padY);
    int flags = turnedAlignment(style.align, style.orientation);
    if (style.textStyle == 2) {
        flags |= Qt::TextWordWrap;
    } else if (style.textStyle == 3) {
        const QFontMetricsF metrics(font, device);
        QStringList lines = text.split(QLatin1Char('\n'));
        // Each line is shortened with a trailing ellipsis on its own, to the padded box width.
        for (QString& line : lines)
            line = metrics.elidedText(line, Qt::ElideRight, box.width());
        text = lines.join(QLatin1Char('\n'));
    }
    // Every character shows: a text too large for its box is drawn smaller, and may use
    // the cell's upper and lower padding.
    const QRectF room = box.adjusted(0, -padY, 0, padY);
    layout.font = CellTextFit::fit(font, text, flags, room.size(), device);
    // The font was fitted to the larger room. If it still overflows the padded box, the box grows
    // to that room, so drawText may use the vertical padding.
    if (!CellTextFit::fits(layout.font, text, flags, box.size(), device))
        box = room;
    layout.text = text;
    layout.box = box;
    layout.flags = flags;
    return layout;
}

QPainterPath CellPainter::lineBoxes(QPaintDevice* device, const TextLayout& layout, double room,
                                    bool otherFaces)
{
    // One rectangle is built per paragraph in box coordinates, then mapped through the layout's
    // transform, so turned text comes out in cell coordinates.
    QPainterPath area;
    const QFontMetricsF metrics(layout.font, device);
    const QRectF whole = metrics.boundingRect(layout.box, layout.flags, layout.text);
    // The paragraphs stand one above the other, each aligned on its own.
    const int h = layout.flags & Qt::AlignHorizontal_Mask;
    const int wrap = layout.flags & Qt::TextWordWrap;
    // The column is taller than the whole text, so measuring a paragraph is never cut short by
    // height.
    const QRectF column(0, 0, layout.box.width(), whole.height() + layout.box.height());
    const QStringList paragraphs = layout.text.split(QLatin1Char('\n'));
    std::vector<QSizeF> sizes;
    double total = 0;
    for (const QString& paragraph : paragraphs) {
        const QSizeF size =
            paragraph.isEmpty()
                ? QSizeF(0, metrics.height())
                : metrics.boundingRect(column, h | wrap | Qt::AlignTop, paragraph).size();
        sizes.push_back(size);
        total += size.height();
    }
    // Paragraph heights measured alone are stretched to sum to the whole text's measured height:
    // if the whole is 60 and the paragraphs measure 20 and 20, the stretch is 1.5 and each gets
    // 30.
    const double stretch = total > 0 ? whole.height() / total : 1;
    double y = whole.top();
    for (size_t k = 0; k < sizes.size(); ++k) {
        const double height = sizes[k].height() * stretch;
        const double width = sizes[k].width();
        double x = layout.box.left();
        if (h & Qt::AlignRight)
            x = layout.box.right() - width;
        else if (h & Qt::AlignHCenter)
            x = layout.box.center().x() - width / 2;
        // One line: its glyphs on the baseline; a wrapped paragraph: its lines' box.
        QRectF line(x, y, width, height);
        // A paragraph under 1.5 line spacings is one line. Its tight glyph box is set on the
        // baseline at the bottom of its slot less the descent, and otherFaces keeps the glyphs'
        // width but the slot's full height.
        if (height < 1.5 * metrics.lineSpacing()) {
            const QRectF glyphs = metrics.tightBoundingRect(paragraphs[qsizetype(k)])
                                      .translated(x, y + height - metrics.descent());
            line = otherFaces ? QRectF(glyphs.left(), y, glyphs.width(), height) : glyphs;
        }
        if (width > 0)
            area.addRect(line.adjusted(-room, -room, room, room));
        y += height;
    }
    return layout.transform.map(area.simplified());
}

QPainterPath CellPainter::textArea(QPaintDevice* device, int sheet, const CellRange& area,
                                   const QRectF& rect, double scale, double room,
                                   bool oneLine) const
{
    const CellSheet* s = m_document.sheet(sheet);
    const Cell* cell = s ? s->find(area.col1, area.row1) : nullptr;
    // The layout is made without geometry, so text never runs on here. No stored cell, or nothing
    // to lay out, gives an empty path.
    const std::optional<TextLayout> layout =
        cell ? layoutText(device, sheet, *cell, Item{area, rect}, scale, nullptr) : std::nullopt;
    if (!layout)
        return {};
    TextLayout joined = *layout;
    // The line breaks are dropped to get the text set as a single line.
    joined.text.remove(QLatin1Char('\n'));
    // Set on one line, a text is drawn at the size at which that line fits.
    if (oneLine)
        joined.font =
            CellTextFit::fit(layout->font, joined.text, layout->flags, layout->box.size(), device);
    const QPainterPath line = lineBoxes(device, joined, room * scale, true);
    // With oneLine, only that line at its fitted font is returned. Otherwise the single line at
    // the laid-out font is united with the paragraph boxes.
    return oneLine ? line : line.united(lineBoxes(device, *layout, room * scale, true));
}

void CellPainter::paintText(QPainter& painter, int sheet, const Cell& cell, const Item& item,
                            const CellGeometry& geometry) const
{
    const double scale = geometry.scale();
    const CellStyle& style = cell.style;
    // A checkbox replaces the text entirely; its string only decides whether it is ticked.
    if (style.type == CellStyle::kCheckBox) {
        paintCheckBox(painter, m_document.GetCellString(item.area.col1, item.area.row1, sheet),
                      cell, item.rect, scale);
        return;
    }
    if (hasDropButton(style))
        paintDropButton(painter, item.rect, scale);
    const std::optional<TextLayout> layout =
        layoutText(painter.device(), sheet, cell, item, scale, &geometry);
    if (!layout)
        return;
    // The text colour comes from the palette, or black when the index is unset or out of range.
    painter.setPen(paletteColor(style.textColor, Qt::black));
    // Upright text is clipped by drawText itself, and only when it leaves its box: a clip
    // of its own around every cell is what makes printed pages large and slow.
    if (layout->turned) {
        painter.save();
        painter.setClipRect(layout->rect, Qt::IntersectClip);
        // Combined with the painter's current transform, so the page origin and scale still apply.
        painter.setTransform(layout->transform, true);
    }
    painter.setFont(layout->font);
    painter.drawText(layout->box, layout->flags, layout->text);
    if (layout->turned)
        painter.restore();
}

void CellPainter::paintCheckBox(QPainter& painter, const QString& text, const Cell& cell,
                                const QRectF& rect, double scale) const
{
    // The box is at most 13*scale and shrinks to leave 2*scale on each side; at 2 or less nothing
    // is drawn.
    const double side = std::min({13 * scale, rect.width() - 2 * scale, rect.height() - 2 * scale});
    if (side <= 2)
        return;
    const int h = horizontalPart(cell.style.align);
    const int v = verticalPart(cell.style.align);
    double x = rect.left() + (rect.width() - side) / 2;
    // Centred unless the align bits ask otherwise. Left needs one of bits 1, 2 or 4 with a left
    // result, so align 1 gives left but align 0 stays centred.
    if (h == Qt::AlignLeft && (cell.style.align & 7))
        x = rect.left() + 2 * scale;
    else if (h == Qt::AlignRight)
        x = rect.right() - 2 * scale - side;
    double y = rect.top() + (rect.height() - side) / 2;
    // Bits 8, 16 and 32 play the same part vertically: align 16 gives bottom and align 0 stays
    // centred.
    if (v == Qt::AlignTop && (cell.style.align & 56))
        y = rect.top() + 2 * scale;
    else if (v == Qt::AlignBottom && (cell.style.align & 56))
        y = rect.bottom() - 2 * scale - side;
    const QRectF box(x, y, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(paletteColor(cell.style.textColor, Qt::black));
    pen.setWidthF(std::max(1.0, scale));
    painter.setPen(pen);
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    if (isChecked(text)) {
        pen.setWidthF(std::max(1.5, 1.8 * scale));
        painter.setPen(pen);
        // The tick runs through three points placed at fixed fractions of the box side, so it
        // scales with the box.
        QPainterPath tick(QPointF(box.left() + side * 0.2, box.top() + side * 0.5));
        tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.75);
        tick.lineTo(box.left() + side * 0.8, box.top() + side * 0.25);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.restore();
}

void CellPainter::paintDropButton(QPainter& painter, const QRectF& rect, double scale) const
{
    const double w = std::min(16 * scale, rect.width() / 2);
    // The button is inset by scale at the top, bottom and right, inside the strip layoutText took
    // from the text.
    const QRectF button(rect.right() - w, rect.top() + scale, w - scale, rect.height() - 2 * scale);
    if (button.width() <= 2 || button.height() <= 2)
        return;
    painter.save();
    painter.fillRect(button, QColor(0xE8, 0xE8, 0xE8));
    QPen pen(QColor(0xA0, 0xA0, 0xA0));
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawRect(button);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = button.center();
    // The arrow's half-width is a quarter of the button's smaller side.
    const double a = std::min(button.width(), button.height()) / 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(
        QPolygonF({QPointF(c.x() - a, c.y() - a / 2), QPointF(c.x() + a, c.y() - a / 2),
                   QPointF(c.x(), c.y() + a / 2)}));
    painter.restore();
}

void CellPainter::drawLine(QPainter& painter, QPointF from, QPointF to, int style, int color,
                           double scale) const
{
    // A style of 0 or less means no line.
    if (style <= 0)
        return;
    QPen pen(paletteColor(color, Qt::black));
    pen.setCapStyle(Qt::SquareCap);
    // 1 the control's own thin line; the tool bar's 2 细线, 3 中线, 4 粗线, 5 划线, 6 点线,
    // 7 点划线, 8 点点划线.
    double width = 1;
    switch (style) {
    case 3:
        width = 2;
        break;
    case 4:
        width = 3;
        break;
    case 5:
        pen.setStyle(Qt::DashLine);
        break;
    case 6:
        pen.setStyle(Qt::DotLine);
        break;
    case 7:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 8:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        break;
    }
    // Styles 3 and 4 are 2 and 3 units wide and all others 1, times scale, but never under 1
    // device unit: style 4 at scale 0.5 gives 1.5.
    pen.setWidthF(std::max(1.0, width * scale));
    painter.setPen(pen);
    painter.drawLine(QLineF(from, to));
}

void CellPainter::paintBorders(QPainter& painter, int sheet, const Item& item,
                               const CellGeometry& geometry,
                               std::set<std::array<qint64, 6>>& drawn) const
{
    const CellSheet* s = m_document.sheet(sheet);
    // Side indices are 0 left, 1 top, 2 right, 3 bottom. Lines are drawn per edge cell, so a
    // merge's side can change along its length.
    const Cell* anchor = s->find(item.area.col1, item.area.row1);
    const double scale = geometry.scale();
    const CellRange& a = item.area;
    // Each edge cell's own line wins; the anchor's line stands for the whole side of a merge.
    auto lineOf = [&](int col, int row, int side) {
        const Cell* c = s->find(col, row);
        if (c && c->style.borders[size_t(side)].style > 0)
            return c->style.borders[size_t(side)];
        return anchor ? anchor->style.borders[size_t(side)] : CellBorderLine{};
    };
    const auto edge = [&](QPointF from, QPointF to, const CellBorderLine& line) {
        if (line.style <= 0)
            return;
        // Endpoints are rounded to 1/1024 unit, so the right edge of one cell and the left edge of
        // the next give the same key. They are drawn once when style and colour match, and both
        // are drawn when they differ.
        const auto at = [](double v) { return qint64(std::llround(v * 1024)); };
        if (drawn
                .insert(
                    {at(from.x()), at(from.y()), at(to.x()), at(to.y()), line.style, line.color})
                .second)
            drawLine(painter, from, to, line.style, line.color, scale);
    };
    // Vertical edges use the item's own left and right, which may be the widened rectangle of a
    // merge.
    for (int row = a.row1; row <= a.row2; ++row) {
        const double top = geometry.rowY(row);
        const double bottom = top + geometry.rowHeight(row);
        const CellBorderLine left = lineOf(a.col1, row, 0);
        const CellBorderLine right = lineOf(a.col2, row, 2);
        edge(QPointF(item.rect.left(), top), QPointF(item.rect.left(), bottom), left);
        edge(QPointF(item.rect.right(), top), QPointF(item.rect.right(), bottom), right);
    }
    for (int col = a.col1; col <= a.col2; ++col) {
        const double left = geometry.colX(col);
        const double right = left + geometry.colWidth(col);
        const CellBorderLine top = lineOf(col, a.row1, 1);
        const CellBorderLine bottom = lineOf(col, a.row2, 3);
        edge(QPointF(left, item.rect.top()), QPointF(right, item.rect.top()), top);
        edge(QPointF(left, item.rect.bottom()), QPointF(right, item.rect.bottom()), bottom);
    }
}

void CellPainter::paintDiagonals(QPainter& painter, int sheet, const CellRange& region,
                                 const CellGeometry& geometry) const
{
    const CellSheet* s = m_document.sheet(sheet);
    // A diagonal is skipped when its range misses the region or its top-left cell is hidden;
    // otherwise it spans its whole range.
    for (const CellDiagonal& diagonal : s->diagonals) {
        const CellRange range = diagonal.range.normalized();
        if (!range.intersects(region))
            continue;
        const Cell* first = s->find(range.col1, range.row1);
        if (hidden(sheet, range.col1, range.row1, first))
            continue;
        paintDiagonal(painter, diagonal, geometry.rangeRect(range), geometry.scale());
    }
}

void CellPainter::paintDiagonal(QPainter& painter, const CellDiagonal& diagonal, const QRectF& rect,
                                double scale) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Slash runs from bottom left to top right; any other kind runs from top left to bottom right.
    if (diagonal.kind == CellDiagonal::Slash)
        drawLine(painter, rect.bottomLeft(), rect.topRight(), diagonal.style, diagonal.color,
                 scale);
    else
        drawLine(painter, rect.topLeft(), rect.bottomRight(), diagonal.style, diagonal.color,
                 scale);
    painter.restore();
}
