/*
 * Exercises the worksheet cell rules on an in-memory CellDocument. It covers filling cells whose
 * note binds them to a project property, and locking, unlocking and binding through that note. It
 * also covers switching ranges between read-only and writable input, deciding whether a cell may
 * be edited, turning template-coloured cells read-only, and naming unlabelled sheets. Each test
 * builds its cells on the fixture's document and reads the result back through the document or
 * CellNoteProps.
 */
#include "worksheet/CellRules.h"

#include "core/CellNoteProps.h"
#include "platform/cell/CellDocument.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// Gives every test a fresh document and a lookup that answers from a two-entry map; a name not in
// the map yields an empty string through QMap::value.
class CellRulesTest : public ::testing::Test
{
protected:
    CellRulesTest()
    {
        properties[QStringLiteral("工程名称")] = QStringLiteral("滨江花园");
        properties[QStringLiteral("施工单位")] = QStringLiteral("一建");
        lookup = [this](const QString& name) { return properties.value(name); };
    }

    QMap<QString, QString> properties;
    CellRules::PropertyLookup lookup;
    CellDocument doc;
};

} // namespace

TEST_F(CellRulesTest, RefreshFillsBoundUnlockedCellsOnly)
{
    doc.InsertSheet(1, 1);
    doc.SetCellNote(1, 1, 0, QStringLiteral("Type=工程名称"));
    doc.SetCellString(1, 1, 0, QStringLiteral("typed by hand"));
    doc.SetCellNote(2, 2, 0, QStringLiteral("Type=施工单位\r\nLocked=TRUE"));
    doc.SetCellString(2, 2, 0, QStringLiteral("kept"));
    // A lock written as 1 leaves the cell refreshable, and since the lookup knows no property
    // named missing, the refresh writes an empty string over old; sheet 1 is walked as well as
    // sheet 0.
    doc.SetCellNote(3, 3, 1, QStringLiteral("Type=missing\r\nLocked=1"));
    doc.SetCellString(3, 3, 1, QStringLiteral("old"));
    // A date note binds no property, so this cell stays empty.
    doc.SetCellNote(4, 4, 1, QStringLiteral("Type=date"));
    doc.SetCellString(0, 5, 1, QStringLiteral("=B2"));

    CellRules::RefreshPropertyCells(doc, lookup);
    EXPECT_EQ(doc.GetCellString(1, 1, 0), QStringLiteral("滨江花园"));
    EXPECT_EQ(doc.GetCellString(2, 2, 0), QStringLiteral("kept"));
    EXPECT_EQ(doc.GetCellString(3, 3, 1), QString()) << "a lock other than true does not count";
    EXPECT_EQ(doc.GetCellString(4, 4, 1), QString());
}

TEST_F(CellRulesTest, LockUnlockAndBind)
{
    // The rule functions take the sheet first and then column and row, while the document's own
    // calls take column, row, sheet.
    CellRules::SetCellLocked(doc, 0, 2, 2);
    EXPECT_TRUE(CellNoteProps::IsCellLocked(doc, 0, 2, 2));
    doc.SetCellString(2, 2, 0, QStringLiteral("mine"));
    CellRules::ClearCellLocked(doc, 0, 2, 2, lookup);
    EXPECT_FALSE(CellNoteProps::IsCellLocked(doc, 0, 2, 2));
    EXPECT_EQ(doc.GetCellString(2, 2, 0), QStringLiteral("mine"))
        << "an unbound cell keeps its text";

    // Binding returns true and fills the cell at once from the lookup.
    ASSERT_TRUE(CellRules::BindCellToProperty(doc, 0, 2, 2, QStringLiteral("工程名称"), lookup));
    EXPECT_EQ(doc.GetCellString(2, 2, 0), QStringLiteral("滨江花园"));
    ASSERT_TRUE(CellRules::BindCellToProperty(doc, 0, 2, 2, QStringLiteral("施工单位"), lookup));
    // Rebinding rewrites the whole note: the lock key comes first, each entry ends in CRLF, and
    // the earlier Type is replaced rather than kept.
    EXPECT_EQ(doc.GetCellNote(2, 2, 0), QStringLiteral("Locked=false\r\nType=施工单位\r\n"));
    EXPECT_EQ(doc.GetCellString(2, 2, 0), QStringLiteral("一建"));

    CellRules::SetCellLocked(doc, 0, 2, 2);
    doc.SetCellString(2, 2, 0, QStringLiteral("mine"));
    // Once the cell is bound, unlocking refills it from its property and drops the hand-typed
    // text.
    CellRules::ClearCellLocked(doc, 0, 2, 2, lookup);
    EXPECT_EQ(doc.GetCellString(2, 2, 0), QStringLiteral("一建"));

    // A property name containing a line break is refused and no note is written.
    EXPECT_FALSE(CellRules::BindCellToProperty(doc, 0, 3, 3, QStringLiteral("a\nb"), lookup));
    EXPECT_EQ(doc.GetCellNote(3, 3, 0), QString());
}

