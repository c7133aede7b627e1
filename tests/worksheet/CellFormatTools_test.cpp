/*
 * Drives the worksheet window's cell-format tools end to end. Each test selects cells, scripts the
 * answers a ScriptedPrompt gives to the font, colour, alignment, special-character, phrase,
 * common-document and picture questions, triggers the window's action, and reads the cell document
 * back through doc(). Many tests also count undo stack entries and check the window's modified
 * flag, so a cancelled or unchanged tool must add no step and leave the document clean. Each
 * prompt is created and scripted before the action it answers. The onDialog callbacks run while
 * the dialog is open and return the result that closes it.
 */
#include "worksheet/CellFormatTools.h"

#include "../core/PromptAnswers.h"
#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "WorksheetWindowFixture.h"
#include "core/CellNoteProps.h"
#include "core/FontColorDialog.h"
#include "core/Settings.h"
#include "platform/cellview/TCell.h"
#include "worksheet/FrequentPhrases.h"
#include "worksheet/TFormCellAlign.h"
#include "worksheet/TFormCellBgGraphic.h"
#include "worksheet/TFormShowSysDoc.h"
#include "worksheet/TformDocument.h"
#include "worksheet/TformFrequentWords.h"
#include "worksheet/TformSpecialChar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUndoStack>
#include <memory>

namespace {

using ButtonText::cancel;
using ButtonText::ok;

// Adds nothing of its own; window, doc() and the other names these tests use come from
// WorksheetWindowFixture or its includes.
class CellFormatToolsTest : public WorksheetWindowFixture
{
};

// The first pass goes through the window's own action, where cell (0,0) stays unchanged. The
// second goes through a CellFormatTools built on a host with full edit on, where (0,0) gets the
// font too. Bold plus underline reads back as font style 10, and one undo restores style 0 on the
// writable cell.
TEST_F(CellFormatToolsTest, FontGoesToEditableCellsUnlessFullEdit)
{
    // Row 0 holds the template's read-only headings; row 1 is writable.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        Settings settings;
        // Made inside the loop so each pass has its own scripted font answer.
        ScriptedPrompt prompt;
        // Spans cells (0,0) to (1,1), mixing heading row 0 with writable row 1.
        window->docCell->selectRange(0, 0, 1, 1);
        FontChoice choice;
        choice.font = QFont(QStringLiteral("黑体"));
        choice.font.setPointSizeF(10.5);
        choice.font.setBold(true);
        choice.font.setUnderline(true);
        choice.color = QColor(Qt::blue);
        prompt.answerFont(choice);
        if (full) {
            // Through a host whose full-edit switch is on.
            class Host : public DocumentHost
            {
            public:
                // Forwards cell access, the modified flag, record keys and appended text to the
                // fixture's window, so the tool acts on the same document as the window path.
                explicit Host(TformDocument& w) : w(w) {}
                TCell* HostCell() const override { return w.docCell; }
                std::uint8_t HostMode() const override { return 1; }
                // The one switch that differs from the window's own path: with full edit on, the
                // tool also writes the read-only heading cell.
                bool HostFullEdit() const override { return true; }
                void SetModified(bool flag) override { w.SetModified(flag); }
                std::optional<double> RecordKey(const QString& f) const override
                {
                    return w.RecordKey(f);
                }
                // Left empty: this test reads only fonts, so these notifications need no effect.
                void RefreshPropertyCells() override {}
                void SheetsChanged() override {}
                void JudgeSilently(int, int, int, const QString&) override {}
                void AppendText(const QString& t) override { w.AppendText(t); }
                QWidget* DialogParent() override { return &w; }
                TformDocument& w;
            } host(*window);
            // Runs the tool directly on the host instead of through the window's action.
            CellFormatTools(host).ActionCellFontExecute();
        } else {
            window->ActionCellFont->trigger();
        }
        // Style 10 is how the bold-and-underline choice reads back; size and family arrive
        // unchanged on the writable row.
        EXPECT_EQ(doc().GetCellFontStyle(0, 1, 0), 10);
        EXPECT_DOUBLE_EQ(doc().GetCellFontSize(1, 1, 0), 10.5);
        EXPECT_EQ(doc().GetFontName(doc().GetCellFont(1, 1, 0)), QStringLiteral("黑体"));
        // Heading cell: untouched unless full edit is on.
        EXPECT_EQ(doc().GetCellFontStyle(0, 0, 0), full ? 10 : 0);
        EXPECT_TRUE(window->IsModified());
        // A single undo reverts the whole font change, so the tool must record it as one step.
        window->actionUndo->trigger();
        EXPECT_EQ(doc().GetCellFontStyle(0, 1, 0), 0);
    }
}

