/*
 * Implements the editing commands of a drawing canvas on the panel's shape list. Each command
 * flips per-shape flags such as Selected, Hidden, Grouped and SingleEdit, then repaints, marking
 * the panel modified where something changed; most also emit editStateChanged. None of these
 * commands erases a shape: they hide it, and clear CurrentShape when it becomes hidden.
 * CanvasAccess supplies the shared steps: clearing the selection, ending single edit, restoring
 * the remembered tool and adding zoomed shapes.
 */
#include "drawing/CanvasShapeCommands.h"

#include "core/MessageBox.h"
#include "drawing/CanvasAccess.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/ShapeMath.h"
#include "drawing/TOpenGLPanel.h"

#include <QMenu>

#include <algorithm>
#include <cmath>

// In single-edit mode only the current shape is hidden, whatever else is selected; otherwise each
// selected shown shape is. Either way the selection is cleared and the tool remembered by
// ShowShapeMenu is restored. The modified flag is set only if something was hidden.
void CanvasShapeCommands::DeleteSelection()
{
    bool changed = false;
    if (panel.SingleEditMode) {
        if (panel.CurrentShape) {
            panel.CurrentShape->Hidden = true;
            changed = true;
        }
        access.EndSingleEdit();
        panel.Dragging = panel.DraggingHandle = false;
    } else {
        for (auto& s : panel.Shapes) {
            if (s->Selected && TOpenGLPanel::Shown(s.get())) {
                s->Hidden = true;
                changed = true;
            }
        }
    }
    access.ClearSelection();
    if (panel.CurrentShape && panel.CurrentShape->Hidden)
        panel.CurrentShape = nullptr;
    access.RestoreRememberedTool();
    if (changed)
        panel.SetModified(true);
    panel.update();
    emit panel.editStateChanged();
}

// The clipboard holds pointers to the original shapes, and copies are made only when pasting. A
// cut hides the originals and drops their selection, so a later paste copies from hidden shapes
// that stay in the list.
void CanvasShapeCommands::FillClipboard(bool cut)
{
    panel.ClipboardShapes.clear();
    for (auto& s : panel.Shapes) {
        if (s->Selected && TOpenGLPanel::Shown(s.get())) {
            s->InClipboard = true;
            panel.ClipboardShapes.push_back(s.get());
        }
    }
    if (cut && !panel.ClipboardShapes.empty()) {
        // A cut shape is hidden and keeps no selection.
        for (OGLShape* s : panel.ClipboardShapes) {
            s->Hidden = true;
            s->Selected = false;
        }
        if (panel.CurrentShape && panel.CurrentShape->Hidden) {
            access.EndSingleEdit();
            panel.CurrentShape = nullptr;
        }
        panel.SetModified(true);
    }
    panel.update();
    emit panel.editStateChanged();
}

void CanvasShapeCommands::CutSelection()
{
    FillClipboard(true);
}

void CanvasShapeCommands::CopySelection()
{
    FillClipboard(false);
}

// Rebuilds the shape through its kind's constructor from its getters, shifting each point by
// PasteOffset at zoom 1; a kind not listed yields null.
std::unique_ptr<OGLShape> CanvasShapeCommands::CopyOf(const OGLShape& shape) const
{
    // Copies are made from the zoom-1 geometry, then zoomed like every new shape.
    const auto off = [this](QPoint p) {
        return QPoint(ShapeMath::Add(p.x(), panel.PasteOffset),
                      ShapeMath::Add(p.y(), panel.PasteOffset));
    };
    switch (shape.Kind()) {
    case ShapeKind::Text: {
        const auto& t = static_cast<const OGLTexture&>(shape);
        const QPoint at = off(t.GetZoomPos());
        return std::make_unique<OGLTexture>(panel.Context(), t.GetText(), at.x(), at.y(),
                                            t.GetCharset(), t.GetTextColor(), t.GetZoomFontHeight(),
                                            t.GetFontName(), t.GetZoomFontSize(), t.GetFontStyle());
    }
    case ShapeKind::Line: {
        const auto& l = static_cast<const OGLLine&>(shape);
        return std::make_unique<OGLLine>(panel.Context(), off(l.GetZoomP1()), off(l.GetZoomP2()),
                                         l.GetPenColor(), l.GetZoomPenWidth());
    }
    case ShapeKind::Rectangle: {
        const auto& r = static_cast<const OGLRectangle&>(shape);
        return std::make_unique<OGLRectangle>(panel.Context(), off(r.GetZoomP1()),
                                              off(r.GetZoomP2()), r.GetFillMode(), r.GetPenColor(),
                                              r.GetFillColor(), r.GetZoomPenWidth());
    }
    case ShapeKind::Ellipse: {
        const auto& e = static_cast<const OGLEllipse&>(shape);
        return std::make_unique<OGLEllipse>(panel.Context(), off(e.GetZoomP1()), off(e.GetZoomP2()),
                                            e.GetFillMode(), e.GetPenColor(), e.GetFillColor(),
                                            e.GetZoomPenWidth());
    }
    case ShapeKind::SemiEllipse: {
        const auto& e = static_cast<const OGLSemiEllipse&>(shape);
        return std::make_unique<OGLSemiEllipse>(
            panel.Context(), off(e.GetZoomP1()), off(e.GetZoomP2()), e.GetFillMode(),
            e.GetPenColor(), e.GetFillColor(), e.GetZoomPenWidth());
    }
    }
    return nullptr;
}

