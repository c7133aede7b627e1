/*
 * Tests SelectionRules on an in-memory CellDocument, using cell notes to carry Checked, SelfSet,
 * radio, DropDownList and name entries. checkBox makes a check-box cell with a note and a shown
 * value, and checked reads Checked back from the note. The cases cover selecting versus toggling a
 * check box, radio groups, refilling a drop-down from an ini list in a temporary folder, date and
 * remark cell detection, and date formatting.
 */
#include "worksheet/SelectionRules.h"

#include "core/CellNoteProps.h"
#include "platform/cell/CellDocument.h"
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SelectionRulesTest : public ::testing::Test
{
protected:
    // The list file lives in the temporary folder. Only the drop-down test creates it.
    SelectionRulesTest() : listFile(QDir(dir.path()).filePath(QStringLiteral("lists.ini"))) {}

    // The shown text defaults to "0", the unchecked value. Toggle tests pass "1" to act as a
    // checked box.
    void checkBox(int col, int row, const QString& note, const QString& text = QStringLiteral("0"))
    {
        doc.SetCellType(col, row, 0, SelectionRules::checkBoxCell);
        doc.SetCellNote(col, row, 0, note);
        doc.SetCellString(col, row, 0, text);
    }
    QString checked(int col, int row) const
    {
        return CellNoteProps::GetCellNoteValue(doc, 0, col, row, QStringLiteral("Checked"));
    }

    QTemporaryDir dir;
    QString listFile;
    CellDocument doc;
};

} // namespace

TEST_F(SelectionRulesTest, SelectingACheckBoxNeverTogglesIt)
{
    // Selecting twice leaves both the note (Checked=false) and the shown "0" unchanged.
    checkBox(0, 0, QStringLiteral("Checked=false"));
    SelectionRules::CheckBoxSelected(doc, 0, 0, 0);
    SelectionRules::CheckBoxSelected(doc, 0, 0, 0);
    EXPECT_EQ(checked(0, 0), QStringLiteral("false"));
    EXPECT_EQ(doc.GetCellString(0, 0, 0), QStringLiteral("0"));
}

TEST_F(SelectionRulesTest, ToggleRecordsTheStateAndWritesTheSelfSetCell)
{
    // C5 is column 2, row 4 zero-based. Toggling a box showing "1" returns true, records
    // Checked=true and writes 合格 there.
    checkBox(0, 0, QStringLiteral("SelfSet=C5:合格"), QStringLiteral("1"));
    EXPECT_TRUE(SelectionRules::CheckBoxToggled(doc, 0, 0, 0));
    EXPECT_EQ(checked(0, 0), QStringLiteral("true"));
    EXPECT_EQ(doc.GetCellString(2, 4, 0), QStringLiteral("合格"));
    // Selected again while checked: the target is written again.
    doc.SetCellString(2, 4, 0, QStringLiteral("改过"));
    // Selecting a box that is already checked returns true and writes the SelfSet text again,
    // overwriting 改过.
    EXPECT_TRUE(SelectionRules::CheckBoxSelected(doc, 0, 0, 0));
    EXPECT_EQ(doc.GetCellString(2, 4, 0), QStringLiteral("合格"));

    doc.SetCellString(0, 0, 0, QStringLiteral("0"));
    // With "0" shown, the toggle returns false and records Checked=false.
    EXPECT_FALSE(SelectionRules::CheckBoxToggled(doc, 0, 0, 0));
    EXPECT_EQ(checked(0, 0), QStringLiteral("false"));

    // The target names no cell here, so a checked box's toggle returns false.
    checkBox(1, 0, QStringLiteral("SelfSet=??:x"), QStringLiteral("1"));
    EXPECT_FALSE(SelectionRules::CheckBoxToggled(doc, 0, 1, 0));
}

