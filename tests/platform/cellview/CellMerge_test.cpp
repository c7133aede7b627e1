/*
 * Checks CellMerge, which works out what undo or redo leaves in a cell that may have changed since
 * the step. note takes the current note, the note at the step's start and the note at its end;
 * cell does the same for a whole Cell, with an optional TextSource. A part that was written since
 * keeps its current value, and a part still as the step left it takes the target value.
 */
#include "platform/cellview/CellMerge.h"

#include <gtest/gtest.h>

namespace {

// A step changed a note from `from` to `to` (or back); what the note holds now takes only
// the step's own lines.
struct NoteCase
{
    const char* what;
    // now is the note as it stands, from and to are the step's two ends, and expected is what note
    // must return.
    const char* now;
    const char* from;
    const char* to;
    const char* expected;
};

class CellMergeNote : public testing::TestWithParam<NoteCase>
{
};

TEST_P(CellMergeNote, OnlyTheStepsLinesFollow)
{
    const NoteCase& c = GetParam();
    EXPECT_EQ(CellMerge::note(QString::fromUtf8(c.now), QString::fromUtf8(c.from),
                              QString::fromUtf8(c.to)),
              QString::fromUtf8(c.expected));
}

// In the case-insensitive example, max went from [10] to [8] in the step and still reads [10], so
// it takes 8 but keeps the current spelling MAX. Locked is false at both ends of the step, so the
// current locked=true stays. In the removed-line case the step's qualified line is absent now, so
// it is appended after the lines already there.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellMergeNote,
    testing::Values(NoteCase{"unchanged since", "max=[10]\r\nqualified=false\r\n",
                             "max=[10]\r\nqualified=false\r\n", "max=[10]\r\n", "max=[10]\r\n"},
                    NoteCase{"a line added since stays",
                             "max=[10]\r\nqualified=false\r\nLocked=true\r\n",
                             "max=[10]\r\nqualified=false\r\n", "max=[10]\r\n",
                             "max=[10]\r\nLocked=true\r\n"},
                    NoteCase{"a value changed since stays", "qualified=true\r\nType=施工单位\r\n",
                             "qualified=false\r\n", "", "qualified=true\r\nType=施工单位\r\n"},
                    NoteCase{"a removed line comes back", "max=[10]\r\nLocked=true\r\n",
                             "max=[10]\r\n", "max=[10]\r\nqualified=false\r\n",
                             "max=[10]\r\nLocked=true\r\nqualified=false\r\n"},
                    NoteCase{"names match without regard to case", "MAX=[10]\r\nlocked=true\r\n",
                             "max=[10]\r\nLocked=false\r\n", "max=[8]\r\nLocked=false\r\n",
                             "MAX=[8]\r\nlocked=true\r\n"},
                    NoteCase{"nothing of the step's", "Locked=true\r\n", "a=1\r\n", "a=1\r\n",
                             "Locked=true\r\n"}),
    [](const testing::TestParamInfo<NoteCase>& info) { return std::to_string(info.index); });

TEST(CellMerge, EachPartOfACellFollowsOnItsOwn)
{
    // Undo is modelled here: after is what the step left and before is its target, passed as from
    // and to.
    Cell before;
    Cell after = before;
    after.text = QStringLiteral("12");
    after.style.textColor = 3;
    after.style.fontStyle = 2;
    after.image.index = 1;
    // Since the step: the input made read-only, the colour and the text changed again.
    Cell now = after;
    now.style.input = CellStyle::kReadOnly;
    now.style.textColor = 5;
    now.text = QStringLiteral("从工程");

    // Each field is merged on its own. text, textColor and input changed since the step and keep
    // their current values. fontStyle and the image index still match after, so they fall back to
    // before: 0 and -1.
    const Cell undone = CellMerge::cell(now, after, before);
    EXPECT_EQ(undone.text, QStringLiteral("从工程"));
    EXPECT_EQ(undone.style.textColor, 5);
    EXPECT_EQ(undone.style.input, CellStyle::kReadOnly);
    EXPECT_EQ(undone.style.fontStyle, 0);
    EXPECT_EQ(undone.image.index, -1);
    // When nothing changed since the step, the result equals the target cell exactly.
    EXPECT_EQ(CellMerge::cell(after, after, before), before);
}

// A cell's text written since by the source of the state the step leaves (a bound property)
// goes when the step puts another source or none; a text of the cell's own stays.
TEST(CellMerge, ATextOfTheSourceGoesWithTheSource)
{
    // Here a cell's source is whatever follows Type= in its note; an empty result means the cell
    // has no source.
    const CellMerge::TextSource source = [](const Cell& cell) {
        return cell.note.startsWith(QLatin1String("Type=")) ? cell.note.mid(5) : QString();
    };
    const auto cell = [](const char* text, const char* note) {
        Cell c;
        c.text = QString::fromUtf8(text);
        c.note = QString::fromUtf8(note);
        return c;
    };
    struct Case
    {
        const char* what;
        Cell now;
        Cell from;
        Cell to;
        const char* text;
    };
    // Only the first two cases replace the text: the current cell still has the step's starting
    // source A, and the target has no source or another one. The text stays in three cases: the
    // target keeps source A, the current cell has lost its source, or the step started without
    // one.
    const Case cases[] = {
        {"the binding undone", cell("二建", "Type=A"), cell("一建", "Type=A"), cell("12", ""),
         "12"},
        {"bound to another source", cell("二建", "Type=A"), cell("一建", "Type=A"),
         cell("甲", "Type=B"), "甲"},
        {"the source stays", cell("二建", "Type=A"), cell("自有", "Type=A"), cell("一建", "Type=A"),
         "二建"},
        {"the cell left the source since", cell("二建", ""), cell("一建", "Type=A"), cell("12", ""),
         "二建"},
        {"the step had no source", cell("二建", "Type=A"), cell("12", ""), cell("一建", "Type=A"),
         "二建"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CellMerge::cell(c.now, c.from, c.to, source).text, QString::fromUtf8(c.text));
    }
    // Without a TextSource the same first case keeps 二建, because no text is then treated as coming
    // from a source.
    EXPECT_EQ(CellMerge::cell(cases[0].now, cases[0].from, cases[0].to).text,
              QStringLiteral("二建"))
        << "without a source every text is the cell's own";
}

} // namespace