// Answers the font question with the real font dialog, worked through its widgets by the
// script's dialog steps.
class RealFontPrompt : public ScriptedPrompt
{
public:
    // Overrides only the font question and passes this same prompt into the real dialog. That is
    // why the colour question raised by the dialog's colour button is answered by answerColor on
    // this object.
    std::optional<FontChoice> font(const FontChoice& initial, QWidget* parent,
                                   const QString& title) override
    {
        return FontColorDialog::ask(initial, parent, title, *this);
    }
};

// Picks the third style entry and ticks underline by mouse, then takes green from the colour
// button. Both corners of the selection must gain style 10 and green text while keeping their
// family and size. A second open must show those choices, and OK must add at most one undo step.
TEST_F(CellFormatToolsTest, RealFontDialogRoundTripsBoldUnderlineAndColour)
{
    RealFontPrompt prompt;
    window->docCell->selectRange(1, 1, 2, 2);
    // Read before the dialog so the later checks can prove the family and size are kept.
    const QString family = doc().GetFontName(doc().GetCellFont(1, 1, 0));
    const double size = doc().GetCellFontSize(1, 1, 0);
    const QColor green(0, 128, 0);
    prompt.onDialog([&](QDialog& dialog) {
        auto* fonts = dynamic_cast<FontColorDialog*>(&dialog);
        if (!fonts) {
            ADD_FAILURE() << "not the font dialog";
            return int(QDialog::Rejected);
        }
        // The cell's own font is the one shown.
        EXPECT_EQ(fonts->lstFamily->currentItem()->text(), family);
        QListWidget* styles = fonts->lstStyle;
        // Item index 2 of the style list; the second pass expects it to read back as the bold
        // entry.
        QTest::mouseClick(styles->viewport(), Qt::LeftButton, {},
                          styles->visualItemRect(styles->item(2)).center());
        QCheckBox* underline = fonts->chkUnderline;
        EXPECT_TRUE(underline->isVisible());
        // On the box itself: a check box takes clicks on its box and caption only.
        QTest::mouseClick(underline, Qt::LeftButton, {}, QPoint(8, underline->height() / 2));
        QTest::mouseClick(fonts->btnColor, Qt::LeftButton);
        return ScriptedPrompt::click(dialog, ok);
    });
    // Queued before the action; it answers the colour question that the btnColor click inside the
    // script raises.
    prompt.answerColor(green);
    window->ActionCellFont->trigger();

    // Both corners of the selection, (1,1) and (2,2), must carry the same result.
    for (const auto& [c, r] : {std::pair{1, 1}, {2, 2}}) {
        EXPECT_EQ(doc().GetCellFontStyle(c, r, 0), 10);
        EXPECT_EQ(QColor::fromRgb(doc().GetColor(doc().GetCellTextColor(c, r, 0))), green);
        EXPECT_EQ(doc().GetFontName(doc().GetCellFont(c, r, 0)), family);
        EXPECT_DOUBLE_EQ(doc().GetCellFontSize(c, r, 0), size);
    }

    // Opened again on the cell, the dialog shows what was chosen; OK changes nothing.
    const int steps = window->docCell->undoStack()->count();
    // The dialog is read through choice() and its widgets, so both the returned value and the
    // shown state must reflect the stored cell.
    prompt.onDialog([&](QDialog& dialog) {
        auto& fonts = dynamic_cast<FontColorDialog&>(dialog);
        const FontChoice shown = fonts.choice();
        EXPECT_TRUE(shown.font.bold());
        EXPECT_TRUE(shown.font.underline());
        EXPECT_FALSE(shown.font.italic());
        EXPECT_EQ(shown.color, green);
        EXPECT_TRUE(fonts.chkUnderline->isChecked());
        EXPECT_EQ(fonts.lstStyle->currentItem()->text(), QStringLiteral("粗体"));
        return ScriptedPrompt::click(dialog, ok);
    });
    window->ActionCellFont->trigger();
    EXPECT_EQ(doc().GetCellFontStyle(1, 1, 0), 10);
    EXPECT_EQ(doc().GetFontName(doc().GetCellFont(1, 1, 0)), family);
    EXPECT_DOUBLE_EQ(doc().GetCellFontSize(1, 1, 0), size);
    EXPECT_EQ(QColor::fromRgb(doc().GetColor(doc().GetCellTextColor(1, 1, 0))), green);
    // The bound allows one entry for the repeated OK but no more.
    EXPECT_LE(window->docCell->undoStack()->count(), steps + 1);
}

