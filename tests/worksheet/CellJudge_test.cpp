/*
 * Tests CellJudge, which reads limits and word lists from a cell's note and compares a value
 * against them. It records the verdict as a qualified note property, a mark picture, a text
 * colour, its jj flag and a tree-icon callback. The fixture builds a two-sheet CellDocument,
 * registers circle and triangle pictures and captures the reported icon. Each test writes notes,
 * calls EvaluateCellValue, IsUnqualifiedWord or ExpandCellReferences, and reads results back
 * through small helpers. A ScriptedPrompt answers the warning raised for values far above a
 * maximum.
 */
#include "worksheet/CellJudge.h"

#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "../support/TestEnvironment.h"
#include "core/CellNoteProps.h"
#include "platform/cell/CellDocument.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace {

using ButtonText::no;
using ButtonText::yes;
// Expected text colours in ARGB: red marks values on or beyond a limit, black values strictly
// inside.
constexpr QRgb red = 0xffff0000;
constexpr QRgb black = 0xff000000;

// A worksheet of two sheets with both mark pictures and a judge that records tree icons.
class CellJudgeTest : public ::testing::Test
{
protected:
    // Inserts a second sheet and returns to sheet 0, so tests can judge cells on either sheet. The
    // mark image indexes are set directly rather than loaded from files.
    CellJudgeTest() : judge(doc)
    {
        doc.InsertSheet(1, 1);
        doc.SetCurSheet(0);
        judge.circleImageIndex = doc.addImageData("circle", QStringLiteral("wmf"));
        judge.triangleImageIndex = doc.addImageData("triangle", QStringLiteral("wmf"));
        judge.onTreeIcon = [this](int icon) { treeIcon = icon; };
    }

    void note(int col, int row, const QString& text, int sheet = 0)
    {
        doc.SetCellNote(col, row, sheet, text);
    }
    QString qualified(int col, int row, int sheet = 0) const
    {
        return CellNoteProps::GetCellNoteValue(doc, sheet, col, row, QStringLiteral("qualified"));
    }
    // Returns 0 when the cell has no colour index, matching the table's 0 for no colour.
    QRgb textColor(int col, int row, int sheet = 0) const
    {
        const int index = doc.GetCellTextColor(col, row, sheet);
        return index < 0 ? 0 : doc.GetColor(index);
    }
    int picture(int col, int row, int sheet = 0) const
    {
        return doc.GetCellImageIndex(col, row, sheet);
    }

    CellDocument doc;
    CellJudge judge;
    // Empty until the judge reports an icon, so a test can tell "no report" from a report.
    std::optional<int> treeIcon;
};

struct JudgeCase
{
    const char* name;
    const char* note;
    const char* value;
    bool silent;
    const char* answer; // the answer to the warning; nullptr: no warning expected
    // What EvaluateCellValue returns; in the table only a warning answered No gives false.
    bool approved;
    const char* qualified;
    int picture; // -1 none, 0 circle, 1 triangle
    QRgb color;  // 0: no colour set
    // Expected jj and reported icon; nullopt means jj stays true and no icon is reported.
    std::optional<bool> jj;
};

} // namespace

