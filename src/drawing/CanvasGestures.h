#pragma once

#include <QPoint>
#include <Qt>

class CanvasAccess;
class OGLShape;
class TOpenGLPanel;

// The pointer gestures of a drawing canvas: pressing, dragging and releasing with each tool
// (selecting, moving and reshaping shapes, drawing new ones, framing a crop or a zoom),
// in canvas coordinates, and the cursor that tells what a press would do.
class CanvasGestures
{
public:
    CanvasGestures(TOpenGLPanel& panel, CanvasAccess& access) : panel(panel), access(access) {}

    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(Qt::MouseButton button, int x, int y);
    static QPoint ConstrainLine(QPoint p0, QPoint p1);
    static QPoint ConstrainSquare(QPoint p0, QPoint p1);
    bool FindSnap(QPoint& snapFrom, QPoint& snapTo);
    void SelectInRect(QPoint p1, QPoint p2);

private:
    void SelectPress(int x, int y);
    void ClickSelect(int x, int y);
    void DragSelection();
    void DragHandleOfCurrent(int x, int y);
    void CreateDrawnShape();
    void UpdateCursor(int x, int y);
    OGLShape* TopShapeAt(int x, int y) const;
    void SelectGroupOf(const OGLShape* shape);

    TOpenGLPanel& panel;
    CanvasAccess& access;
};
