/*
 * Turns mouse input on the drawing panel into tool actions. MouseDown records the press and starts
 * a selection, crop frame or text entry. MouseMove sets the cursor, shows the rubber band, snaps
 * and constrains points, and drags the selected shapes or a handle of the current shape. MouseUp
 * ends the gesture with a crop frame, a zoom, a new drawn shape or a click selection. The gesture
 * state lives on the panel and carries from one call to the next in press, move, release order;
 * shapes for which Shown is false are skipped by hit tests and selection.
 */
#include "drawing/CanvasGestures.h"

#include "drawing/CanvasAccess.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/ShapeMath.h"
#include "drawing/TOpenGLPanel.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

namespace {

// Any cursor not listed, crCross among them, maps to the cross cursor.
Qt::CursorShape qtCursor(TCursor cursor)
{
    switch (cursor) {
    case crSizeAll:
        return Qt::SizeAllCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crDrag:
        return Qt::DragMoveCursor;
    case crNo:
        return Qt::ForbiddenCursor;
    default:
        return Qt::CrossCursor;
    }
}

// A point hits a shape when it is on one of its handles or on its body.
bool anyHit(OGLShape& shape, int x, int y)
{
    return shape.HitTestHandle(x, y) != crNo || shape.HitTestBody(x, y) != crNo;
}

} // namespace

QPoint CanvasGestures::ConstrainLine(QPoint p0, QPoint p1)
{
    // Differences are taken in long long, so extreme coordinates cannot overflow int.
    const long long dx = (long long)p1.x() - p0.x();
    const long long dy = (long long)p1.y() - p0.y();
    if (dx == 0 || dy == 0)
        return p1;
    const double ax = double(std::llabs(dx)), ay = double(std::llabs(dy));
    constexpr double kThirtyDegrees = 0.5235987755982988;
    // Within 30 degrees of vertical the end snaps vertical, within 30 of horizontal it snaps
    // horizontal, else onto a 45-degree diagonal as long as the shorter side. dx 10, dy 40:
    // atan2(10, 40) is about 14 degrees, so the end is (p0.x, p1.y). dx 30, dy 40: about 37
    // degrees, so the end is p0 + (30, 30).
    if (ay > ax && std::atan2(ax, ay) <= kThirtyDegrees)
        return QPoint(p0.x(), p1.y());
    if (ax > ay && std::atan2(ay, ax) <= kThirtyDegrees)
        return QPoint(p1.x(), p0.y());
    const int m = int(std::min(std::llabs(dx), std::llabs(dy)));
    return QPoint(ShapeMath::Add(p0.x(), dx > 0 ? m : -m), ShapeMath::Add(p0.y(), dy > 0 ? m : -m));
}

QPoint CanvasGestures::ConstrainSquare(QPoint p0, QPoint p1)
{
    // The side is the shorter of |dx| and |dy|, and the corner goes toward p1 on each axis: p0
    // (0,0) and p1 (50,-20) give e 20 and corner (20,-20).
    const int e = int(
        std::min(std::llabs((long long)p1.x() - p0.x()), std::llabs((long long)p1.y() - p0.y())));
    const int x = p0.x() < p1.x() ? ShapeMath::Add(p0.x(), e) : ShapeMath::Add(p0.x(), -e);
    const int y = p0.y() >= p1.y() ? ShapeMath::Add(p0.y(), -e) : ShapeMath::Add(p0.y(), e);
    return QPoint(x, y);
}

bool CanvasGestures::FindSnap(QPoint& snapFrom, QPoint& snapTo)
{
    std::vector<QPoint> points;
    for (const auto& s : panel.Shapes) {
        // Text shapes are skipped; each other kind is read as a two-point shape.
        if (!s->Selected || !TOpenGLPanel::Shown(s.get()) || s->Kind() == ShapeKind::Text)
            continue;
        const auto* shape = static_cast<const OGLTwoPointShape*>(s.get());
        const QPoint p1 = shape->GetP1(), p2 = shape->GetP2();
        points.clear();
        // Rectangles and ellipses offer their four corners and four edge midpoints; other shapes
        // offer their two end points.
        if (s->Kind() == ShapeKind::Rectangle || s->Kind() == ShapeKind::Ellipse) {
            const int l = std::min(p1.x(), p2.x()), r = std::max(p1.x(), p2.x());
            const int t = std::min(p1.y(), p2.y()), b = std::max(p1.y(), p2.y());
            const int mx = ShapeMath::Mid(l, r), my = ShapeMath::Mid(t, b);
            points = {{l, t}, {mx, t}, {r, t}, {r, my}, {r, b}, {mx, b}, {l, b}, {l, my}};
        } else {
            points = {p1, p2};
        }
        for (const QPoint& point : points) {
            for (const auto& other : panel.Shapes) {
                // Only unselected shapes that are not Hidden are targets, so the moving shapes
                // never snap to each other. The first match found is returned.
                if (other->Selected || other->Hidden || !other->IsNear(point.x(), point.y()))
                    continue;
                snapFrom = point;
                snapTo = other->SnapPoint(point.x(), point.y());
                return true;
            }
        }
    }
    return false;
}

