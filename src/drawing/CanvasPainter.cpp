/*
 * Paints the panel's state through a PainterCanvas wrapped around a QPainter, reading the panel's
 * flags without changing them. Paint draws in layers, so each later layer covers earlier ones:
 * background, shapes in list order, band or crop frame, the shape edited alone, the drawing
 * preview, then the OnPaint hook.
 */
#include "drawing/CanvasPainter.h"

#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/PainterCanvas.h"
#include "drawing/ShapeMath.h"
#include "drawing/TOpenGLPanel.h"

#include <QPainter>

#include <algorithm>

void CanvasPainter::Paint(QPainter& painter)
{
    PainterCanvas canvas(painter);
    canvas.SetBrush(panel.BackColor);
    canvas.SetPen(ShapeMath::Complement(panel.BackColor), 2);
    canvas.Rectangle(QPoint(0, 0), QPoint(panel.width(), panel.height()));
    // In single-edit mode the current shape is skipped in the loop and drawn after the frames, so
    // it stays above every other shape.
    const OGLShape* alone = panel.SingleEditMode ? panel.CurrentShape : nullptr;
    for (const auto& shape : panel.Shapes) {
        if (shape->Hidden || shape.get() == alone)
            continue;
        if (shape->Selected)
            shape->DrawSelected(canvas);
        else
            shape->Draw(canvas);
    }
    const auto frame = [&](QPoint from, QPoint to) {
        canvas.SetBrushSolid(false);
        canvas.SetPen(ShapeMath::Complement(panel.BackColor), 1, ShapeCanvas::PenStyle::Dot);
        canvas.Rectangle(from, to);
    };
    // The band shows only for area-framing tools while nothing is dragged and neither Shift nor
    // Ctrl is held; otherwise the crop tool keeps its last crop frame.
    const bool banding = panel.Tool == dtSelect || panel.Tool == dtCrop || panel.Tool == dtZoom;
    if (panel.BandVisible && banding && !panel.Dragging && !panel.ShiftDown && !panel.CtrlDown)
        frame(panel.PressPoint, panel.CurrentPoint);
    else if (panel.Tool == dtCrop && panel.CropFrameShown && !panel.ShiftDown)
        frame(panel.CropFrom, panel.CropTo);
    if (alone && !alone->Hidden)
        alone->DrawSelected(canvas);
    PaintPreview(canvas);
    if (panel.OnPaint)
        panel.OnPaint(painter);
}

QImage CanvasPainter::RenderToImage()
{
    // At least 1x1, so a panel of zero width or height still yields a drawable image.
    QImage image(std::max(1, panel.width()), std::max(1, panel.height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(painter);
    return image;
}

void CanvasPainter::PaintPreview(ShapeCanvas& canvas)
{
    // Runs only while a button is down with a drawing tool. Lines take their own path. Other tools
    // pick a row by their offset from dtRectangle and a column by fill mode, where any mode above
    // 2 uses the third function but is still passed on whole.
    if (!panel.ButtonDown || !panel.BandVisible || panel.CtrlDown || panel.Dragging ||
        panel.Tool < dtLine || panel.Tool > dtSemiEllipse)
        return;
    using Preview = void (*)(ShapeCanvas&, const ShapeContext&, int, int, int, int, ShapeFillMode,
                             TColor, TColor, float);
    static const Preview previews[3][3] = {
        {OGLRectangle::XorRectangle, OGLRectangle::XorFilledRectangle,
         OGLRectangle::XorSolidRectangle},
        {OGLEllipse::XorEllipse, OGLEllipse::XorFilledEllipse, OGLEllipse::XorSolidEllipse},
        {OGLSemiEllipse::XorSemiEllipse, OGLSemiEllipse::XorFilledSemiEllipse,
         OGLSemiEllipse::XorSolidSemiEllipse}};
    const int x1 = panel.PressPoint.x(), y1 = panel.PressPoint.y();
    const int x2 = panel.CurrentPoint.x(), y2 = panel.CurrentPoint.y();
    const float width = float(panel.Pen.Width);
    if (panel.Tool == dtLine) {
        OGLLine::XorLine(canvas, panel.Context(), x1, y1, x2, y2, panel.Pen.Color, width);
        return;
    }
    const size_t mode = std::min<size_t>(panel.FillMode, 2);
    previews[panel.Tool - dtRectangle][mode](canvas, panel.Context(), x1, y1, x2, y2,
                                             panel.FillMode, panel.Pen.Color, panel.Brush, width);
}
