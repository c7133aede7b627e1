/*
 * Carries out a worksheet's formatting, line, mark, clearing and zoom commands on the current
 * selection. Each change goes through changeSheet, which applies it to the current sheet as one
 * undo step under a caption, repaints and marks the target modified. Outside full-edit mode,
 * per-cell changes skip the cells the notes mark read-only. Line changes over a whole range are
 * refused with a message naming the first read-only cell. Clearing pictures or contents also
 * removes the project's cell drawings in the same undo step.
 */
#include "WorksheetCommands.h"

#include "CellDrawingMoves.h"
#include "CellNoteProps.h"
#include "MessageBox.h"
#include "WorksheetTarget.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Sides of a cell.
constexpr int leftSide = 0;
constexpr int topSide = 1;
constexpr int rightSide = 2;
constexpr int bottomSide = 3;
// Line kinds of a range.
constexpr int slashKind = 6;
constexpr int backslashKind = 7;

// Zoom keeps both the screen scale and the print scale within these bounds.
constexpr double minScale = 0.1;
constexpr double maxScale = 10.0;
constexpr int maxFontSize = 4096;

} // namespace

// References are stored, so target must outlive this object, and TargetCell must return a cell
// that has a document.
WorksheetCommands::WorksheetCommands(WorksheetTarget& target, bool fullEdit)
    : target(target), cell(*target.TargetCell()), doc(*cell.document()), fullEdit(fullEdit)
{
}

int WorksheetCommands::FontStyleValue(bool bold, bool italic, bool underline)
{
    // The flags add up: bold with underline gives 2 + 8 = 10, and none gives 0.
    return (bold ? 2 : 0) + (italic ? 4 : 0) + (underline ? 8 : 0);
}

int WorksheetCommands::AlignmentValue(bool left, bool hCentre, bool right, bool top, bool vCentre,
                                      bool bottom)
{
    // At most one flag counts per axis, the first true one in the order given. Right with vertical
    // centre gives 2 + 32 = 34.
    const int horizontal = left ? 1 : hCentre ? 4 : right ? 2 : 0;
    const int vertical = top ? 8 : vCentre ? 32 : bottom ? 16 : 0;
    return horizontal + vertical;
}

int WorksheetCommands::FontSizeValue(const QString& text)
{
    bool ok = false;
    // "12" gives 12, while "0", "4097", "12.5" and "" give 0, which callers treat as invalid.
    const int size = text.trimmed().toInt(&ok, 10);
    return ok && size >= 1 && size <= maxFontSize ? size : 0;
}

WorksheetCommands::Selection WorksheetCommands::selection() const
{
    Selection s;
    cell.GetSelectRange(s.col1, s.row1, s.col2, s.row2);
    return s;
}

bool WorksheetCommands::writable(int col, int row, int sheet) const
{
    return fullEdit || !CellNoteProps::IsReadOnlyCell(doc, sheet, col, row);
}

void WorksheetCommands::changeSheet(const char* caption, const std::function<void()>& change)
{
    // The captions are UTF-8 narrow literals, hence the conversion.
    cell.applySheet(doc.GetCurSheet(), change, QString::fromUtf8(caption));
    cell.Invalidate();
    target.SetModified(true);
}

template <typename Fn>
void WorksheetCommands::forWritable(Fn&& visit) const
{
    // The cells are visited column by column, top to bottom within each column.
    const Selection s = selection();
    if (!s.valid())
        return;
    const int sheet = doc.GetCurSheet();
    for (int c = s.col1; c <= s.col2; ++c)
        for (int r = s.row1; r <= s.row2; ++r)
            if (writable(c, r, sheet))
                visit(c, r, sheet);
}

template <typename Fn>
void WorksheetCommands::eachWritable(const char* caption, Fn&& change)
{
    // An empty selection changes nothing: no undo step is made and the modified flag is not set.
    if (selection().valid())
        changeSheet(caption, [&] { forWritable(change); });
}

void WorksheetCommands::SetFontStyle(int style)
{
    eachWritable("字形", [&](int c, int r, int s) { doc.SetCellFontStyle(c, r, s, style); });
}

void WorksheetCommands::SetTextWrap(bool wrap)
{
    const int style = wrap ? 2 : 1;
    eachWritable("折行显示", [&](int c, int r, int s) { doc.SetCellTextStyle(c, r, s, style); });
}

void WorksheetCommands::SetAlignment(int align)
{
    eachWritable("对齐方式", [&](int c, int r, int s) { doc.SetCellAlign(c, r, s, align); });
}

void WorksheetCommands::SetFontName(const QString& name)
{
    if (name.isEmpty())
        return;
    const int font = doc.FindFontIndex(name, 1);
    // A font name the document cannot find leaves the cells unchanged, without a message.
    if (font < 0)
        return;
    eachWritable("字体", [&](int c, int r, int s) { doc.SetCellFont(c, r, s, font); });
}

