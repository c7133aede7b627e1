/*
 * Checks shape geometry without a window: each test builds shapes on a bare ShapeContext, usually
 * through factory lambdas, then queries hit tests, snapping, rubber-band intersection, arc angles,
 * constrained moves, zoom and handle drags. RecordingCanvas stands in for a painter and keeps the
 * line segments and rectangles that DrawSelected sends it, so handles and dashes can be counted
 * and measured. Zoom tests set ShapeZoom on the context and call ApplyZoom on each shape; shapes
 * keep zoom-1 geometry and rebuild their shown geometry from it, which the checks compare through
 * both the GetP and GetZoom accessors.
 */
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/ShapeCanvas.h"
#include "drawing/ShapeFont.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Records what a shape paints.
class RecordingCanvas : public ShapeCanvas
{
public:
    // One Rectangle call together with the pen colour and width the canvas held at that moment.
    struct Box
    {
        QPoint a, b;
        TColor pen;
        int penWidth;
    };
    // Filled only through Line, so it holds the segments the base canvas passes down, such as
    // dashes.
    std::vector<std::pair<QPoint, QPoint>> lines;
    std::vector<Box> boxes;
    int polygons = 0;

    // Polylines, ellipses and text are accepted but not recorded; no check here reads them.
    void Polyline(const QPolygon&) override {}
    void Polygon(const QPolygon&) override { ++polygons; }
    void Rectangle(QPoint a, QPoint b) override { boxes.push_back({a, b, m_penColor, m_penWidth}); }
    void Ellipse(QPoint, QPoint) override {}
    void TextOut(QPoint, const QString&, const ShapeFont&, TColor, bool) override {}

protected:
    // Line is protected in ShapeCanvas, so recording it here catches segments the base class draws
    // on its own.
    void Line(QPoint from, QPoint to) override { lines.emplace_back(from, to); }
};

using Factory = std::function<std::unique_ptr<OGLShape>(const ShapeContext&)>;

// Factories delay construction until the context exists, and each call builds a fresh shape, so no
// two cases share state; colour is 0.
Factory line(QPoint a, QPoint b, float width = 1)
{
    return [=](const ShapeContext& c) { return std::make_unique<OGLLine>(c, a, b, 0, width); };
}

// Outline colour 0 and fill white; the fill mode decides whether the inside counts for hits.
Factory rectangle(QPoint a, QPoint b, ShapeFillMode mode, float width = 1)
{
    return [=](const ShapeContext& c) {
        return std::make_unique<OGLRectangle>(c, a, b, mode, 0, 0xFFFFFF, width);
    };
}

Factory ellipse(QPoint a, QPoint b, ShapeFillMode mode, float width = 1)
{
    return [=](const ShapeContext& c) {
        return std::make_unique<OGLEllipse>(c, a, b, mode, 0, 0xFFFFFF, width);
    };
}

Factory semicircle(QPoint a, QPoint b, ShapeFillMode mode, float width = 1)
{
    return [=](const ShapeContext& c) {
        return std::make_unique<OGLSemiEllipse>(c, a, b, mode, 0, 0xFFFFFF, width);
    };
}

// A text whose measured width is replaced by a known hit box in the checks below.
std::unique_ptr<OGLTexture> text(const ShapeContext& c)
{
    // Placed at (10, 20) with font height -13; the checks below find its box running from y 20 up
    // to y 33.
    return std::make_unique<OGLTexture>(c, QStringLiteral("标高"), 10, 20, 134, 0, -13, "arial", 9,
                                        0);
}

// Selects which query a case runs: Contains, IsNear, or HitTestBody answering crSizeAll.
enum class Probe { Contains, Near, Body };

struct HitCase
{
    const char* what;
    Factory make;
    Probe probe;
    QPoint at;
    bool hit;
};

} // namespace

