#pragma once

#include "drawing/ShapeTypes.h"

#include <memory>

class OGLShape;
class CanvasAccess;
class TOpenGLPanel;
struct ShapeFont;

// The commands on the shapes of a drawing canvas: deleting, the internal clipboard,
// selecting all, grouping, the stacking order, the font and line of the selection, the
// right-button shape menu, nudging and drawing by the keypad.
class CanvasShapeCommands
{
public:
    CanvasShapeCommands(TOpenGLPanel& panel, CanvasAccess& access) : panel(panel), access(access) {}

    void DeleteSelection();
    void CutSelection();
    void CopySelection();
    void PasteClipboard();
    void SelectAll();
    void GroupClick();
    void UngroupClick();
    void BringToTopClick();
    void PickShape(OGLShape* shape);
    void ApplyFontToSelectedTexts(const ShapeFont& font, TColor color);
    void ApplyLineToSelection(TColor color, int width);
    void ShowShapeMenu(int x, int y);
    void MoveSelectionBy(int dx, int dy);
    void HideTopLine();
    void DrawByKeypad(int digit);

private:
    std::unique_ptr<OGLShape> CopyOf(const OGLShape& shape) const;
    void FillClipboard(bool cut);

    TOpenGLPanel& panel;
    CanvasAccess& access;
};