bool WorksheetCommands::SetFontSize(const QString& text)
{
    const int size = FontSizeValue(text);
    // The size is checked before any change, so a rejected entry leaves the sheet and its undo
    // history untouched.
    if (size == 0) {
        ShowMessageBox(QString(), QStringLiteral("字号必须是1到4096之间的整数。"),
                       MessageKind::Error, MessageButton::OK);
        return false;
    }
    eachWritable("字号", [&](int c, int r, int s) { doc.SetCellFontSize(c, r, s, size); });
    return true;
}

bool WorksheetCommands::allowRange(const Selection& s, bool diagonal) const
{
    if (fullEdit)
        return true;
    const int sheet = doc.GetCurSheet();
    // The search stops at the first read-only cell in column order, and the message names it
    // together with the selection's corners.
    for (int c = s.col1; c <= s.col2; ++c) {
        for (int r = s.row1; r <= s.row2; ++r) {
            if (!CellNoteProps::IsReadOnlyCell(doc, sheet, c, r))
                continue;
            const QString text =
                diagonal ? QStringLiteral("你的选择区域包含只读区域，不能在这个选择区域内画斜线。"
                                          "\n\r如果需要在只读区域内画斜线，必须选择完全编辑模式。")
                         : QStringLiteral("你的选择区域包含只读区域，不能在这个选择区域内修改网格"
                                          "线或者框线。\n\r如果需要在只读区域内修改网格线或者框"
                                          "线，必须选择完全编辑模式。");
            const QString detail =
                QStringLiteral("选择区域范围：(%1,%2),(%3,%4),当前检测到只读单元格:(%5,%6)")
                    .arg(s.col1)
                    .arg(s.row1)
                    .arg(s.col2)
                    .arg(s.row2)
                    .arg(c)
                    .arg(r);
            ShowMessageBox(QString(), text, MessageKind::Error, MessageButton::OK, detail);
            return false;
        }
    }
    return true;
}

bool WorksheetCommands::DrawLines(DrawItem item, int lineStyle)
{
    const Selection s = selection();
    if (!s.valid())
        return false;
    switch (item) {
    case DrawGrid:
        // Each writable cell gets all four sides, and read-only cells are skipped one by one.
        eachWritable("画网格线", [&](int c, int r, int sh) {
            for (int side = leftSide; side <= bottomSide; ++side)
                doc.SetCellBorder(c, r, sh, side, lineStyle);
        });
        return true;
    case DrawFrame: {
        const int sheet = doc.GetCurSheet();
        // Only the outer edges are drawn: top and bottom on the first and last rows, left and
        // right on the first and last columns. A one-row selection gets both top and bottom on
        // that row.
        changeSheet("画框线", [&] {
            for (int c = s.col1; c <= s.col2; ++c) {
                doc.SetCellBorder(c, s.row1, sheet, topSide, lineStyle);
                doc.SetCellBorder(c, s.row2, sheet, bottomSide, lineStyle);
            }
            for (int r = s.row1; r <= s.row2; ++r) {
                doc.SetCellBorder(s.col1, r, sheet, leftSide, lineStyle);
                doc.SetCellBorder(s.col2, r, sheet, rightSide, lineStyle);
            }
        });
        return true;
    }
    case DrawTop:
    case DrawBottom:
    case DrawLeft:
    case DrawRight: {
        static constexpr int sides[] = {topSide, bottomSide, leftSide, rightSide};
        // The item's offset from DrawTop picks the side, so the table must follow the order
        // DrawTop, DrawBottom, DrawLeft and DrawRight have in the enum. DrawLeft is offset 2,
        // which gives leftSide.
        const int side = sides[item - DrawTop];
        eachWritable("画线",
                     [&](int c, int r, int sh) { doc.SetCellBorder(c, r, sh, side, lineStyle); });
        return true;
    }
    case DrawSlash:
    case DrawBackslash: {
        // A diagonal spans the whole range, so a single read-only cell refuses it.
        if (!allowRange(s, true))
            return false;
        const int kind = item == DrawSlash ? slashKind : backslashKind;
        changeSheet("画斜线",
                    [&] { doc.DrawGridLine(s.col1, s.row1, s.col2, s.row2, kind, lineStyle, -1); });
        return true;
    }
    }
    // Reached only by an item no case lists, which is reported as not done.
    return false;
}