// Each tool gets the refusal its question expects: no font, no colour, or Cancel on the alignment
// and special-character dialogs. Together they must leave the document unmodified and the undo
// stack at its starting count.
TEST_F(CellFormatToolsTest, CancelledToolsChangeNothing)
{
    ScriptedPrompt prompt;
    window->docCell->selectRange(1, 1, 2, 2);
    const int steps = window->docCell->undoStack()->count();
    prompt.answerFont(std::nullopt);
    window->ActionCellFont->trigger();
    prompt.answerColor(std::nullopt);
    window->ActionCellBgColor->trigger();
    prompt.pressButton(cancel);
    window->ActionAlignStyle->trigger();
    prompt.pressButton(cancel);
    window->actSpecialChar->trigger();
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(window->docCell->undoStack()->count(), steps);
}

// One row of the alignment table: the two combo indexes and the Alignment() value they must
// produce.
struct AlignCase
{
    int horizontal;
    int vertical;
    int value;
};

TEST_F(CellFormatToolsTest, AlignmentValuesAndUndoOrder)
{
    // Two different index pairs, (0,0) and (1,3), both give 17, so the mapping is not one-to-one;
    // (2,1) gives 12 and (3,2) gives 34.
    const AlignCase cases[] = {{0, 0, 17}, {1, 3, 17}, {2, 1, 12}, {3, 2, 34}};
    for (const AlignCase& c : cases) {
        // A fresh dialog for each case, so earlier combo choices cannot carry over.
        TFormCellAlign dialog;
        dialog.comboHorizontalAlign->setCurrentIndex(c.horizontal);
        dialog.comboVerticalAlign->setCurrentIndex(c.vertical);
        EXPECT_EQ(dialog.Alignment(), c.value) << c.horizontal << " " << c.vertical;
    }

    // Insert a row, colour a cell, align it: three steps back and forth.
    CellDocument& d = doc();
    // Written on row 6 so that, after the row inserted at row 2, the value sits on row 7, where it
    // is coloured and aligned.
    d.SetCellString(3, 6, 0, QStringLiteral("值"));
    ScriptedPrompt prompt;
    window->docCell->selectRange(0, 2, 0, 2);
    // Inserting the row is the first of three undo steps; the row count goes from 10 to 11.
    window->findChild<QAction*>(QStringLiteral("mnuInsertRow"))->trigger();
    window->docCell->selectRange(3, 7, 3, 7);
    prompt.answerColor(QColor(Qt::yellow));
    window->ActionCellBgColor->trigger();
    prompt.onDialog([](QDialog& dialog) {
        // Horizontal index 2 with word-wrap index 2 come back as align 20 and text style 2.
        dialog.findChild<QComboBox*>(QStringLiteral("comboHorizontalAlign"))->setCurrentIndex(2);
        dialog.findChild<QComboBox*>(QStringLiteral("comboWordWrap"))->setCurrentIndex(2);
        return ScriptedPrompt::click(dialog, ok);
    });
    window->ActionAlignStyle->trigger();
    // Remembered so redo can be checked against the exact colour value the tool stored.
    const int yellow = d.GetCellBackColor(3, 7, 0);
    EXPECT_EQ(d.GetCellAlign(3, 7, 0), 20);
    EXPECT_EQ(d.GetCellTextStyle(3, 7, 0), 2);
    // Three undos in reverse order: alignment, colour, then the inserted row. This leaves the
    // value back on row 6 with no colour (-1).
    for (int i = 0; i < 3; ++i)
        window->actionUndo->trigger();
    EXPECT_EQ(d.GetRows(0), 10);
    EXPECT_EQ(d.GetCellBackColor(3, 6, 0), -1);
    EXPECT_EQ(d.GetCellString(3, 6, 0), QStringLiteral("值"));
    // Three redos replay the steps forward, so the row, colour and alignment all return on row 7.
    for (int i = 0; i < 3; ++i)
        window->actionRedo->trigger();
    EXPECT_EQ(d.GetRows(0), 11);
    EXPECT_EQ(d.GetCellBackColor(3, 7, 0), yellow);
    EXPECT_EQ(d.GetCellAlign(3, 7, 0), 20);
}

