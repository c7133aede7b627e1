// The main window's cell tool bars, zoom and edit-mode items, clicked on a worksheet window.
#include "../support/ScriptedPrompt.h"
#include "../support/XvfbRun.h"
#include "WorksheetMainFixture.h"
#include "app/mainwindow/TformMain.h"
#include "core/CellDrawingFile.h"
#include "core/CellNoteProps.h"
#include "core/TFormShowMessage.h"
#include "core/WorksheetCommands.h"
#include "platform/cellview/TCell.h"
#include "worksheet/TformDocument.h"
#include "worksheet/WorksheetSettingsCommands.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <cmath>

namespace {

// Names the environment variable that tells the child run under Xvfb where to save its picture of
// the main window.
constexpr char screenshotVariable[] = "TOLVANE_WORKSHEET_TOOLS_SCREENSHOT_FILE";

// What a message box showed.
struct Shown
{
    // The text of the box's Label1 and of its Memo1 detail field.
    QString text;
    QString detail;
};

class WorksheetToolBarsTest : public WorksheetMainFixture
{
public:
    // Wide enough for every tool button to stand on its bar.
    WorksheetToolBarsTest() : WorksheetMainFixture(QSize(1800, 800)) {}

    // Only valid after open() has set window.
    CellDocument& doc() const { return *window->docCell->document(); }

    void clickCell(int col, int row) const
    {
        TCell* cell = window->docCell;
        const QRect rect = cell->cellRect(col, row);
        // cellRect is in TCell's own coordinates, so the centre is mapped into the viewport before
        // clicking.
        QTest::mouseClick(cell->viewport(), Qt::LeftButton, {},
                          cell->viewport()->mapFrom(cell, rect.center()));
    }

    // The selection is made from a writable cell, as a user drags it, so the tool bars are on.
    void select(int col1, int row1, int col2, int row2) const
    {
        // Clicking the bottom-right cell first makes a writable cell current, which switches the
        // tool bars on. selectRange then widens the selection without moving that current cell.
        clickCell(col2, row2);
        window->docCell->selectRange(col1, row1, col2, row2);
    }

