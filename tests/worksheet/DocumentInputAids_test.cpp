/*
 * Checks a shown TformDocument window's input aids by driving it with keystrokes, mouse clicks and
 * scripted dialogs: typed numbers that get signed and judged, a cell bound to a project property,
 * check-box cells, the date calendar, and remark cells backed by the remark library. open() loads
 * the fixture's worksheet into a new window and waits until it is exposed before any event is
 * sent. type(), click() and note() then act on cells and read them through that window's
 * CellDocument. Each ScriptedPrompt answers only the dialogs opened inside the block that declares
 * it.
 */
#include "worksheet/DocumentInputAids.h"

#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "LibraryTables.h"
#include "WorksheetFixture.h"
#include "core/CellFilePassword.h"
#include "core/CellNoteProps.h"
#include "core/Settings.h"
#include "platform/cellview/TCell.h"
#include "worksheet/RemarkLibrary.h"
#include "worksheet/TformAddRemarkConfirm.h"
#include "worksheet/TformCellRemarks.h"
#include "worksheet/TformDocument.h"
#include "worksheet/TformMultiCellRemark.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace {

using ButtonText::yes;

// The worksheet window with its input aids, on the fixture's worksheet.
class DocumentInputAidsTest : public WorksheetFixture
{
protected:
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions can only be used in
    // functions returning void, so the window is returned even when loading or exposing fails.
    std::unique_ptr<TformDocument> open()
    {
        auto window = std::make_unique<TformDocument>(nullptr, 1, worksheetPt, project.get());
        EXPECT_TRUE(window->LoadDocument());
        window->resize(800, 600);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Tests read and write cell text and notes directly through this document; every call below
    // uses sheet 0.
    static CellDocument& docOf(TformDocument& window) { return *window.docCell->document(); }

    // Return ends the edit, and the callers read the stored result straight afterwards, so any
    // dialog the commit opens must be answered by a ScriptedPrompt already in scope.
    static void type(TformDocument& window, int col, int row, const QString& text)
    {
        window.docCell->MoveToCell(col, row);
        window.docCell->setFocus();
        QTest::keyClicks(window.docCell, text);
        QTest::keyClick(window.docCell, Qt::Key_Return);
    }

    // A click in the middle of the cell, as the user does it.
    static void click(TformDocument& window, int col, int row)
    {
        // GetCellRect gives the cell's edges in the view's coordinates. For example, edges 100,40
        // to 180,60 give a centre of (140,50), which is then mapped into the viewport because the
        // viewport receives the mouse events.
        int left, top, right, bottom;
        window.docCell->GetCellRect(col, row, left, top, right, bottom);
        const QPoint centre((left + right) / 2, (top + bottom) / 2);
        QTest::mouseClick(window.docCell->viewport(), Qt::LeftButton, {},
                          window.docCell->viewport()->mapFrom(window.docCell, centre));
    }

    // Reads one key of the cell's note on sheet 0; the check-box test expects an empty result for
    // a key that has not been set yet.
    static QString note(TformDocument& window, int col, int row, const char* key)
    {
        return CellNoteProps::GetCellNoteValue(docOf(window), 0, col, row,
                                               QString::fromLatin1(key));
    }
};

} // namespace

// With both settings on, typing 12 stores a plus sign, a CR-LF and then 12, so the sign stands on
// its own line; the same entry marks the cell as not qualified and makes the window's Jj() false.
TEST_F(DocumentInputAidsTest, TypedNumbersAreSignedAndJudged)
{
    // Both settings are written before the window is built.
    Settings settings;
    settings.ini().writeBool(QStringLiteral("自动填数字"), QStringLiteral("Signed"), true);
    settings.ini().writeBool(QStringLiteral("自动填数字"), QStringLiteral("SignNewLine"), true);
    auto window = open();
    type(*window, 3, 4, QStringLiteral("12"));
    EXPECT_EQ(docOf(*window).GetCellString(3, 4, 0), QStringLiteral("+\r\n12"));
    EXPECT_EQ(note(*window, 3, 4, "qualified"), QStringLiteral("false"));
    EXPECT_FALSE(window->Jj());
    // Clears the modified flag that the typing set, before the window is destroyed at the end of
    // the scope.
    window->SetModified(false);
}

