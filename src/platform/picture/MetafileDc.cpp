/*
 * Keeps the graphic state of a Windows device context while EMF or WMF records play, and turns
 * each drawing call into QPainter paths or text. State changes (object selection, map mode, window
 * and viewport, world transform, saves) only update m_state. Each draw call composes world,
 * window-to-device and device-to-target transforms, then applies that result on top of the painter
 * transform captured at construction. The painter's transform must therefore be set before the
 * object is built, and the caller must supply the device-to-target mapping or the WMF frame before
 * the first draw.
 */
#include "platform/picture/MetafileDc.h"

#include "platform/picture/FontNames.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Caps the save stack so a file full of SaveDC records cannot grow memory without bound; saves
// past this depth are silently dropped.
constexpr int kMaxSavedStates = 256;

// Millimetres per logical unit for the fixed-scale map modes; 0 means the mode has no physical
// scale, and windowToDevice then keeps a 1:1 scale.
double mapModeMillimetres(int mode)
{
    switch (mode) {
    case 2: // MM_LOMETRIC
        return 0.1;
    case 3: // MM_HIMETRIC
        return 0.01;
    case 4: // MM_LOENGLISH
        return 0.254;
    case 5: // MM_HIENGLISH
        return 0.0254;
    case 6: // MM_TWIPS
        return 25.4 / 1440;
    default:
        return 0;
    }
}

