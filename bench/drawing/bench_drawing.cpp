// Times a repaint of the drawing canvas with 2,000 mixed shapes at zoom 1 and zoom 4,
// beside the same primitives drawn with plain QPainter calls prepared in advance: the
// floor any shape painter stands on. Goal: the canvas within 1.5 times the reference.
//
//   bench_drawing [repaints]

#include "drawing/DrawingSurface.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/ShapeMath.h"
#include "drawing/TOpenGLPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Size of the drawing surface and of the image each repaint lands on; the random shape points fall
// inside it.
constexpr QSize kViewport(1200, 900);

void fill(TOpenGLPanel& canvas)
{
    // The fixed seed builds the same 2,000 shapes on every run, so timings from different runs
    // compare.
    QRandomGenerator random(7);
    const ShapeContext& k = canvas.Context();
    const auto point = [&] {
        return QPoint(random.bounded(kViewport.width()), random.bounded(kViewport.height()));
    };
    for (int i = 0; i < 2000; ++i) {
        const QPoint a = point();
        // The second point lies within -80..79 pixels across and -60..59 down from the first, so a
        // = (100, 200) gives b somewhere in (20..179, 140..259).
        const QPoint b = a + QPoint(random.bounded(-80, 80), random.bounded(-60, 60));
        // Cycles through the first three fill modes: i = 7 gives mode 1.
        const auto mode = ShapeFillMode(i % 3);
        // Only the low 24 bits of the random word are kept as the colour.
        const TColor colour = random.generate() & 0xFFFFFF;
        // The shape kind is chosen by i % 5, so each of the five kinds gets 400 shapes; i = 12
        // gives an ellipse with mode 0 and pen width 1 + 12 % 2 = 1.
        switch (i % 5) {
        case 0:
            canvas.InsertBelowPinned(std::make_unique<OGLLine>(k, a, b, colour, 1 + i % 3));
            break;
        case 1:
            canvas.InsertBelowPinned(
                std::make_unique<OGLRectangle>(k, a, b, mode, colour, 0xC0FFC0, 1 + i % 2));
            break;
        case 2:
            canvas.InsertBelowPinned(
                std::make_unique<OGLEllipse>(k, a, b, mode, colour, 0xFFE0C0, 1 + i % 2));
            break;
        case 3:
            canvas.InsertBelowPinned(
                std::make_unique<OGLSemiEllipse>(k, a, b, mode, colour, 0xC0E0FF, 1 + i % 2));
            break;
        default:
            // Kind i % 5 == 4 is a text shape placed at the first point, its text numbered by i.
            canvas.InsertBelowPinned(
                std::make_unique<OGLTexture>(k, QStringLiteral("标注 %1").arg(i), a.x(), a.y(), 134,
                                             colour, -13, "arial", 10, 0));
            break;
        }
    }
}

QColor colourOf(TColor c)
{
    // Goes through ShapeMath so the reference uses the same colour conversion as the canvas
    // shapes.
    return ShapeMath::ToQColor(c);
}