    // Clicks the tool button of action on the main window's tool bars.
    void press(QAction* action) const
    {
        // Uses the first bar that holds a widget for the action. An ASSERT failure inside this
        // helper returns only from press, so the calling test goes on.
        for (QToolBar* bar : main->findChildren<QToolBar*>()) {
            if (QWidget* button = bar->widgetForAction(action)) {
                ASSERT_TRUE(button->isEnabled()) << action->text().toStdString();
                ASSERT_TRUE(button->isVisible()) << action->text().toStdString();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no button for " << action->text().toStdString();
    }

    void typeFontSize(const QString& text) const
    {
        // Types into the editable font-size combo. Return is what commits the text, so each call
        // tests a complete entry.
        QLineEdit* edit = main->Combo_FontSize->lineEdit();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void chooseFullEdit(bool full) const
    {
        if (full) {
            ScriptedPrompt prompt;
            // Switching to full editing asks a question, answered here with 是(&Y). Switching to
            // limited editing asks nothing.
            prompt.pressButton(QStringLiteral("是(&Y)"));
            main->mnuFullEdit->trigger();
        } else {
            main->mnuLimitedEdit->trigger();
        }
    }

    // Items are taken by position in the menus. As the tests label them, draw items 0, 1, 4, 6 and
    // 7 are grid, frame, left line, slash and back slash, and clear items 0, 1, 6 and 7 are grid,
    // frame, slash and back slash.
    QAction* drawItem(int index) const { return main->PMenu_DrawGridLine->actions().at(index); }
    QAction* clearItem(int index) const { return main->PMenu_ClearGridLine->actions().at(index); }

    // The next message box: what it says, then its first button.
    static void record(ScriptedPrompt& prompt, Shown& shown)
    {
        // Any dialog that is not a TFormShowMessage fails the test and is answered with 0.
        // Otherwise its text and detail are stored and its first answer button is clicked.
        prompt.onDialog([&shown](QDialog& dialog) {
            auto* form = qobject_cast<TFormShowMessage*>(&dialog);
            if (!form) {
                ADD_FAILURE() << "not the program's message box";
                return 0;
            }
            shown.text = form->Label1->text();
            shown.detail = form->Memo1->toPlainText();
            return ScriptedPrompt::click(*form, form->answerButtons().first()->text());
        });
    }
};

// Column E holds the read-only heading cell E1 above writable cells, in the fixture's grey row.
TEST_F(WorksheetToolBarsTest, FormatsSkipReadOnlyCellsOnlyInLimitedEditing)
{
    struct Command
    {
        const char* name;
        std::function<void(WorksheetToolBarsTest&)> run;
        std::function<bool(const CellDocument&, int col, int row)> changed;
    };
    // Each command has a way to run it and a test of whether a given cell took its format. For
    // example, bold sets font style 2 and the top alignment button sets align 8.
    const QList<Command> commands = {
        {"bold", [](WorksheetToolBarsTest& t) { t.press(t.main->TB_FontStyleBold); },
         [](const CellDocument& d, int c, int r) { return d.GetCellFontStyle(c, r, 0) == 2; }},
        {"wrap", [](WorksheetToolBarsTest& t) { t.press(t.main->toolbtnCellWrap); },
         [](const CellDocument& d, int c, int r) { return d.GetCellTextStyle(c, r, 0) == 2; }},
        {"top alone", [](WorksheetToolBarsTest& t) { t.press(t.main->TB_FontAligntop); },
         [](const CellDocument& d, int c, int r) { return d.GetCellAlign(c, r, 0) == 8; }},
        {"size", [](WorksheetToolBarsTest& t) { t.typeFontSize(QStringLiteral("20")); },
         [](const CellDocument& d, int c, int r) { return d.GetCellFontSize(c, r, 0) == 20; }},
        {"grid", [](WorksheetToolBarsTest& t) { t.drawItem(0)->trigger(); },
         [](const CellDocument& d, int c, int r) {
             // The grid item must give all four sides of the cell the border value 2.
             for (int side = 0; side < 4; ++side)
                 if (d.GetCellBorder(c, r, 0, side) != 2)
                     return false;
             return true;
         }},
    };
    // Limited: D1:E2 whose D1 is read-only; full: A1:B2 whose first row is read-only.
    ASSERT_TRUE(open());
    for (bool full : {false, true}) {
        chooseFullEdit(full);
        // In limited mode the range is D1:E2 (c0 3), and in full mode it is A1:B2 (c0 0). In both,
        // the top-left cell (c0,0) is read-only.
        const int c0 = full ? 0 : 3;
        ASSERT_TRUE(CellNoteProps::IsReadOnlyCell(doc(), 0, c0, 0));
        for (const Command& command : commands) {
            // Re-selected before every command, with the modified flag cleared, so each command is
            // judged alone.
            select(c0, 0, c0 + 1, 1);
            window->SetModified(false);
            command.run(*this);
            SCOPED_TRACE(command.name);
            // The read-only corner changes only in full editing. The other three cells change in
            // both modes.
            EXPECT_EQ(command.changed(doc(), c0, 0), full) << "read-only cell, full " << full;
            for (auto [c, r] : {std::pair{c0 + 1, 0}, {c0, 1}, {c0 + 1, 1}})
                EXPECT_TRUE(command.changed(doc(), c, r)) << c << "," << r;
            EXPECT_TRUE(window->IsModified());
        }
    }
}

TEST_F(WorksheetToolBarsTest, RangeCommandsRefuseAReadOnlyCellAsAWhole)
{
    ASSERT_TRUE(open());
    // The detail line names the selection (3,0) to (4,1) and the read-only cell (3,0) that was
    // found in it.
    const QString detail = QStringLiteral("选择区域范围：(3,0),(4,1),当前检测到只读单元格:(3,0)");
    struct Case
    {
        const char* name;
        std::function<void(WorksheetToolBarsTest&)> run;
        QString text;
    };
    const QString slashText =
        QStringLiteral("你的选择区域包含只读区域，不能在这个选择区域内画斜线。\n\r"
                       "如果需要在只读区域内画斜线，必须选择完全编辑模式。");
    const QString gridText =
        QStringLiteral("你的选择区域包含只读区域，不能在这个选择区域内修改网格线或者框线。\n\r"
                       "如果需要在只读区域内修改网格线或者框线，必须选择完全编辑模式。");
    const QList<Case> cases = {
        {"画正斜线 button", [](WorksheetToolBarsTest& t) { t.press(t.main->toolbtnSlash); },
         slashText},
        {"画反斜线 item", [](WorksheetToolBarsTest& t) { t.drawItem(7)->trigger(); }, slashText},
        {"抹网格线", [](WorksheetToolBarsTest& t) { t.clearItem(0)->trigger(); }, gridText},
        {"抹框线", [](WorksheetToolBarsTest& t) { t.clearItem(1)->trigger(); }, gridText},
        {"抹反斜线", [](WorksheetToolBarsTest& t) { t.clearItem(7)->trigger(); }, slashText},
    };
    // The number of diagonals and one border of (4,1) are taken as the baseline that every refused
    // command must leave unchanged.
    const int before = int(doc().sheet(0)->diagonals.size());
    const int border = doc().GetCellBorder(4, 1, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(3, 0, 4, 1);
        window->SetModified(false);
        ScriptedPrompt prompt;
        Shown shown;
        record(prompt, shown);
        c.run(*this);
        // The box shows the line feed and carriage return as two line breaks.
        EXPECT_EQ(shown.text, QString(c.text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        EXPECT_EQ(shown.detail, detail);
        EXPECT_EQ(int(doc().sheet(0)->diagonals.size()), before);
        EXPECT_EQ(doc().GetCellBorder(4, 1, 0, 0), border);
        // A refused command does not mark the window modified.
        EXPECT_FALSE(window->IsModified());
    }

    // Full editing draws over the read-only cell, and 抹 takes it away again.
    chooseFullEdit(true);
    select(3, 0, 4, 1);
    press(main->toolbtnSlash);
    ASSERT_EQ(int(doc().sheet(0)->diagonals.size()), before + 1);
    // Pressing the slash button makes draw item 6 the default of the draw menu.
    EXPECT_EQ(main->PMenu_DrawGridLine->defaultAction(), drawItem(6));
    // Clear item 6 removes the diagonal just drawn, bringing the count back to the baseline.
    clearItem(6)->trigger();
    EXPECT_EQ(int(doc().sheet(0)->diagonals.size()), before);
}

TEST_F(WorksheetToolBarsTest, FrameOutlinesTheSelectionAlsoOverReadOnlyCells)
{
    ASSERT_TRUE(open());
    // Cells (1,1) and (2,3), inside the framed range, are given input kind 5.
    doc().SetCellInput(1, 1, 0, 5);
    doc().SetCellInput(2, 3, 0, 5);
    // Style 2 in ComboBox3 makes the frame draw with border value 4.
    main->ComboBox3->setCurrentIndex(2);
    select(1, 1, 3, 3);
    drawItem(1)->trigger();
    const int thick = 4;
    // Only the outer sides are thick: side 1 across the top row, side 3 across the bottom row,
    // side 0 down the left column and side 2 down the right column.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(doc().GetCellBorder(c, 1, 0, 1), thick) << "top of column " << c;
        EXPECT_EQ(doc().GetCellBorder(c, 3, 0, 3), thick) << "bottom of column " << c;
    }
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(doc().GetCellBorder(1, r, 0, 0), thick) << "left of row " << r;
        EXPECT_EQ(doc().GetCellBorder(3, r, 0, 2), thick) << "right of row " << r;
    }
    // The centre cell (2,2) gets no thick side, so the frame draws no inner lines.
    for (int side = 0; side < 4; ++side)
        EXPECT_NE(doc().GetCellBorder(2, 2, 0, side), thick) << "inner cell side " << side;
    EXPECT_EQ(main->PMenu_DrawGridLine->defaultAction(), nullptr) << "the frame is never default";
    // The seven styles are drawn beside their names.
    for (int i = 0; i < main->ComboBox3->count(); ++i)
        EXPECT_FALSE(main->ComboBox3->itemIcon(i).isNull()) << i;
}

TEST_F(WorksheetToolBarsTest, FaceRepeatsTheLastDefaultItem)
{
    ASSERT_TRUE(open());
    QToolButton* face = main->TB_DrawGridLine;
    const auto clickFace = [face] {
        // Clicks 6 pixels from the left edge, on the button face rather than its menu arrow.
        QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(6, face->height() / 2));
    };
    const QByteArray before = doc().saveData();
    select(4, 6, 4, 6);
    clickFace();
    QTest::mouseClick(main->TB_ClearGridLine, Qt::LeftButton, {},
                      QPoint(6, main->TB_ClearGridLine->height() / 2));
    // Before any item has been chosen, neither face does anything, and the document stays
    // byte-identical.
    EXPECT_EQ(doc().saveData(), before) << "no item chosen yet";
    EXPECT_FALSE(window->IsModified());

    drawItem(4)->trigger(); // 画单元格左线
    EXPECT_EQ(doc().GetCellBorder(4, 6, 0, 0), 2);
    select(5, 7, 5, 7);
    clickFace();
    // The face repeats the left line on (5,7): side 0 gets 2 and side 1 stays 0.
    EXPECT_EQ(doc().GetCellBorder(5, 7, 0, 0), 2);
    EXPECT_EQ(doc().GetCellBorder(5, 7, 0, 1), 0);
    drawItem(1)->trigger(); // 画框线 stays out of the face
    select(5, 8, 5, 8);
    // After the frame item, the face still draws the left line, because the frame never becomes
    // the default.
    clickFace();
    EXPECT_EQ(doc().GetCellBorder(5, 8, 0, 0), 2);
    EXPECT_EQ(doc().GetCellBorder(5, 8, 0, 1), 0);
}

TEST_F(WorksheetToolBarsTest, AlignmentGroupsKeepOneButtonEach)
{
    ASSERT_TRUE(open());
    select(4, 6, 4, 6);
    press(main->TB_FontAlignLeft);
    press(main->TB_FontAligntop);
    // Left and top add up: 1 + 8.
    EXPECT_EQ(doc().GetCellAlign(4, 6, 0), 1 + 8);
    press(main->TB_FontAlignBet1);
    EXPECT_FALSE(main->TB_FontAlignLeft->isChecked());
    // Bet1 replaces left within the horizontal group (4 + 8), and the left button is released.
    EXPECT_EQ(doc().GetCellAlign(4, 6, 0), 4 + 8);
    press(main->TB_FontAlignBet1);
    // Pressing Bet1 again releases it, leaving only the vertical 8.
    EXPECT_EQ(doc().GetCellAlign(4, 6, 0), 8) << "a group may have none down";
    press(main->TB_FontAlignbottom);
    // Bottom replaces top in the vertical group, giving 16.
    EXPECT_EQ(doc().GetCellAlign(4, 6, 0), 16);
}

TEST_F(WorksheetToolBarsTest, FontSizeTakesWholeNumbersOneTo4096)
{
    ASSERT_TRUE(open());
    const struct
    {
        const char* text;
        double size; // 0: refused
    } cases[] = {{"10", 10}, {"2000", 2000}, {"abc", 0}, {"0", 0}, {"4097", 0}, {"12.5", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        select(4, 6, 4, 6);
        // The cell is reset to size 9 and marked unmodified before each case, so a refusal can be
        // checked as "nothing changed".
        doc().SetCellFontSize(4, 6, 0, 9);
        window->SetModified(false);
        if (c.size == 0) {
            ScriptedPrompt prompt;
            Shown shown;
            record(prompt, shown);
            typeFontSize(QString::fromLatin1(c.text));
            EXPECT_EQ(shown.text, QStringLiteral("字号必须是1到4096之间的整数。"));
            EXPECT_EQ(doc().GetCellFontSize(4, 6, 0), 9);
            EXPECT_FALSE(window->IsModified());
        } else {
            typeFontSize(QString::fromLatin1(c.text));
            EXPECT_EQ(doc().GetCellFontSize(4, 6, 0), c.size);
            EXPECT_TRUE(window->IsModified());
        }
    }
    // Refused text is not added to the combo's list.
    EXPECT_EQ(main->Combo_FontSize->findText(QStringLiteral("abc")), -1) << "typed, not listed";
}

TEST_F(WorksheetToolBarsTest, SelectingACellShowsItsFontAndWritesNothing)
{
    CellDocument sheet;
    ASSERT_EQ(sheet.OpenFile(worksheetFile(), QString()), 1);
    // The file is prepared before opening: style 2 + 8, size 14, align 4 + 32 and the Sans Serif
    // font. The tool bars must then show exactly that on selection.
    sheet.SetCellFontStyle(4, 6, 0, 2 + 8);
    sheet.SetCellFontSize(4, 6, 0, 14);
    sheet.SetCellAlign(4, 6, 0, 4 + 32);
    sheet.SetCellFont(4, 6, 0, sheet.FindFontIndex(QStringLiteral("Sans Serif"), 1));
    ASSERT_EQ(sheet.SaveFile(worksheetFile(), 0), 1);
    ASSERT_TRUE(open());
    const QByteArray before = doc().saveData();
    clickCell(4, 6);
    // Font style 2 + 8 shows as bold and underline, and align 4 as Bet1 checked.
    EXPECT_TRUE(main->TB_FontStyleBold->isChecked());
    EXPECT_TRUE(main->TB_FontStyleUnderline->isChecked());
    EXPECT_TRUE(main->TB_FontAlignBet1->isChecked());
    EXPECT_EQ(main->Combo_FontSize->currentText(), QStringLiteral("14"));
    // Clicking away and back only refreshes the tool bars. The bytes, the next cell's style, the
    // modified flag and the undo stack all stay as they were.
    clickCell(4, 7);
    clickCell(4, 6);
    EXPECT_EQ(doc().saveData(), before);
    EXPECT_EQ(doc().GetCellFontStyle(4, 7, 0), 0);
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(window->docCell->undoStack()->count(), 0);
}

// A picture placed before the marks moves them to 1 and 2: the commands use the recorded ones.
TEST_F(WorksheetToolBarsTest, MarksAreTheWorksheetsRecordedPictures)
{
    CellDocument sheet;
    ASSERT_EQ(sheet.OpenFile(worksheetFile(), QString()), 1);
    // An 8x8 green PNG, encoded in memory.
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    // The added picture takes index 0, so the worksheet records its circle and triangle marks at 1
    // and 2.
    ASSERT_EQ(sheet.addImageData(png, QStringLiteral("png")), 0);
    ASSERT_EQ(sheet.SaveFile(worksheetFile(), 0), 1);
    ASSERT_TRUE(open());
    ASSERT_EQ(window->CircleMarkIndex(), 1);
    ASSERT_EQ(window->TriangleMarkIndex(), 2);
    select(4, 6, 4, 6);
    press(main->toolbtnCircle);
    // The circle button writes the recorded index 1, not a fixed one.
    EXPECT_EQ(doc().GetCellImageIndex(4, 6, 0), 1);
    select(4, 7, 4, 7);
    press(main->toolbtnSanjiao);
    EXPECT_EQ(doc().GetCellImageIndex(4, 7, 0), 2);
    EXPECT_TRUE(window->IsModified());
}

TEST_F(WorksheetToolBarsTest, CorrectAndWrongPassTheEditRules)
{
    CellDocument sheet;
    ASSERT_EQ(sheet.OpenFile(worksheetFile(), QString()), 1);
    // Cell (4,6) is given type 3 and a note naming × as an unqualified word.
    sheet.SetCellType(4, 6, 0, 3);
    sheet.SetCellNote(4, 6, 0, QStringLiteral("UnQualifiedWords=×"));
    ASSERT_EQ(sheet.SaveFile(worksheetFile(), 0), 1);
    ASSERT_TRUE(open());
    ASSERT_TRUE(window->Jj());

    select(4, 6, 4, 6);
    press(main->btnWrong);
    EXPECT_EQ(doc().GetCellString(4, 6, 0), QStringLiteral("×"));
    // Writing × into that cell turns Jj() from true to false.
    EXPECT_FALSE(window->Jj()) << "a wrong mark in a verdict cell fails the worksheet";

    // A cell bound to a property asks to carry the new text into the project.
    select(1, 2, 1, 2);
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("是(&Y)"));
        // This project has no archive to write the properties into.
        prompt.pressButton(QStringLiteral("确定(&O)"));
        press(main->btnCorrect);
    }
    EXPECT_EQ(doc().GetCellString(1, 2, 0), QStringLiteral("滨江花园√"));
    // The new text reaches the project property as well.
    EXPECT_EQ(project->GetProperty(QStringLiteral("工程名称")), QStringLiteral("滨江花园√"));
    window->RefreshPropertyCells();
    // Refreshing property cells leaves the text unchanged, because project and cell now agree.
    EXPECT_EQ(doc().GetCellString(1, 2, 0), QStringLiteral("滨江花园√"));
}

TEST_F(WorksheetToolBarsTest, ClearContentsKeepsFormatsAndNotesAndTakesVerdicts)
{
    ASSERT_TRUE(open());
    clickCell(4, 4);
    // Typing 12 into cell (4,4), whose note holds max [10], makes Jj() false.
    QTest::keyClicks(window->docCell, QStringLiteral("12"));
    QTest::keyClick(window->docCell, Qt::Key_Return);
    ASSERT_FALSE(window->Jj());
    doc().SetCellFontStyle(4, 4, 0, 2);
    // The selection includes the read-only heading at (3,0).
    select(3, 0, 4, 4);

    {
        ScriptedPrompt prompt;
        Shown shown;
        prompt.onDialog([&shown](QDialog& dialog) {
            auto* form = qobject_cast<TFormShowMessage*>(&dialog);
            shown.text = form ? form->Label1->text() : QString();
            // 否(&N) cancels, and the value 12 stays.
            return ScriptedPrompt::click(dialog, QStringLiteral("否(&N)"));
        });
        press(main->toolbtnClear);
        EXPECT_EQ(shown.text, QStringLiteral("将要清除所选择单元格的所有内容，是否继续？"));
    }
    EXPECT_EQ(doc().GetCellString(4, 4, 0), QStringLiteral("12"));

    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("是(&Y)"));
        press(main->toolbtnClear);
    }
    EXPECT_EQ(doc().GetCellString(4, 4, 0), QString());
    // Clearing removes the cell's text and picture (image index -1).
    EXPECT_EQ(doc().GetCellImageIndex(4, 4, 0), -1);
    // The clear keeps the cell's format and its note, and Jj() is true again once the value is
    // gone.
    EXPECT_EQ(doc().GetCellFontStyle(4, 4, 0), 2) << "formats stay";
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc(), 0, 4, 4, QStringLiteral("max")),
              QStringLiteral("[10]"));
    EXPECT_TRUE(window->Jj()) << "the verdict went with the value";
    // The read-only heading 实测 is left as it was.
    EXPECT_EQ(doc().GetCellString(3, 0, 0), QStringLiteral("实测")) << "read-only heading";
}

