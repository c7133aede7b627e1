#pragma once

#include <QImage>

class QPainter;
class ShapeCanvas;
class TOpenGLPanel;

// Paints a drawing canvas: its background, the shapes in list order (selected ones with
// their handles, the shape edited alone on top), the dotted frame being dragged and the
// outline of the shape being drawn.
class CanvasPainter
{
public:
    explicit CanvasPainter(TOpenGLPanel& panel) : panel(panel) {}

    void Paint(QPainter& painter);
    QImage RenderToImage();

private:
    void PaintPreview(ShapeCanvas& canvas);

    TOpenGLPanel& panel;
};
