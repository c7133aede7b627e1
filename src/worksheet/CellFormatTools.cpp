/*
 * Runs the cell-formatting and text-insertion commands of a worksheet window against the document
 * of the host's cell view. Each format command first reads the current cell to fill its dialog. On
 * OK it hands a per-cell lambda to formatSelection, which applies it across the selection as one
 * named undo step, then repaints and marks the window modified. The insertion commands share
 * appendChosen, which adds the dialog's choice to the current cell through the host. A cancelled
 * dialog or a missing current cell ends a command before anything changes.
 */
#include "worksheet/CellFormatTools.h"

#include "core/CellNoteProps.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/picture/Picture.h"
#include "worksheet/DocumentHost.h"
#include "worksheet/TFormCellAlign.h"
#include "worksheet/TFormCellBgGraphic.h"
#include "worksheet/TFormShowSysDoc.h"
#include "worksheet/TformFrequentWords.h"
#include "worksheet/TformSpecialChar.h"

#include <QFileInfo>

namespace {

// Bit flags of a cell's font style; bold with underline is 2 + 8 = 10.
constexpr int bold = 2;
constexpr int italic = 4;
constexpr int underline = 8;

} // namespace

CellFormatTools::CellFormatTools(DocumentHost& host) : host(host) {}

CellDocument& CellFormatTools::doc() const
{
    // Every command reaches the document through the host's cell view at the moment of the call.
    return *host.HostCell()->document();
}

bool CellFormatTools::currentCell(int& col, int& row) const
{
    const TCell& cell = *host.HostCell();
    col = cell.GetCurrentCol();
    row = cell.GetCurrentRow();
    // A negative column or row means there is no current cell.
    return col >= 0 && row >= 0;
}

void CellFormatTools::formatSelection(
    const char* caption, const std::function<void(int col, int row, int sheet)>& format)
{
    TCell& cell = *host.HostCell();
    int col1, row1, col2, row2;
    cell.GetSelectRange(col1, row1, col2, row2);
    // A negative start of the range means nothing is selected.
    if (col1 < 0 || row1 < 0)
        return;
    CellDocument& d = doc();
    const int sheet = d.GetCurSheet();
    // In full edit every selected cell is formatted; otherwise read-only cells are skipped.
    const bool all = host.HostFullEdit();
    // The loop runs inside ApplyToRange so all its changes form one undo step under caption. Both
    // bounds of the range are inclusive.
    cell.ApplyToRange(
        col1, row1, col2, row2,
        [&] {
            for (int c = col1; c <= col2; ++c)
                for (int r = row1; r <= row2; ++r)
                    if (all || !CellNoteProps::IsReadOnlyCell(d, sheet, c, r))
                        format(c, r, sheet);
        },
        QString::fromUtf8(caption));
    cell.Invalidate();
    host.SetModified(true);
}

void CellFormatTools::ActionCellFontExecute()
{
    TCell& cell = *host.HostCell();
    CellDocument& d = doc();
    const int col = cell.GetCurrentCol();
    const int row = cell.GetCurrentRow();
    const int sheet = d.GetCurSheet();
    if (col < 0 || row < 0)
        return;
    FontChoice initial;
    // The dialog opens on the current cell's font, style flags, size and colour.
    initial.font.setFamily(d.GetFontName(d.GetCellFont(col, row, sheet)));
    const int style = d.GetCellFontStyle(col, row, sheet);
    initial.font.setBold(style & bold);
    initial.font.setItalic(style & italic);
    initial.font.setUnderline(style & underline);
    initial.font.setPointSizeF(d.GetCellFontSize(col, row, sheet));
    initial.color = QColor::fromRgb(d.GetColor(d.GetCellTextColor(col, row, sheet)));
    const std::optional<FontChoice> chosen =
        Prompt::current().font(initial, host.DialogParent(), QStringLiteral("字体"));
    if (!chosen)
        return;
    // The chosen family and colour become document indexes once, before the loop, and every
    // selected cell shares them.
    const int font = d.FindFontIndex(chosen->font.family(), 1);
    // The flags occupy separate bits, so their sum equals their OR; bold plus italic gives 6.
    const int newStyle = (chosen->font.bold() ? bold : 0) + (chosen->font.italic() ? italic : 0) +
                         (chosen->font.underline() ? underline : 0);
    // A size such as 10.5 stays as chosen.
    const double size = chosen->font.pointSizeF();
    const int color = d.FindColorIndex(chosen->color.rgb(), 1);
    formatSelection("字体", [&](int c, int r, int s) {
        d.SetCellFont(c, r, s, font);
        d.SetCellFontStyle(c, r, s, newStyle);
        // Qt reports a point size of -1 for a font sized in pixels; in that case each cell keeps
        // its own size.
        if (size > 0)
            d.SetCellFontSize(c, r, s, size);
        d.SetCellTextColor(c, r, s, color);
    });
}