// The dialog opens on the current cell's settings; what is left as shown stays as each cell
// has it.
TEST_F(CellFormatToolsTest, AlignmentOpensOnTheCellAndAppliesOnlyWhatChanged)
{
    CellDocument& d = doc();
    // Cell (3,7) gets align 36, text style 2 and orientation 1; cell (4,7) gets align 10, so the
    // two selected cells differ.
    d.SetCellAlign(3, 7, 0, 36);
    d.SetCellTextStyle(3, 7, 0, 2);
    d.SetCellTextOrientation(3, 7, 0, 1);
    d.SetCellAlign(4, 7, 0, 10);
    window->docCell->selectRange(3, 7, 4, 7);
    const int steps = window->docCell->undoStack()->count();
    ScriptedPrompt prompt;
    // This pass only checks what the dialog shows for the current cell, (3,7), and presses OK
    // unchanged.
    prompt.onDialog([](QDialog& dialog) {
        auto& align = static_cast<TFormCellAlign&>(dialog);
        EXPECT_EQ(align.comboHorizontalAlign->currentText(), QStringLiteral("居中"));
        EXPECT_EQ(align.comboVerticalAlign->currentText(), QStringLiteral("居中"));
        EXPECT_EQ(align.comboWordWrap->currentText(), QStringLiteral("自动折行"));
        EXPECT_EQ(align.comboWordDirection->currentText(), QStringLiteral("水平方向"));
        return ScriptedPrompt::click(dialog, ok);
    });
    window->ActionAlignStyle->trigger();
    // With nothing changed, OK writes nothing: values, undo count and modified flag all stay.
    EXPECT_EQ(d.GetCellAlign(3, 7, 0), 36);
    EXPECT_EQ(d.GetCellTextStyle(3, 7, 0), 2);
    EXPECT_EQ(d.GetCellTextOrientation(3, 7, 0), 1);
    EXPECT_EQ(d.GetCellAlign(4, 7, 0), 10);
    EXPECT_EQ(window->docCell->undoStack()->count(), steps);
    EXPECT_FALSE(window->IsModified());

    // Only the vertical list changed: each cell keeps its horizontal part and its layout.
    prompt.onDialog([](QDialog& dialog) {
        static_cast<TFormCellAlign&>(dialog).comboVerticalAlign->setCurrentIndex(1);
        return ScriptedPrompt::click(dialog, ok);
    });
    window->ActionAlignStyle->trigger();
    // Vertical index 1 turns 36 into 12 on (3,7), while (4,7) reads 10 before and after. Each cell
    // keeps its own text style and orientation, including style 0 on (4,7).
    EXPECT_EQ(d.GetCellAlign(3, 7, 0), 12);
    EXPECT_EQ(d.GetCellAlign(4, 7, 0), 10);
    EXPECT_EQ(d.GetCellTextStyle(3, 7, 0), 2);
    EXPECT_EQ(d.GetCellTextOrientation(3, 7, 0), 1);
    EXPECT_EQ(d.GetCellTextStyle(4, 7, 0), 0);
    // The change on two cells is a single undo step.
    EXPECT_EQ(window->docCell->undoStack()->count(), steps + 1);
}

