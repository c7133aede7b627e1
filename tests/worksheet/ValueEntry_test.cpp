/*
 * Drives the main window's worksheet through real key, mouse, input-method and dialog events, and
 * checks what lands in the cells. The fixture opens the worksheet with only the installed
 * settings. Its helpers type into a cell, read a cell's text or note value, and parse a signed
 * value. Several rules are tested: each way of entering a value adds one undo step, and auto fill
 * stays within the design requirement. Formulas read a stored signed value as a number. The
 * property questions come in order over the main window, and undo keeps cells the program wrote
 * later.
 */
#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "../support/TestEnvironment.h"
#include "LibraryTables.h"
#include "WorksheetMainFixture.h"
#include "core/CellNoteProps.h"
#include "core/Settings.h"
#include "platform/cell/CellSheet.h"
#include "platform/cellview/TCell.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/SelectionRules.h"
#include "worksheet/TformAutoFillConfirm.h"
#include "worksheet/TformFrequentWords.h"
#include "worksheet/TformSpecialChar.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <QWindow>
#include <functional>

namespace {

using ButtonText::no;
using ButtonText::ok;

// The fixture's worksheet in the main window, with the settings file as installed beside the
// program (signed numbers on two lines, the shipped fill range).
class ValueEntryTest : public WorksheetMainFixture
{
protected:
    ValueEntryTest() : WorksheetMainFixture(QSize(900, 700)) {}

    void SetUp() override
    {
        WorksheetMainFixture::SetUp();
        TestEnvironment::installSettings();
        // A clerk who has changed no setting yet reads the shipped ones.
        QFile::remove(Settings::fileName());
        ASSERT_TRUE(open());
        // Key clicks go to the focus widget, which needs an active window.
        QApplication::setActiveWindow(main.get());
        doc = window->docCell->document();
    }

    // Chinese text comes from the input method, the rest from keys.
    static void enterText(const QString& text)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // One character at or above 0x80 sends the whole text as a single commit. So "7" is typed
        // as keys and "新工程" arrives in one event.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(focus, text);
            return;
        }
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(focus, &event);
    }

    void type(int col, int row, const QString& text)
    {
        // The click selects the cell and Return commits the edit, so each call is one complete
        // entry.
        click(col, row);
        enterText(text);
        key(Qt::Key_Return);
    }

    // Reads sheet 0, the only sheet these tests use.
    QString text(int col, int row) const { return doc->GetCellString(col, row, 0); }
    QString note(int col, int row, const char* key) const
    {
        return CellNoteProps::GetCellNoteValue(*doc, 0, col, row, QString::fromUtf8(key));
    }

    // The number of a value written with its sign on a line of its own.
    static double number(QString value, bool* ok)
    {
        // "+\r\n7" becomes "+7", which gives 7, and "-\r\n3" gives -3. ok is false for text that
        // is not a number.
        return value.remove(QStringLiteral("\r\n")).toDouble(ok);
    }

    // Set in SetUp after open() succeeds; null before that.
    CellDocument* doc = nullptr;
};

} // namespace