// Cell (1,2) feeds the project property 工程名称. The first prompt is answered with yes, and the
// second is an error box; afterwards both the property and the cell hold the typed text.
TEST_F(DocumentInputAidsTest, BoundCellUpdatesTheProjectProperty)
{
    auto window = open();
    {
        // The scripted answers are used in order while type() commits the text.
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        // The property is written to the project's files at once; this project has none,
        // and the failed write says so.
        prompt.onDialog([](QDialog& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("错误"));
            return ScriptedPrompt::click(box, QStringLiteral("确定(&O)"));
        });
        type(*window, 1, 2, QStringLiteral("Nanshan Estate"));
    }
    EXPECT_EQ(project->GetProperty(QStringLiteral("工程名称")), QStringLiteral("Nanshan Estate"));
    EXPECT_EQ(docOf(*window).GetCellString(1, 2, 0), QStringLiteral("Nanshan Estate"));
    window->SetModified(false);
}

// The cell type, the text 0 and the SelfSet note are set directly on the document. When the box is
// ticked, SelfSet=A9:合格 writes 合格 into A9, which the zero-based calls below read as column 0, row
// 8.
TEST_F(DocumentInputAidsTest, CheckBoxTogglesByClickAndSpaceOnly)
{
    auto window = open();
    CellDocument& doc = docOf(*window);
    doc.SetCellType(5, 6, 0, 4);
    doc.SetCellString(5, 6, 0, QStringLiteral("0"));
    doc.SetCellNote(5, 6, 0, QStringLiteral("SelfSet=A9:合格"));

    // Moving onto the box by the keyboard leaves it as it is.
    window->docCell->MoveToCell(5, 5);
    window->docCell->setFocus();
    // Arriving on (5,6) with the Down key must leave both the text and the Checked key untouched.
    QTest::keyClick(window->docCell, Qt::Key_Down);
    ASSERT_EQ(window->docCell->GetCurrentRow(), 6);
    EXPECT_EQ(doc.GetCellString(5, 6, 0), QStringLiteral("0"));
    EXPECT_TRUE(note(*window, 5, 6, "Checked").isEmpty());

    // A mouse click ticks the box: the text becomes 1, Checked becomes true, and A9 is filled.
    click(*window, 5, 6);
    EXPECT_EQ(doc.GetCellString(5, 6, 0), QStringLiteral("1"));
    EXPECT_EQ(note(*window, 5, 6, "Checked"), QStringLiteral("true"));
    EXPECT_EQ(doc.GetCellString(0, 8, 0), QStringLiteral("合格"));

    // The Down key left the cursor on (5,6), so Space acts on the box and clears it again.
    QTest::keyClick(window->docCell, Qt::Key_Space);
    EXPECT_EQ(doc.GetCellString(5, 6, 0), QStringLiteral("0"));
    EXPECT_EQ(note(*window, 5, 6, "Checked"), QStringLiteral("false"));
    window->SetModified(false);
}

// The note name=日期1 makes (1,7) a date cell, and moving onto it with Down shows calPicker. A pick
// of 2008-03-05 is written as "2008年 3月 5日", with the one-digit month and day padded by a space;
// it hides the calendar and stores the ISO date under SysProperty/LastSelectedDate.
TEST_F(DocumentInputAidsTest, DateCellOpensTheCalendarWhichWritesTheDate)
{
    auto window = open();
    CellDocument& doc = docOf(*window);
    doc.SetCellNote(1, 7, 0, QStringLiteral("name=日期1"));
    doc.SetCellNote(1, 8, 0, QStringLiteral("name=评语"));
    window->docCell->MoveToCell(1, 6);
    window->docCell->setFocus();
    QTest::keyClick(window->docCell, Qt::Key_Down);
    QCalendarWidget* calendar = window->inputAids->calPicker;
    EXPECT_TRUE(calendar->isVisible());
    // The pick is made by emitting the calendar's clicked signal, so no day has to be found on
    // screen.
    emit calendar->clicked(QDate(2008, 3, 5));
    EXPECT_EQ(doc.GetCellString(1, 7, 0), QStringLiteral("2008年 3月 5日"));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(Settings().ini().readString(QStringLiteral("SysProperty"),
                                          QStringLiteral("LastSelectedDate")),
              QStringLiteral("2008-03-05"));

    // Row 8, named 评语, hides the calendar and shows btnRemarks but not btnCellSample; row 9, which
    // has no note, hides btnRemarks again.
    QTest::keyClick(window->docCell, Qt::Key_Down);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_TRUE(window->inputAids->btnRemarks->isVisible());
    EXPECT_FALSE(window->inputAids->btnCellSample->isVisible());
    QTest::keyClick(window->docCell, Qt::Key_Down);
    EXPECT_FALSE(window->inputAids->btnRemarks->isVisible());
    window->SetModified(false);
}