TEST_F(CellJudgeTest, TableOfVerdicts)
{
    // With max 10, 9.99 gets no mark, exactly 10 gets circle and red, and 10.01 gets triangle and
    // red. 10 against 10.00000, '12 and 1\r\n2 against 12, and 10 against 2*5 all count as on the
    // limit. 15 raises the warning and 14.9 does not; a silent call or max 0 never asks. A
    // non-numeric value or limit, or no limit at all, writes nothing.
    const JudgeCase cases[] = {
        {"below max", "max=[10]", "9.99", false, nullptr, true, "true", -1, black, true},
        {"on max", "max=[10]", "10", false, nullptr, true, "true", 0, red, true},
        {"above max", "max=[10]", "10.01", false, nullptr, true, "false", 1, red, false},
        {"on fixed decimals", "max=[10.00000]", "10", false, nullptr, true, "true", 0, red, true},
        {"below min", "min=[5]", "4", false, nullptr, true, "false", 1, red, false},
        {"on min", "min=[5]", "5", false, nullptr, true, "true", 0, red, true},
        {"above both", "max=[10]\r\nmin=[5]", "12", false, nullptr, true, "false", 1, red, false},
        {"between", "max=[10]\r\nmin=[5]", "7", false, nullptr, true, "true", -1, black, true},
        {"apostrophe", "max=[12]", "'12", false, nullptr, true, "true", 0, red, true},
        {"line break", "max=[12]", "1\r\n2", false, nullptr, true, "true", 0, red, true},
        {"warning yes", "max=[10]", "15", false, "yes", true, "false", 1, red, false},
        {"warning no", "max=[10]", "15", false, "no", false, "", -1, 0, std::nullopt},
        {"below the warning", "max=[10]", "14.9", false, nullptr, true, "false", 1, red, false},
        {"silent never asks", "max=[10]", "15", true, nullptr, true, "false", 1, red, false},
        {"zero max never asks", "max=[0]", "5", false, nullptr, true, "false", 1, red, false},
        {"not a number", "max=[10]", "abc", false, nullptr, true, "", -1, 0, std::nullopt},
        {"limit not a number", "max=[x]", "3", false, nullptr, true, "", -1, 0, std::nullopt},
        {"no limits", "DropDownList=a", "3", false, nullptr, true, "", -1, 0, std::nullopt},
        {"expression", "max=[2*5]", "10", false, nullptr, true, "true", 0, red, true},
    };
    for (const JudgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case so a previous case's note, marks, jj or icon cannot carry over.
        doc.ClearArea(0, 0, 5, 5, 0);
        judge.jj = true;
        treeIcon.reset();
        note(2, 2, QString::fromUtf8(c.note));
        ScriptedPrompt prompt;
        // Only the two warning cases queue an answer.
        if (c.answer)
            prompt.pressButton(QString::fromUtf8(c.answer) == QLatin1String("yes") ? yes : no);
        EXPECT_EQ(judge.EvaluateCellValue(2, 2, 0, QString::fromUtf8(c.value), c.silent),
                  c.approved);
        EXPECT_EQ(qualified(2, 2), QString::fromUtf8(c.qualified));
        EXPECT_EQ(picture(2, 2), c.picture);
        EXPECT_EQ(textColor(2, 2), c.color);
        if (c.jj) {
            EXPECT_EQ(judge.jj, *c.jj);
            EXPECT_EQ(treeIcon, *c.jj ? CellJudge::QualifiedIcon : CellJudge::UnqualifiedIcon);
        } else {
            EXPECT_TRUE(judge.jj);
            EXPECT_FALSE(treeIcon);
        }
    }
}

// Swaps the two marks, sets a critical colour and turns the warning off with multiple 0. It then
// shows that with no mark at all the judge writes nothing.
TEST_F(CellJudgeTest, SettingsChangeMarksColoursAndWarning)
{
    judge.settings.qualifiedMark = AutoEvaluateSettings::Triangle;
    judge.settings.unqualifiedMark = AutoEvaluateSettings::Circle;
    judge.settings.criticalColor = 0xff0000; // blue, red in the low byte
    judge.settings.warningMultiple = 0;
    note(1, 1, QStringLiteral("max=[10]"));
    note(1, 2, QStringLiteral("max=[10]"));
    ScriptedPrompt prompt; // no question although 100 is ten times the maximum
    judge.EvaluateCellValue(1, 1, 0, QStringLiteral("10"), false);
    judge.EvaluateCellValue(1, 2, 0, QStringLiteral("100"), false);
    EXPECT_EQ(picture(1, 1), judge.triangleImageIndex);
    // 0xff0000, stored with red in the low byte, reads back as opaque 0xff0000ff.
    EXPECT_EQ(textColor(1, 1), 0xff0000ffu);
    EXPECT_EQ(picture(1, 2), judge.circleImageIndex);

    // Without any mark nothing is judged at all.
    judge.settings.qualifiedMark = AutoEvaluateSettings::NoMark;
    judge.settings.unqualifiedMark = AutoEvaluateSettings::NoMark;
    note(1, 3, QStringLiteral("max=[10]"));
    // 11 is over the limit, yet with both marks NoMark neither the qualified property nor the note
    // changes.
    judge.EvaluateCellValue(1, 3, 0, QStringLiteral("11"), false);
    EXPECT_EQ(qualified(1, 3), QString());
    EXPECT_EQ(doc.GetCellNote(1, 3, 0), QStringLiteral("max=[10]"));
}

