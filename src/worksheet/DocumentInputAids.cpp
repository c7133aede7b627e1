/*
 * Supplies the worksheet window's input helpers: a date calendar, corner buttons for remarks and
 * samples, a special-remark action, and edit rules that cell-widget events pass through. The
 * constructor builds them on the window and connects the cell widget's delete, clear, selection
 * and toggle signals. A selection change hides the calendar, places the buttons, refills drop-down
 * items, writes a checked box's value and reopens the calendar on a date cell. Edits, pastes,
 * drops and clears are decided by rules, which is built on the window's document with hooks that
 * call back into the window. Before each edit or paste, the sign settings are copied from the
 * window into rules.
 */
#include "worksheet/DocumentInputAids.h"

#include "core/CellFilePassword.h"
#include "core/CellNoteProps.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "platform/cell/CellBook.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "worksheet/CellSampleStore.h"
#include "worksheet/ProjectPropertyStep.h"
#include "worksheet/RemarkLibrary.h"
#include "worksheet/SelectionRules.h"
#include "worksheet/TformAddRemarkConfirm.h"
#include "worksheet/TformCellRemarks.h"
#include "worksheet/TformCellSample.h"
#include "worksheet/TformDocument.h"
#include "worksheet/TformMultiCellRemark.h"
#include "worksheet/WorksheetTemplate.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace {

// This settings section and key hold the last date picked in the calendar, stored as ISO text, and
// CalendarDate reads it back.
const QString sysProperty = QStringLiteral("SysProperty");
const QString lastSelectedDate = QStringLiteral("LastSelectedDate");

// Each corner button is a 47 by 19 child of the window, so it floats above the sheet. It stays
// hidden until ShowCellButtons moves and shows it.
QPushButton* cornerButton(QWidget* parent, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->resize(47, 19);
    button->hide();
    return button;
}

} // namespace