// The same primitives as plain QPainter calls, computed once at the canvas's zoom.
std::vector<std::function<void(QPainter&)>> reference(TOpenGLPanel& canvas)
{
    // One closure per shape, in the order of canvas.Shapes, so the reference paints in the
    // canvas's stacking order.
    std::vector<std::function<void(QPainter&)>> calls;
    // The zoom is baked into the closures, so the list must be rebuilt after every SetZoom, as
    // main does.
    const double z = canvas.GetShapeZoom();
    const auto pen = [z](TColor c, float w) {
        // Widths are scaled and truncated, and anything of 1 or less becomes a 0-width cosmetic
        // pen: width 1 at zoom 1 gives 0, width 2 at zoom 4 gives 8.
        const int width = int(w * z);
        QPen p(colourOf(c), width > 1 ? width : 0);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        return p;
    };
    const auto box = [](QPoint a, QPoint b) {
        // GdiBox's rectangle with its right and bottom edges pulled in by one pixel.
        return ShapeMath::GdiBox(a, b).adjusted(0, 0, -1, -1);
    };
    // The first matching cast picks the branch, so the order of the tests matters; a shape
    // matching none of the four gets no call.
    for (const auto& shape : canvas.Shapes) {
        if (auto* l = dynamic_cast<OGLLine*>(shape.get())) {
            calls.push_back([p = pen(l->GetPenColor(), l->GetPenWidth()), a = l->GetP1(),
                             b = l->GetP2()](QPainter& painter) {
                painter.setPen(p);
                painter.drawLine(a, b);
            });
        } else if (auto* r = dynamic_cast<OGLBoxShape*>(shape.get())) {
            // Ellipses also get a black cosmetic cross at their centre, two 9-pixel strokes from c
            // - 4 to c + 4.
            const bool ellipse = dynamic_cast<OGLEllipse*>(shape.get()) != nullptr;
            const QRect rect = box(r->GetP1(), r->GetP2());
            // fmSolid drops the outline and fmOutline drops the fill; the remaining mode gets
            // both.
            const QPen p = r->GetFillMode() == fmSolid ? QPen(Qt::NoPen)
                                                       : pen(r->GetPenColor(), r->GetPenWidth());
            const QBrush brush = r->GetFillMode() == fmOutline
                                     ? QBrush(Qt::NoBrush)
                                     : QBrush(colourOf(r->GetFillColor()));
            const QPoint c = rect.center();
            calls.push_back([=](QPainter& painter) {
                painter.setPen(p);
                painter.setBrush(brush);
                if (ellipse) {
                    painter.drawEllipse(rect);
                    painter.setPen(QPen(Qt::black, 0));
                    painter.drawLine(c - QPoint(4, 0), c + QPoint(4, 0));
                    painter.drawLine(c - QPoint(0, 4), c + QPoint(0, 4));
                } else {
                    painter.drawRect(rect);
                }
            });
        } else if (auto* s = dynamic_cast<OGLSemiEllipse*>(shape.get())) {
            // The arc is computed once here, so timing the closure covers only the drawing.
            const QPolygon arc = OGLSemiEllipse::ArcPoints(s->GetCenter(), s->GetRadius(),
                                                           s->GetStartAngle(), s->GetEndAngle());
            const QPen p = s->GetFillMode() == fmSolid ? QPen(Qt::NoPen)
                                                       : pen(s->GetPenColor(), s->GetPenWidth());
            const auto mode = s->GetFillMode();
            const QBrush brush(colourOf(s->GetFillColor()));
            calls.push_back([=](QPainter& painter) {
                painter.setPen(p);
                // fmOutline draws the open arc alone; the other modes fill the closed polygon, and
                // fmFilled then strokes the arc on top.
                if (mode == fmOutline) {
                    painter.drawPolyline(arc);
                    return;
                }
                painter.setBrush(brush);
                painter.drawPolygon(arc);
                if (mode == fmFilled)
                    painter.drawPolyline(arc);
            });
        } else if (auto* t = dynamic_cast<OGLTexture*>(shape.get())) {
            QFont font(QStringLiteral("arial"));
            // Converts points to pixels at 96 dpi, rounding, with at least 1: size 10 gives
            // int(13.33 + 0.5) = 13.
            font.setPixelSize(std::max(1, int(t->GetFontSize() * 96.0 / 72 + 0.5)));
            // drawText takes a baseline, so the font's ascent moves the shape's top-left position
            // down to it.
            const QPoint at(t->GetX(), t->GetY() + QFontMetrics(font).ascent());
            calls.push_back(
                [=, text = t->GetText(), c = colourOf(t->GetTextColor())](QPainter& painter) {
                    painter.setFont(font);
                    painter.setPen(c);
                    painter.drawText(at, text);
                });
        }
    }
    return calls;
}

double timeRuns(int runs, const std::function<void(QPainter&)>& paint)
{
    // The image is allocated before the timer starts and reused by every run.
    QImage image(kViewport, QImage::Format_RGB32);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        // A new painter for each run resets the translate the callers apply, which would otherwise
        // add up, and its begin and end are timed too.
        QPainter painter(&image);
        paint(painter);
    }
    // Average milliseconds per repaint.
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // At least one repaint, so timeRuns never divides by zero; a non-numeric argument gives 1, and
    // no argument gives 20.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    DrawingSurface surface(kViewport);
    TOpenGLPanel& canvas = surface.Canvas();
    // The shapes are added once, so both zooms repaint the same set.
    fill(canvas);
    std::printf("%-28s %12s %12s %8s\n", "repaint of 2,000 shapes", "canvas ms", "QPainter ms",
                "ratio");
    for (const double zoom : {1.0, 4.0}) {
        canvas.SetZoom(zoom);
        const auto calls = reference(canvas);
        // Both sides are shifted by the canvas's position so they paint the same pixels of the
        // image.
        const QPoint offset = canvas.pos();
        const double ours = timeRuns(runs, [&](QPainter& painter) {
            painter.translate(offset);
            canvas.Paint(painter);
        });
        const double plain = timeRuns(runs, [&](QPainter& painter) {
            painter.translate(offset);
            // The reference pays for a white fill over the canvas's area before its shapes.
            painter.fillRect(QRect(QPoint(0, 0), canvas.size()), Qt::white);
            for (const auto& call : calls)
                call(painter);
        });
        // A ratio above 1 means the canvas is slower than the plain calls.
        std::printf("zoom %-23.0f %12.2f %12.2f %8.2f\n", zoom, ours, plain, ours / plain);
    }
    return 0;
}