void CanvasGestures::SelectInRect(QPoint p1, QPoint p2)
{
    const int left = std::min(p1.x(), p2.x()), right = std::max(p1.x(), p2.x());
    const int top = std::min(p1.y(), p2.y()), bottom = std::max(p1.y(), p2.y());
    // The rectangle replaces the selection: earlier selected shapes are cleared and single-edit
    // mode ends.
    access.ClearSelection();
    access.EndSingleEdit();
    for (auto& s : panel.Shapes) {
        if (!TOpenGLPanel::Shown(s.get()) || !s->IntersectsRect(left, top, right, bottom))
            continue;
        s->Selected = true;
        // A grouped shape pulls in every shown member of its group, even members outside the
        // rectangle.
        if (s->Grouped)
            SelectGroupOf(s.get());
    }
    // When HasSingleSelection holds, the selected shape becomes the current one.
    if (panel.HasSingleSelection()) {
        for (auto& s : panel.Shapes) {
            if (s->Selected)
                panel.CurrentShape = s.get();
        }
    }
    panel.update();
}

void CanvasGestures::MouseDown(Qt::MouseButton button, int x, int y)
{
    if (panel.parentWidget())
        panel.parentWidget()->setFocus(Qt::MouseFocusReason);
    // A right press ends text and single-edit mode and shows the shape menu; no gesture starts.
    if (button == Qt::RightButton) {
        panel.FinishTextEdit();
        access.EndSingleEdit();
        panel.ShowShapeMenu(x, y);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // With the select tool and nothing selected, the remembered drawing tool comes back before the
    // press is handled.
    if (panel.Tool == dtSelect && panel.RememberedTool != dtSelect && !panel.HasSelection())
        panel.Tool = panel.RememberedTool;
    panel.FinishTextEdit();
    // BandVisible stays false until the pointer leaves this press point with the button down.
    panel.PressPoint = panel.PreviousPoint = panel.CurrentPoint = QPoint(x, y);
    panel.ButtonDown = true;
    panel.BandVisible = false;
    if (panel.Tool == dtCrop)
        panel.CropFrameShown = false;
    else if (panel.Tool == dtSelect)
        SelectPress(x, y);
    else if (panel.Tool == dtText && !panel.CtrlDown)
        access.OpenTextEditor(x, y, panel.Font, panel.FontColor,
                              std::max(120, 3 * -panel.Font.Height), QString());
    // Only the select tool can start a drag.
    if (panel.Tool != dtSelect)
        panel.Dragging = panel.DraggingHandle = false;
    panel.update();
    emit panel.editStateChanged();
}

void CanvasGestures::SelectPress(int x, int y)
{
    // The press counts as on the selection when it hits the current shape in single-edit mode or
    // any shown selected shape.
    bool onSelection =
        panel.SingleEditMode && panel.CurrentShape && anyHit(*panel.CurrentShape, x, y);
    for (size_t i = 0; i < panel.Shapes.size() && !onSelection; ++i) {
        OGLShape& s = *panel.Shapes[i];
        onSelection = s.Selected && TOpenGLPanel::Shown(&s) && anyHit(s, x, y);
    }
    // A press off the selection without Ctrl clears it and brings back the remembered tool; with
    // Ctrl the selection stays.
    if (!onSelection && !panel.CtrlDown) {
        access.EndSingleEdit();
        access.ClearSelection();
        panel.Dragging = panel.DraggingHandle = false;
        access.RestoreRememberedTool();
    }
    const int selected = panel.CountSelected();
    if (selected == 0)
        return;
    OGLShape* candidate = nullptr;
    // With one selected shape, that shape is the candidate wherever the press landed. With
    // several, it is the last shown shape in the list that the press hits.
    if (selected == 1) {
        for (auto& s : panel.Shapes) {
            if (s->Selected && TOpenGLPanel::Shown(s.get()))
                candidate = s.get();
        }
    } else {
        for (size_t i = panel.Shapes.size(); i-- > 0 && !candidate;) {
            if (TOpenGLPanel::Shown(panel.Shapes[i].get()) && anyHit(*panel.Shapes[i], x, y))
                candidate = panel.Shapes[i].get();
        }
    }
    if (!candidate) {
        panel.Dragging = panel.DraggingHandle = false;
        return;
    }
    panel.CurrentShape = candidate;
    // Text only moves, and only when pressed inside it. Other shapes drag a handle when one is
    // hit, else move when the body is hit.
    if (candidate->Kind() == ShapeKind::Text) {
        panel.Dragging = candidate->Contains(x, y);
        panel.DraggingHandle = false;
    } else if (candidate->HitTestHandle(x, y) != crNo) {
        panel.Dragging = panel.DraggingHandle = true;
    } else {
        panel.Dragging = candidate->HitTestBody(x, y) != crNo;
        panel.DraggingHandle = false;
    }
}

void CanvasGestures::UpdateCursor(int x, int y)
{
    // Crop and zoom show the drag cursor, other tools the cross. The select tool over a selected
    // shape shows the handle's cursor, else the body's, and later shapes in the list override
    // earlier ones.
    TCursor cursor = panel.Tool == dtCrop || panel.Tool == dtZoom ? crDrag : crCross;
    if (panel.Tool == dtSelect && panel.HasSelection()) {
        const auto consider = [&](OGLShape& s) {
            if (const TCursor handle = s.HitTestHandle(x, y); handle != crNo)
                cursor = handle;
            else if (const TCursor body = s.HitTestBody(x, y); body != crNo)
                cursor = body;
        };
        if (panel.SingleEditMode && panel.CurrentShape) {
            consider(*panel.CurrentShape);
        } else {
            for (auto& s : panel.Shapes) {
                if (s->Selected && TOpenGLPanel::Shown(s.get()))
                    consider(*s);
            }
        }
    }
    panel.setCursor(qtCursor(cursor));
}

void CanvasGestures::MouseMove(int x, int y)
{
    UpdateCursor(x, y);
    if (panel.ButtonDown && QPoint(x, y) != panel.PressPoint)
        panel.BandVisible = true;
    // With Ctrl held, a move neither draws, snaps nor drags.
    if (!panel.BandVisible || panel.CtrlDown)
        return;
    panel.CurrentPoint = QPoint(x, y);
    // Drawing tools are the values from dtLine to dtSemiEllipse.
    const bool drawing = panel.Tool >= dtLine && panel.Tool <= dtSemiEllipse;
    if (drawing) {
        // The point snaps to the last near shape in the list; the Shift constraints run after
        // snapping and can pull the point off the snap.
        for (auto& s : panel.Shapes) {
            if (TOpenGLPanel::Shown(s.get()) && s->IsNear(x, y))
                panel.CurrentPoint = s->SnapPoint(x, y);
        }
        if (panel.ShiftDown && panel.Tool == dtLine)
            panel.CurrentPoint = ConstrainLine(panel.PressPoint, panel.CurrentPoint);
        else if (panel.ShiftDown && (panel.Tool == dtRectangle || panel.Tool == dtEllipse))
            panel.CurrentPoint = ConstrainSquare(panel.PressPoint, panel.CurrentPoint);
    }
    panel.PreviousPoint = panel.CurrentPoint;
    if (drawing || panel.Tool == dtSelect || panel.Tool == dtCrop || panel.Tool == dtZoom)
        panel.update();
    // Once the pointer is 2 or more away on an axis, the rubber-band selection is rebuilt on every
    // move.
    if (panel.Tool == dtSelect && !panel.Dragging) {
        if (std::abs(panel.PressPoint.x() - panel.CurrentPoint.x()) >= 2 ||
            std::abs(panel.PressPoint.y() - panel.CurrentPoint.y()) >= 2)
            SelectInRect(panel.PressPoint, panel.CurrentPoint);
    }
    if (panel.Dragging && !panel.DraggingHandle)
        DragSelection();
    else if (panel.Dragging)
        DragHandleOfCurrent(x, y);
}

void CanvasGestures::DragSelection()
{
    panel.SetModified(true);
    if (panel.ShiftDown) {
        // Measured from the grab point, so the press point stays.
        for (auto& s : panel.Shapes) {
            if (s->Selected && TOpenGLPanel::Shown(s.get()))
                s->MoveConstrained(panel.PressPoint.x(), panel.PressPoint.y(),
                                   panel.CurrentPoint.x(), panel.CurrentPoint.y());
        }
        panel.update();
        return;
    }
    // A snap shifts CurrentPoint by SnapTo - SnapFrom: a corner at (100,100) near a target point
    // (103,98) moves it by (3,-2). The mouse pointer follows only when the snapped point is 10 or
    // more from PressPoint on an axis.
    panel.MoveSnapped = FindSnap(panel.SnapFrom, panel.SnapTo);
    if (panel.MoveSnapped) {
        panel.CurrentPoint += panel.SnapTo - panel.SnapFrom;
        if (std::abs(panel.CurrentPoint.x() - panel.PressPoint.x()) >= 10 ||
            std::abs(panel.CurrentPoint.y() - panel.PressPoint.y()) >= 10)
            QCursor::setPos(panel.mapToGlobal(panel.CurrentPoint));
    }
    // A snapped step moves shapes only when 4 or more from PressPoint on an axis. PressPoint then
    // moves to CurrentPoint in every case, so each MoveBy applies just this step's offset and a
    // skipped step's offset is not applied later.
    const bool move = !panel.MoveSnapped ||
                      std::abs(panel.CurrentPoint.x() - panel.PressPoint.x()) >= 4 ||
                      std::abs(panel.CurrentPoint.y() - panel.PressPoint.y()) >= 4;
    if (move) {
        for (auto& s : panel.Shapes) {
            if (s->Selected && TOpenGLPanel::Shown(s.get()))
                s->MoveBy(panel.PressPoint.x(), panel.PressPoint.y(), panel.CurrentPoint.x(),
                          panel.CurrentPoint.y());
        }
    }
    panel.PressPoint = panel.CurrentPoint;
    panel.update();
}

void CanvasGestures::DragHandleOfCurrent(int x, int y)
{
    panel.SetModified(true);
    for (auto& s : panel.Shapes) {
        // The dragged handle snaps to shown shapes near the raw pointer, never to the current
        // shape itself.
        if (TOpenGLPanel::Shown(s.get()) && s.get() != panel.CurrentShape && s->IsNear(x, y))
            panel.CurrentPoint = s->SnapPoint(x, y);
    }
    if (panel.CurrentShape)
        panel.CurrentShape->DragHandle(panel.PressPoint.x(), panel.PressPoint.y(),
                                       panel.CurrentPoint.x(), panel.CurrentPoint.y());
    panel.PressPoint = panel.CurrentPoint;
    panel.update();
}

void CanvasGestures::MouseUp(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::LeftButton && panel.ButtonDown) {
        if (panel.BandVisible) {
            const bool dragged = std::abs(panel.PressPoint.x() - panel.CurrentPoint.x()) >= 2 ||
                                 std::abs(panel.PressPoint.y() - panel.CurrentPoint.y()) >= 2;
            // Ctrl held at release cancels all three results. A crop or zoom needs a drag of 2 or
            // more on an axis. A shape is drawn only when no selection drag is under way.
            if (panel.Tool == dtCrop && !panel.CtrlDown && dragged) {
                panel.CropFrameShown = true;
                panel.CropFrom = panel.PressPoint;
                panel.CropTo = panel.CurrentPoint;
            } else if (panel.Tool == dtZoom && !panel.CtrlDown && dragged) {
                panel.ZoomToRect(panel.PressPoint.x(), panel.PressPoint.y(), panel.CurrentPoint.x(),
                                 panel.CurrentPoint.y());
            } else if (!panel.Dragging && !panel.CtrlDown && panel.Tool >= dtLine &&
                       panel.Tool <= dtSemiEllipse) {
                CreateDrawnShape();
            }
            panel.BandVisible = false;
        } else if (panel.Tool == dtSelect) {
            ClickSelect(x, y);
        }
    }
    // ButtonDown is cleared on the release of any button.
    panel.ButtonDown = false;
    panel.update();
    emit panel.editStateChanged();
}