// The judged cell comes from the arguments; (0,0), which has a looser note, stays unjudged.
TEST_F(CellJudgeTest, JudgesTheCellItIsGivenNotTheCurrentOne)
{
    note(4, 4, QStringLiteral("max=[1]"));
    note(0, 0, QStringLiteral("max=[100]"));
    judge.EvaluateCellValue(4, 4, 0, QStringLiteral("3"), true);
    EXPECT_EQ(qualified(4, 4), QStringLiteral("false"));
    EXPECT_EQ(qualified(0, 0), QString());
}

// jj is the worksheet-wide verdict: a bad value on sheet 1 keeps it false even after a good value
// on sheet 0.
TEST_F(CellJudgeTest, UnqualifiedCellOnAnotherSheetKeepsTheWorksheetUnqualified)
{
    note(3, 3, QStringLiteral("max=[10]"), 1);
    judge.EvaluateCellValue(3, 3, 1, QStringLiteral("20"), true);
    ASSERT_FALSE(judge.jj);
    note(1, 1, QStringLiteral("max=[10]"));
    judge.EvaluateCellValue(1, 1, 0, QStringLiteral("5"), false);
    EXPECT_EQ(qualified(1, 1), QStringLiteral("true"));
    EXPECT_FALSE(judge.jj);
    EXPECT_EQ(treeIcon, CellJudge::UnqualifiedIcon);

    // Clearing the last bad value makes the worksheet qualified again.
    judge.EvaluateCellValue(3, 3, 1, QString(), false);
    EXPECT_EQ(qualified(3, 3, 1), QString());
    EXPECT_EQ(picture(3, 3, 1), -1);
    // Clearing removes the qualified property and picture but leaves the note with a trailing
    // CRLF.
    EXPECT_EQ(doc.GetCellNote(3, 3, 1), QStringLiteral("max=[10]\r\n"));
    EXPECT_TRUE(judge.jj);
    EXPECT_EQ(treeIcon, CellJudge::QualifiedIcon);
}

// An empty value on a cell with no note must neither create a note nor change jj.
TEST_F(CellJudgeTest, ClearingACellWithoutNoteAddsNothing)
{
    judge.EvaluateCellValue(6, 6, 0, QString(), false);
    EXPECT_EQ(doc.GetCellNote(6, 6, 0), QString());
    EXPECT_TRUE(judge.jj);
}

// With silent set and no value passed, the judge reads the cell's stored text, 4, and fails it
// against min 5.
TEST_F(CellJudgeTest, SilentCallJudgesTheCellsOwnText)
{
    note(2, 5, QStringLiteral("min=[5]"));
    doc.SetCellString(2, 5, 0, QStringLiteral("4"));
    judge.EvaluateCellValue(2, 5, 0, QString(), true);
    EXPECT_EQ(qualified(2, 5), QStringLiteral("false"));
}

// With only column A ticked, 9 passes against A5's max 100; once B2 is ticked, 9 fails against
// B5's max 8.
TEST_F(CellJudgeTest, ComEvaluateTakesTheLimitsOfTheTickedColumnToTheLeft)
{
    // C5 judged against B5's maximum once B2 holds a tick.
    note(2, 4, QStringLiteral("ComEvaluate=1"));
    note(1, 4, QStringLiteral("max=[8]"));
    note(0, 4, QStringLiteral("max=[100]"));
    doc.SetCellString(0, 0, 0, QStringLiteral("√"));
    judge.EvaluateCellValue(2, 4, 0, QStringLiteral("9"), true);
    EXPECT_EQ(qualified(2, 4), QStringLiteral("true")) << "column A without a tick in column B";

    doc.SetCellString(1, 1, 0, QStringLiteral("√"));
    judge.EvaluateCellValue(2, 4, 0, QStringLiteral("9"), true);
    EXPECT_EQ(qualified(2, 4), QStringLiteral("false"));

    QString max, min;
    // ReadCellLimits reports false for a cell the test gave no note.
    EXPECT_FALSE(ReadCellLimits(doc, max, min, 0, 2, 6));
}