// Hatch indices outside 0..5 fall back to a solid fill rather than to no fill.
Qt::BrushStyle hatchStyle(int hatch)
{
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    case 5:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

// Only the low four bits carry the dash style, because the geometric-pen bits above them hold end
// and join styles; values outside 1..5 draw solid.
Qt::PenStyle penStyle(int style)
{
    switch (style & 0xF) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// Gives the angle, in degrees counter-clockwise, of the point's direction from the box centre.
// Offsets are divided by the radii so the result is the ellipse's parametric angle, which
// QPainterPath::arcTo expects. Y is negated because device y grows downward.
double angleOn(const QRectF& box, QPointF p)
{
    const QPointF c = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    if (rx == 0 || ry == 0)
        return 0;
    // For box (0,0,100,50), the point (100,25) gives atan2(0,1) = 0°, and (50,0) gives atan2(1,0)
    // = 90°.
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / M_PI;
}

} // namespace

// m_base is the painter's world transform at this moment; every later draw is stacked on it. A
// negative slot count is treated as an empty object table.
MetafileDc::MetafileDc(QPainter& painter, Mapping mapping, int objectSlots)
    : m_painter(painter), m_base(painter.worldTransform()), m_mapping(mapping),
      m_objects(static_cast<size_t>(std::max(objectSlots, 0)))
{
}

// COLORREF stores red in the low byte, so 0x0000FF is pure red and 0xFF0000 is pure blue; the high
// byte is ignored.
QColor MetafileDc::colorRef(uint32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Starts the window at the picture frame, so WMF records that never set a window still map the
// frame onto target.
void MetafileDc::setWmfFrame(const QRectF& logical, const QRectF& target)
{
    m_state.windowOrg = logical.topLeft();
    m_state.windowExt = logical.size();
    m_wmfTarget = target;
}

// Values that are not positive and finite (zero, negative, NaN, infinity) are ignored, keeping the
// 96 dpi default.
void MetafileDc::setReferencePixelsPerMm(double x, double y)
{
    if (x > 0 && std::isfinite(x))
        m_pixelsPerMmX = x;
    if (y > 0 && std::isfinite(y))
        m_pixelsPerMmY = y;
}

// An index past the table is refused rather than growing the table, so the slot count fixed at
// construction is the limit.
bool MetafileDc::setObject(uint32_t index, Object object)
{
    if (index >= m_objects.size())
        return false;
    m_objects[index] = std::move(object);
    return true;
}

// Takes the lowest empty slot, as the WMF player needs; returns false when every slot is taken.
bool MetafileDc::addObject(Object object)
{
    for (auto& slot : m_objects) {
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return true;
        }
    }
    return false;
}

// Emptying the slot does not change a pen, brush or font already selected, because selection
// copies the object into m_state.
void MetafileDc::deleteObject(uint32_t index)
{
    if (index < m_objects.size())
        m_objects[index] = std::monostate{};
}

void MetafileDc::selectObject(uint32_t index)
{
    // The high bit marks a stock object; the remaining bits are its number.
    if (index & 0x80000000u) {
        selectStockObject(index & 0x7FFFFFFFu);
        return;
    }
    if (index >= m_objects.size())
        return;
    // Selecting an empty slot or an Other object leaves the state as it was.
    const Object& object = m_objects[index];
    if (const auto* pen = std::get_if<Pen>(&object))
        m_state.pen = *pen;
    else if (const auto* brush = std::get_if<Brush>(&object))
        m_state.brush = *brush;
    else if (const auto* font = std::get_if<Font>(&object))
        m_state.font = *font;
}

void MetafileDc::selectStockObject(uint32_t stock)
{
    switch (stock) {
    case 0:   // WHITE_BRUSH
    case 1:   // LTGRAY_BRUSH
    case 2:   // GRAY_BRUSH
    case 3:   // DKGRAY_BRUSH
    case 4: { // BLACK_BRUSH
        // Stock numbers 0..4 index this table, giving white, light grey, grey, dark grey and
        // black.
        static const int grey[] = {255, 192, 128, 64, 0};
        m_state.brush = Brush{0, 0, QColor(grey[stock], grey[stock], grey[stock])};
        break;
    }
    case 5: // NULL_BRUSH
        // Style 1 is the style applyBrush treats as no fill.
        m_state.brush = Brush{1, 0, Qt::white};
        break;
    case 6: // WHITE_PEN
        m_state.pen = Pen{0, 0, Qt::white};
        break;
    case 7: // BLACK_PEN
        m_state.pen = Pen{0, 0, Qt::black};
        break;
    case 8: // NULL_PEN
        // Style 5 is the one penStyle maps to Qt::NoPen.
        m_state.pen = Pen{5, 0, Qt::black};
        break;
    // These stock numbers all reset the selected font to the default Font values.
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        m_state.font = Font{};
        break;
    default:
        break;
    }
}

void MetafileDc::setWindowExt(QSizeF ext)
{
    // A zero extent would divide by zero; Windows refuses it as well.
    if (ext.width() != 0 && ext.height() != 0)
        m_state.windowExt = ext;
}

void MetafileDc::setViewportExt(QSizeF ext)
{
    if (ext.width() != 0 && ext.height() != 0)
        m_state.viewportExt = ext;
}

// Qt multiplies row vectors, so t * world applies t before the current world transform, and world
// * t applies it after.
void MetafileDc::modifyWorldTransform(const QTransform& t, int mode)
{
    switch (mode) {
    case 1: // MWT_IDENTITY
        m_state.world = QTransform();
        break;
    case 2: // MWT_LEFTMULTIPLY
        m_state.world = t * m_state.world;
        break;
    case 3: // MWT_RIGHTMULTIPLY
        m_state.world = m_state.world * t;
        break;
    case 4: // MWT_SET
        m_state.world = t;
        break;
    default:
        break;
    }
}

void MetafileDc::saveDc()
{
    // Whole states are copied, including the transforms and the current position.
    if (m_saved.size() < kMaxSavedStates)
        m_saved.push_back(m_state);
}

void MetafileDc::restoreDc(int relative)
{
    // Negative: that many levels back; positive: an absolute level (1 is the first save).
    qsizetype level = relative < 0 ? qsizetype(m_saved.size()) + relative : relative - 1;
    // With three saves, relative -1 gives level 2, restores m_saved[2] and leaves two saves;
    // relative 1 gives level 0 and empties the stack. Levels out of range change nothing.
    if (level < 0 || level >= qsizetype(m_saved.size()))
        return;
    m_state = m_saved[size_t(level)];
    m_saved.resize(size_t(level));
}

QTransform MetafileDc::windowToDevice() const
{
    const State& s = m_state;
    // WMF maps the window straight onto the target rectangle; map mode and viewport are not used.
    if (m_mapping == Mapping::Wmf) {
        const double sx = m_wmfTarget.width() / s.windowExt.width();
        const double sy = m_wmfTarget.height() / s.windowExt.height();
        return QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) *
               QTransform::fromScale(sx, sy) *
               QTransform::fromTranslate(m_wmfTarget.x(), m_wmfTarget.y());
    }
    double sx = 1;
    double sy = 1;
    // Mode 8 (anisotropic) with viewport 200×100 and window 100×100 gives sx 2 and sy 1; mode 7
    // (isotropic) shrinks both to 1 while keeping their signs.
    if (s.mapMode == 7 || s.mapMode == 8) {
        sx = s.viewportExt.width() / s.windowExt.width();
        sy = s.viewportExt.height() / s.windowExt.height();
        if (s.mapMode == 7) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    } else if (const double mm = mapModeMillimetres(s.mapMode); mm > 0) {
        sx = mm * m_pixelsPerMmX;
        sy = -mm * m_pixelsPerMmY;
    }
    return QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
}