void CanvasGestures::CreateDrawnShape()
{
    // Pointer points are converted to zoom-1 units before the shape is built.
    const double z = panel.Context().ShapeZoom;
    const QPoint a = ShapeMath::PointerToZoom1(panel.PressPoint, z);
    const QPoint b = ShapeMath::PointerToZoom1(panel.CurrentPoint, z);
    const float width = float(panel.Pen.Width);
    std::unique_ptr<OGLShape> shape;
    switch (panel.Tool) {
    case dtLine:
        shape = std::make_unique<OGLLine>(panel.Context(), a, b, panel.Pen.Color, width);
        break;
    case dtRectangle:
        shape = std::make_unique<OGLRectangle>(panel.Context(), a, b, panel.FillMode,
                                               panel.Pen.Color, panel.Brush, width);
        break;
    case dtEllipse:
        shape = std::make_unique<OGLEllipse>(panel.Context(), a, b, panel.FillMode, panel.Pen.Color,
                                             panel.Brush, width);
        break;
    // MouseUp calls this only for dtLine to dtSemiEllipse, so only dtSemiEllipse reaches the
    // default branch.
    default:
        shape = std::make_unique<OGLSemiEllipse>(panel.Context(), a, b, panel.FillMode,
                                                 panel.Pen.Color, panel.Brush, width);
        break;
    }
    access.AddZoomed(std::move(shape));
    panel.SetModified(true);
}