// makeHooks runs while rules is being constructed. Its lambdas capture this but read window only
// when they are called, not during construction.
DocumentInputAids::DocumentInputAids(TformDocument* window)
    : QObject(window), window(window), rules(*window->docCell->document(), makeHooks())
{
    // docCell is the calendar's key target, so a key typed while the calendar shows closes it and
    // reaches the sheet.
    calPicker = new DatePopup(window, window->docCell);
    connect(calPicker, &QCalendarWidget::clicked, this, &DocumentInputAids::calPickerClick);
    // Placed beside its cell: the cell moves away under it when the sheet scrolls.
    for (QScrollBar* bar :
         {window->docCell->horizontalScrollBar(), window->docCell->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, calPicker, &QWidget::hide);
    btnRemarks = cornerButton(window, QStringLiteral("评语..."));
    btnCellSample = cornerButton(window, QStringLiteral("示范..."));
    connect(btnRemarks, &QPushButton::clicked, this, &DocumentInputAids::btnRemarksClick);
    connect(btnCellSample, &QPushButton::clicked, this, &DocumentInputAids::actCellSampleExecute);
    // This action has no shortcut. Context menu number 1500 calls actSetSpecRemarksExecute
    // directly instead of triggering it.
    actSetSpecRemarks = new QAction(QStringLiteral("设置专用评语(&Z)..."), window);
    actSetSpecRemarks->setObjectName(QStringLiteral("actSetSpecRemarks"));
    connect(actSetSpecRemarks, &QAction::triggered, this,
            &DocumentInputAids::actSetSpecRemarksExecute);

    TCell* cell = window->docCell;
    // Finishing an edit and picking from a list reach this object through the window's
    // handlers.
    connect(cell, &TCell::OnAllowDelCell, this, &DocumentInputAids::docCellAllowDelCell);
    connect(cell, &TCell::OnAllowClearCell, this, &DocumentInputAids::docCellAllowClearCell);
    connect(cell, &TCell::OnSelChanged, this, &DocumentInputAids::docCellSelChanged);
    connect(cell, &TCell::OnToggleCell, this, &DocumentInputAids::docCellToggleCell);
    // Another sheet (picked, appended or cloned) has its own remark and sample cells.
    connect(cell->document(), &CellDocument::currentSheetChanged, this, [this, cell](int) {
        // The calendar's cell belongs to the previous sheet, so the calendar is closed. The
        // buttons are then re-placed for the current cell on the new sheet.
        calPicker->hide();
        ShowCellButtons(cell->GetCurrentCol(), cell->GetCurrentRow());
    });
}

CellEditRules::Hooks DocumentInputAids::makeHooks()
{
    CellEditRules::Hooks hooks;
    // This is the only hook that returns a value, and it passes back the window judge's answer
    // unchanged.
    hooks.confirmValue = [this](int col, int row, int sheet, const QString& text) {
        return this->window->Judge().ConfirmValue(col, row, sheet, text);
    };
    // The warning was asked before; an empty text clears the verdict.
    hooks.evaluate = [this](int col, int row, int sheet, const QString& text) {
        this->window->EvaluateCellValue(col, row, sheet, text, !text.isEmpty());
    };
    hooks.isUnqualifiedWord = [this](int, int, int, const QString& value) {
        this->window->IsUnqualifiedWord(value);
    };
    hooks.askPropertyUpdate = [this](int col, int row, int sheet, const QString& value) {
        AskPropertyUpdate(col, row, sheet, value);
    };
    hooks.learnRemark = [this](int col, int row, const QString& text) {
        LearnRemark(col, row, text);
    };
    // Each rule that changes the document marks the window modified through this hook.
    hooks.setModified = [this] { this->window->SetModified(true); };
    return hooks;
}

// Editing requires window mode 1 and a workbook that is not read-only. It gates pasting, ticking,
// the corner buttons and the drop-down refill.
bool DocumentInputAids::Editing() const
{
    return window->GetMode() == 1 &&
           window->docCell->document()->GetProperty(CellBook::WorkbookReadonly) == 0;
}

void DocumentInputAids::docCellEditFinish(QString& text, int& approve)
{
    CellDocument& doc = *window->docCell->document();
    // The sign settings are read when the window is made, after this object.
    rules.fillSigned = window->fillSigned;
    rules.fillSignNewLine = window->fillSignNewLine;
    // editApproval holds 1 while the rules run, then takes the rules' answer, which is also handed
    // back to the widget through approve.
    window->editApproval = 1;
    approve = rules.EditFinish(window->docCell->GetCurrentCol(), window->docCell->GetCurrentRow(),
                               doc.GetCurSheet(), text);
    window->editApproval = approve;
}

void DocumentInputAids::PasteText(const QString& text, const QString& caption)
{
    TCell* cell = window->docCell;
    CellDocument& doc = *cell->document();
    const int col = cell->GetCurrentCol();
    const int row = cell->GetCurrentRow();
    // A negative column or row means there is no current cell, and in that case the paste is
    // dropped without a message.
    if (col < 0 || row < 0 || !Editing())
        return;
    rules.fillSigned = window->fillSigned;
    rules.fillSignNewLine = window->fillSignNewLine;
    const int sheet = doc.GetCurSheet();
    bool pasted = false;
    cell->applySheetIf(
        sheet,
        [&] {
            // pasted records whether the rules took the text, and the modified mark below follows
            // it.
            pasted = rules.PasteText(col, row, sheet, text) != 0;
            return pasted;
        },
        caption);
    if (pasted)
        window->SetModified(true);
}

void DocumentInputAids::docCellDropCellSelected(int col, int row)
{
    TCell* cell = window->docCell;
    // When the rules answer 0 for the picked item, the widget is told to refuse the change.
    if (rules.DropCellSelected(col, row, cell->document()->GetCurSheet()) == 0)
        cell->RefuseChange();
}

void DocumentInputAids::docCellAllowDelCell(int, int, int& approve)
{
    // The widget clears the cells; each one is asked below.
    approve = 1;
}

void DocumentInputAids::docCellAllowClearCell(int col, int row, int& approve)
{
    // Each cell the widget is about to clear gets its own answer from the rules for the current
    // sheet.
    approve = rules.AllowClearCell(col, row, window->docCell->document()->GetCurSheet());
}

void DocumentInputAids::docCellToggleCell(int col, int row)
{
    // Runs inside the tick's undo step, so its undo takes back what the rules wrote.
    CellDocument& doc = *window->docCell->document();
    if (col < 0 || row < 0 || !Editing())
        return;
    // Only a toggle that made the rules write something causes a redraw and marks the window
    // modified.
    if (SelectionRules::CheckBoxToggled(doc, doc.GetCurSheet(), col, row)) {
        window->docCell->Invalidate();
        window->SetModified(true);
    }
}

void DocumentInputAids::docCellSelChanged(int, int, int newCol, int newRow)
{
    CellDocument& doc = *window->docCell->document();
    const int sheet = doc.GetCurSheet();
    // An out-of-range position falls back to 0, while a value equal to the count is kept. With 10
    // columns, -1 becomes 0, 11 becomes 0, and 10 stays 10.
    int c = newCol < 0 || doc.GetCols(sheet) < newCol ? 0 : newCol;
    int r = newRow < 0 || doc.GetRows(sheet) < newRow ? 0 : newRow;
    // The calendar is always hidden first, and ShowCalendar at the end reopens it only on a date
    // cell.
    calPicker->hide();
    const bool editing = Editing();
    ShowCellButtons(c, r);

    window->UpdateCellTools(c, r);

    // The offered items follow the clerk's lists whenever the cell is selected: they stay
    // outside the history, which never takes them back.
    if (editing && !CellNoteProps::IsReadOnlyCell(doc, sheet, c, r))
        SelectionRules::RefillDropDown(doc, sheet, c, r, rules.dropDownFile);
    // What a checked box writes when it is selected is a step of its own.
    bool changed = false;
    // applySheet wraps the checked-box write under the caption "勾选". changed reports whether
    // anything was written.
    window->docCell->applySheet(
        sheet, [&] { changed = SelectionRules::CheckBoxSelected(doc, sheet, c, r); },
        QStringLiteral("勾选"));
    if (changed) {
        window->docCell->Invalidate();
        window->SetModified(true);
    }

    ShowCalendar(c, r);
    window->ShowCellFont(c, r, sheet);
}

void DocumentInputAids::ShowCalendar(int col, int row)
{
    CellDocument& doc = *window->docCell->document();
    const int sheet = doc.GetCurSheet();
    // Only a read-only workbook blocks the calendar here. Unlike Editing, the window mode is not
    // checked.
    if (doc.GetProperty(CellBook::WorkbookReadonly) != 0 ||
        !SelectionRules::IsDateCell(doc, sheet, col, row))
        return;
    // Beside the cell, not under the pointer: the click that selected the cell must not
    // land on the calendar.
    TCell* view = window->docCell;
    const QRect cell = view->cellRect(col, row);
    // room is the sheet's viewport in window coordinates, later clipped to the window, so the
    // calendar never opens past the window's edge.
    const QRect room(view->viewport()->mapTo(window, QPoint()), view->viewport()->size());
    // The cell is remembered as (sheet, col, row) so that calPickerClick writes only into that
    // cell.
    calendarCell = {sheet, col, row};
    calPicker->showFor(QRect(view->mapTo(window, cell.topLeft()), cell.size()),
                       room.intersected(window->rect()),
                       CalendarDate(doc.GetCellString(col, row, sheet)));
}

QDate DocumentInputAids::CalendarDate(const QString& cellText)
{
    // The calendar opens on the cell's own date, then on the last picked date in settings, then on
    // today. For an empty cell with "2026-12-13" saved, it opens on 2026-12-13.
    const QDate held = DatePopup::dateOfText(cellText);
    if (held.isValid())
        return held;
    // One past date entered into many cells is picked once.
    const QDate last =
        DatePopup::dateOfText(Settings().ini().readString(sysProperty, lastSelectedDate));
    return last.isValid() ? last : QDate::currentDate();
}

void DocumentInputAids::calPickerClick(const QDate& date)
{
    CellDocument& doc = *window->docCell->document();
    const int col = window->docCell->GetCurrentCol();
    const int row = window->docCell->GetCurrentRow();
    const int sheet = doc.GetCurSheet();
    // Only into the cell it was opened for.
    if (col < 0 || row < 0 || calendarCell != std::tuple(sheet, col, row)) {
        calPicker->hide();
        return;
    }
    // The pick replaces an entry opened on the cell and left untouched (a double click).
    window->docCell->cancelEdit();
    const QString text = SelectionRules::FormatPickedDate(date);
    // Picking the date the cell already shows writes nothing, adds no undo step, and returns
    // before the last date is saved.
    if (text == doc.GetCellString(col, row, sheet)) {
        calPicker->hide();
        return;
    }
    // On a read-only cell or workbook, the calendar stays open and nothing is written, but the
    // picked date is still saved as the last date below.
    if (!CellNoteProps::IsReadOnlyCell(doc, sheet, col, row) &&
        doc.GetProperty(CellBook::WorkbookReadonly) == 0) {
        calPicker->hide();
        window->docCell->applySheetIf(
            sheet,
            [&] {
                doc.SetCellString(col, row, sheet, text);
                // The property check gets the text as the document stored it, read back after the
                // write.
                AskPropertyUpdate(col, row, sheet, doc.GetCellString(col, row, sheet));
                return true;
            },
            QStringLiteral("日期"));
        window->SetModified(true);
    }
    // The ISO form written here is one of the forms dateOfText reads, so CalendarDate can offer it
    // for the next empty date cell.
    Settings().ini().writeString(sysProperty, lastSelectedDate, date.toString(Qt::ISODate));
}

void DocumentInputAids::AskPropertyUpdate(int col, int row, int sheet, const QString& value)
{
    const CellDocument& doc = *window->docCell->document();
    // The rules decide whether the value feeds a project property. The first callback applies that
    // property and pushes its step onto the cell's undo history, and the second locks the cell.
    CellEditRules::AskPropertyUpdate(
        doc, sheet, col, row, value,
        [this](const QString& name, const QString& v) {
            // Asked inside the edit's step, which the property's own step joins.
            if (std::unique_ptr<ProjectPropertyStep> step =
                    ProjectPropertyStep::Apply(*window, name, v))
                window->docCell->PushUndoStep(step.release());
        },
        [this, sheet, col, row] { window->SetCellLocked(sheet, col, row); });
}

std::optional<double> DocumentInputAids::RecordKey(const QString& field) const
{
    return window->RecordKey(field);
}

void DocumentInputAids::LearnRemark(int col, int row, const QString& text)
{
    const std::optional<double> originPt = RecordKey(QStringLiteral("OriginPt"));
    // Remarks are offered for learning only when the record has an OriginPt and the remark table
    // exists. Otherwise the text is silently not offered.
    if (!originPt || !Table::Exists(RemarkLibrary::defaultFolder(), QStringLiteral("remark")))
        return;
    RemarkLibrary writable;
    TformAddRemarkConfirm::OfferRemark(window, writable, *originPt, col, row, text);
}

void DocumentInputAids::PlaceAtCorner(QPushButton* button, int col, int row)
{
    TCell* cell = window->docCell;
    int col1, row1, col2, row2;
    // The button belongs at the corner of the whole merged block, so the rectangle is taken from
    // the block's bottom-right cell.
    cell->document()->GetMergeRange(col, row, col1, row1, col2, row2);
    int left, top, right, bottom;
    cell->GetCellRect(col2, row2, left, top, right, bottom);
    const QPoint corner = cell->mapTo(window, QPoint(right, bottom + 1));
    // The button's bottom-right corner sits on the cell's right edge, one pixel below its bottom.
    // With right 200 and bottom 99, the corner is (200, 100) in window coordinates, and a 47 by 19
    // button moves to (153, 81).
    button->move(corner.x() - button->width(), corner.y() - button->height());
}

void DocumentInputAids::ShowCellButtons(int c, int r)
{
    CellDocument& doc = *window->docCell->document();
    const int sheet = doc.GetCurSheet();
    const bool editing = Editing() && c >= 0 && r >= 0;
    if (editing && SelectionRules::IsRemarkCell(doc, sheet, c, r)) {
        PlaceAtCorner(btnRemarks, c, r);
        btnRemarks->show();
        btnRemarks->raise();
    } else {
        btnRemarks->hide();
    }
    if (editing && HasSamples(sheet, c, r)) {
        PlaceAtCorner(btnCellSample, c, r);
        if (btnRemarks->isVisible())
            btnCellSample->move(btnCellSample->x() - btnRemarks->width() - 1, btnCellSample->y());
        btnCellSample->show();
        btnCellSample->raise();
    } else {
        btnCellSample->hide();
    }
}

bool DocumentInputAids::HasSamples(int sheet, int col, int row)
{
    if (!sampleMarkers) {
        // The set is created empty before the lookup, so a missing Fpt or missing tables give an
        // empty set that is not queried again for this object's lifetime.
        sampleMarkers.emplace();
        const std::optional<double> fpt = RecordKey(QStringLiteral("Fpt"));
        if (fpt && Table::Exists(CellSampleStore::defaultFolder(), QStringLiteral("CellSample")) &&
            Table::Exists(CellSampleStore::defaultFolder(), QStringLiteral("CellSampleIndex"))) {
            for (const SampleCell& cell : CellSampleStore().LinkedCells(*fpt))
                sampleMarkers->insert(std::tuple(cell.sheet, cell.col, cell.row));
        }
    }
    // Cells are matched by (sheet, col, row), so the same position on another sheet has no sample
    // button.
    return sampleMarkers->count(std::tuple(sheet, col, row)) > 0;
}

void DocumentInputAids::btnRemarksClick()
{
    CellDocument& doc = *window->docCell->document();
    const int col = window->docCell->GetCurrentCol();
    const int row = window->docCell->GetCurrentRow();
    const int sheet = doc.GetCurSheet();
    const std::optional<double> fpt = RecordKey(QStringLiteral("Fpt"));
    // The dialog opens only on a current cell, with a record Fpt and an existing remark table.
    // Otherwise the click does nothing.
    if (col < 0 || row < 0 || !fpt ||
        !Table::Exists(RemarkLibrary::defaultFolder(), QStringLiteral("remark")))
        return;
    RemarkLibrary library;
    TformCellRemarks dialog(library, *fpt, col, row, window);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    Settings().ini().writeInteger(QStringLiteral("SysProperty"), QStringLiteral("评语排序方式"),
                                  dialog.SortChoice());
    // Only the verdict text "不合格" counts as unqualified, and every other verdict writes "true".
    const bool qualified = dialog.CurrentVerdict() != QStringLiteral("不合格");
    // The remark text, the qualified note and the name note are written as one step under the
    // caption "评语".
    window->docCell->applySheetIf(
        sheet,
        [&] {
            doc.SetCellString(col, row, sheet, dialog.CurrentRemark());
            CellNoteProps::SetCellNoteValue(doc, sheet, col, row, QStringLiteral("qualified"),
                                            qualified ? QStringLiteral("true")
                                                      : QStringLiteral("false"));
            window->RefreshQualifiedMarks(qualified);
            CellNoteProps::SetCellNoteValue(doc, sheet, col, row, QStringLiteral("name"),
                                            QStringLiteral("评语"));
            return true;
        },
        QStringLiteral("评语"));
    window->SetModified(true);
    dialog.btnSaveClick();
    if (ProjectFile* project = window->project; project && project->table) {
        Table& table = *project->table;
        // Filtering is turned off so FindKey can reach this worksheet's record by pt, then
        // restored to its earlier state whether or not the record was found.
        const bool filtered = table.Filtered();
        table.SetFiltered(false);
        if (table.FindKey(window->pt)) {
            table.Edit();
            table.FieldByName(QStringLiteral("Jj")).SetBoolean(window->Jj());
            table.Post();
        }
        table.SetFiltered(filtered);
    }
    window->docCell->Invalidate();
}

void DocumentInputAids::actCellSampleExecute()
{
    CellDocument& doc = *window->docCell->document();
    const int col = window->docCell->GetCurrentCol();
    const int row = window->docCell->GetCurrentRow();
    const int sheet = doc.GetCurSheet();
    const std::optional<double> originPt = RecordKey(QStringLiteral("OriginPt"));
    const QString folder = CellSampleStore::defaultFolder();
    // Sample editing needs a current cell, an OriginPt in the record, and both sample tables.
    if (col < 0 || row < 0 || !originPt || !Table::Exists(folder, QStringLiteral("CellSample")) ||
        !Table::Exists(folder, QStringLiteral("CellSampleIndex")))
        return;
    CellSampleStore store;
    TformCellSample editor(store, SampleCell{*originPt, sheet, col, row}, window);
    if (Prompt::current().exec(editor) != QDialog::Accepted)
        return;
    // The editor's text replaces the cell as one step under the caption "示范内容".
    window->docCell->applySheetIf(
        sheet,
        [&] {
            doc.SetCellString(col, row, sheet, editor.MemoText());
            return true;
        },
        QStringLiteral("示范内容"));
    window->SetModified(true);
    window->docCell->Invalidate();
}

QString DocumentInputAids::TemplateFile(double originPt) const
{
    return WorksheetTemplate::FilePath(originPt);
}

void DocumentInputAids::actSetSpecRemarksExecute()
{
    TCell* cell = window->docCell;
    CellDocument& doc = *cell->document();
    const int sheet = doc.GetCurSheet();
    int col = -1, row = -1;
    // The dialog is preloaded with the text of the first selected cell.
    cell->GetFirstSelectedCell(col, row);
    if (col < 0 || row < 0)
        return;
    TformMultiCellRemark dialog(window);
    dialog.mmo1->setPlainText(doc.GetCellString(col, row, sheet));
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    const QString text = dialog.mmo1->toPlainText();
    const QString verdict = dialog.Verdict();
    const auto fail = [](const QString& detail) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法设置专用评语。"),
                       MessageKind::Error, MessageButton::OK, detail);
    };
    // TableError thrown by the record lookup or the remark library is reported through the same
    // message as the other failures.
    try {
        const std::optional<double> originPt = RecordKey(QStringLiteral("OriginPt"));
        const QString templatePath = originPt ? TemplateFile(*originPt) : QString();
        if (templatePath.isEmpty()) {
            fail(QStringLiteral("没有找到工作表的模板。"));
            return;
        }
        // The template is opened before anything is written, so a missing or damaged one
        // leaves the library as it was.
        CellDocument templ;
        if (templ.OpenFile(templatePath, GetBuiltInCellPassword()) != 1) {
            fail(templatePath);
            return;
        }
        // GetNextSelectedCell returns 0 while another selected cell follows, so cells ends up
        // holding the first cell and every later one.
        QList<QPoint> cells;
        do {
            cells.append(QPoint(col, row));
        } while (cell->GetNextSelectedCell(col, row) == 0);
        RemarkLibrary library;
        // Each selected cell gets a specific remark in the library and is named "评语" in the
        // template.
        for (const QPoint& at : std::as_const(cells)) {
            library.AddSpecific(verdict, text, *originPt, at.x(), at.y());
            CellNoteProps::SetCellNoteValue(templ, sheet, at.x(), at.y(), QStringLiteral("name"),
                                            QStringLiteral("评语"));
        }
        // A failed save is reported, and the template is closed and the worksheet cells are named
        // either way.
        if (templ.SaveFile(templatePath, 1) != 1)
            fail(templatePath);
        templ.closefile();
        // The worksheet's cells follow the template, outside the history: the window's
        // modified mark stays as it was, and undo leaves the lines as they are.
        for (const QPoint& at : std::as_const(cells))
            CellNoteProps::SetCellNoteValue(doc, sheet, at.x(), at.y(), QStringLiteral("name"),
                                            QStringLiteral("评语"));
    } catch (const TableError& error) {
        fail(error.text());
    }
}