QTransform MetafileDc::logicalToTarget() const
{
    // Order is world first, then window to device, then device to target, as the row-vector
    // products run left to right.
    return m_state.world * windowToDevice() * m_deviceToTarget;
}

bool MetafileDc::applyPen()
{
    const Pen& pen = m_state.pen;
    const Qt::PenStyle style = penStyle(pen.style);
    if (style == Qt::NoPen) {
        m_painter.setPen(Qt::NoPen);
        return false;
    }
    QPen qpen(pen.color);
    qpen.setStyle(style);
    // Width 0 is one device pixel whatever the scale; others are logical units.
    qpen.setWidthF(pen.width > 0 ? std::min(pen.width, 10000.0) : 0);
    qpen.setCosmetic(pen.width <= 0);
    // Without the geometric bit, Qt's default caps and joins stay in force.
    if (pen.style & 0x10000) { // PS_GEOMETRIC: its ends and joins are in the style
        const int cap = pen.style & 0xF00;
        qpen.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
        const int join = pen.style & 0xF000;
        qpen.setJoinStyle(join == 0x1000   ? Qt::BevelJoin
                          : join == 0x2000 ? Qt::MiterJoin
                                           : Qt::RoundJoin);
    }
    m_painter.setPen(qpen);
    return true;
}

bool MetafileDc::applyBrush()
{
    const Brush& brush = m_state.brush;
    if (brush.style == 1) {
        m_painter.setBrush(Qt::NoBrush);
        return false;
    }
    m_painter.setBrush(
        QBrush(brush.color, brush.style == 2 ? hatchStyle(brush.hatch) : Qt::SolidPattern));
    return true;
}

void MetafileDc::drawPath(const QPainterPath& path, bool fill)
{
    // A singular transform (for example a zero scale from the map mode) would collapse the shape,
    // so nothing is drawn.
    const QTransform t = logicalToTarget();
    if (!t.isInvertible())
        return;
    m_painter.save();
    // The path stays in logical units and the painter does the mapping, so cosmetic pens stay one
    // device pixel wide.
    m_painter.setTransform(t * m_base);
    if (fill)
        applyBrush();
    else
        m_painter.setBrush(Qt::NoBrush);
    applyPen();
    m_painter.drawPath(path);
    m_painter.restore();
}

void MetafileDc::lineTo(QPointF p)
{
    // The current position moves even when drawPath draws nothing.
    QPainterPath path(m_state.position);
    path.lineTo(p);
    drawPath(path, false);
    m_state.position = p;
}

void MetafileDc::polyline(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    drawPath(path, false);
}

// The current position is prepended as the first vertex, then moves to the last point given.
void MetafileDc::polylineTo(const QPolygonF& points)
{
    if (points.isEmpty())
        return;
    QPolygonF all;
    all.reserve(points.size() + 1);
    all << m_state.position << points;
    polyline(all);
    m_state.position = points.last();
}

void MetafileDc::polygon(const QPolygonF& points)
{
    polyPolygon({points});
}