// Worked numbers for width 1: a horizontal line takes points up to 2 from it at its end, (100,
// 52), but not 3 beside it, and IsNear reaches 11 but not 12. On the slanted line (51, 49) lies
// about 1.41 from y = x and hits; (52, 48) lies about 2.83 away and misses. An outline rectangle's
// band reaches 2 inside its edge at x 12, not x 13. The half ellipse on (0,0)-(100,0) bulges to
// negative y, and the vertical diameter's half disc lies on the larger-x side.
TEST(Shapes, HitTests)
{
    const HitCase cases[] = {
        {"line end band", line({0, 50}, {100, 50}), Probe::Contains, {100, 52}, true},
        {"line past the end", line({0, 50}, {100, 50}), Probe::Contains, {101, 50}, false},
        {"line beside", line({0, 50}, {100, 50}), Probe::Contains, {50, 53}, false},
        {"line near", line({0, 50}, {100, 50}), Probe::Near, {50, 61}, true},
        {"line not near", line({0, 50}, {100, 50}), Probe::Near, {50, 62}, false},
        {"point line", line({10, 10}, {10, 10}), Probe::Contains, {10, 12}, true},
        {"slanted on", line({0, 0}, {100, 100}), Probe::Contains, {51, 49}, true},
        {"slanted off", line({0, 0}, {100, 100}), Probe::Contains, {52, 48}, false},
        {"rectangle edge band",
         rectangle({10, 10}, {50, 40}, fmOutline),
         Probe::Contains,
         {12, 25},
         true},
        {"rectangle inside band",
         rectangle({10, 10}, {50, 40}, fmOutline),
         Probe::Contains,
         {13, 25},
         false},
        {"filled rectangle",
         rectangle({10, 10}, {50, 40}, fmFilled),
         Probe::Contains,
         {30, 25},
         true},
        {"rectangle handle is no body",
         rectangle({10, 10}, {50, 40}, fmFilled),
         Probe::Body,
         {10, 10},
         false},
        {"ellipse centre", ellipse({0, 0}, {100, 60}, fmOutline), Probe::Contains, {50, 30}, false},
        {"ellipse outline", ellipse({0, 0}, {100, 60}, fmOutline), Probe::Contains, {2, 30}, true},
        {"ellipse outside",
         ellipse({0, 0}, {100, 60}, fmOutline),
         Probe::Contains,
         {-3, 30},
         false},
        {"reversed ellipse outline",
         ellipse({100, 60}, {0, 0}, fmOutline),
         Probe::Contains,
         {0, 30},
         true},
        {"filled ellipse centre",
         ellipse({0, 0}, {100, 60}, fmFilled),
         Probe::Contains,
         {50, 30},
         true},
        {"filled ellipse border",
         ellipse({0, 0}, {100, 60}, fmFilled),
         Probe::Contains,
         {0, 30},
         false},
        {"small ellipse centre not near",
         ellipse({0, 0}, {10, 10}, fmOutline),
         Probe::Near,
         {5, 5},
         false},
        {"arc top", semicircle({0, 0}, {100, 0}, fmOutline), Probe::Contains, {50, -48}, true},
        {"arc's diameter",
         semicircle({0, 0}, {100, 0}, fmOutline),
         Probe::Contains,
         {50, 0},
         false},
        {"diameter grabbed", semicircle({0, 0}, {100, 0}, fmOutline), Probe::Body, {50, 0}, true},
        {"below the diameter",
         semicircle({0, 0}, {100, 0}, fmOutline),
         Probe::Body,
         {50, 10},
         false},
        {"left of a vertical diameter",
         semicircle({10, 10}, {10, 60}, fmFilled),
         Probe::Contains,
         {9, 35},
         false},
        {"half disc", semicircle({10, 10}, {10, 60}, fmFilled), Probe::Contains, {20, 35}, true},
        {"text never near",
         [](const ShapeContext& c) { return text(c); },
         Probe::Near,
         {10, 20},
         false},
        {"text corner", [](const ShapeContext& c) { return text(c); }, Probe::Body, {10, 20}, true},
        {"text below its box",
         [](const ShapeContext& c) { return text(c); },
         Probe::Contains,
         {10, 34},
         false},
    };
    // One default context serves every case; only the shapes are rebuilt.
    ShapeContext context;
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto shape = c.make(context);
        switch (c.probe) {
        case Probe::Contains:
            EXPECT_EQ(shape->Contains(c.at.x(), c.at.y()), c.hit);
            break;
        case Probe::Near:
            EXPECT_EQ(shape->IsNear(c.at.x(), c.at.y()), c.hit);
            break;
        case Probe::Body:
            // A body hit means the crSizeAll cursor, so a point on a handle, such as the
            // rectangle's corner, counts as a miss.
            EXPECT_EQ(shape->HitTestBody(c.at.x(), c.at.y()) == crSizeAll, c.hit);
            break;
        }
    }
}