// Every way a value enters a cell is one undo step: Ctrl+Z takes back that value and what
// the input rules did with it (signs, marks, verdicts), and nothing before it.
TEST_F(ValueEntryTest, EveryWayOfEnteringAValueIsOneUndoStep)
{
    // (5,8) is both the copy source for the paste entries and the cell the last entry deletes.
    doc->SetCellString(5, 8, 0, QStringLiteral("12"));
    // A drop-down with two items. The note that follows names the second item as an unqualified
    // word.
    doc->SetDroplistCell(4, 6, 0, QStringLiteral("合格\r\n差"), 0xffff);
    doc->SetCellNote(4, 6, 0, QStringLiteral("UnQualifiedWords=差"));
    // Row 1 of column 2 heads the design requirement column, and row 7 holds ±5, which the fill
    // entry on row 7 must stay within.
    doc->SetCellString(2, 1, 0, QStringLiteral("设计要求"));
    doc->SetCellString(2, 7, 0, QStringLiteral("±5"));
    // The clicks on (2,8) and (1,7) below expect the calendar and the remarks button to show
    // because of these name notes.
    doc->SetCellNote(2, 8, 0, QStringLiteral("name=日期1"));
    LibraryTables::createRemarks(libDir);
    LibraryTables::addRemark(libDir, 1, QStringLiteral("需返工。"), QStringLiteral("不合格"),
                             QDateTime(QDate(2026, 3, 1), QTime(8, 0)), 0);
    doc->SetCellNote(1, 7, 0, QStringLiteral("name=评语"));
    const QDate day(2026, 5, 1);
    const auto prompt = std::make_shared<std::unique_ptr<ScriptedPrompt>>();

    // A way of entering a value: the cell it writes, the actions that enter it, and a check on the
    // text it leaves.
    struct Entry
    {
        const char* name;
        QPoint cell;
        std::function<void()> enter;
        std::function<void(const QString&)> check;
    };
    const auto is = [](const QString& expected) {
        return [expected](const QString& now) { EXPECT_EQ(now, expected); };
    };
    const QList<Entry> entries = {
        {"typed", {3, 4}, [&] { type(3, 4, QStringLiteral("7")); }, is(QStringLiteral("+\r\n7"))},
        {"typed into a property cell",
         {1, 2},
         [&] {
             ScriptedPrompt questions;
             questions.pressButton(no);
             questions.pressButton(no);
             type(1, 2, QStringLiteral("新工程"));
         },
         is(QStringLiteral("新工程"))},
        {"pasted",
         {4, 4},
         [&] {
             click(5, 8);
             key(Qt::Key_C, Qt::ControlModifier);
             click(4, 4);
             key(Qt::Key_V, Qt::ControlModifier);
         },
         is(QStringLiteral("+\r\n12"))},
        {"formatted paste",
         {4, 4},
         [&] {
             click(5, 8);
             key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
             click(4, 4);
             key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
         },
         is(QStringLiteral("12"))},
        {"picked",
         {4, 6},
         [&] {
             click(4, 6);
             // Alt+Down opens the list as a popup, and one Down key moves to its second item.
             key(Qt::Key_Down, Qt::AltModifier);
             QWidget* list = QApplication::activePopupWidget();
             ASSERT_NE(list, nullptr);
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Return);
         },
         is(QStringLiteral("差"))},
        {"filled",
         {3, 7},
         [&] {
             click(3, 7);
             ScriptedPrompt fill;
             fill.pressButton(ok);
             window->actAutoFillNum->trigger();
         },
         [&](const QString& now) {
             bool converted = false;
             const double value = number(now, &converted);
             EXPECT_TRUE(converted) << now.toStdString();
             EXPECT_LE(std::abs(value), 5);
         }},
        {"calendar",
         {2, 8},
         [&] {
             click(2, 8);
             ASSERT_TRUE(window->inputAids->calPicker->isVisible());
             // The picked date is sent straight through the picker's clicked signal, and the
             // expectation uses the same formatter the program uses.
             emit window->inputAids->calPicker->clicked(day);
         },
         is(SelectionRules::FormatPickedDate(day))},
        {"special character",
         {1, 9},
         [&] {
             click(1, 9);
             ScriptedPrompt chars;
             chars.onDialog([](QDialog& dialog) {
                 auto& form = static_cast<TformSpecialChar&>(dialog);
                 // The expected "℃" depends on what page 3, cell (0,10) of the dialog holds.
                 form.pgc1->setCurrentIndex(3);
                 form.Grid(3)->setCurrentCell(0, 10);
                 return ScriptedPrompt::click(dialog, ok);
             });
             window->actSpecialChar->trigger();
         },
         is(QStringLiteral("℃"))},
        {"phrase",
         {1, 8},
         [&] {
             click(1, 8);
             ScriptedPrompt phrases;
             phrases.onDialog([](QDialog& dialog) {
                 auto& form = static_cast<TformFrequentWords&>(dialog);
                 form.lstWords->addItem(QStringLiteral("符合要求"));
                 form.lstWords->setCurrentRow(form.lstWords->count() - 1);
                 return ScriptedPrompt::click(dialog, ok);
             });
             // The menu command is sent for (1,8) directly, with no mouse use.
             emit window->docCell->OnMenuCommand(1, 8, 1207);
         },
         is(QStringLiteral("符合要求"))},
        {"remark",
         {1, 7},
         [&] {
             click(1, 7);
             ASSERT_TRUE(window->inputAids->btnRemarks->isVisible());
             ScriptedPrompt remarks;
             remarks.pressButton(ok);
             QTest::mouseClick(window->inputAids->btnRemarks, Qt::LeftButton);
         },
         is(QStringLiteral("需返工。"))},
        {"deleted",
         {5, 8},
         [&] {
             click(5, 8);
             key(Qt::Key_Delete);
         },
         is(QString())},
    };

    QUndoStack& steps = *window->docCell->undoStack();
    // Typing "甲" first gives each entry an earlier step that its undo must not touch. Two Ctrl+Z
    // at the end also undo that step, so the next entry starts from the same sheet. Typing "甲"
    // again then drops the redo entries from the QUndoStack.
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        type(0, 9, QStringLiteral("甲"));
        ASSERT_EQ(text(0, 9), QStringLiteral("甲"));
        const CellSheet before = *doc->sheet(0);
        const int index = steps.index();

        entry.enter();
        const QString entered = text(entry.cell.x(), entry.cell.y());
        entry.check(entered);
        // Exactly one new step, however many cells or notes the entry changed.
        EXPECT_EQ(steps.index(), index + 1);

        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(doc->sheet(0)->cells() == before.cells()) << "the sheet is as before";
        EXPECT_EQ(doc->sheet(0)->merges(), before.merges());
        EXPECT_EQ(text(0, 9), QStringLiteral("甲")) << "the earlier step stays";
        // Redo must bring back the same text the entry gave.
        key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(text(entry.cell.x(), entry.cell.y()), entered);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(0, 9), QString());
    }
    // The judged values were all taken back.
    EXPECT_TRUE(window->Jj());
    // The property-cell entry was answered No and then undone, so the project name stays as it was
    // before.
    EXPECT_EQ(project->GetProperty(QStringLiteral("工程名称")), QStringLiteral("滨江花园"));
}