TEST_F(SelectionRulesTest, CheckingOneRadioMemberClearsTheListedOthers)
{
    // A1, B1 and C1 are columns 0 to 2 of row 0. D1 holds Checked=true but is not listed, so
    // checking A1 must leave it alone.
    checkBox(0, 0, QStringLiteral("radio=A1,B1,C1"), QStringLiteral("1"));
    checkBox(1, 0, QStringLiteral("radio=A1,B1,C1\r\nChecked=true"), QStringLiteral("1"));
    checkBox(2, 0, QStringLiteral("radio=A1,B1,C1\r\nChecked=false"), QStringLiteral("0"));
    checkBox(3, 0, QStringLiteral("Checked=true"), QStringLiteral("1")); // not listed
    EXPECT_TRUE(SelectionRules::CheckBoxToggled(doc, 0, 0, 0));
    EXPECT_EQ(checked(0, 0), QStringLiteral("true"));
    EXPECT_EQ(checked(1, 0), QStringLiteral("false"));
    EXPECT_EQ(doc.GetCellString(1, 0, 0), QStringLiteral("0"));
    EXPECT_EQ(checked(2, 0), QStringLiteral("false"));
    EXPECT_EQ(checked(3, 0), QStringLiteral("true"));
    EXPECT_EQ(doc.GetCellString(3, 0, 0), QStringLiteral("1"));
}

TEST_F(SelectionRulesTest, DropDownItemsMergeFromTheListOnlyWhenWritable)
{
    // The 材料 section has keys b and C. The cell stores A and B. The expected result A, b, C shows
    // B and b counted as one item taking the list's spelling, with C added at the end.
    IniFile(listFile).writeString(QStringLiteral("材料"), QStringLiteral("b"), QString());
    IniFile(listFile).writeString(QStringLiteral("材料"), QStringLiteral("C"), QString());
    doc.SetCellType(0, 0, 0, SelectionRules::dropDownCell);
    doc.SetDroplistCell(0, 0, 0, QStringLiteral("A\r\nB"), 0xffff);
    doc.SetCellNote(0, 0, 0, QStringLiteral("DropDownList=材料"));

    SelectionRules::RefillDropDown(doc, 0, 0, 0, listFile);
    EXPECT_EQ(doc.GetDroplistCellItemString(0, 0, 0), QStringLiteral("A\r\nb\r\nC"));

    // A list without a section, and a read-only cell, keep their stored items.
    doc.SetCellType(1, 0, 0, SelectionRules::dropDownCell);
    doc.SetDroplistCell(1, 0, 0, QStringLiteral("X"), 0xffff);
    doc.SetCellNote(1, 0, 0, QStringLiteral("DropDownList=无此列表"));
    // With no such section, the stored item X stays.
    SelectionRules::RefillDropDown(doc, 0, 1, 0, listFile);
    EXPECT_EQ(doc.GetDroplistCellItemString(1, 0, 0), QStringLiteral("X"));
    doc.SetCellNote(1, 0, 0, QStringLiteral("DropDownList=材料"));
    // With input mode 5 the cell is read-only, and even an existing list leaves X unchanged.
    doc.SetCellInput(1, 0, 0, 5);
    SelectionRules::RefillDropDown(doc, 0, 1, 0, listFile);
    EXPECT_EQ(doc.GetDroplistCellItemString(1, 0, 0), QStringLiteral("X"));
}

TEST_F(SelectionRulesTest, DateCellsAndTheirForm)
{
    // Cells named 日期1 and 日期2 count as date cells. 评语 is a remark cell, not a date.
    doc.SetCellNote(0, 0, 0, QStringLiteral("name=日期1"));
    doc.SetCellNote(1, 0, 0, QStringLiteral("name=日期2"));
    doc.SetCellNote(2, 0, 0, QStringLiteral("name=评语"));
    EXPECT_TRUE(SelectionRules::IsDateCell(doc, 0, 0, 0));
    EXPECT_TRUE(SelectionRules::IsDateCell(doc, 0, 1, 0));
    EXPECT_FALSE(SelectionRules::IsDateCell(doc, 0, 2, 0));
    EXPECT_TRUE(SelectionRules::IsRemarkCell(doc, 0, 2, 0));
    // A month or day below 10 is padded to width 2 with a space, as in " 3月 5日". Two-digit values
    // are left as they are.
    EXPECT_EQ(SelectionRules::FormatPickedDate(QDate(2008, 3, 5)),
              QStringLiteral("2008年 3月 5日"));
    EXPECT_EQ(SelectionRules::FormatPickedDate(QDate(2008, 12, 25)),
              QStringLiteral("2008年12月25日"));
    EXPECT_EQ(SelectionRules::FormatPickedDate(QDate(2026, 10, 1)),
              QStringLiteral("2026年10月 1日"));
}
