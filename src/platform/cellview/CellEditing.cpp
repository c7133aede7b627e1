/*
 * Carries out the edits a TCell lets the user make on its cells: the in-cell text editor,
 * drop-down lists, check-box toggles and clearing the selection. Before a change it checks
 * editable and asks the view's handlers through signals whose int argument a handler may set to 0
 * to refuse. It then writes the document inside one undoRecord().applySheetIf call, so whatever
 * the handlers write with it lands in the same undo step. editCol, editRow and editSheet remember
 * the target cell between opening the editor or list and finishing it. commitEdit and dropPicked
 * drop the change when the sheet or cell has moved away in between.
 */
#include "platform/cellview/CellEditing.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPainter.h"
#include "platform/cellview/CellDropList.h"
#include "platform/cellview/CellViewAccess.h"
#include "platform/cellview/TCell.h"
#include "platform/picture/FontNames.h"

#include <QFontMetrics>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <utility>

CellEditing::CellEditing(TCell& cellView, CellViewAccess& viewAccess)
    : view(cellView), access(viewAccess), doc(*cellView.document())
{
}

// True only inside the sheet's axes, when the workbook's read-only property is 0 and the cell's
// input value is not 5; a negative col or row, as when there is no current cell, gives false.
bool CellEditing::editable(int col, int row) const
{
    const int s = access.sheetIndex();
    return col >= 0 && row >= 0 && col < access.colAxis().count() &&
           row < access.rowAxis().count() && doc.GetProperty(CellBook::WorkbookReadonly) == 0 &&
           doc.GetCellInput(col, row, s) != 5;
}

bool CellEditing::askAllowEdit(int col, int row)
{
    if (!editable(col, row))
        return false;
    // approve starts at 1, so the edit goes on unless a handler sets it to 0.
    int approve = 1;
    emit view.OnAllowEditCell(col, row, approve);
    return approve != 0;
}

QString CellEditing::storedText(int col, int row, int sheet) const
{
    // What was entered: the formula of a formula cell, not its value.
    const int s = sheet < 0 ? access.sheetIndex() : sheet;
    // An empty formula means a plain cell, whose string is then the entered text.
    const QString formula = doc.GetCellFormula(col, row, s);
    return formula.isEmpty() ? doc.GetCellString(col, row, s) : formula;
}

bool CellEditing::isEditing() const
{
    // The editor widget is shown only while an edit is open, so its visibility is the editing
    // state.
    return !view.editor()->isHidden();
}

bool CellEditing::startEdit(const QString& text, bool entry)
{
    // Refuses while an edit is already open, when there is no current cell, or when the current
    // cell's type is 4.
    if (isEditing() || view.GetCurrentCol() < 0 ||
        doc.GetCellType(view.GetCurrentCol(), view.GetCurrentRow(), access.sheetIndex()) == 4)
        return false;
    if (!askAllowEdit(view.GetCurrentCol(), view.GetCurrentRow()))
        return false;
    // Remembered now so commitEdit can later compare them with the current cell and sheet.
    editCol = view.GetCurrentCol();
    editRow = view.GetCurrentRow();
    editSheet = access.sheetIndex();
    const int s = editSheet;
    // Sized as the painter sizes cell texts, so the text does not jump when the edit starts.
    QFont font(FontNames::family(doc.GetFontName(doc.GetCellFont(editCol, editRow, s))));
    const double points = doc.GetCellFontSize(editCol, editRow, s);
    // Points to pixels at 96 dpi times the sheet's screen scale: 12 pt at scale 1.0 gives 12 * 96
    // / 72 = 16 px; at least 1 px, so a tiny scale never yields a zero size.
    font.setPixelSize(std::max(1, int(std::lround(points * 96 / 72 * doc.GetScreenScale(s)))));
    const int style = doc.GetCellFontStyle(editCol, editRow, s);
    font.setBold(style & 2);
    font.setItalic(style & 4);
    font.setUnderline(style & 8);
    view.editor()->setFont(font);
    // The text is loaded before placeEditor, which measures the editor's own text and font to size
    // it.
    view.editor()->start(text, entry);
    placeEditor();
    view.editor()->show();
    view.editor()->setFocus(Qt::OtherFocusReason);
    return true;
}