void MetafileDc::polyPolygon(const std::vector<QPolygonF>& polygons)
{
    QPainterPath path;
    // Mode 2 fills by winding; any other value fills odd-even.
    path.setFillRule(m_state.polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
    for (const QPolygonF& points : polygons) {
        // Polygons of fewer than two points are skipped, but the rest of the set still draws.
        if (points.size() < 2)
            continue;
        path.addPolygon(points);
        path.closeSubpath();
    }
    drawPath(path, true);
}

void MetafileDc::polyBezier(const QPolygonF& points, bool fromCurrent)
{
    QPolygonF all;
    if (fromCurrent)
        all << m_state.position;
    all << points;
    // A curve needs a start point and three points per segment, so fewer than four points in all
    // draws nothing.
    if (all.size() < 4)
        return;
    QPainterPath path(all.first());
    qsizetype i = 1;
    // Points left over that cannot form a whole segment are dropped.
    for (; i + 2 < all.size(); i += 3)
        path.cubicTo(all[i], all[i + 1], all[i + 2]);
    drawPath(path, false);
    if (fromCurrent)
        m_state.position = all[i - 1];
}

void MetafileDc::rectangle(const QRectF& box)
{
    QPainterPath path;
    path.addRect(box.normalized());
    drawPath(path, true);
}

void MetafileDc::roundRect(const QRectF& box, QSizeF corner)
{
    QPainterPath path;
    // The corner size is an ellipse width and height, so each is halved to get a radius.
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    drawPath(path, true);
}

void MetafileDc::ellipse(const QRectF& box)
{
    QPainterPath path;
    path.addEllipse(box.normalized());
    drawPath(path, true);
}

void MetafileDc::arc(const QRectF& box, QPointF start, QPointF end, int kind)
{
    const QRectF r = box.normalized();
    if (r.isEmpty())
        return;
    const double a0 = angleOn(r, start);
    double sweep = angleOn(r, end) - a0;
    // A sweep of zero or less wraps forward: start 90° and end 0° give -90°, then 270°; equal
    // angles give a full 360°.
    if (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    // A pie runs from the centre to the arc and back, while a chord closes the arc with a straight
    // line.
    if (kind == 2) {
        path.moveTo(r.center());
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        if (kind == 1)
            path.closeSubpath();
    }
    // Only chords and pies are filled; an open arc is stroked only.
    drawPath(path, kind != 0);
}

void MetafileDc::text(QPointF reference, const QString& text)
{
    if (text.isEmpty())
        return;
    // Bit 1 of the alignment makes the text start at the current position and move it afterwards.
    const bool updateCp = m_state.textAlign & 1;
    const QPointF logical = updateCp ? m_state.position : reference;
    const QTransform t = logicalToTarget();
    if (!t.isInvertible())
        return;
    // The square root of the determinant is the geometric-mean scale of the mapping, used to size
    // the glyphs.
    const double scale = std::sqrt(std::abs(t.determinant()));
    // Height 20 at scale 2 gives 17 × 2 = 34 pixels; height -20 gives 40 pixels; height 0 becomes
    // 12 logical units.
    double height = std::abs(m_state.font.height);
    if (height == 0)
        height = 12;
    else if (m_state.font.height > 0)
        height *= 0.85; // the cell height includes the internal leading
    const double pixels = height * scale;
    // The negated comparison also rejects NaN; text under half a pixel or above 100000 pixels is
    // skipped.
    if (!(pixels >= 0.5) || pixels > 100000)
        return;

    QFont font(FontNames::family(m_state.font.face));
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(QFont::Weight(std::clamp(m_state.font.weight, 100, 900)));
    font.setItalic(m_state.font.italic);
    font.setUnderline(m_state.font.underline);
    font.setStrikeOut(m_state.font.strikeOut);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);

    double dx = 0;
    // Bits 2 and 4 select the horizontal anchor; when neither TA_RIGHT nor TA_CENTER matches, the
    // text is left-aligned.
    switch (m_state.textAlign & 6) {
    case 2: // TA_RIGHT
        dx = -width;
        break;
    case 6: // TA_CENTER
        dx = -width / 2;
        break;
    default:
        break;
    }
    // By default the reference point is the top of the text, so the baseline drops by the ascent.
    double dy = metrics.ascent();
    if ((m_state.textAlign & 24) == 8) // TA_BOTTOM
        dy = -metrics.descent();
    else if ((m_state.textAlign & 24) == 24) // TA_BASELINE
        dy = 0;

    m_painter.save();
    // Only the anchor goes through the logical transform; the glyphs are drawn under the base
    // transform, so a non-uniform scale does not distort them.
    m_painter.setTransform(m_base);
    m_painter.translate(t.map(logical));
    // Qt rotates clockwise on a y-down device, so the sign is flipped to turn the text
    // counter-clockwise by the tenths of a degree in escapement.
    if (m_state.font.escapement != 0)
        m_painter.rotate(-m_state.font.escapement / 10.0);
    // Mode 2 is opaque: the text's whole cell is filled with the background colour before drawing.
    if (m_state.bkMode == 2)
        m_painter.fillRect(QRectF(dx, dy - metrics.ascent(), width, metrics.height()),
                           m_state.bkColor);
    m_painter.setFont(font);
    m_painter.setPen(m_state.textColor);
    m_painter.drawText(QPointF(dx, dy), text);
    m_painter.restore();

    // The advance is measured in target pixels, so it is divided back by the scale to move the
    // position in logical units.
    if (updateCp && t.isInvertible())
        m_state.position = logical + QPointF(width / std::max(scale, 1e-9), 0);
}