TEST_F(WorksheetToolBarsTest, ClearPicturesDeletesOnlyThisWorksheetsDrawings)
{
    // A project with a work folder of its own, made from the fixture's table and worksheet.
    project->table->Close();
    ASSERT_TRUE(QFile::copy(Table::FindTableFile(work.path(), QStringLiteral("PROJ")),
                            libDir + QLatin1Char('/') + projectTableTemplateName));
    auto owner = std::make_unique<ProjectFile>(nullptr, &tree);
    ASSERT_EQ(owner->CreateNew(), 1);
    ASSERT_TRUE(QFile::copy(worksheetFile(), owner->GetWorkDir() + QStringLiteral("W5.cll")));
    QDir().mkpath(CellDrawingFile::Folder(*owner));
    // E7 is column 4, row 6, the cell the circle goes into. The two drawing files differ only in
    // their node number, worksheetPt or 77.
    const QString own = CellDrawingFile::Path(*owner, worksheetPt, 0, QStringLiteral("E7"));
    const QString other = CellDrawingFile::Path(*owner, 77, 0, QStringLiteral("E7"));
    for (const QString& file : {own, other}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("drawing");
    }
    // The worksheet is opened through the new project, so drawing paths resolve in its work
    // folder.
    window = qobject_cast<TformDocument*>(owner->OpenDocument(worksheetPt, node, 0));
    ASSERT_TRUE(window);
    select(4, 6, 4, 6);
    press(main->toolbtnCircle);
    // Another node selected in the tree does not name the drawing.
    auto* stranger = new QTreeWidgetItem(node->parent(), {QStringLiteral("别的工作表")});
    // The stranger item carries node 77, the same number as the other file. If the command went by
    // the current tree item, it would delete the wrong file.
    SetNodeRec(stranger, NodeRec{77, 3210, templatePt, true, 0, false});
    tree.setCurrentItem(stranger);
    press(main->btnClearGraphic);
    EXPECT_EQ(doc().GetCellImageIndex(4, 6, 0), -1);
    // Only the open worksheet's own drawing for E7 is deleted.
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(other));
    window->SetModified(false);
    window->CloseWindow();
    // The window is closed unmodified and its deferred deletion run before the local project goes
    // out of scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WorksheetToolBarsTest, ZoomStepsBothScalesWithinTheModelsRange)
{
    ASSERT_TRUE(open());
    window->SetModified(false);
    for (QAction* step : {main->actionZoomIn, main->actionZoomIn})
        step->trigger();
    // Each step multiplies by 1.1, so two steps give 1.21. The print scale follows the screen
    // zoom.
    EXPECT_NEAR(window->GetZoom(), 1.21, 1e-12);
    EXPECT_NEAR(window->GetPrintScale(), 1.21, 1e-12);
    main->actionZoomOut->trigger();
    main->actionZoomOut->trigger();
    EXPECT_NEAR(window->GetZoom(), 1.0, 1e-12);
    EXPECT_NEAR(window->GetPrintScale(), 1.0, 1e-12);
    // Zooming changes scales only and does not mark the window modified.
    EXPECT_FALSE(window->IsModified());
    // Steps past 10 or below 0.1 leave both scales where they were.
    for (int i = 0; i < 40; ++i)
        main->actionZoomIn->trigger();
    EXPECT_LE(window->GetZoom(), 10.0);
    // Steps that would pass 10 are refused, so the zoom stops at the last step within. From 1.0
    // that is 1.1^24, about 9.85, since one more step gives about 10.8.
    EXPECT_GT(window->GetZoom() * 1.1, 10.0);
    EXPECT_DOUBLE_EQ(window->GetZoom(), window->GetPrintScale());
    // The model's screen scale for sheet 0 and its print scale follow the window's values.
    EXPECT_DOUBLE_EQ(doc().GetScreenScale(0), window->GetZoom());
    for (int i = 0; i < 80; ++i)
        main->actionZoomOut->trigger();
    EXPECT_GE(window->GetZoom(), 0.1);
    EXPECT_DOUBLE_EQ(doc().PrintGetScale(), window->GetPrintScale());
}