// An empty date cell opens on the date last picked in any cell, read from the setting; a cell that
// holds a readable date opens on its own date instead.
TEST_F(DocumentInputAidsTest, AnEmptyDateCellOpensOnTheLastPickedDate)
{
    auto window = open();
    CellDocument& doc = docOf(*window);
    doc.SetCellNote(1, 7, 0, QStringLiteral("name=日期1"));
    doc.SetCellNote(1, 9, 0, QStringLiteral("name=日期2"));
    QCalendarWidget* calendar = window->inputAids->calPicker;
    // Starts one row above and presses Down, so the cell is entered by moving, then returns the
    // date the calendar selects.
    const auto select = [&](int row) {
        window->docCell->MoveToCell(1, row - 1);
        window->docCell->setFocus();
        QTest::keyClick(window->docCell, Qt::Key_Down);
        EXPECT_TRUE(calendar->isVisible()) << row;
        return calendar->selectedDate();
    };
    select(7);
    emit calendar->clicked(QDate(2008, 3, 5));
    EXPECT_EQ(select(9), QDate(2008, 3, 5)) << "the date picked in another cell";

    // The setting as another run or a hand left it; a cell's own date comes first.
    const QDate today = QDate::currentDate();
    struct Case
    {
        const char* setting;
        QString cellText;
        QDate shown;
    };
    // The stored text may be an ISO date, or a date with a time using slashes. Empty text, a
    // non-date word, or a month of 13 with a day of 40 all fall back to today.
    const Case cases[] = {
        {"2011-07-20", QString(), QDate(2011, 7, 20)},
        {"2011/7/20 10:30:00", QString(), QDate(2011, 7, 20)},
        {"", QString(), today},
        {"yesterday", QString(), today},
        {"2011-13-40", QString(), today},
        {"2011-07-20", QStringLiteral("2025年 3月 5日"), QDate(2025, 3, 5)},
    };
    for (const Case& c : cases) {
        Settings().ini().writeString(QStringLiteral("SysProperty"),
                                     QStringLiteral("LastSelectedDate"),
                                     QString::fromUtf8(c.setting));
        // Sets the cell text on every pass, so each case sees only its own cell text.
        doc.SetCellString(1, 9, 0, c.cellText);
        EXPECT_EQ(select(9), c.shown) << c.setting << ' ' << c.cellText.toStdString();
    }
    window->SetModified(false);
}

// The library holds one remark, 需返工。, marked 不合格. The remarks dialog opened from the button shows
// tab 1 with that single row, and pressing OK writes the remark into the cell, marks the cell as
// not qualified, and clears Jj both in the window and in the project record.
TEST_F(DocumentInputAidsTest, RemarkCellsTakeRemarksFromTheLibraryAndOfferTypedOnes)
{
    LibraryTables::createRemarks(libDir);
    LibraryTables::addRemark(libDir, 1, QStringLiteral("需返工。"), QStringLiteral("不合格"),
                             QDateTime(QDate(2026, 3, 1), QTime(8, 0)), 0);
    auto window = open();
    CellDocument& doc = docOf(*window);
    doc.SetCellNote(1, 8, 0, QStringLiteral("name=评语"));
    window->docCell->MoveToCell(1, 8);
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            auto& remarks = static_cast<TformCellRemarks&>(dialog);
            EXPECT_EQ(remarks.tbc1->currentIndex(), 1);
            EXPECT_EQ(remarks.dbgrdRemarks->rowCount(), 1);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        window->inputAids->btnRemarksClick();
    }
    EXPECT_EQ(doc.GetCellString(1, 8, 0), QStringLiteral("需返工。"));
    EXPECT_EQ(note(*window, 1, 8, "qualified"), QStringLiteral("false"));
    EXPECT_FALSE(window->Jj());
    // Places the project table on this worksheet's record so that FieldByName reads that record's
    // Jj.
    project->table->FindKey(worksheetPt);
    EXPECT_FALSE(project->table->FieldByName(QStringLiteral("Jj")).AsBoolean());

    // A typed remark that the library lacks is offered; this one goes to this cell only.
    {
        // The dialog is a TformAddRemarkConfirm; button 1 of rg1 is chosen before OK is pressed.
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            auto& confirm = static_cast<TformAddRemarkConfirm&>(dialog);
            confirm.rg1->button(1)->click();
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        type(*window, 1, 8, QStringLiteral("Accepted"));
    }
    // The remark is now stored as a specific remark of templatePt at (1,8), and it is the only one
    // there.
    const auto specific =
        RemarkLibrary(libDir).SpecificRemarks(templatePt, 1, 8, RemarkLibrary::Order::LastUse);
    ASSERT_EQ(specific.size(), 1);
    EXPECT_EQ(specific[0].remarks, QStringLiteral("Accepted"));
    // Known now: typing it again asks nothing.
    type(*window, 1, 8, QStringLiteral("Accepted"));
    window->SetModified(false);
}