// Checks the six built-in pages and their character counts, the default page, the row lengths of
// two grids and two spot checks on the character data.
TEST_F(CellFormatToolsTest, SpecialCharacterGrids)
{
    const QList<TformSpecialChar::Page> pages = TformSpecialChar::Pages();
    ASSERT_EQ(pages.size(), 6);
    const int counts[] = {78, 87, 51, 28, 80, 32};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pages[i].characters.size(), counts[i]) << pages[i].caption.toStdString();
    TformSpecialChar dialog;
    EXPECT_EQ(dialog.pgc1->tabText(dialog.pgc1->currentIndex()), QStringLiteral("特殊符号"));
    QTableWidget* pinyin = dialog.Grid(5);
    // Counts occupied cells in a row, since a short last row leaves trailing cells without an
    // item.
    auto rowLength = [](QTableWidget* grid, int row) {
        int n = 0;
        for (int c = 0; c < grid->columnCount(); ++c)
            n += grid->item(row, c) ? 1 : 0;
        return n;
    };
    // Page 5 holds 32 characters laid 13 to a row: 13, 13, then 6.
    EXPECT_EQ(rowLength(pinyin, 0), 13);
    EXPECT_EQ(rowLength(pinyin, 1), 13);
    EXPECT_EQ(rowLength(pinyin, 2), 6);
    // Page 0 holds 78 characters, exactly six full rows of 13.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(rowLength(dialog.Grid(0), r), 13);
    // The user-defined codes come out of the private-use area, one character each.
    const QString teshu = pages[1].characters;
    EXPECT_EQ(teshu.at(54).unicode(), 0xE000 + 0);
    // Character 27 of the last page must convert to a real character, not U+FFFD.
    EXPECT_NE(pages[5].characters.at(27), QChar(0xFFFD));
}