TEST_F(WorksheetToolBarsTest, WorksheetFontSizeStepsEveryCell)
{
    ASSERT_TRUE(open());
    doc().SetCellFontSize(4, 6, 0, 10.5);
    doc().SetCellFontSize(4, 7, 0, 1);
    window->SetModified(false);
    press(main->btnZoomIn);
    // Each step truncates and adds 1, so 10.5 becomes 11, and cells at the default size step the
    // same way.
    EXPECT_EQ(doc().GetCellFontSize(4, 6, 0), 11);
    EXPECT_EQ(doc().GetCellFontSize(0, 9, 0), std::trunc(CellDocument::defaultFontSize()) + 1);
    EXPECT_TRUE(window->IsModified());
    press(main->btnZoomOut);
    press(main->btnZoomOut);
    EXPECT_EQ(doc().GetCellFontSize(4, 6, 0), 9);
    // Two steps down take 11 to 9, but a size of 1 stays at 1.
    EXPECT_EQ(doc().GetCellFontSize(4, 7, 0), 1) << "never below 1";
    window->docCell->Undo();
    // Undoing the last step down gives 10, so each press is one undo entry.
    EXPECT_EQ(doc().GetCellFontSize(4, 6, 0), 10) << "one step per command";
}

TEST_F(WorksheetToolBarsTest, PreviewEnlargesWithoutBeingModifiedAndNeverShrinks)
{
    // A mode-3 window placed in the main window's MDI area and made the active subwindow.
    auto* preview = new TformDocument(main->mdiArea, 3, worksheetPt, project.get());
    ASSERT_TRUE(preview->LoadDocument());
    QMdiSubWindow* sub = main->mdiArea->addSubWindow(preview);
    sub->show();
    main->mdiArea->setActiveSubWindow(sub);
    CellDocument& d = *preview->docCell->document();
    const double size = d.GetCellFontSize(0, 0, 0);
    // The buttons are enabled by hand so that trigger() reaches the window.
    main->btnZoomIn->setEnabled(true);
    main->btnZoomOut->setEnabled(true);
    main->btnZoomIn->trigger();
    EXPECT_EQ(d.GetCellFontSize(0, 0, 0), std::trunc(size) + 1);
    // Enlarging does not mark the window modified.
    EXPECT_FALSE(preview->IsModified());
    main->btnZoomOut->trigger();
    // Zooming out leaves the enlarged size, so the preview never shrinks.
    EXPECT_EQ(d.GetCellFontSize(0, 0, 0), std::trunc(size) + 1);
}

