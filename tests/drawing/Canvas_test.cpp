/*
 * Exercises TOpenGLPanel inside a DrawingSurface: zoom limits and centring, scroll bar ranges,
 * zoom to a rectangle, cropping, host resizing, shape order under pinning, selection and hit
 * tests, and rendering. Each test builds its own surface, takes its canvas, adds OGLLine shapes
 * through addLine, and checks geometry, bar state or pixels from surface.Render(). The last test
 * draws XOR previews straight into a QImage through PainterCanvas to show that drawing twice gives
 * back the same pixels.
 */
#include "drawing/DrawingSurface.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/PainterCanvas.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TOpenGLPanel.h"

#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Inserts a one-pixel-wide line below any pinned shapes and returns it typed. The canvas owns the
// shape, so the pointer is only usable while the shape stays in Shapes.
OGLLine* addLine(TOpenGLPanel& canvas, QPoint a, QPoint b, TColor color = 0)
{
    return static_cast<OGLLine*>(
        canvas.InsertBelowPinned(std::make_unique<OGLLine>(canvas.Context(), a, b, color, 1.0f)));
}

} // namespace

TEST(Canvas, ZoomIsRefusedOutsideItsRule)
{
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    struct Step
    {
        double zoom;
        double after;
    } steps[] = {{0, 1}, {-1, 1}, {12, 12}, {15, 12}, {12, 12}, {11, 11}, {0.5, 0.5}, {1, 1}};
    for (const Step& step : steps) {
        canvas.SetZoom(step.zoom);
        EXPECT_EQ(canvas.GetShapeZoom(), step.after) << "after SetZoom(" << step.zoom << ")";
    }
    // Back at zoom 1 the canvas exactly covers the 400 x 300 area, so neither bar has anything to
    // scroll.
    EXPECT_EQ(canvas.geometry(), QRect(0, 0, 400, 300));
    EXPECT_FALSE(surface.Host().ScrollBarHori->isEnabled());
    EXPECT_FALSE(surface.Host().ScrollBarVert->isEnabled());
}

TEST(Canvas, ZoomKeepsTheCentreAndFitsTheBars)
{
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    OGLLine* line = addLine(canvas, QPoint(3, -3), QPoint(100, 100));
    // At 1.2 the canvas grows to 480 x 360. Keeping its centre in place moves its corner by half
    // the growth, (480-400)/2 = 40 and (360-300)/2 = 30, to (-40, -30).
    canvas.SetZoom(1.2);
    EXPECT_EQ(canvas.geometry(), QRect(-40, -30, 480, 360));
    EXPECT_EQ(canvas.ViewLeft, -40);
    const QScrollBar& bar = *surface.Host().ScrollBarHori;
    EXPECT_TRUE(bar.isEnabled());
    // The bar spans -40 to 440 and sits at 200, the middle of that range.
    EXPECT_EQ(bar.minimum(), -40);
    EXPECT_EQ(bar.maximum(), 440);
    EXPECT_EQ(bar.value(), 200);
    canvas.SetZoom(1.5);
    // The zoom-1 point (3, -3) at 1.5 is (4.5, -4.5), which the line keeps as (4, -4), rounding
    // toward zero.
    EXPECT_EQ(line->GetP1(), QPoint(4, -4));

    // Scrolling moves the canvas half the thumb's distance the other way.
    const int before = canvas.x();
    surface.Host().ScrollBarHori->setSliderPosition(surface.Host().ScrollBarHori->value() + 20);
    EXPECT_EQ(canvas.x(), before - 10);

    // A canvas smaller than the host that sticks out on one side is moved back in.
    canvas.SetZoom(1.0);
    canvas.move(-300, 0);
    // At 0.5 the canvas is 200 wide, narrower than the host, so its -300 offset is pulled back to
    // x = 0 and the bar has nothing to scroll.
    canvas.SetZoom(0.5);
    EXPECT_EQ(canvas.x(), 0);
    EXPECT_FALSE(surface.Host().ScrollBarHori->isEnabled());

    // Each canvas has its own zoom.
    DrawingSurface other(QSize(100, 100));
    // A new surface starts at zoom 1 even though the first one was last left at 0.5.
    EXPECT_EQ(other.Canvas().GetShapeZoom(), 1.0);
}

TEST(Canvas, ZoomToARectangleFillsTheHost)
{
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    // ZoomToRect takes two corners. The first call has equal x values, the second equal y values
    // and the third a corner at x = -1, and all three leave the zoom at 1.
    canvas.ZoomToRect(100, 100, 100, 200); // no width: nothing
    canvas.ZoomToRect(100, 100, 200, 100);
    canvas.ZoomToRect(-1, 0, 100, 100); // outside the canvas: nothing
    EXPECT_EQ(canvas.GetShapeZoom(), 1.0);
    // The corners (300, 225) and (100, 75) span 200 x 150 with centre (200, 150). The expected
    // zoom is the host's width of 416 over the rectangle's width of 200, which is 2.08.
    canvas.ZoomToRect(300, 225, 100, 75);
    EXPECT_DOUBLE_EQ(canvas.GetShapeZoom(), 416.0 / 200);
    // The rectangle's centre (200, 150) lands in the host's middle.
    EXPECT_EQ(canvas.x() + int(canvas.GetShapeZoom() * 200), 208);
}