// The expected width is the measured advance plus 0.36397… times 13, the font height's magnitude,
// cut to an int: a measured 24 would give int(28.73) = 28.
TEST(Shapes, TextHitBoxIsTheMeasuredWidthPlusTheSlant)
{
    ShapeContext context;
    const auto t = text(context);
    const ShapeFont font{QStringLiteral("arial"), -13, 9, 0, 134};
    const int measured = QFontMetrics(font.ToQFont()).horizontalAdvance(QStringLiteral("标高"));
    EXPECT_EQ(t->GetTextWidth(), int(0.36397023426620234 * 13 + measured));
    // Both edges are inclusive: x = right at y 33 is inside, one pixel further is out, and a band
    // meeting only at the corner still intersects.
    const int right = 10 + t->GetTextWidth();
    EXPECT_TRUE(t->Contains(right, 33));
    EXPECT_FALSE(t->Contains(right + 1, 20));
    EXPECT_TRUE(t->IntersectsRect(right, 33, right + 5, 40)); // touching corners
    EXPECT_FALSE(t->IntersectsRect(right + 1, 20, right + 5, 40));
    // A point inside the text box snaps to itself.
    EXPECT_EQ(t->SnapPoint(12, 22), QPoint(12, 22));
}

// The painted handle box and the handle hit area differ: at zoom 2 and pen width 10 each end's box
// spans 20 each way, yet a hit reaches only 5 past the shown end (200, 0); for the width-7
// rectangle it reaches 3 past (40, 40).
TEST(Shapes, HandlesArePaintedAndHitWithTheirOwnSizes)
{
    ShapeContext context;
    context.ShapeZoom = 2;
    OGLLine wide(context, QPoint(0, 0), QPoint(100, 0), 0, 10);
    wide.ApplyZoom(2);
    RecordingCanvas canvas;
    wide.DrawSelected(canvas);
    ASSERT_EQ(canvas.boxes.size(), 2u);
    EXPECT_EQ(canvas.boxes[0].a, QPoint(-20, -20));
    EXPECT_EQ(canvas.boxes[0].b, QPoint(20, 20));
    EXPECT_EQ(canvas.boxes[0].penWidth, 10);
    wide.Contains(0, 0); // refreshes the working copy the handle test uses
    EXPECT_EQ(wide.HitTestHandle(205, 5), crSizeNWSE);
    EXPECT_EQ(wide.GetGrabbedHandle(), 2);
    EXPECT_EQ(wide.HitTestHandle(206, 0), crNo);
    EXPECT_EQ(wide.GetGrabbedHandle(), 2); // a miss keeps the last handle

    ShapeContext plain;
    OGLRectangle seven(plain, QPoint(0, 0), QPoint(40, 40), fmOutline, 0, 0, 7);
    EXPECT_EQ(seven.HitTestHandle(43, 40), crSizeNWSE);
    EXPECT_EQ(seven.HitTestHandle(44, 40), crNo);
    EXPECT_EQ(seven.HitTestBody(20, 0), crNo); // handle 2 under the pointer
    EXPECT_EQ(seven.GetGrabbedHandle(), 2);
}

// Snapping moves across the line's flatter direction: the flat line at x 40 has y 12, so y is
// replaced; the steep one at y 40 has x 12, so x is replaced. The rectangle chooses its top edge
// though the left edge is nearer (2 against 4), and the ellipse centred at (60, 50) snaps up or
// down by which side of the centre the point is on, unless the point is well inside.
TEST(Shapes, SnapPoints)
{
    struct Case
    {
        const char* what;
        Factory make;
        QPoint at, expected;
    } cases[] = {
        {"beside a flat line", line({0, 0}, {100, 30}), {40, 20}, {40, 12}},
        {"beside a steep line", line({0, 0}, {30, 100}), {20, 40}, {12, 40}},
        {"rectangle prefers the top", rectangle({10, 10}, {50, 40}, fmOutline), {12, 14}, {12, 10}},
        {"ellipse above the centre", ellipse({20, 20}, {100, 80}, fmOutline), {60, 25}, {60, 20}},
        {"ellipse below the centre", ellipse({20, 20}, {100, 80}, fmOutline), {60, 75}, {60, 80}},
        {"deep inside an ellipse", ellipse({20, 20}, {100, 80}, fmOutline), {60, 45}, {60, 45}},
        {"onto the arc", semicircle({0, 0}, {100, 0}, fmOutline), {50, -40}, {50, -50}},
    };
    ShapeContext context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.make(context)->SnapPoint(c.at.x(), c.at.y()), c.expected);
    }
}