TEST_F(WorksheetToolBarsTest, BackColorCancelledMarksNothing)
{
    ASSERT_TRUE(open());
    select(4, 6, 4, 6);
    window->SetModified(false);
    {
        ScriptedPrompt prompt;
        // nullopt stands for a cancelled colour dialog. The window stays unmodified.
        prompt.answerColor(std::nullopt);
        press(main->TB_BackColor);
    }
    EXPECT_FALSE(window->IsModified());
    {
        ScriptedPrompt prompt;
        prompt.answerColor(QColor(Qt::yellow));
        press(main->TB_BackColor);
    }
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(doc().GetColor(doc().GetCellBackColor(4, 6, 0)), QColor(Qt::yellow).rgb());
}

TEST_F(WorksheetToolBarsTest, EditModeAsksBeforeAnythingChanges)
{
    ASSERT_TRUE(open());
    QSignalSpy modes(main.get(), &TformMain::editModeChanged);
    // Both start with the opposite of the expected values, so a handler that never runs fails the
    // checks below.
    bool checkedWhileAsked = true;
    int headingsWhileAsked = -1;
    for (const char* answer : {"否(&N)", "是(&Y)"}) {
        ScriptedPrompt prompt;
        prompt.onDialog([&, answer](QDialog& dialog) {
            // Records, while the question is open, that the menu checks and the sheet's top labels
            // have not yet changed.
            checkedWhileAsked =
                main->mnuFullEdit->isChecked() || !main->mnuLimitedEdit->isChecked();
            headingsWhileAsked = doc().IsTopLabelShown(0);
            return ScriptedPrompt::click(dialog, QString::fromUtf8(answer));
        });
        main->mnuFullEdit->trigger();
        EXPECT_FALSE(checkedWhileAsked);
        EXPECT_EQ(headingsWhileAsked, 0);
    }
    // The 否 answer emitted false and the 是 answer emitted true.
    ASSERT_EQ(modes.count(), 2);
    EXPECT_FALSE(modes.at(0).at(0).toBool());
    EXPECT_TRUE(modes.at(1).at(0).toBool());
    EXPECT_TRUE(main->mnuFullEdit->isChecked());
    EXPECT_FALSE(main->mnuLimitedEdit->isChecked());
    EXPECT_EQ(doc().IsTopLabelShown(0), 1);
    main->mnuFullEdit->trigger(); // already on: no question, nothing changes
    EXPECT_TRUE(main->mnuFullEdit->isChecked());
    main->mnuLimitedEdit->trigger();
    EXPECT_TRUE(main->mnuLimitedEdit->isChecked());
    EXPECT_FALSE(main->mnuFullEdit->isChecked());
    EXPECT_EQ(doc().IsTopLabelShown(0), 0);
    // The two later triggers bring the count of emitted signals to 4.
    EXPECT_EQ(modes.count(), 4);
}