void CellFormatTools::ActionCellBgColorExecute()
{
    CellDocument& d = doc();
    int col, row;
    if (!currentCell(col, row))
        return;
    const int current = d.GetCellBackColor(col, row, d.GetCurSheet());
    // A negative index means the cell has no background colour, so the dialog starts on white.
    const QColor initial = current < 0 ? QColor(Qt::white) : QColor::fromRgb(d.GetColor(current));
    const std::optional<QColor> chosen =
        Prompt::current().color(initial, host.DialogParent(), QStringLiteral("背景颜色"));
    if (!chosen)
        return;
    const int color = d.FindColorIndex(chosen->rgb(), 1);
    formatSelection("背景颜色", [&](int c, int r, int s) { d.SetCellBackColor(c, r, s, color); });
}

void CellFormatTools::ActionAlignStyleExecute()
{
    CellDocument& d = doc();
    int col, row;
    if (!currentCell(col, row))
        return;
    const int sheet = d.GetCurSheet();
    TFormCellAlign dialog(host.DialogParent());
    dialog.ShowCell(d.GetCellAlign(col, row, sheet), d.GetCellTextStyle(col, row, sheet),
                    d.GetCellTextOrientation(col, row, sheet));
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    // Only what was changed in the dialog is applied: the other settings of each cell stay.
    const bool align = dialog.AlignmentChanged();
    const bool textStyle = dialog.TextStyleChanged();
    const bool orientation = dialog.TextOrientationChanged();
    if (!align && !textStyle && !orientation)
        return;
    formatSelection("对齐方式", [&](int c, int r, int s) {
        if (align)
            d.SetCellAlign(c, r, s, dialog.AlignmentFor(d.GetCellAlign(c, r, s)));
        if (textStyle)
            d.SetCellTextStyle(c, r, s, dialog.TextStyle());
        if (orientation)
            d.SetCellTextOrientation(c, r, s, dialog.TextOrientation());
    });
}

void CellFormatTools::ActionCellGraphicExecute()
{
    TCell& cell = *host.HostCell();
    CellDocument& d = doc();
    const int col = cell.GetCurrentCol();
    const int row = cell.GetCurrentRow();
    if (col < 0 || row < 0)
        return;
    TFormCellBgGraphic dialog(host.DialogParent());
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    const QString path = dialog.SelectedPath();
    // An empty path or one that is not an existing file ends the command silently.
    if (!QFileInfo(path).isFile())
        return;
    // The picture is tried before it reaches the document, so an unreadable file never becomes a
    // document image.
    if (Picture::fromFile(path).isNull()) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("无法读取图片文件“%1”。").arg(QFileInfo(path).fileName()),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    const int sheet = d.GetCurSheet();
    // Adding the image and placing it form one undo step on the current cell only. A negative
    // index from AddImage leaves the cell as it was.
    cell.ApplyToRange(
        col, row, col, row,
        [&] {
            const int index = d.AddImage(path);
            if (index >= 0)
                d.SetCellImage(col, row, sheet, index, dialog.Style(), dialog.Horizontal(),
                               dialog.Vertical());
        },
        QStringLiteral("插入图片"));
    cell.Invalidate();
    host.SetModified(true);
}

void CellFormatTools::appendChosen(QDialog& dialog, const std::function<QString()>& chosen)
{
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    const QString text = chosen();
    // An empty choice appends nothing.
    if (!text.isEmpty())
        host.AppendText(text);
}

void CellFormatTools::actSpecialCharExecute()
{
    TformSpecialChar dialog(host.DialogParent());
    appendChosen(dialog, [&dialog] { return dialog.Selected(); });
}

void CellFormatTools::InsertPhrase()
{
    TformFrequentWords dialog(host.DialogParent());
    appendChosen(dialog, [&dialog] { return dialog.Selected(); });
}

void CellFormatTools::ActionLinkSysDocExecute()
{
    TCell& cell = *host.HostCell();
    const int col = cell.GetCurrentCol();
    const int row = cell.GetCurrentRow();
    if (col < 0 || row < 0)
        return;
    // A read-only current cell is refused here, whether or not full edit is on.
    if (CellNoteProps::IsReadOnlyCell(doc(), doc().GetCurSheet(), col, row)) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("当前选中的单元格只读，不能引入资料。"), MessageKind::Error,
                       MessageButton::OK);
        return;
    }
    TFormShowSysDoc dialog(host.DialogParent());
    // The dialog loads the documents when it is built. A failed load is reported with the dialog's
    // own error text, and the dialog is not shown.
    if (!dialog.Loaded()) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("无法读取常用文档资料。\n") + dialog.ErrorText(),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    appendChosen(dialog, [&dialog] { return dialog.TextToInsert(); });
}