void CanvasGestures::ClickSelect(int x, int y)
{
    // covered: a shown shape after the current one in the list contains the click. The loop runs
    // only when a current shape is in the list.
    const int current = panel.IndexOf(panel.CurrentShape);
    bool covered = false;
    for (size_t i = size_t(current + 1); current >= 0 && i < panel.Shapes.size() && !covered; ++i)
        covered = TOpenGLPanel::Shown(panel.Shapes[i].get()) && panel.Shapes[i]->Contains(x, y);
    // A click without Ctrl inside the selected text shape being moved, with no later shape over
    // the point, opens the editor with that text's position, font, colour, width and text, and
    // records it as EditedText.
    if (panel.Dragging && !panel.DraggingHandle && current >= 0 &&
        panel.CurrentShape->Kind() == ShapeKind::Text && panel.CurrentShape->Selected &&
        TOpenGLPanel::Shown(panel.CurrentShape) && panel.CurrentShape->Contains(x, y) &&
        !panel.CtrlDown && !covered) {
        auto* text = static_cast<OGLTexture*>(panel.CurrentShape);
        access.OpenTextEditor(text->GetX(), text->GetY(), text->GetFont(), text->GetTextColor(),
                              text->GetTextWidth(), text->GetText());
        panel.EditedText = text;
    }
    // Ctrl-click toggles only the topmost shape under the pointer, without its group, and keeps
    // the rest of the selection.
    if (panel.CtrlDown) {
        access.EndSingleEdit();
        if (OGLShape* s = TopShapeAt(x, y))
            s->Selected = !s->Selected;
        return;
    }
    if (panel.HasSelection()) {
        // In single-edit mode a click on the current shape changes nothing.
        if (panel.SingleEditMode && panel.CurrentShape && anyHit(*panel.CurrentShape, x, y))
            return;
        access.EndSingleEdit();
        access.ClearSelection();
        // A click elsewhere replaces the selection with the shape under the pointer, without its
        // group, unlike the branch below. A click on empty space ends any drag and brings back the
        // remembered tool.
        if (OGLShape* s = TopShapeAt(x, y)) {
            s->Selected = true;
            panel.CurrentShape = s;
        } else {
            panel.Dragging = panel.DraggingHandle = false;
            access.RestoreRememberedTool();
        }
    } else if (OGLShape* s = TopShapeAt(x, y)) {
        s->Selected = true;
        panel.CurrentShape = s;
        if (s->Grouped)
            SelectGroupOf(s);
    }
}

OGLShape* CanvasGestures::TopShapeAt(int x, int y) const
{
    // The last shown shape in the list that contains the point is returned.
    for (size_t i = panel.Shapes.size(); i-- > 0;) {
        if (TOpenGLPanel::Shown(panel.Shapes[i].get()) && panel.Shapes[i]->Contains(x, y))
            return panel.Shapes[i].get();
    }
    return nullptr;
}

void CanvasGestures::SelectGroupOf(const OGLShape* shape)
{
    for (auto& s : panel.Shapes) {
        // Hidden members of the group stay unselected.
        if (s->Grouped && s->GroupId == shape->GroupId && TOpenGLPanel::Shown(s.get()))
            s->Selected = true;
    }
}