// Marking the specific remarks of a selected range writes them to the library and names every
// selected cell 评语, both in the worksheet and in the template file. When the template is gone,
// nothing is written at all.
TEST_F(DocumentInputAidsTest, SpecificRemarksMarkTheSelectedCellsInWorksheetAndTemplate)
{
    LibraryTables::createRemarks(libDir);
    const QString templateFile = libDir + QStringLiteral("/T100.cll");
    {
        // Reopens T100.cll and saves it with the built-in password, so it is protected in the same
        // way the checks below open it.
        CellDocument templ;
        ASSERT_EQ(templ.OpenFile(templateFile, QString()), 1);
        templ.SetFilePassword(GetBuiltInCellPassword());
        ASSERT_EQ(templ.SaveFile(templateFile, 0), 1);
    }
    auto window = open();
    CellDocument& doc = docOf(*window);
    doc.SetCellString(1, 7, 0, QStringLiteral("原有结论"));
    // Selects columns 1 to 3 of row 7. The dialog starts with the text of the first selected cell,
    // 原有结论.
    window->docCell->selectRange(1, 7, 3, 7);
    // A quote and a line break are kept as they are typed.
    const QString text = QStringLiteral("符合'规范'要求\n同意验收");
    {
        ScriptedPrompt prompt;
        prompt.onDialog([&text](QDialog& dialog) {
            auto& remark = static_cast<TformMultiCellRemark&>(dialog);
            EXPECT_EQ(remark.mmo1->toPlainText(), QStringLiteral("原有结论"));
            remark.mmo1->setPlainText(text);
            remark.rg1->button(1)->click();
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        window->inputAids->actSetSpecRemarksExecute();
    }
    CellDocument templ;
    ASSERT_EQ(templ.OpenFile(templateFile, GetBuiltInCellPassword()), 1);
    // Each selected column gets one specific remark holding the text exactly as entered, marked
    // 不合格, and named 评语 in both documents.
    for (int col = 1; col <= 3; ++col) {
        const auto remarks = RemarkLibrary(libDir).SpecificRemarks(templatePt, col, 7,
                                                                   RemarkLibrary::Order::LastUse);
        ASSERT_EQ(remarks.size(), 1) << col;
        EXPECT_EQ(remarks[0].remarks, text);
        EXPECT_EQ(remarks[0].qualified, QStringLiteral("不合格"));
        EXPECT_EQ(note(*window, col, 7, "name"), QStringLiteral("评语"));
        EXPECT_EQ(CellNoteProps::GetCellNoteValue(templ, 0, col, 7, QStringLiteral("name")),
                  QStringLiteral("评语"));
    }
    // Column 4 lies outside the selection and gets no remark.
    EXPECT_TRUE(RemarkLibrary(libDir)
                    .SpecificRemarks(templatePt, 4, 7, RemarkLibrary::Order::LastUse)
                    .isEmpty());
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(window->actionUndo->isEnabled()) << "the marks follow the template, no step";

    // Without the template file nothing is added and the clerk is told.
    QFile::remove(templateFile);
    window->docCell->selectRange(5, 8, 5, 8);
    {
        ScriptedPrompt prompt;
        // One answer is queued for each message box the action shows when the template is missing.
        prompt.pressButton(QStringLiteral("确定(&O)"));
        prompt.pressButton(QStringLiteral("确定(&O)"));
        window->inputAids->actSetSpecRemarksExecute();
    }
    EXPECT_TRUE(RemarkLibrary(libDir)
                    .SpecificRemarks(templatePt, 5, 8, RemarkLibrary::Order::LastUse)
                    .isEmpty());
    EXPECT_TRUE(note(*window, 5, 8, "name").isEmpty());
    EXPECT_FALSE(QFile::exists(templateFile));
}