// Walks one cell through the special-character and frequent-phrase tools. Then a locked cell
// refuses a phrase, and a cell with limits is judged after the append.
TEST_F(CellFormatToolsTest, TextToolsAppendThroughTheEditRules)
{
    // Seeds two frequent phrases; the second, "2", later turns the value 1 into 12.
    Settings().ini().replaceSection(
        QString::fromUtf8(SettingKeys::FrequentPhrases),
        {{QStringLiteral("符合要求"), QString()}, {QStringLiteral("2"), QString()}});
    CellDocument& d = doc();
    ScriptedPrompt prompt;
    // A writable cell: the special character is appended.
    d.SetCellString(2, 7, 0, QStringLiteral("温度"));
    // These tools work on the current cell, so the cursor is moved there rather than a range
    // selected.
    window->docCell->MoveToCell(2, 7);
    prompt.onDialog([](QDialog& dialog) {
        auto& chars = static_cast<TformSpecialChar&>(dialog);
        chars.pgc1->setCurrentIndex(3);
        // Picks row 0, column 10 of page 3; the expected text shows it appends ℃.
        chars.Grid(3)->setCurrentCell(0, 10);
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    window->actSpecialChar->trigger();
    EXPECT_EQ(d.GetCellString(2, 7, 0), QStringLiteral("温度℃"));

    // A phrase picked with none selected is refused, then chosen.
    prompt.onDialog([&prompt](QDialog& dialog) {
        auto& words = static_cast<TformFrequentWords&>(dialog);
        EXPECT_EQ(words.lstWords->count(), 2);
        // Queues OK for the refusal that btnOKClick raises with no row current; result 0 then
        // shows the dialog stayed open.
        prompt.pressButton(ok);
        words.btnOKClick();
        EXPECT_EQ(dialog.result(), 0);
        words.lstWords->setCurrentRow(0);
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    // The menu command opens the phrase dialog scripted above, and the picked phrase is appended
    // to the existing text.
    window->docCellMenuCommand(1207);
    EXPECT_EQ(d.GetCellString(2, 7, 0), QStringLiteral("温度℃符合要求"));

    // A locked cell refuses; a value cell with limits is judged.
    CellNoteProps::SetCellNoteValue(d, 0, 2, 7, QStringLiteral("Locked"), QStringLiteral("true"));
    prompt.onDialog([](QDialog& dialog) {
        static_cast<TformFrequentWords&>(dialog).lstWords->setCurrentRow(1);
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    window->docCellMenuCommand(1207);
    EXPECT_EQ(d.GetCellString(2, 7, 0), QStringLiteral("温度℃符合要求"));

    // After the phrase is appended, 12 is reported unqualified and Jj() turns false, so this cell
    // carries limits in the loaded worksheet.
    d.SetCellString(3, 4, 0, QStringLiteral("1"));
    window->docCell->MoveToCell(3, 4);
    prompt.onDialog([](QDialog& dialog) {
        static_cast<TformFrequentWords&>(dialog).lstWords->setCurrentRow(1);
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    window->docCellMenuCommand(1207);
    EXPECT_EQ(d.GetCellString(3, 4, 0), QStringLiteral("12"));
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(d, 0, 3, 4, QStringLiteral("qualified")),
              QStringLiteral("false"));
    EXPECT_FALSE(window->Jj());
}

// Copies the installed sysdoc.DB into the library folder first. A picked document with no
// selection appends its whole text, and a five-character selection appends just those characters.
// Cancel adds nothing, and a read-only cell gets a message instead of the dialog.
TEST_F(CellFormatToolsTest, CommonDocumentsAppendTheSelectionOrTheWholeText)
{
    // The installed common documents.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVANE_PROGRAM_DIR "/lib/sysdoc.DB"),
                            libDir + QStringLiteral("/sysdoc.DB")));
    CellDocument& d = doc();
    ScriptedPrompt prompt;
    d.SetCellString(2, 7, 0, QStringLiteral("依据："));
    window->docCell->MoveToCell(2, 7);
    QString whole;
    // A document picked by a click on its node; no selection takes its whole text.
    prompt.onDialog([&whole](QDialog& dialog) {
        auto& docs = static_cast<TFormShowSysDoc&>(dialog);
        EXPECT_EQ(docs.windowTitle(), QStringLiteral("常用文档资料"));
        QTreeWidgetItem* folder = docs.TreeView1->topLevelItem(0);
        EXPECT_TRUE(folder && folder->childCount() > 0);
        QTreeWidgetItem* document = folder->child(0);
        // Scrolled into view first, so the click lands on the node's visible rectangle.
        docs.TreeView1->scrollToItem(document);
        const QPoint at = docs.TreeView1->visualItemRect(document).center();
        QTest::mouseClick(docs.TreeView1->viewport(), Qt::LeftButton, {}, at);
        whole = docs.redt1->toPlainText();
        EXPECT_TRUE(whole.startsWith(QStringLiteral("检验批质量验收合格应符合下列规定")));
        // Called for its effect on mnuCopy, which stays disabled while nothing is selected.
        docs.pm1Popup();
        EXPECT_FALSE(docs.mnuCopy->isEnabled());
        return ScriptedPrompt::click(dialog, ok);
    });
    window->ActionLinkSysDoc->trigger();
    EXPECT_EQ(d.GetCellString(2, 7, 0), QStringLiteral("依据：") + whole);
    EXPECT_TRUE(window->IsModified());

    // A selection takes only the selected words; Cancel adds nothing.
    d.SetCellString(2, 7, 0, QString());
    prompt.onDialog([](QDialog& dialog) {
        auto& docs = static_cast<TFormShowSysDoc&>(dialog);
        // Selects the node and shows it directly, without a click, then selects characters 0 to 5.
        docs.TreeView1->setCurrentItem(docs.TreeView1->topLevelItem(0)->child(0));
        docs.ShowSelectedDocument();
        QTextCursor cursor(docs.redt1->document());
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        docs.redt1->setTextCursor(cursor);
        docs.pm1Popup();
        EXPECT_TRUE(docs.mnuCopy->isEnabled());
        return ScriptedPrompt::click(dialog, ok);
    });
    // This menu command opens the same dialog; only the five selected characters land in the
    // emptied cell.
    window->docCellMenuCommand(1013);
    EXPECT_EQ(d.GetCellString(2, 7, 0), QStringLiteral("检验批质量"));
    // Cancel on the same command must leave the five characters as they are.
    prompt.pressButton(cancel);
    window->docCellMenuCommand(1013);
    EXPECT_EQ(d.GetCellString(2, 7, 0), QStringLiteral("检验批质量"));

    // A read-only cell is refused before the dialog opens.
    d.SetCellInput(2, 7, 0, 5);
    QString message;
    answerMessage(prompt, message);
    window->ActionLinkSysDoc->trigger();
    EXPECT_EQ(message, QStringLiteral("当前选中的单元格只读，不能引入资料。"));
    EXPECT_EQ(d.GetCellString(2, 7, 0), QStringLiteral("检验批质量"));
}

// Built on a folder that does not exist, the dialog must report a failed load with a non-empty
// error and an empty tree. It needs no window, so it is a plain TEST.
TEST(TFormShowSysDoc, UnreadableTableLeavesTheTreeEmptyAndSaysWhy)
{
    TFormShowSysDoc dialog(nullptr, QStringLiteral("/nonexistent-folder"),
                           QStringLiteral("sysdoc.db"));
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_FALSE(dialog.ErrorText().isEmpty());
    EXPECT_EQ(dialog.TreeView1->topLevelItemCount(), 0);
}

// One good bitmap, a .jpg that is not a picture and a text file go into the folder, and only the
// two picture files are listed. The unreadable picture leaves image count, cell image index and
// modified flag alone. The good one is added at the next image index and marks the window
// modified.
TEST_F(CellFormatToolsTest, PictureRefusalsAndPlacement)
{
    const QString folder = work.filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/good.bmp")));
    writeFile(folder + QStringLiteral("/bad.jpg"), "not a picture");
    writeFile(folder + QStringLiteral("/notes.txt"), "text");

    CellDocument& d = doc();
    window->docCell->MoveToCell(3, 5);
    const int pictures = d.GetImageCount();
    ScriptedPrompt prompt;
    // Scripts one pass of the picture dialog: an OK with nothing selected is refused and the
    // dialog stays open (result 0). Then the named file is picked and the auto-size box is set.
    auto choose = [&](const QString& name, bool automatic) {
        prompt.onDialog([&prompt, folder, name, automatic](QDialog& dialog) {
            auto& pick = static_cast<TFormCellBgGraphic&>(dialog);
            pick.SetFolder(folder);
            EXPECT_EQ(pick.PTShellList1->count(), 2) << "only picture files are listed";
            // Nothing selected: refused in the system box, the dialog stays.
            answerSystemError(prompt, QStringLiteral("请选择一个存在的文件。"));
            pick.OKBtnClick();
            // A picture the document cannot read is reported after the dialog.
            if (name == QStringLiteral("bad.jpg"))
                prompt.pressButton(QStringLiteral("确定(&O)"));
            EXPECT_EQ(dialog.result(), 0);
            pick.PTShellList1->setCurrentItem(
                pick.PTShellList1->findItems(name, Qt::MatchExactly).value(0));
            EXPECT_TRUE(pick.Image1->property("previewed").toBool());
            pick.cbAutoSize->setChecked(automatic);
            // Auto size enables the keep-proportions box and disables the placement group;
            // unticking does the reverse.
            EXPECT_EQ(pick.cbConstrainPorp->isEnabled(), automatic);
            EXPECT_EQ(pick.RadioGroup1->isEnabled(), !automatic);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定"));
        });
    };
    choose(QStringLiteral("bad.jpg"), false);
    window->ActionCellGraphic->trigger();
    EXPECT_EQ(d.GetImageCount(), pictures);
    EXPECT_EQ(d.GetCellImageIndex(3, 5, 0), -1);
    EXPECT_FALSE(window->IsModified());

    choose(QStringLiteral("good.bmp"), true);
    window->ActionCellGraphic->trigger();
    EXPECT_EQ(d.GetImageCount(), pictures + 1);
    // The new picture takes the index equal to the old count, e.g. 0 when the document had none.
    EXPECT_EQ(d.GetCellImageIndex(3, 5, 0), pictures);
    EXPECT_TRUE(window->IsModified());
}

} // namespace
