#pragma once

#include "drawing/OGLShape.h"
#include "drawing/ShapeContext.h"
#include "drawing/ShapeFont.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class OGLEllipse;
class OGLLine;
class OGLRectangle;
class OGLSemiEllipse;
class OGLTexture;
class TCanvasPanel;

// The drawing canvas: the ordered list of shapes (first painted first) and the canvas's
// bounds inside its host, at the current zoom and at zoom 1. Painted with QPainter.
class TOpenGLPanel : public QWidget
{
    Q_OBJECT

public:
    struct PenSpec
    {
        TColor Color = 0;
        int Width = 1;
    };

    explicit TOpenGLPanel(QWidget* parent = nullptr);
    ~TOpenGLPanel() override;

    TColor BackColor = 0;
    QPoint PressPoint;
    QPoint CurrentPoint;
    QPoint PreviousPoint;
    OGLLine* LastLine = nullptr;
    OGLRectangle* LastRectangle = nullptr;
    OGLEllipse* LastEllipse = nullptr;
    OGLSemiEllipse* LastSemiEllipse = nullptr;
    OGLTexture* LastText = nullptr;
    DrawTool RememberedTool = dtSelect;
    DrawTool Tool = dtSelect;
    std::vector<OGLShape*> ClipboardShapes;
    int32_t PasteOffset = 5;
    bool ButtonDown = false;
    bool BandVisible = false;
    bool SingleEditMode = false;
    int32_t CurrentIndex = 0;
    bool Dragging = false;
    bool DraggingHandle = false;
    bool CropFrameShown = false;
    bool MoveSnapped = false;
    QPoint SnapFrom;
    QPoint SnapTo;
    int32_t NextGroupId = 0;
    int32_t PinnedTopCount = 0;
    ShapeFillMode FillMode = fmOutline;
    PenSpec Pen;
    TColor Brush = 0xFFFFFF;
    ShapeFont Font;
    TColor FontColor = 0;
    int32_t KeypadStep = 50;
    std::vector<std::unique_ptr<OGLShape>> Shapes;
    bool ShiftDown = false;
    bool CtrlDown = false;
    bool AKeyDown = false;
    bool Modified = false;
    bool Cropped = false;
    uint8_t Align = 0;
    double ViewLeft = 0, ViewTop = 0, ViewWidth = 0, ViewHeight = 0;
    double BaseLeft = 0, BaseTop = 0, BaseWidth = 0, BaseHeight = 0;
    // Called at the end of every paint.
    std::function<void(QPainter&)> OnPaint;

    // The zoom, background and handle size the shapes of this canvas share.
    ShapeContext& Context() { return m_context; }
    const ShapeContext& Context() const { return m_context; }
    double GetShapeZoom() const { return m_context.ShapeZoom; }

    // The host that scrolls the canvas (set by the host); none for a free canvas.
    void SetHost(TCanvasPanel* host) { m_host = host; }
    // The control's bounds; setting them moves the widget.
    void SetBounds(int left, int top, int width, int height);

    void SetBackColor(TColor color);
    void SetTool(DrawTool tool);
    // Puts a new shape just below the pinned-top shapes; the canvas owns it.
    OGLShape* InsertBelowPinned(std::unique_ptr<OGLShape> shape);
    // Shown: not hidden, or the shape edited alone.
    bool IsShown(size_t index) const;

    void Paint(QPainter& painter);
    QImage RenderToImage();

    void SetZoom(double z);
    void ZoomToRect(int x1, int y1, int x2, int y2);
    // False (and nothing changed) when the rectangle leaves the canvas or is empty.
    bool CropToRect(int x1, int y1, int x2, int y2);
    void CropToSelection();

    bool HasSelection() const;
    bool HasSingleSelection() const;
    bool AnyShapeAt(int x, int y);

    // Saves and exports: written whole or not at all. False with a message that names
    // the path; the old file is then kept. Zoom and view are the same afterwards.
    bool SaveToMetafile(const QString& path, QString* error = nullptr);
    bool SaveToBitmap(const QString& path, QString* error = nullptr);
    bool SaveToFile(const QString& path, QString* error = nullptr);
    // Replaces the drawing by the file's; a damaged file changes nothing.
    bool LoadFromFile(const QString& path, QString* error = nullptr);

    // The drawing as the file holds it (zoom 1 is set for the duration).
    QByteArray SaveToBytes();
    QByteArray MetafileBytes();
    QImage BitmapImage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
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

    ViewSnapshot TakeView() const;
    void RestoreView(const ViewSnapshot& view);
    void ClearSelection();
    QSize HostSize() const;
    void FitToHost();
    void SetBoundsFromView();
    void ApplyZoomToShown(double z);
    QSize ExportSize() const;
    bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error);

    ShapeContext m_context;
    TCanvasPanel* m_host = nullptr;
};
