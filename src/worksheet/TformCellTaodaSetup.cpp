/*
 * Sets per-cell print states on a private copy of a worksheet. The constructor copies the source
 * into its own cell view, builds the popup menu and paints the copy. Each of the four state items
 * calls s1Click with its index; s1Click stores the choice in m_chosen, writes it into the copy's
 * cell note and repaints the cells. A right click in the cell area opens that menu, and N5
 * previews the selection of the copy with its states. After acceptance, ApplyStates replays
 * m_chosen into another view's document, so the source is left as it was.
 */
#include "worksheet/TformCellTaodaSetup.h"

#include "core/CellNoteProps.h"
#include "platform/cell/CellBook.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "worksheet/PrintStates.h"
#include "worksheet/WorksheetPrintJob.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

TformCellTaodaSetup::TformCellTaodaSetup(const CellDocument& source, double printScale,
                                         QWidget* parent)
    : QDialog(parent), m_printScale(printScale)
{
    setObjectName(QStringLiteral("formCellTaodaSetup"));
    setWindowTitle(QStringLiteral("套打设置"));
    setFixedSize(781, 547);

    cell = new TCell(this);
    cell->setObjectName(QStringLiteral("cell"));
    cell->setGeometry(0, 0, 781, 440);
    // Only the content is copied, so changes made here do not reach source.
    cell->document()->copyContent(source);

    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setText(QStringLiteral("提示：点击鼠标右键，在快捷菜单中设置选中区域的打印条件。\r\n"
                                    "      底色为白色表示总是打印，浅灰色表示套打时隐藏、"
                                    "黄色表示打印时隐藏，深灰色表示总是隐藏。"));
    lblHint->setGeometry(8, 448, 765, 40);

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setGeometry(592, 504, 75, 25);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnCancel->setGeometry(688, 504, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    const QString captions[] = {QStringLiteral("设为总是打印"), QStringLiteral("设为套打时隐藏"),
                                QStringLiteral("设为打印时隐藏"), QStringLiteral("设为总是隐藏")};
    // The loop index is the state number: item k (0 to 3) gets caption k, the object name s(k+1),
    // is stored through items[k] and calls s1Click(k).
    QAction** items[] = {&s1, &s2, &s3, &s4};
    for (int state = 0; state < 4; ++state) {
        QAction* action = pm1->addAction(captions[state]);
        action->setObjectName(QStringLiteral("s%1").arg(state + 1));
        // state is captured by value, so each item keeps its own number.
        connect(action, &QAction::triggered, this, [this, state] { s1Click(state); });
        *items[state] = action;
    }
    pm1->addSeparator();
    N5 = pm1->addAction(QStringLiteral("打印选择区域"));
    N5->setObjectName(QStringLiteral("N5"));
    connect(N5, &QAction::triggered, this, &TformCellTaodaSetup::N5Click);
    // The cell's own menu stays empty; the dialog's menu opens instead.
    connect(cell, &TCell::OnMenuStart, this, [this](int, int, int area) {
        // Right clicks outside the cell area open no menu.
        if (area == TCell::CellArea)
            cellMouseRClick();
    });

    ShowPrintStates();
}

void TformCellTaodaSetup::ShowPrintStates()
{
    CellDocument& doc = *cell->document();
    for (int sheet = 0; sheet < doc.GetTotalSheets(); ++sheet) {
        for (int col = 0; col < doc.GetCols(sheet); ++col) {
            for (int row = 0; row < doc.GetRows(sheet); ++row) {
                // Each cell's background comes from its stored state's colour, which
                // FindColorIndex turns into the document's colour index.
                const QColor color = PrintStates::color(PrintStates::state(doc, sheet, col, row));
                doc.SetCellBackColor(col, row, sheet, doc.FindColorIndex(color.rgb(), 1));
            }
        }
        // Headings are hidden per sheet; the whole copy is locked only after every sheet has been
        // painted.
        doc.ShowSideLabel(0, sheet);
        doc.ShowTopLabel(0, sheet);
    }
    doc.SetProperty(CellBook::WorkbookReadonly, 1);
    cell->viewport()->update();
}

void TformCellTaodaSetup::s1Click(int state)
{
    CellDocument& doc = *cell->document();
    const int sheet = doc.GetCurSheet();
    const int back = doc.FindColorIndex(PrintStates::color(state).rgb(), 1);
    // If the view writes no range, col2 and row2 stay -1 and both loops run zero times.
    int col1 = 0, row1 = 0, col2 = -1, row2 = -1;
    cell->GetSelectRange(col1, row1, col2, row2);
    for (int col = col1; col <= col2; ++col) {
        for (int row = row1; row <= row2; ++row) {
            // A later choice for the same cell replaces an earlier one, so only the last state
            // reaches ApplyStates.
            m_chosen[{sheet, col, row}] = state;
            // The copy carries the state too, so that its own print previews honour it.
            PrintStates::setState(doc, sheet, col, row, state);
            doc.SetCellBackColor(col, row, sheet, back);
        }
    }
    cell->viewport()->update();
}

void TformCellTaodaSetup::cellMouseRClick()
{
    pm1->popup(QCursor::pos());
}

void TformCellTaodaSetup::N5Click()
{
    CellRange range;
    cell->GetSelectRange(range.col1, range.row1, range.col2, range.row2);
    // Prints from the copy, whose notes already hold the states chosen here, at the scale given to
    // the constructor.
    WorksheetPrintJob(*cell->document(), m_printScale, this)
        .preview(WorksheetPrintJob::Command::Selection, cell->document()->GetCurSheet(), range);
}

bool TformCellTaodaSetup::ApplyStates(TCell& target) const
{
    CellDocument& doc = *target.document();
    bool changed = false;
    // One undo step that puts back only the state lines it changed.
    target.applySheet(
        doc.GetCurSheet(),
        [&] {
            for (const auto& [where, state] : m_chosen) {
                const auto [sheet, col, row] = where;
                // Choices that fall outside the target's sheets, columns or rows are skipped,
                // since the target may be smaller than the copy was.
                if (sheet >= doc.GetTotalSheets() || col >= doc.GetCols(sheet) ||
                    row >= doc.GetRows(sheet))
                    continue;
                // Notes that already hold the state as a decimal number are left alone. The undo
                // step therefore holds only real changes, and changed stays false when nothing
                // differs.
                if (CellNoteProps::GetCellNoteValue(doc, sheet, col, row, PrintStates::key) ==
                    QString::number(state))
                    continue;
                PrintStates::setState(doc, sheet, col, row, state);
                changed = true;
            }
        },
        QStringLiteral("单元格打印设置"));
    // Callers use false to skip the undo refresh and the modified mark.
    return changed;
}
