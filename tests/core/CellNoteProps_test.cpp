/*
 * Tests the name=value properties kept in a cell note. CellNoteProps reads and edits lines of a
 * CellDocument cell's note and derives lock and read-only flags from them. CellDocument takes the
 * two cell coordinates and then the sheet, while CellNoteProps takes the sheet first.
 */
#include "core/CellNoteProps.h"

#include "platform/cell/CellDocument.h"

#include <gtest/gtest.h>

namespace {

struct NoteCase
{
    const char* what;
    QString before;
    // Set adds a property or replaces one; Remove deletes the first match.
    enum Op { Set, Remove } op;
    QString name;
    QString value;
    QString after;
};

} // namespace

TEST(CellNoteProps, NoteCodec)
{
    // Names match without regard to case, and only the first matching line is touched. A replaced
    // line keeps its place and takes the name as passed. The value is everything after the first
    // '='. An empty value deletes the line. Every line is rewritten to end in CRLF. A value
    // holding a line break, or a name holding '=', leaves the note unchanged.
    const NoteCase cases[] = {
        {"add to empty", "", NoteCase::Set, "max", "10", "max=10\r\n"},
        {"add empty value", "", NoteCase::Set, "Checked", "", "Checked=\r\n"},
        {"replace keeps place, name as passed", "a=1\r\nTYPE=x\r\nb=2\r\n", NoteCase::Set, "Type",
         "工程名称", "a=1\r\nType=工程名称\r\nb=2\r\n"},
        {"empty value deletes", "a=1\r\nmin=3\r\n", NoteCase::Set, "MIN", "", "a=1\r\n"},
        {"only the first match", "k=1\r\nk=2\r\n", NoteCase::Set, "k", "9", "k=9\r\nk=2\r\n"},
        {"value with equals kept", "", NoteCase::Set, "SelfSet", "B3:a=b", "SelfSet=B3:a=b\r\n"},
        {"LF only rewritten", "a=1\nb=2", NoteCase::Set, "c", "3", "a=1\r\nb=2\r\nc=3\r\n"},
        {"lines without = kept", "free text\r\n", NoteCase::Set, "a", "1", "free text\r\na=1\r\n"},
        {"remove first", "x=1\r\nX=2\r\n", NoteCase::Remove, "x", "", "X=2\r\n"},
        {"remove last line empties", "Locked=true\r\n", NoteCase::Remove, "locked", "", ""},
        {"remove missing rewrites", "a=1\nb", NoteCase::Remove, "c", "", "a=1\r\nb\r\n"},
        {"line break refused", "a=1\r\n", NoteCase::Set, "a", "2\r\nLocked=true", "a=1\r\n"},
        {"equals in name refused", "a=1\r\n", NoteCase::Set, "a=b", "1", "a=1\r\n"},
    };
    for (const NoteCase& c : cases) {
        CellDocument doc;
        // Writes the note of sheet 0 at coordinates 2, 1; the calls below reach the same cell as
        // sheet 0 with 2, 1.
        doc.SetCellNote(2, 1, 0, c.before);
        if (c.op == NoteCase::Set)
            CellNoteProps::SetCellNoteValue(doc, 0, 2, 1, c.name, c.value);
        else
            CellNoteProps::RemoveCellNoteValue(doc, 0, 2, 1, c.name);
        EXPECT_EQ(doc.GetCellNote(2, 1, 0), c.after) << c.what;
    }
}

TEST(CellNoteProps, ReadsAndFlags)
{
    CellDocument doc;
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, 0, 0, QStringLiteral("Type")), QString());
    // An empty note gives a null string for any property and neither flag.
    EXPECT_FALSE(CellNoteProps::IsCellLocked(doc, 0, 0, 0));
    EXPECT_FALSE(CellNoteProps::IsReadOnlyCell(doc, 0, 0, 0));

    doc.SetCellNote(1, 2, 0, QStringLiteral("locked=TRUE\nType=建设单位\nmax=1=2"));
    // "locked=TRUE" locks the cell, so the name and the value "true" both match without regard to
    // case. The "Locked=yes" case below shows that other values do not lock.
    EXPECT_TRUE(CellNoteProps::IsCellLocked(doc, 0, 1, 2));
    EXPECT_EQ(CellNoteProps::GetCellPropertyName(doc, 0, 1, 2), QStringLiteral("建设单位"));
    // The value is split at the first '=' only, so "max=1=2" gives "1=2".
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, 1, 2, QStringLiteral("MAX")),
              QStringLiteral("1=2"));
    EXPECT_TRUE(CellNoteProps::SetCellPropertyName(doc, 0, 1, 2, QStringLiteral("监理单位")));
    EXPECT_EQ(CellNoteProps::GetCellPropertyName(doc, 0, 1, 2), QStringLiteral("监理单位"));
    doc.SetCellNote(1, 2, 0, QStringLiteral("Locked=yes"));
    EXPECT_FALSE(CellNoteProps::IsCellLocked(doc, 0, 1, 2));

    doc.SetCellInput(1, 2, 0, 5);
    // Once the cell is given input 5 by SetCellInput, IsReadOnlyCell reports it, even though its
    // note has no lock.
    EXPECT_TRUE(CellNoteProps::IsReadOnlyCell(doc, 0, 1, 2));
    // The sheet comes before the cell.
    doc.InsertSheet(1, 1);
    // After a sheet is inserted at index 1, this note belongs to sheet 1 and is read back there.
    doc.SetCellNote(3, 4, 1, QStringLiteral("a=b"));
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 1, 3, 4, QStringLiteral("a")),
              QStringLiteral("b"));
}