void CellEditing::placeEditor()
{
    // The editor covers the whole merged area of the edited cell, inset one pixel at the top and
    // left.
    const QRect m = access.selection().mergedArea(editCol, editRow);
    QRect r = access.viewRect(m.left(), m.top(), m.right(), m.bottom()).adjusted(1, 1, 0, 0);
    // The editor grows with its text to the right (one-line cells) and downwards, up to the
    // edge of the view, as in other spreadsheets.
    const QRect area = access.cellArea();
    const QFontMetrics metrics(view.editor()->font());
    const QStringList lines = view.editor()->toPlainText().split(QLatin1Char('\n'));
    // The document margin on both sides plus 6 px; with the 1 px margin CellEditor sets, that is 8
    // px.
    const int margins = 2 * int(view.editor()->document()->documentMargin()) + 6;
    const bool wrapped = doc.GetCellTextStyle(editCol, editRow, editSheet) == 2;
    if (!wrapped) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // Never narrower than the cell and never past the cell area's right edge: a 60 px cell
        // whose widest line is 150 px (158 with margins) and has 100 px left to the edge becomes
        // 100 px wide.
        r.setWidth(std::max(r.width(), std::min(widest + margins, area.right() - r.left())));
    }
    const int available = std::max(1, r.width() - margins);
    int count = 0;
    for (const QString& line : lines)
        count += std::max(1, (metrics.horizontalAdvance(line) + available - 1) / available);
    const int needed = count * metrics.lineSpacing() + margins;
    // Never shorter than the cell and capped at the cell area's bottom edge.
    r.setHeight(std::max(r.height(), std::min(needed, area.bottom() - r.top())));
    view.editor()->setGeometry(r);
}

void CellEditing::save()
{
    if (isEditing())
        commitEdit(CellEditor::Move::None);
}

void CellEditing::cancel()
{
    if (!isEditing())
        return;
    // Hidden first, so losing the focus does not finish the edit.
    view.editor()->hide();
    view.setFocus(Qt::OtherFocusReason);
}

void CellEditing::commitEdit(CellEditor::Move move)
{
    // committing makes a commit requested while this one is still running do nothing.
    if (!isEditing() || committing)
        return;
    committing = true;
    // Read before hiding, with line breaks already as CR LF.
    QString text = view.editor()->cellText();
    const int col = editCol;
    const int row = editRow;
    const int s = editSheet;
    // The editor goes first: a handler may open a dialog, which must not finish it twice.
    const bool hadFocus = view.editor()->hasFocus();
    view.editor()->hide();
    // Focus goes to the view only if the editor had it, so a commit caused by clicking another
    // widget leaves the focus there.
    if (hadFocus)
        view.setFocus(Qt::OtherFocusReason);
    if (s != access.sheetIndex() || col != view.GetCurrentCol() || row != view.GetCurrentRow()) {
        // The program moved away under the editor: the edit has no cell to go to.
        committing = false;
        return;
    }
    // The text and whatever the handler changes with it are one undo step.
    access.undoRecord().applySheetIf(
        s,
        [&] {
            int approve = 1;
            // The lambda returns false when the handler sets approve to 0, and then the text is
            // not written.
            emit view.OnEditFinish(text, approve);
            if (approve == 0)
                return false;
            // An unchanged text is not written again, so opening and leaving the editor rewrites
            // no cell.
            if (text != storedText(col, row, s))
                doc.SetCellString(col, row, s, text);
            return true;
        },
        TCell::tr("输入"));
    committing = false;
    // The move comes after the undo step is closed and committing is reset, and happens even when
    // the handler refused the text.
    access.moveAfterEdit(move);
}