TEST(Canvas, CropKeepsShapesWhereTheyWere)
{
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    OGLLine* line = addLine(canvas, QPoint(100, 100), QPoint(200, 120));
    // The first rectangle reaches x = 401, past the 400-wide canvas, and the second has no width,
    // so both are refused and the geometry stays as it was.
    EXPECT_FALSE(canvas.CropToRect(50, 50, 401, 150));
    EXPECT_FALSE(canvas.CropToRect(50, 50, 50, 150));
    EXPECT_EQ(canvas.geometry(), QRect(0, 0, 400, 300));

    // The corners are set in reverse order. The crop uses the rectangle they span, (50, 50) to
    // (250, 150), then hides the frame and marks the canvas cropped.
    canvas.CropFrom = QPoint(250, 150);
    canvas.CropTo = QPoint(50, 50);
    canvas.CropFrameShown = true;
    canvas.CropToSelection();
    EXPECT_TRUE(canvas.Cropped);
    EXPECT_FALSE(canvas.CropFrameShown);
    EXPECT_EQ(canvas.geometry(), QRect(50, 50, 200, 100));
    // The canvas moves to (50, 50) and the line's points shift by (-50, -50), so the point still
    // shows at (100, 100) in the host.
    EXPECT_EQ(canvas.pos() + line->GetP1(), QPoint(100, 100));
    // BaseWidth holds the width the cropped canvas has at zoom 1.
    EXPECT_EQ(canvas.BaseWidth, 200);

    // A cropped canvas keeps its size and place when the host is resized.
    surface.Host().resize(600, 500);
    surface.Host().Resize();
    EXPECT_EQ(canvas.geometry(), QRect(50, 50, 200, 100));

    // A crop at zoom 2 stays in place on screen and at zoom 1.
    canvas.SetZoom(2.0);
    const QPoint shown = canvas.pos() + line->GetP1();
    // At zoom 2 the rectangle's 280 x 140 screen pixels become a BaseWidth of 140, which is a 140
    // x 70 canvas at zoom 1. The line's zoom-1 P1 of (50, 50) is (100, 100) at zoom 2. Cutting at
    // (20, 10) leaves (80, 90), which is (40, 45) at zoom 1.
    ASSERT_TRUE(canvas.CropToRect(20, 10, 300, 150));
    EXPECT_EQ(canvas.pos() + line->GetP1(), shown);
    EXPECT_DOUBLE_EQ(canvas.BaseWidth, 140);
    canvas.SetZoom(1.0);
    EXPECT_EQ(canvas.size(), QSize(140, 70));
    EXPECT_EQ(line->GetP1(), QPoint(40, 45));
}