// The shipped fill range spreads values over the design requirement, never beyond it.
TEST_F(ValueEntryTest, AutoFillWithTheInstalledSettingsStaysWithinTheRequirement)
{
    // Row 6 gets ±5 and row 7 gets the range "20，30", written with a full-width comma. The
    // selection spans columns 3 to 5 over both rows.
    doc->SetCellString(2, 1, 0, QStringLiteral("设计要求"));
    doc->SetCellString(2, 6, 0, QStringLiteral("±5"));
    doc->SetCellString(2, 7, 0, QStringLiteral("20，30"));
    window->docCell->selectRange(3, 6, 5, 7);
    ScriptedPrompt fill;
    fill.onDialog([](QDialog& dialog) {
        auto& form = static_cast<TformAutoFillConfirm&>(dialog);
        // The dialog shows the range and precision from the shipped settings, since SetUp removed
        // any user settings file.
        EXPECT_EQ(form.lbledtRange->text(), QStringLiteral("1.0"));
        EXPECT_EQ(form.lbledtPrecision->text(), QStringLiteral("0"));
        return ScriptedPrompt::click(dialog, ok);
    });
    window->actAutoFillNum->trigger();
    for (int row : {6, 7}) {
        for (int col = 3; col <= 5; ++col) {
            SCOPED_TRACE(testing::Message() << "cell " << col << "," << row);
            bool converted = false;
            const double value = number(text(col, row), &converted);
            ASSERT_TRUE(converted) << text(col, row).toStdString();
            if (row == 6)
                EXPECT_LE(std::abs(value), 5);
            else
                EXPECT_TRUE(value >= 20 && value <= 30) << value;
            // Every filled value must also pass the check, so no cell is noted as not qualified.
            EXPECT_NE(note(col, row, "qualified"), QStringLiteral("false"));
        }
    }
    EXPECT_TRUE(window->Jj());
}