TEST_F(WorksheetToolBarsTest, CommandsWithoutAWorksheetDoNothing)
{
    ASSERT_TRUE(open());
    window->SetModified(false);
    window->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No subwindow remains, so the commands below have no worksheet to act on.
    ASSERT_EQ(main->mdiArea->currentSubWindow(), nullptr);
    ScriptedPrompt prompt; // no box may come up
    for (QAction* action : {main->TB_FontStyleBold, main->TB_BackColor, main->toolbtnCircle,
                            main->btnWrong, main->toolbtnClear, main->btnZoomIn, main->btnZoomOut,
                            main->actionZoomIn, drawItem(6), clearItem(0)})
        action->trigger();
    // The draw menu has no default afterwards, so draw item 6 set nothing.
    EXPECT_EQ(main->PMenu_DrawGridLine->defaultAction(), nullptr);
}

// The worksheet after the commands, drawn by the X server, for a person to check.
TEST_F(WorksheetToolBarsTest, WorksheetAfterCommandsOnXvfb)
{
    const QString file =
        QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("worksheet-commands.png"));
    const QString target = XvfbRun::childTarget(screenshotVariable);
    if (target.isEmpty()) {
        if (!XvfbRun::runSelf(screenshotVariable, file,
                              QStringLiteral("WorksheetToolBarsTest.WorksheetAfterCommandsOnXvfb"),
                              QSize(1024, 768)))
            GTEST_SKIP() << "Xvfb is not installed";
        EXPECT_FALSE(QImage(file).isNull());
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(open());
    // The child builds the picture in full editing, with a thick frame and slash over B7:D9, a
    // bold 14-point wrong mark in E7, a circle in F7 and one zoom step.
    chooseFullEdit(true);
    select(1, 6, 3, 8);
    main->ComboBox3->setCurrentIndex(2);
    drawItem(1)->trigger();
    press(main->toolbtnSlash);
    select(4, 6, 4, 6);
    press(main->TB_FontStyleBold);
    typeFontSize(QStringLiteral("14"));
    press(main->btnWrong);
    select(5, 6, 5, 6);
    press(main->toolbtnCircle);
    main->actionZoomIn->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get(), XvfbRun::timeLeft()));
    // Paints and handles pending events before the grab, so the picture shows the state after all
    // the commands.
    main->repaint();
    QCoreApplication::processEvents();
    const QPixmap picture = main->screen()->grabWindow(main->winId());
    ASSERT_TRUE(picture.save(target));
}

} // namespace
