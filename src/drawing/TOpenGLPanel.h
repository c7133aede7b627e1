#pragma once

#include "drawing/CanvasAccess.h"
#include "drawing/OGLShape.h"
#include "drawing/ShapeContext.h"
#include "drawing/ShapeFont.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CanvasFiles;
class CanvasGestures;
class CanvasPainter;
class CanvasShapeCommands;
class OGLEllipse;
class OGLLine;
class OGLRectangle;
class OGLSemiEllipse;
class OGLTexture;
class QLineEdit;
class QMenu;
class TCanvasPanel;

// The drawing canvas: the ordered list of shapes (first painted first) and the canvas's
// bounds inside its host, at the current zoom and at zoom 1. Painted with QPainter.
class TOpenGLPanel : public QWidget, private CanvasAccess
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
    // The single selected shape, the grabbed shape or the shape edited alone.
    OGLShape* CurrentShape = nullptr;
    bool Dragging = false;
    bool DraggingHandle = false;
    bool CropFrameShown = false;
    // The corners of the crop frame that waits for the crop command.
    QPoint CropFrom, CropTo;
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
    // The in-place editor of a new text or of the text being edited again.
    QPointer<QLineEdit> TextEditor;
    OGLTexture* EditedText = nullptr;
    // The right-button menu, built anew for every right press.
    QPointer<QMenu> ShapeMenu;
    // Appends the host's items to the shape menu before it pops up.
    std::function<void(QMenu&)> OnShapeMenu;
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
    // Finishes a text being typed first.
    void SetTool(DrawTool tool);
    // Every change of the drawing goes through here; the form clears it after a save.
    void SetModified(bool modified);
    // Puts a new shape just below the pinned-top shapes; the canvas owns it.
    OGLShape* InsertBelowPinned(std::unique_ptr<OGLShape> shape);
    bool IsShown(size_t index) const;
    int IndexOf(const OGLShape* shape) const;

    // Selection commands, the internal clipboard and grouping.
    void DeleteSelection();
    void CutSelection();
    void CopySelection();
    void PasteClipboard();
    void SelectAll();
    void GroupClick();
    void UngroupClick();
    void BringToTopClick();
    // Edits one shape alone, as picked from the shape menu.
    void PickShape(OGLShape* shape);
    bool HasClipboard() const { return !ClipboardShapes.empty(); }
    int CountSelected() const;
    int CountTexts() const;
    // The first text in list order, and the first selected one.
    OGLTexture* FirstText() const;
    OGLTexture* FirstSelectedText() const;
    // The font command: every selected text takes the font and colour, measured again.
    void ApplyFontToSelectedTexts(const ShapeFont& font, TColor color);
    // The line dialog: every selected shape but texts takes the colour and width.
    void ApplyLineToSelection(TColor color, int width);
    // Builds the shape menu for a right press at (x, y) and pops it up when it has items.
    void ShowShapeMenu(int x, int y);

    // Keyboard drawing and nudging (the host panel calls these).
    void MoveSelectionBy(int dx, int dy);
    void HideTopLine();
    // Adds a segment from the end of the topmost line; `digit` is the keypad digit.
    void DrawByKeypad(int digit);

    // Pointer gestures, in canvas coordinates.
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(Qt::MouseButton button, int x, int y);
    static QPoint ConstrainLine(QPoint p0, QPoint p1);
    static QPoint ConstrainSquare(QPoint p0, QPoint p1);
    bool FindSnap(QPoint& snapFrom, QPoint& snapTo);
    void SelectInRect(QPoint p1, QPoint p2);

    // A text being typed becomes a text, one being edited again takes the typed text;
    // an empty box changes nothing. Escape in the box drops what was typed.
    void FinishTextEdit();
    void CancelTextEdit();

    void Paint(QPainter& painter);
    QImage RenderToImage();

    void SetZoom(double z);
    // The zoom buttons: a step of 1.2 from the zoom in force; as many steps out as in
    // give back that zoom exactly. ZoomBack returns to 1.
    void ZoomIn();
    void ZoomOut();
    void ZoomBack();
    void ZoomToRect(int x1, int y1, int x2, int y2);
    // False (and nothing changed) when the rectangle leaves the canvas or is empty.
    bool CropToRect(int x1, int y1, int x2, int y2);
    void CropToSelection();

    // Hidden shapes are never counted nor hit.
    static bool Shown(const OGLShape* shape) { return !shape->Hidden; }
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

signals:
    void modifiedChanged(bool modified);
    // The selection or the clipboard may have changed.
    void editStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the parts reach of the canvas (CanvasAccess).
    void ClearSelection() override;
    void EndSingleEdit() override;
    void RestoreRememberedTool() override;
    void RememberLast(OGLShape* shape) override;
    OGLShape* AddZoomed(std::unique_ptr<OGLShape> shape) override;
    void OpenTextEditor(int x, int y, const ShapeFont& font, TColor color, int width,
                        const QString& text) override;
    ViewSnapshot TakeView() const override;
    void RestoreView(const ViewSnapshot& view) override;

    void CommitTextEditor();
    void StepZoom(int step);
    QSize HostSize() const;
    void FitToHost();
    void SetBoundsFromView();
    void ApplyZoomToShown(double z);

    QWidget* EditorParent();

    ShapeContext m_context;
    TCanvasPanel* m_host = nullptr;
    std::unique_ptr<CanvasGestures> m_gestures;
    std::unique_ptr<CanvasShapeCommands> m_commands;
    std::unique_ptr<CanvasPainter> m_painter;
    std::unique_ptr<CanvasFiles> m_files;
    // Zoom steps counted from the zoom they started at.
    double m_stepBase = 1.0;
    int m_steps = 0;
};
