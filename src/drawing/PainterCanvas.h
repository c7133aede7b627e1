/*
 * Declares the QPainter-backed canvas. It holds a reference to the painter, so the painter must
 * outlive it, and its destructor restores the painter state saved at construction.
 */
#pragma once

#include "drawing/ShapeCanvas.h"

class QPainter;

// Shapes painted with QPainter: the canvas on screen and the bitmap export.
class PainterCanvas : public ShapeCanvas
{
public:
    explicit PainterCanvas(QPainter& painter);
    ~PainterCanvas() override;

    void SetXorMode(bool on) override;
    void Polyline(const QPolygon& points) override;
    void Polygon(const QPolygon& points) override;
    void Rectangle(QPoint a, QPoint b) override;
    void Ellipse(QPoint a, QPoint b) override;
    void TextOut(QPoint topLeft, const QString& text, const ShapeFont& font, TColor color,
                 bool opaque) override;

protected:
    // Reached through LineTo.
    void Line(QPoint from, QPoint to) override;

private:
    bool ApplyPen();
    bool ApplyBrush();
    void Box(QPoint a, QPoint b, bool ellipse);

    QPainter& m_painter;
};