// The copies replace the clipboard, so the next paste copies them in turn. With a PasteOffset of
// 10, successive pastes land 10, 20, then 30 units from the originals. The last copy becomes
// current.
void CanvasShapeCommands::PasteClipboard()
{
    if (!panel.ClipboardShapes.empty()) {
        access.EndSingleEdit();
        access.ClearSelection();
        std::vector<OGLShape*> copies;
        for (const OGLShape* source : panel.ClipboardShapes) {
            OGLShape* copy = access.AddZoomed(CopyOf(*source));
            copy->Selected = true;
            copies.push_back(copy);
        }
        panel.ClipboardShapes = copies;
        panel.CurrentShape = copies.back();
        panel.SetModified(true);
    }
    panel.update();
    emit panel.editStateChanged();
}

// The selection ends up matching exactly the shown shapes; only when that leaves a single
// selection does the loop make it current.
void CanvasShapeCommands::SelectAll()
{
    for (auto& s : panel.Shapes)
        s->Selected = TOpenGLPanel::Shown(s.get());
    if (panel.HasSingleSelection()) {
        for (auto& s : panel.Shapes) {
            if (s->Selected)
                panel.CurrentShape = s.get();
        }
    }
    panel.update();
    emit panel.editStateChanged();
}

// Refuses with a warning if any selected shown shape is already grouped, so no shape joins two
// groups. Otherwise they all take NextGroupId, which then advances.
void CanvasShapeCommands::GroupClick()
{
    const auto selectedShown = [](const auto& s) {
        return s->Selected && TOpenGLPanel::Shown(s.get());
    };
    if (std::any_of(panel.Shapes.begin(), panel.Shapes.end(),
                    [&](const auto& s) { return selectedShown(s) && s->Grouped; })) {
        ShowMessageBox(QStringLiteral("系统提示"),
                       QStringLiteral("当前已经有图形被组合，不允许同一个图形组合在两个组中！"),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    for (auto& s : panel.Shapes) {
        if (selectedShown(s)) {
            s->Grouped = true;
            s->GroupId = panel.NextGroupId;
        }
    }
    panel.NextGroupId = ShapeMath::Add(panel.NextGroupId, 1);
    panel.SetModified(true);
    panel.update();
}

// Takes the id of the first selected grouped shape in list order and ungroups every shown member,
// selected or not. If the selection spans groups 3 and 7 and group 3 comes first, group 7 stays.
void CanvasShapeCommands::UngroupClick()
{
    const auto first = std::find_if(panel.Shapes.begin(), panel.Shapes.end(), [](const auto& s) {
        return s->Selected && TOpenGLPanel::Shown(s.get()) && s->Grouped;
    });
    if (first != panel.Shapes.end()) {
        const int32_t id = (*first)->GroupId;
        for (auto& s : panel.Shapes) {
            if (TOpenGLPanel::Shown(s.get()) && s->Grouped && s->GroupId == id) {
                s->Grouped = false;
                s->GroupId = -1;
            }
        }
        panel.SetModified(true);
    }
    panel.update();
}

// The last PinnedTopCount entries are the pinned top, and the current shape moves to the end. With
// 5 shapes and 2 pinned at indices 3 and 4, a shape at index 1 raises the count to 3, while one at
// index 3 leaves it at 2.
void CanvasShapeCommands::BringToTopClick()
{
    const int index = panel.IndexOf(panel.CurrentShape);
    if (index < 0)
        return;
    const int size = int(panel.Shapes.size());
    const int pinned = std::clamp<int32_t>(panel.PinnedTopCount, 0, size);
    // A shape pinned before only moves to the top of the pinned ones.
    if (index < size - pinned)
        panel.PinnedTopCount = pinned + 1;
    std::unique_ptr<OGLShape> shape = std::move(panel.Shapes[size_t(index)]);
    panel.Shapes.erase(panel.Shapes.begin() + index);
    panel.Shapes.push_back(std::move(shape));
    panel.SetModified(true);
    panel.update();
}

// Rechecks that the shape is listed and not hidden, since a menu action may fire after the list
// changed. It then enters single-edit mode with that shape alone selected.
void CanvasShapeCommands::PickShape(OGLShape* shape)
{
    if (panel.IndexOf(shape) < 0 || shape->Hidden)
        return;
    for (auto& s : panel.Shapes) {
        s->Selected = false;
        s->SingleEdit = false;
    }
    panel.CurrentShape = shape;
    shape->Selected = true;
    shape->SingleEdit = true;
    panel.SingleEditMode = true;
    panel.update();
    emit panel.editStateChanged();
}

void CanvasShapeCommands::ApplyFontToSelectedTexts(const ShapeFont& font, TColor color)
{
    bool changed = false;
    for (auto& s : panel.Shapes) {
        if (!s->Selected || !TOpenGLPanel::Shown(s.get()) || s->Kind() != ShapeKind::Text)
            continue;
        auto* text = static_cast<OGLTexture*>(s.get());
        text->SetCharset(font.Charset);
        text->SetFontStyle(font.Style);
        text->SetTextColor(color);
        text->SetFontName(font.Name);
        text->SetFontSize(font.Size);
        // The size is read back from the text, so the pixel height follows the size the shape kept
        // rather than the one requested; MeasureAgain then refreshes its measurements.
        ShapeFont shown = font;
        shown.Size = text->GetFontSize();
        text->SetFontHeight(-shown.PixelSize());
        text->MeasureAgain();
        changed = true;
    }
    if (changed)
        panel.SetModified(true);
    panel.update();
}

void CanvasShapeCommands::ApplyLineToSelection(TColor color, int width)
{
    bool changed = false;
    for (auto& s : panel.Shapes) {
        if (!s->Selected || !TOpenGLPanel::Shown(s.get()) || s->Kind() == ShapeKind::Text)
            continue;
        // Every kind other than text is treated as a two-point shape.
        auto* shape = static_cast<OGLTwoPointShape*>(s.get());
        shape->SetPenColor(color);
        shape->SetPenWidth(float(width));
        changed = true;
    }
    if (changed)
        panel.SetModified(true);
    panel.update();
}

void CanvasShapeCommands::ShowShapeMenu(int x, int y)
{
    // Only one shape menu exists at a time: the previous one is deleted before the new one,
    // parented to the panel, is stored.
    delete panel.ShapeMenu;
    auto* menu = new QMenu(&panel);
    panel.ShapeMenu = menu;
    int selected = 0;
    bool grouped = false;
    for (const auto& s : panel.Shapes) {
        if (s->Selected && TOpenGLPanel::Shown(s.get())) {
            ++selected;
            grouped = grouped || s->Grouped;
        }
    }
    // Ungroup is offered when any selected shape is grouped; grouping is offered only when two or
    // more are selected.
    if (grouped)
        menu->addAction(QStringLiteral("取消组合"), &panel, &TOpenGLPanel::UngroupClick);
    else if (selected > 1)
        menu->addAction(QStringLiteral("组合"), &panel, &TOpenGLPanel::GroupClick);
    if (panel.AnyShapeAt(x, y)) {
        if (panel.CurrentShape && TOpenGLPanel::Shown(panel.CurrentShape) &&
            panel.CurrentShape->Selected && panel.CurrentShape->Contains(x, y))
            menu->addAction(QStringLiteral("将当前图形置于顶层"), &panel,
                            &TOpenGLPanel::BringToTopClick);
        // By kind in the menu's order, each from the topmost down.
        static const ShapeKind kinds[] = {ShapeKind::Text, ShapeKind::Line, ShapeKind::Rectangle,
                                          ShapeKind::Ellipse, ShapeKind::SemiEllipse};
        static const char16_t* words[] = {u"文字 ", u"线段 ", u"矩形 ", u"椭圆 ", u"半圆 "};
        std::vector<OGLShape*> found[5];
        // Walks from the end of the list, the topmost shape, downward, so within each kind the
        // first entry is the topmost shape under the point.
        for (size_t i = panel.Shapes.size(); i-- > 0;) {
            OGLShape* s = panel.Shapes[i].get();
            if (!TOpenGLPanel::Shown(s) || !s->Contains(x, y))
                continue;
            for (size_t k = 0; k < 5; ++k) {
                if (s->Kind() == kinds[k])
                    found[k].push_back(s);
            }
        }
        // Switches to the select tool while remembering the previous one, which DeleteSelection
        // restores.
        if (panel.Tool != dtSelect) {
            panel.RememberedTool = panel.Tool;
            panel.Tool = dtSelect;
        }
        QMenu* shapes = menu->addMenu(QStringLiteral("通过当前点的图形有:"));
        for (size_t k = 0; k < 5; ++k) {
            for (size_t n = 0; n < found[k].size(); ++n) {
                OGLShape* shape = found[k][n];
                QAction* item =
                    shapes->addAction(QString::fromUtf16(words[k]) + QString::number(n + 1));
                item->setData(int(n + 1));
                QObject::connect(item, &QAction::triggered, &panel,
                                 [this, shape] { PickShape(shape); });
            }
        }
    }
    // The hook may add items before the popup; an empty menu is not shown.
    if (panel.OnShapeMenu)
        panel.OnShapeMenu(*menu);
    if (!menu->isEmpty())
        menu->popup(panel.mapToGlobal(QPoint(x, y)));
    panel.update();
    emit panel.editStateChanged();
}

void CanvasShapeCommands::MoveSelectionBy(int dx, int dy)
{
    for (auto& s : panel.Shapes) {
        if (s->Selected && TOpenGLPanel::Shown(s.get()))
            s->MoveBy(0, 0, dx, dy);
    }
    panel.SetModified(true);
    panel.update();
}

void CanvasShapeCommands::HideTopLine()
{
    // Scans from the top and hides only the topmost shown line, ending single edit if it was
    // current.
    for (size_t i = panel.Shapes.size(); i-- > 0;) {
        OGLShape* s = panel.Shapes[i].get();
        if (s->Kind() != ShapeKind::Line || !TOpenGLPanel::Shown(s))
            continue;
        s->Hidden = true;
        s->Selected = false;
        if (s == panel.CurrentShape) {
            access.EndSingleEdit();
            panel.CurrentShape = nullptr;
        }
        panel.SetModified(true);
        break;
    }
    panel.update();
    emit panel.editStateChanged();
}

void CanvasShapeCommands::DrawByKeypad(int digit)
{
    // The new segment continues the topmost shown line. Without one, or for 5 or a digit outside 1
    // to 9, nothing is drawn.
    OGLLine* start = nullptr;
    for (size_t i = panel.Shapes.size(); i-- > 0 && !start;) {
        if (panel.Shapes[i]->Kind() == ShapeKind::Line &&
            TOpenGLPanel::Shown(panel.Shapes[i].get()))
            start = static_cast<OGLLine*>(panel.Shapes[i].get());
    }
    // Each digit's direction: 8 gives (0, -1), 6 gives (1, 0), 1 gives (-1, 1).
    static const int dirX[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
    static const int dirY[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
    if (!start || digit < 1 || digit > 9 || digit == 5) {
        panel.update();
        return;
    }
    const QPoint s = start->GetP2();
    panel.PressPoint = s;
    const double z = panel.Context().ShapeZoom;
    const bool diagonal = dirX[digit] != 0 && dirY[digit] != 0;
    // Diagonals scale each axis by half the square root of 2, keeping the straight length. With
    // KeypadStep 10 at zoom 1, digit 6 moves 10 right, while digit 9 moves about 7.07 on each axis
    // before truncation.
    const double step = z * panel.KeypadStep * (diagonal ? std::sqrt(2.0) * 0.5 : 1.0);
    panel.CurrentPoint = QPoint(ShapeMath::Trunc(s.x() + dirX[digit] * step),
                                ShapeMath::Trunc(s.y() + dirY[digit] * step));
    // The new segment starts exactly where the last one ends.
    const QPoint a = start->GetZoomP2();
    // The end is converted back to zoom 1 to match the start, since AddZoomed takes zoom-1
    // geometry.
    const QPoint b = ShapeMath::PointerToZoom1(panel.CurrentPoint, z);
    access.AddZoomed(
        std::make_unique<OGLLine>(panel.Context(), a, b, panel.Pen.Color, float(panel.Pen.Width)));
    panel.SetModified(true);
    panel.update();
}