// Band edges are inclusive. A width-2 outline rectangle is hit by a band starting at x 101 but not
// at x 102, and an ellipse is missed when only its bounding box corner lies in the band.
TEST(Shapes, RubberBandsThatTouchTheBorderSelect)
{
    ShapeContext context;
    struct Case
    {
        const char* what;
        Factory make;
        QRect band;
        bool hit;
    } cases[] = {
        {"line end on the edge", line({0, 0}, {10, 0}), QRect(QPoint(10, 0), QPoint(20, 5)), true},
        {"line crossing", line({0, 10}, {100, 10}), QRect(QPoint(40, 0), QPoint(60, 20)), true},
        {"line beside", line({0, 10}, {100, 10}), QRect(QPoint(40, 11), QPoint(60, 20)), false},
        {"inside an outline rectangle", rectangle({0, 0}, {100, 100}, fmOutline),
         QRect(QPoint(40, 40), QPoint(60, 60)), true},
        {"grown rectangle touched", rectangle({0, 0}, {100, 100}, fmOutline, 2),
         QRect(QPoint(101, 0), QPoint(120, 10)), true},
        {"rectangle missed", rectangle({0, 0}, {100, 100}, fmOutline, 2),
         QRect(QPoint(102, 0), QPoint(120, 10)), false},
        {"ellipse's lowest point", ellipse({0, 0}, {100, 60}, fmOutline),
         QRect(QPoint(40, 60), QPoint(60, 70)), true},
        {"ellipse's box corner only", ellipse({0, 0}, {100, 60}, fmOutline),
         QRect(QPoint(95, 55), QPoint(120, 70)), false},
        {"arc crossing the bottom", semicircle({0, 0}, {100, 0}, fmOutline),
         QRect(QPoint(20, -60), QPoint(80, -45)), true},
        {"below an arc", semicircle({0, 0}, {100, 0}, fmOutline),
         QRect(QPoint(45, 10), QPoint(55, 20)), false},
        {"half disc corner inside", semicircle({0, 0}, {100, 0}, fmFilled),
         QRect(QPoint(45, -20), QPoint(55, -10)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.make(context)->IntersectsRect(c.band.left(), c.band.top(), c.band.right(),
                                                  c.band.bottom()),
                  c.hit);
    }
}

// In every case end is start plus 180, and start points from the diameter's middle towards its
// first point, with fractions dropped downwards: (0,0)->(100,57) lies near -150.3 and gives -151,
// end 29.
TEST(Shapes, ArcAnglesFollowTheDiameter)
{
    struct Case
    {
        QPoint from, to;
        int start, end;
    } cases[] = {
        {{0, 0}, {100, 0}, -180, 0},    {{100, 0}, {0, 0}, 0, 180},
        {{0, 0}, {0, 100}, -90, 90},    {{0, 100}, {0, 0}, 90, 270},
        {{0, 0}, {100, 57}, -151, 29},  {{0, 100}, {100, 0}, 135, 315},
        {{100, 0}, {0, 100}, -45, 135}, {{100, 100}, {0, 0}, 45, 225},
        {{0, 0}, {30, 40}, -127, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y());
        int start = 7, end = 9;
        OGLSemiEllipse::ArcAngles(c.from.x(), c.from.y(), c.to.x(), c.to.y(), start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    // Coincident points leave both outputs as they were, shown by the 7 and 9 sentinels, while the
    // constructor still reports 0 and 0 for such a dot.
    int start = 7, end = 9;
    OGLSemiEllipse::ArcAngles(5, 5, 5, 5, start, end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 9);
    ShapeContext context;
    OGLSemiEllipse dot(context, QPoint(5, 5), QPoint(5, 5), fmOutline, 0, 0, 1);
    EXPECT_EQ(dot.GetStartAngle(), 0);
    EXPECT_EQ(dot.GetEndAngle(), 0);
    // ArcPoints yields one point for radius 0 and one per degree, ends included, for -180..0: 181
    // points.
    EXPECT_EQ(OGLSemiEllipse::ArcPoints(dot.GetCenter(), 0, 0, 0).size(), 1);
    OGLSemiEllipse upper(context, QPoint(0, 0), QPoint(100, 0), fmOutline, 0, 0, 1);
    EXPECT_EQ(OGLSemiEllipse::ArcPoints(upper.GetCenter(), upper.GetRadius(), -180, 0).size(), 181);
}

// The drag snaps to an axis when one offset is small, (10, 3) to (10, 0), and otherwise to the
// diagonal at the smaller magnitude, (10, 8) to (8, 8); lines and texts move alike.
TEST(Shapes, ShiftDragsKeepToAxesAndDiagonals)
{
    struct Case
    {
        QPoint drag, moved;
    } cases[] = {{{10, 3}, {10, 0}},  {{3, 10}, {0, 10}}, {{10, 8}, {8, 8}},
                 {{-10, 8}, {-8, 8}}, {{0, 7}, {0, 7}},   {{7, 0}, {7, 0}}};
    ShapeContext context;
    for (const Case& c : cases) {
        OGLLine l(context, QPoint(0, 0), QPoint(20, 0), 0, 1);
        l.MoveConstrained(0, 0, 5, 5); // each call starts from the drag start again
        l.MoveConstrained(0, 0, c.drag.x(), c.drag.y());
        EXPECT_EQ(l.GetP1(), c.moved);
        OGLTexture t(context, QStringLiteral("x"), 0, 0, 134, 0, -13, "arial", 9, 0);
        t.MoveConstrained(0, 0, c.drag.x(), c.drag.y());
        EXPECT_EQ(QPoint(t.GetX(), t.GetY()), c.moved);
    }
}

// ApplyZoom scales the zoom-1 corners and truncates toward zero: (-3, 3) times 1.5 is (-4.5, 4.5),
// shown as (-4, 4).
TEST(Shapes, ZoomRebuildsFromZoomOneGeometry)
{
    ShapeContext context;
    OGLRectangle r(context, QPoint(-3, 3), QPoint(10, 20), fmOutline, 0, 0, 1);
    r.ApplyZoom(1.5);
    EXPECT_EQ(r.GetP1(), QPoint(-4, 4));
    EXPECT_EQ(r.GetP2(), QPoint(15, 30));
    // A zoom of 0 changes nothing shown, and going back to 1.0 restores the exact zoom-1 corners.
    r.ApplyZoom(0);
    EXPECT_EQ(r.GetP1(), QPoint(-4, 4));
    r.ApplyZoom(1.0);
    EXPECT_EQ(r.GetP1(), QPoint(-3, 3));

    OGLTexture t(context, QStringLiteral("x"), 10, 20, 134, 0, -13, "arial", 9, 0);
    const int width = t.GetTextWidth();
    t.ApplyZoom(1.5);
    EXPECT_EQ(QPoint(t.GetX(), t.GetY()), QPoint(15, 30));
    // The font scales too: -13 times 1.5 is -19.5, kept as -19, and size 9 becomes 13, while the
    // measured text width stays.
    EXPECT_EQ(t.GetFontHeight(), -19);
    EXPECT_EQ(t.GetFontSize(), 13);
    EXPECT_EQ(t.GetTextWidth(), width);
    t.ApplyZoom(1.0);
    EXPECT_EQ(t.GetFontHeight(), -13);
    EXPECT_EQ(t.GetFontSize(), 9);

    context.ShapeZoom = 2;
    t.ApplyZoom(2);
    // At zoom 2 a shown move of 10 moves the zoom-1 place by 5, from (10, 20) to (15, 20), and a
    // font size of 12 set while zoomed is stored as 6.
    t.MoveBy(0, 0, 10, 0);
    EXPECT_EQ(t.GetZoomPos(), QPoint(15, 20));
    t.SetFontSize(12);
    EXPECT_EQ(t.GetZoomFontSize(), 6);
}

// A shape dragged out and back at a zoom keeps its zoom-1 place, though the zoom
// truncates what it shows.
TEST(Shapes, AnUnmovedShapeKeepsItsZoomOneGeometry)
{
    struct Case
    {
        double zoom;
        int zoom1;
        int shown;
        int away; // how far to move out and back; 0 where two zoom-1 values show alike
    } cases[] = {{1.2, 9, 10, 7}, {1.0 / 1.2, 9, 7, 7}, {1.0 / 1.2, 6, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom1);
        ShapeContext context;
        OGLLine l(context, QPoint(c.zoom1, c.zoom1), QPoint(50, 50), 0, 1);
        OGLRectangle r(context, QPoint(c.zoom1, c.zoom1), QPoint(50, 50), fmOutline, 0, 0, 1);
        OGLSemiEllipse s(context, QPoint(c.zoom1, c.zoom1), QPoint(50, 50), fmOutline, 0, 0, 1);
        OGLTexture t(context, QStringLiteral("x"), c.zoom1, c.zoom1, 134, 0, -13, "arial", 9, 0);
        context.ShapeZoom = c.zoom;
        // Every shape goes through a plain move out and back and a constrained move out and back
        // before its zoom-1 place is read.
        for (OGLShape* shape : std::initializer_list<OGLShape*>{&l, &r, &s, &t}) {
            shape->ApplyZoom(c.zoom);
            shape->MoveBy(0, 0, c.away, 0);
            shape->MoveBy(0, 0, -c.away, 0);
            shape->MoveConstrained(0, 0, 0, c.away);
            shape->MoveConstrained(0, 0, 0, 0);
        }
        EXPECT_EQ(l.GetP1(), QPoint(c.shown, c.shown));
        EXPECT_EQ(l.GetZoomP1(), QPoint(c.zoom1, c.zoom1));
        EXPECT_EQ(r.GetZoomP1(), QPoint(c.zoom1, c.zoom1));
        EXPECT_EQ(s.GetZoomP1(), QPoint(c.zoom1, c.zoom1));
        EXPECT_EQ(t.GetZoomPos(), QPoint(c.zoom1, c.zoom1));
        // Contains refreshes the working copy before the line's end at the shown place is grabbed
        // and dragged out and back.
        l.Contains(0, 0);
        l.HitTestHandle(c.shown, c.shown);
        l.DragHandle(0, 0, c.away, 0);
        l.DragHandle(0, 0, -c.away, 0);
        EXPECT_EQ(l.GetZoomP1(), QPoint(c.zoom1, c.zoom1));
        r.HitTestHandle(c.shown, c.shown);
        r.DragHandle(0, 0, c.away, c.away);
        r.DragHandle(0, 0, -c.away, -c.away);
        EXPECT_EQ(r.GetZoomP1(), QPoint(c.zoom1, c.zoom1));
    }
}

TEST(Shapes, RectangleCornersAndHandleDrags)
{
    ShapeContext context;
    for (const auto& [a, b] :
         {std::pair{QPoint(50, 10), QPoint(10, 40)}, std::pair{QPoint(50, 40), QPoint(10, 10)},
          std::pair{QPoint(10, 40), QPoint(50, 10)}}) {
        // Corners given in any order come out as top-left and bottom-right, and in fmSolid mode
        // the pen width 9 is kept as 1.
        OGLRectangle r(context, a, b, fmSolid, 0, 0, 9);
        EXPECT_EQ(r.GetP1(), QPoint(10, 10));
        EXPECT_EQ(r.GetP2(), QPoint(50, 40));
        EXPECT_EQ(r.GetPenWidth(), 1.0f);
    }
    // The top-middle handle takes half the width truncated toward zero: 11/2 gives 5 and -11/2
    // gives -5.
    EXPECT_EQ(OGLRectangle(context, {0, 0}, {11, 20}, fmOutline, 0, 0, 1).GetHandle(2),
              QPoint(5, 0));
    EXPECT_EQ(OGLRectangle(context, {-11, 0}, {0, 20}, fmOutline, 0, 0, 1).GetHandle(2),
              QPoint(-5, 0));
    OGLRectangle r(context, {10, 10}, {50, 40}, fmOutline, 0, 0, 1);
    ASSERT_EQ(r.HitTestHandle(10, 25), crSizeWE);
    // Dragging the left-middle handle 60 to the right carries that edge past the right one, so the
    // corners swap; the grabbed handle stays 8 and now sits on the new left edge at (50, 25).
    r.DragHandle(0, 0, 60, 0);
    EXPECT_EQ(r.GetP1(), QPoint(50, 10));
    EXPECT_EQ(r.GetP2(), QPoint(70, 40));
    EXPECT_EQ(r.GetGrabbedHandle(), 8);
    EXPECT_EQ(r.GetHandle(8), QPoint(50, 25));

    // An ellipse keeps its corners in the given order until a handle drag: centre (60, 50), radius
    // x (20 - 100) / 2 = -40; a zero drag of handle 1 then orders them.
    OGLEllipse e(context, {100, 80}, {20, 20}, fmOutline, 0, 0, 1);
    EXPECT_EQ(e.GetCenter(), QPoint(60, 50));
    EXPECT_EQ(e.GetRadiusX(), -40);
    EXPECT_EQ(e.GetHandle(1), QPoint(100, 80));
    e.HitTestHandle(100, 80);
    e.DragHandle(0, 0, 0, 0);
    EXPECT_EQ(e.GetP1(), QPoint(20, 20));
    EXPECT_EQ(e.GetP2(), QPoint(100, 80));
    // Centre coordinates truncate toward zero: -3/2 gives -1 and 5/2 gives 2.
    EXPECT_EQ(OGLEllipse(context, {-3, 0}, {0, 5}, fmOutline, 0, 0, 1).GetCenter(), QPoint(-1, 2));

    OGLSemiEllipse s(context, {0, 0}, {100, 0}, fmOutline, 0, 0, 1);
    s.HitTestHandle(100, 0);
    // Moving the second end from x 100 to x -100 reverses the diameter, giving angles 0 to 180.
    s.DragHandle(0, 0, -200, 0);
    EXPECT_EQ(s.GetStartAngle(), 0); // the arc flips below the new diameter
    EXPECT_EQ(s.GetEndAngle(), 180);
}

TEST(Shapes, SelectionLooksEndAndAdvance)
{
    ShapeContext context;
    // L = 2 at width 1: a segment of 3 L + 1 gets two dashes, one of L none.
    OGLLine dashed(context, {0, 0}, {7, 0}, 0, 1);
    RecordingCanvas canvas;
    // The 7-pixel segment is drawn as dashes 0 to 2 and 4 to 6; the 2-pixel one gets no dash.
    dashed.DrawSelected(canvas);
    ASSERT_EQ(canvas.lines.size(), 2u);
    EXPECT_EQ(canvas.lines[0], std::make_pair(QPoint(0, 0), QPoint(2, 0)));
    EXPECT_EQ(canvas.lines[1], std::make_pair(QPoint(4, 0), QPoint(6, 0)));
    RecordingCanvas none;
    OGLLine(context, {0, 0}, {0, 2}, 0, 1).DrawSelected(none);
    EXPECT_TRUE(none.lines.empty());

    // A width far below one pixel still ends (each step at least a pixel or a degree).
    OGLLine thin(context, {0, 0}, {100, 37}, 0, 1e-6f);
    RecordingCanvas thinCanvas;
    thin.DrawSelected(thinCanvas);
    // With dashes shorter than a pixel, each step still advances, capping the line at about its
    // length and the ellipse at 360 degrees plus two.
    EXPECT_LE(thinCanvas.lines.size(), 100u);
    OGLEllipse dotted(context, {0, 0}, {100, 60}, fmOutline, 0, 0, 1e-6f);
    RecordingCanvas dots;
    dotted.DrawSelected(dots);
    EXPECT_LE(dots.lines.size(), 360u + 2);
    EXPECT_GE(dots.lines.size(), 100u);

    // A line the colour of the background is highlighted in the complement.
    context.ShapeBackColor = 0xFFFFFF;
    OGLLine white(context, {0, 0}, {100, 0}, 0xFFFFFF, 1);
    RecordingCanvas highlighted;
    white.DrawSelected(highlighted);
    ASSERT_FALSE(highlighted.boxes.empty());
    // The complement of the white background colour is 0, so the handle pen is 0.
    EXPECT_EQ(highlighted.boxes[0].pen, 0u);
}

TEST(Shapes, ALineEndIsGrabbedWhereItIsAfterANudge)
{
    ShapeContext context;
    OGLLine line(context, QPoint(100, 100), QPoint(200, 100), 0, 1.0f);
    ASSERT_TRUE(line.Contains(150, 100));
    // The nudge moves both ends 5 to the right, to (105, 100) and (205, 100).
    line.MoveBy(0, 0, 5, 0);
    // Straight onto the nudged end, no hover in between.
    ASSERT_NE(line.HitTestHandle(205, 100), crNo);
    // Only the grabbed end follows the drag of 20 across and 10 down; the other end stays at (105,
    // 100).
    line.DragHandle(205, 100, 225, 110);
    EXPECT_EQ(line.GetP1(), QPoint(105, 100));
    EXPECT_EQ(line.GetP2(), QPoint(225, 110));
}
