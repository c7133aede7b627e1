#pragma once

#include "drawing/ShapeTypes.h"

#include <QRect>
#include <QString>

#include <memory>

class OGLShape;
struct ShapeFont;

// What the parts of a drawing canvas (its files, gestures and shape commands) reach of it
// beyond its public interface: the selection and single-edit steps they share, adding a
// drawn shape, the in-place text box, and taking the view aside while a file is made at
// zoom 1. The canvas hands itself to its parts through this and nobody else holds it.
class CanvasAccess
{
public:
    struct ViewSnapshot
    {
        double Zoom;
        double Left, Top, Width, Height;
        QRect Geometry;
        struct Bar
        {
            bool Enabled;
            int Min, Max, Position;
        } Horizontal, Vertical;
    };

    virtual void ClearSelection() = 0;
    // Ends editing one shape alone.
    virtual void EndSingleEdit() = 0;
    // After a selecting step the drawing tool the user had comes back.
    virtual void RestoreRememberedTool() = 0;
    virtual void RememberLast(OGLShape* shape) = 0;
    // A new shape made in zoom-1 units is put into the list at the zoom in force.
    virtual OGLShape* AddZoomed(std::unique_ptr<OGLShape> shape) = 0;
    virtual void OpenTextEditor(int x, int y, const ShapeFont& font, TColor color, int width,
                                const QString& text) = 0;
    virtual ViewSnapshot TakeView() const = 0;
    virtual void RestoreView(const ViewSnapshot& view) = 0;

protected:
    ~CanvasAccess() = default;
};