void CellEditing::deleteSelection()
{
    if (view.GetCurrentCol() < 0 || doc.GetProperty(CellBook::WorkbookReadonly) != 0)
        return;
    const int s = access.sheetIndex();
    int c1, r1, c2, r2;
    view.GetSelectRange(c1, r1, c2, r2);
    QList<QPoint> cells;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            // A cell covered by a merge goes with the merge's first cell.
            int mc1, mr1, mc2, mr2;
            doc.GetMergeRange(c, r, s, mc1, mr1, mc2, mr2);
            // A cell is listed only when it and its merge's first cell are editable and it holds a
            // text or formula, so handlers are asked only about cells that would change.
            if (editable(c, r) && editable(mc1, mr1) && !storedText(c, r, s).isEmpty())
                cells.append(QPoint(c, r));
        }
    }
    int approve = 1;
    // Asked once, with the current cell, after the list is built; a refusal or an empty list stops
    // before any undo step.
    emit view.OnAllowDelCell(view.GetCurrentCol(), view.GetCurrentRow(), approve);
    if (approve == 0 || cells.isEmpty())
        return;
    // The texts and whatever the handlers change with them are one undo step.
    access.undoRecord().applySheetIf(
        s,
        [&] {
            for (const QPoint& cell : std::as_const(cells)) {
                int keep = 1;
                // Each listed cell is then offered to OnAllowClearCell; setting keep to 0 leaves
                // just that cell as it is.
                emit view.OnAllowClearCell(cell.x(), cell.y(), keep);
                if (keep != 0)
                    doc.SetCellString(cell.x(), cell.y(), s, QString());
            }
            return true;
        },
        TCell::tr("删除"));
}

void CellEditing::toggleCheckBox(int col, int row)
{
    if (!askAllowEdit(col, row))
        return;
    const int s = access.sheetIndex();
    const QString old = storedText(col, row, s);
    // Any text CellPainter::isChecked accepts becomes "0" and anything else "1", so the cell
    // always ends holding one of those two.
    const QString now = CellPainter::isChecked(old) ? QStringLiteral("0") : QStringLiteral("1");
    // The tick and whatever the handler's rules write with it are one undo step.
    access.undoRecord().applySheetIf(
        s,
        [&] {
            doc.SetCellString(col, row, s, now);
            // The handler runs after the new value is written and inside the same step, so it sees
            // the toggled cell.
            emit view.OnToggleCell(col, row);
            return true;
        },
        TCell::tr("勾选"));
}

void CellEditing::openDropList()
{
    const int s = access.sheetIndex();
    // Only a current cell of type 3 opens a list.
    if (view.GetCurrentCol() < 0 ||
        doc.GetCellType(view.GetCurrentCol(), view.GetCurrentRow(), s) != 3)
        return;
    // An open editor is committed first, without moving, so its text is not lost under the popup.
    save();
    if (!askAllowEdit(view.GetCurrentCol(), view.GetCurrentRow()))
        return;
    // Items are separated by CR LF; empty items, such as one after a trailing CR LF, are dropped,
    // and no list opens when none remain.
    QStringList items = doc.GetDroplistCellItemString(view.GetCurrentCol(), view.GetCurrentRow(), s)
                            .split(QStringLiteral("\r\n"));
    items.removeAll(QString());
    if (items.isEmpty())
        return;
    // Remembered for dropPicked, which takes the pick for this cell.
    editCol = view.GetCurrentCol();
    editRow = view.GetCurrentRow();
    editSheet = s;
    const QRect r = view.cellRect(view.GetCurrentCol(), view.GetCurrentRow());
    access.dropList().setFont(view.font());
    // The cell's rectangle is mapped to global coordinates for the popup; the cell's string, not
    // its formula, preselects an equal item.
    access.dropList().popup(items, doc.GetCellString(view.GetCurrentCol(), view.GetCurrentRow(), s),
                            QRect(view.mapToGlobal(r.topLeft()), r.size()));
}

void CellEditing::dropPicked(const QString& text)
{
    // Focus returns to the view whether or not the pick is taken.
    view.setFocus(Qt::OtherFocusReason);
    const int s = access.sheetIndex();
    // The pick is dropped when the sheet changed since the list opened or the cell is no longer
    // editable; unlike commitEdit, the current column and row are not compared.
    if (editSheet != s || !editable(editCol, editRow))
        return;
    const int col = editCol;
    const int row = editRow;
    access.undoRecord().applySheetIf(
        s,
        [&] {
            if (storedText(col, row, s) != text)
                doc.SetCellString(col, row, s, text);
            // Cleared before the handler runs; refuseChange inside the handler sets it, and
            // std::exchange reads and resets it in one step, so a refused pick returns false and
            // the flag is false again afterwards.
            refused = false;
            emit view.OnDropCellSelected(col, row);
            return !std::exchange(refused, false);
        },
        TCell::tr("选择"));
}