TEST(Canvas, AnUncroppedCanvasFollowsItsHost)
{
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    // Moving the canvas off the origin shows that an uncropped canvas goes back to (0, 0) when its
    // host resizes.
    canvas.move(30, 40);
    surface.Host().resize(316, 216);
    surface.Host().Resize();
    // The host loses 16 pixels on each axis to the bars, which leaves 300 x 200 for the canvas,
    // and BaseWidth follows.
    EXPECT_EQ(canvas.geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(canvas.BaseWidth, 300);
    EXPECT_EQ(surface.Host().ScrollBarHori->geometry(), QRect(0, 200, 300, 16));
    EXPECT_EQ(surface.Host().ScrollBarVert->geometry(), QRect(300, 0, 16, 200));
    // The bars are set against the canvas before it shrank.
    EXPECT_TRUE(surface.Host().ScrollBarHori->isEnabled());
    EXPECT_EQ(surface.Host().ScrollBarHori->maximum(), 400);
}

TEST(Canvas, ShapeListSelectionAndPinning)
{
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    OGLLine* a = addLine(canvas, QPoint(0, 10), QPoint(100, 10));
    OGLLine* b = addLine(canvas, QPoint(0, 20), QPoint(100, 20));
    // With one shape pinned, b stays last and c is inserted below it, so the order is a, c, b.
    canvas.PinnedTopCount = 1;
    OGLLine* c = addLine(canvas, QPoint(0, 30), QPoint(100, 30));
    ASSERT_EQ(canvas.Shapes.size(), 3u);
    EXPECT_EQ(canvas.Shapes[0].get(), a);
    EXPECT_EQ(canvas.Shapes[1].get(), c);
    EXPECT_EQ(canvas.Shapes[2].get(), b);

    EXPECT_FALSE(canvas.HasSelection());
    a->Selected = true;
    EXPECT_TRUE(canvas.HasSingleSelection());
    // Hidden shapes are neither counted nor hit.
    b->Hidden = true;
    b->Selected = true;
    // b is hidden, so its Selected flag is not counted and one selected shape remains.
    EXPECT_TRUE(canvas.HasSingleSelection());
    EXPECT_EQ(canvas.CountSelected(), 1);
    // At y = 20 the only shape is the hidden b, so the hit fails. y = 10 hits a, and y = 50 has no
    // shape.
    EXPECT_FALSE(canvas.AnyShapeAt(50, 20));
    EXPECT_TRUE(canvas.AnyShapeAt(50, 10));
    EXPECT_FALSE(canvas.AnyShapeAt(50, 50));

    // Switching back to the select tool overwrites RememberedTool with dtSelect.
    canvas.SetTool(dtLine);
    canvas.RememberedTool = dtLine;
    canvas.SetTool(dtSelect);
    EXPECT_EQ(canvas.RememberedTool, dtSelect);
    // The remaining checks fix the canvas's default paste offset, keypad step and font as exact
    // values.
    EXPECT_EQ(canvas.PasteOffset, 5);
    EXPECT_EQ(canvas.KeypadStep, 50);
    EXPECT_EQ(canvas.Font.Name, QStringLiteral("arial"));
    EXPECT_EQ(canvas.Font.Height, -13);
    EXPECT_EQ(canvas.Font.Charset, 134);
}

TEST(Canvas, PaintsBackgroundFrameAndShownShapes)
{
    DrawingSurface surface(QSize(200, 100));
    TOpenGLPanel& canvas = surface.Canvas();
    // TColor keeps red in its lowest byte, so 0x0000FF renders as Qt::red.
    addLine(canvas, QPoint(10, 50), QPoint(190, 50), 0x0000FF);
    OGLLine* hidden = addLine(canvas, QPoint(10, 70), QPoint(190, 70), 0x0000FF);
    hidden->Hidden = true;
    OGLLine* selected = addLine(canvas, QPoint(10, 30), QPoint(190, 30), 0x0000FF);
    selected->Selected = true;
    const QImage image = surface.Render();
    EXPECT_EQ(image.pixelColor(100, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 50), QColor(Qt::black)); // frame in the complement
    EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::red));
    // The hidden line at y = 70 leaves the background white.
    EXPECT_EQ(image.pixelColor(100, 70), QColor(Qt::white));
    // The selected line shows as dashes of 2 with gaps of 2.
    int red = 0;
    // Bounds of 40 and 130 out of the 160 pixels sampled accept a dash pattern and reject both a
    // missing line and a solid one.
    for (int x = 20; x < 180; ++x)
        red += image.pixelColor(x, 30) == QColor(Qt::red) ? 1 : 0;
    EXPECT_GT(red, 40);
    EXPECT_LT(red, 130);
    // The band is drawn dotted while the select tool drags.
    canvas.BandVisible = true;
    canvas.PressPoint = QPoint(20, 10);
    canvas.PreviousPoint = canvas.CurrentPoint = QPoint(60, 90);
    const QImage banded = surface.Render();
    int dots = 0;
    for (int y = 10; y < 90; ++y)
        dots += banded.pixelColor(20, y) == QColor(Qt::black) ? 1 : 0;
    EXPECT_GT(dots, 10);
}

// Previews are drawn twice at the same place: the second time restores the pixels.
TEST(Canvas, PreviewsUndoThemselves)
{
    DrawingSurface surface(QSize(200, 150));
    TOpenGLPanel& canvas = surface.Canvas();
    addLine(canvas, QPoint(0, 40), QPoint(200, 40), 0x0000FF);
    // The base image holds one red line, and each preview is drawn over it twice.
    QImage image = surface.Render();
    const QImage before = image;
    using Painter = void (*)(ShapeCanvas&, const ShapeContext&, int, int, int, int, ShapeFillMode,
                             TColor, TColor, float);
    const Painter painters[] = {
        OGLRectangle::XorRectangle,         OGLRectangle::XorFilledRectangle,
        OGLRectangle::XorSolidRectangle,    OGLEllipse::XorEllipse,
        OGLEllipse::XorFilledEllipse,       OGLEllipse::XorSolidEllipse,
        OGLSemiEllipse::XorSemiEllipse,     OGLSemiEllipse::XorFilledSemiEllipse,
        OGLSemiEllipse::XorSolidSemiEllipse};
    // Each of the nine preview functions gets the same corners, colours and width. The first call
    // must change the image and the second must give back exactly the earlier pixels.
    for (const Painter paint : painters) {
        {
            // Each painter lives in its own block so that it has finished with the image before
            // the comparison.
            QPainter painter(&image);
            PainterCanvas shapes(painter);
            paint(shapes, canvas.Context(), 20, 90, 150, 20, fmOutline, 0xFF0000, 0x00FFFF, 3);
        }
        EXPECT_NE(image, before);
        {
            QPainter painter(&image);
            PainterCanvas shapes(painter);
            paint(shapes, canvas.Context(), 20, 90, 150, 20, fmOutline, 0xFF0000, 0x00FFFF, 3);
        }
        EXPECT_EQ(image, before);
    }
    {
        QPainter painter(&image);
        PainterCanvas shapes(painter);
        // The line preview must follow the same rule with colour 0 and width 2.
        OGLLine::XorLine(shapes, canvas.Context(), 10, 10, 190, 140, 0, 2);
        OGLLine::XorLine(shapes, canvas.Context(), 10, 10, 190, 140, 0, 2);
    }
    EXPECT_EQ(image, before);
}