TEST_F(CellJudgeTest, ExpandsReferencesAndStopsOnLoops)
{
    // With B3 = 2, [$B3+1] gives [3.00000], so column letters and rows counted from 1 map to the
    // document's 0-based (1,2). Results carry five decimals.
    doc.SetCellString(1, 2, 0, QStringLiteral("2"));
    EXPECT_EQ(judge.ExpandCellReferences(QStringLiteral("[$B3+1]"), 0),
              QStringLiteral("[3.00000]"));
    doc.SetCellString(0, 0, 0, QStringLiteral("3"));
    EXPECT_EQ(judge.ExpandCellReferences(QStringLiteral("[$A1*2]"), 0),
              QStringLiteral("[6.00000]"));
    EXPECT_EQ(judge.ExpandCellReferences(QStringLiteral("x"), 0), QStringLiteral("x"));
    EXPECT_EQ(judge.ExpandCellReferences(QString(), 0), QString());

    // A cell that refers to itself, or one that doubles at every step, ends as no limit.
    doc.SetCellString(3, 3, 0, QStringLiteral("$D4"));
    EXPECT_EQ(judge.ExpandCellReferences(QStringLiteral("[$D4]"), 0), QString());
    doc.SetCellString(4, 4, 0, QStringLiteral("$E5$E5"));
    EXPECT_EQ(judge.ExpandCellReferences(QStringLiteral("[$E5]"), 0), QString());
    note(5, 5, QStringLiteral("max=[$D4]"));
    judge.EvaluateCellValue(5, 5, 0, QStringLiteral("1"), true);
    EXPECT_EQ(qualified(5, 5), QString());

    // A lone "$" and a label naming no cell give the empty text.
    EXPECT_EQ(judge.ExpandCellReferences(QStringLiteral("[1$]"), 0), QStringLiteral("[1.00000]"));
    // $ZZZZZZ1 names no cell, so only +4 remains: [4.00000].
    EXPECT_EQ(judge.ExpandCellReferences(QStringLiteral("[$ZZZZZZ1+4]"), 0),
              QStringLiteral("[4.00000]"));
}

// The note's list is split on commas without trimming. In the second note the entry keeps its
// leading space, so the bare word passes and the spaced one fails. A cell with no list counts as
// qualified.
TEST_F(CellJudgeTest, DropDownWords)
{
    note(1, 1, QStringLiteral("UnQualifiedWords=差,不合格"));
    judge.IsUnqualifiedWord(1, 1, 0, QStringLiteral("差"));
    EXPECT_EQ(qualified(1, 1), QStringLiteral("false"));
    EXPECT_FALSE(judge.jj);
    judge.IsUnqualifiedWord(1, 1, 0, QStringLiteral("合格"));
    EXPECT_EQ(qualified(1, 1), QStringLiteral("true"));
    EXPECT_TRUE(judge.jj);

    note(1, 2, QStringLiteral("UnQualifiedWords=差, 不合格"));
    judge.IsUnqualifiedWord(1, 2, 0, QStringLiteral("不合格"));
    EXPECT_EQ(qualified(1, 2), QStringLiteral("true"));
    judge.IsUnqualifiedWord(1, 2, 0, QStringLiteral(" 不合格"));
    EXPECT_EQ(qualified(1, 2), QStringLiteral("false"));

    judge.IsUnqualifiedWord(1, 3, 0, QStringLiteral("差"));
    EXPECT_EQ(qualified(1, 3), QStringLiteral("true"));
}

// A fresh document has no recorded mark indexes, and loading fails and records nothing until both
// files exist under the program's img folder. Loading then adds the two pictures at indexes 0 and
// 1, and a second judge on the same document reads those indexes back.
TEST_F(CellJudgeTest, MarkPicturesEnterTheDocumentOnce)
{
    CellDocument fresh;
    CellJudge marks(fresh);
    EXPECT_FALSE(marks.ReadMarkIndexes());
    // Without the pictures nothing is recorded.
    EXPECT_FALSE(marks.LoadEvaluationMarks());
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(fresh, 0, 0, 0, QStringLiteral("ImageIndexCircle")),
              QString());

    const QString img = TestEnvironment::programDir() + QStringLiteral("/img");
    QDir().mkpath(img);
    for (const char* name : {"circle3.wmf", "sanjiao3.wmf"}) {
        QFile file(img + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file bodies are just their names; the loader only needs the files to exist.
        file.write(name);
    }
    CellDocument other;
    CellJudge loader(other);
    ASSERT_TRUE(loader.LoadEvaluationMarks());
    EXPECT_EQ(loader.circleImageIndex, 0);
    EXPECT_EQ(loader.triangleImageIndex, 1);
    EXPECT_EQ(other.GetImageCount(), 2);
    CellJudge reader(other);
    ASSERT_TRUE(reader.ReadMarkIndexes());
    EXPECT_EQ(reader.circleImageIndex, 0);
    EXPECT_EQ(reader.triangleImageIndex, 1);
}