bool WorksheetCommands::ClearLines(ClearItem item)
{
    const Selection s = selection();
    if (!s.valid())
        return false;
    // The item's value goes to the document as the line kind, so ClearItem's values must equal the
    // document's kinds.
    const int kind = int(item);
    if (item >= ClearLeft && item <= ClearBottom) {
        // Side lines are cleared one cell at a time, so read-only cells are skipped rather than
        // refused.
        eachWritable("抹线", [&](int c, int r, int) { doc.ClearGridLine(c, r, c, r, kind); });
        return true;
    }
    // Every other item clears the whole range at once, so any read-only cell refuses it. Only the
    // slash items get the message about diagonals.
    if (!allowRange(s, item == ClearSlash || item == ClearBackslash))
        return false;
    changeSheet("抹线", [&] { doc.ClearGridLine(s.col1, s.row1, s.col2, s.row2, kind); });
    return true;
}

void WorksheetCommands::PlaceMark(bool circle)
{
    const int index = circle ? target.CircleMarkIndex() : target.TriangleMarkIndex();
    const int col = cell.GetCurrentCol();
    const int row = cell.GetCurrentRow();
    // A mark index outside the document's images, or no current cell, leaves the sheet unchanged.
    if (index < 0 || index >= doc.GetImageCount() || col < 0 || row < 0)
        return;
    const int sheet = doc.GetCurSheet();
    changeSheet(circle ? "画圆" : "画三角",
                [&] { doc.SetCellImage(col, row, sheet, index, 1, 1, 1); });
}

void WorksheetCommands::AppendMark(const QString& mark)
{
    target.AppendText(mark);
}

void WorksheetCommands::ClearPictures()
{
    const Selection s = selection();
    if (!s.valid())
        return;
    clearImagesWith("清除单元格图像",
                    [&](int c, int r, int sheet) { doc.SetCellImage(c, r, sheet, -1, 0, 0, 0); });
}

template <typename Fn>
void WorksheetCommands::clearImagesWith(const char* caption, Fn&& change)
{
    const ProjectFile* project = target.TargetProject();
    // Without a project there are no drawings to move, so only the cells change.
    if (!project) {
        eachWritable(caption, change);
        return;
    }
    // A cell's drawing goes with its picture, in the same undo step, so undo brings both.
    auto moves = std::make_unique<CellDrawingMoves>(*project, target.TargetPt());
    // Drawings are gathered for the same writable cells the change will touch.
    forWritable([&](int c, int r, int sheet) { moves->RemoveCell(sheet, c, r); });
    CellDrawingMoves::Apply(std::move(moves), cell, QString::fromUtf8(caption), [&] {
        eachWritable(caption, change);
        return true;
    });
}

void WorksheetCommands::ClearContents()
{
    const Selection s = selection();
    if (!s.valid())
        return;
    // Any answer but Yes leaves the cells unchanged.
    if (ShowMessageBox(QStringLiteral("确认"),
                       QStringLiteral("将要清除所选择单元格的所有内容，是否继续？"),
                       MessageKind::Confirmation,
                       MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
        return;
    // A cleared value takes its verdict and mark with it, as deleting does, in the same step.
    clearImagesWith("清除单元格内容", [&](int c, int r, int sh) {
        // The verdict is cleared before the text and the mark of the same cell.
        target.ClearVerdict(c, r, sh);
        doc.SetCellString(c, r, sh, QString());
        doc.SetCellImage(c, r, sh, -1, 0, 0, 0);
    });
}

void WorksheetCommands::Zoom(double factor)
{
    const double screen = target.GetZoom() * factor;
    const double print = target.GetPrintScale() * factor;
    const auto inRange = [](double scale) { return scale >= minScale && scale <= maxScale; };
    // Both scales move together or not at all. With a zoom of 1.0, a print scale of 0.8 and a
    // factor of 0.1, the print scale would be 0.08, below 0.1, so neither changes.
    if (!inRange(screen) || !inRange(print))
        return;
    target.SetZoom(screen);
    target.SetPrintScale(print);
}

void WorksheetCommands::StepFontSizes(int step)
{
    // One undo group wraps a change for every sheet, so a single undo reverts all of them. The
    // inner steps carry no caption of their own.
    cell.beginUndoGroup(QString::fromUtf8(step > 0 ? "增大工作表字体" : "减小工作表字体"));
    for (int sheet = 0; sheet < doc.GetTotalSheets(); ++sheet) {
        cell.applySheet(
            sheet,
            [&] {
                for (int c = 0; c < doc.GetCols(sheet); ++c) {
                    for (int r = 0; r < doc.GetRows(sheet); ++r) {
                        // The fraction is dropped before the step and the result is clamped to 1
                        // to 4096. So 10.5 with step 1 gives 11, and 1 with step -1 stays 1.
                        const double size = std::trunc(doc.GetCellFontSize(c, r, sheet)) + step;
                        doc.SetCellFontSize(c, r, sheet,
                                            std::clamp(size, 1.0, double(maxFontSize)));
                    }
                }
            },
            QString());
    }
    cell.endUndoGroup();
    cell.Invalidate();
    // A preview is never saved: its change is not an edit.
    if (target.TargetMode() == 1)
        target.SetModified(true);
}