// A number typed into a cell is stored with its sign on a line of its own; formulas read it
// as the number it is.
TEST_F(ValueEntryTest, FormulasReadSignedNumbersAsNumbers)
{
    // D6 is column 3, row 5, since columns count from A as 0 and rows from 1. So D6*2 = 10*2 = 20,
    // and SUM(D6:E6) = 10 + (-3) = 7.
    doc->SetCellString(5, 6, 0, QStringLiteral("=D6*2"));
    doc->SetCellString(5, 7, 0, QStringLiteral("=SUM(D6:E6)"));
    type(3, 5, QStringLiteral("10"));
    type(4, 5, QStringLiteral("-3"));
    ASSERT_EQ(text(3, 5), QStringLiteral("+\r\n10"));
    ASSERT_EQ(text(4, 5), QStringLiteral("-\r\n3"));
    EXPECT_EQ(text(5, 6), QStringLiteral("20"));
    EXPECT_EQ(text(5, 7), QStringLiteral("7"));
}

// After No to the property question the lock question follows at once, before the next
// key is taken; both are owned by the main window, so they come up over it with the focus.
TEST_F(ValueEntryTest, PropertyQuestionsComeInOrderOverTheWorksheet)
{
    QStringList asked;
    const auto answer = [&](const QString& button) {
        // Each answer records the question's Label1 text and checks that the box belongs to the
        // main window, both as its parent widget and as its transient parent.
        return [&, button](QDialog& dialog) {
            asked << dialog.findChild<QLabel*>(QStringLiteral("Label1"))->text();
            EXPECT_EQ(dialog.parentWidget(), main.get());
            EXPECT_EQ(dialog.windowHandle()->transientParent(), main->windowHandle());
            const int result = ScriptedPrompt::click(dialog, button);
            // As after a real modal loop: when a box closes, no window is active yet.
            QApplication::setActiveWindow(nullptr);
            return result;
        };
    };
    {
        ScriptedPrompt questions;
        questions.onDialog(answer(no));
        questions.onDialog(answer(no));
        type(1, 2, QStringLiteral("新工程"));
        EXPECT_EQ(questions.dialogsShown, 2);
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("是否修改“工程属性”中")))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("是否锁定该单元格？")))
        << asked[1].toStdString();
    // A No to the lock question leaves (1,2) unlocked, and the typed text stays.
    EXPECT_FALSE(CellNoteProps::IsCellLocked(*doc, 0, 1, 2));
    EXPECT_EQ(text(1, 2), QStringLiteral("新工程"));
}

// Undo takes back the cells the step wrote and nothing the program wrote since: a property
// changed in another window stays in this worksheet's bound cell.
TEST_F(ValueEntryTest, UndoKeepsWhatTheProgramWroteSince)
{
    type(3, 4, QStringLiteral("7"));
    // The property changes outside this worksheet, and RefreshPropertyCells writes it into the
    // bound cell (1,2) after the typed step.
    project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("滨江三期"));
    window->RefreshPropertyCells();
    ASSERT_EQ(text(1, 2), QStringLiteral("滨江三期"));
    // Undo clears only (3,4). The refreshed name in (1,2) was not part of that step, so it
    // remains.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(3, 4), QString());
    EXPECT_EQ(text(1, 2), QStringLiteral("滨江三期"));
}