TEST_F(CellRulesTest, ReadOnlySwitchFollowsTheCurrentCell)
{
    // In these expectations input mode 5 is the read-only setting and 1 the writable one; the last
    // argument is the current cell's read-only state, and the whole rectangle from column 1 to 3
    // and row 1 to 2 gets the opposite.
    doc.SetCellInput(1, 1, 0, 5);
    CellRules::SwitchReadOnly(doc, 0, 1, 1, 3, 2, CellNoteProps::IsReadOnlyCell(doc, 0, 1, 1));
    for (int col = 1; col <= 3; ++col)
        for (int row = 1; row <= 2; ++row)
            EXPECT_EQ(doc.GetCellInput(col, row, 0), 1);
    CellRules::SwitchReadOnly(doc, 0, 1, 1, 3, 2, false);
    EXPECT_EQ(doc.GetCellInput(3, 2, 0), 5);
}

TEST_F(CellRulesTest, EditRefusal)
{
    doc.SetCellInput(1, 1, 0, 5);
    doc.SetCellNote(2, 2, 0, QStringLiteral("Type=date"));
    // The same read-only cell is refused (0) with true and allowed (1) with false, a date cell is
    // refused with false, and a plain cell is allowed with true.
    EXPECT_EQ(CellRules::AllowEditCell(doc, 0, 1, 1, true), 0);
    EXPECT_EQ(CellRules::AllowEditCell(doc, 0, 1, 1, false), 1);
    EXPECT_EQ(CellRules::AllowEditCell(doc, 0, 2, 2, false), 0);
    EXPECT_EQ(CellRules::AllowEditCell(doc, 0, 3, 3, true), 1);
}

TEST_F(CellRulesTest, TemplateColoursBecomeReadOnlyOnce)
{
    const int grey = doc.FindColorIndex(qRgb(0xc0, 0xc0, 0xc0), 1);
    const int white = doc.FindColorIndex(qRgb(0xff, 0xff, 0xff), 1);
    doc.SetCellBackColor(1, 1, 0, grey);
    doc.SetCellBackColor(2, 2, 0, white);
    // The first pass turns the grey template colour into read-only input and clears that colour to
    // -1, while white and uncoloured cells become writable, and it returns true.
    ASSERT_TRUE(CellRules::MarkTemplateReadOnlyCells(doc));
    EXPECT_EQ(doc.GetCellInput(1, 1, 0), 5);
    EXPECT_EQ(doc.GetCellBackColor(1, 1, 0), -1);
    EXPECT_EQ(doc.GetCellInput(2, 2, 0), 1);
    EXPECT_EQ(doc.GetCellInput(3, 3, 0), 1);

    // A colour the clerk gives a cell afterwards neither locks it nor vanishes.
    doc.SetCellBackColor(4, 4, 0, grey);
    // A second pass returns false, so the conversion is done once per document.
    EXPECT_FALSE(CellRules::MarkTemplateReadOnlyCells(doc));
    EXPECT_EQ(doc.GetCellInput(4, 4, 0), 1);
    EXPECT_EQ(doc.GetCellBackColor(4, 4, 0), grey);
}

TEST_F(CellRulesTest, SheetLabels)
{
    // Three sheets in all: an empty label becomes 第N页 with N the sheet index plus one, so index 2
    // becomes 第3页, and a given label survives.
    doc.InsertSheet(1, 2);
    doc.SetSheetLabel(0, QString());
    doc.SetSheetLabel(1, QStringLiteral("附表"));
    doc.SetSheetLabel(2, QString());
    CellRules::LabelSheets(doc);
    EXPECT_EQ(doc.GetSheetLabel(0), QStringLiteral("第1页"));
    EXPECT_EQ(doc.GetSheetLabel(1), QStringLiteral("附表"));
    EXPECT_EQ(doc.GetSheetLabel(2), QStringLiteral("第3页"));
}
