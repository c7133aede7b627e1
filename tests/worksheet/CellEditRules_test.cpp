/*
 * Drives CellEditRules through finished edits, pastes, drop-down picks and cell clearing on a real
 * CellDocument and CellJudge. The fixture's hooks forward confirmation and property questions to
 * real code. The evaluation, unqualified-word and remark hooks only log a line into calls, so each
 * test can tell which steps ran. ScriptedPrompt supplies the answers to the questions in the order
 * they are asked, which fixes the order: warning, then learning, then property, then lock. The
 * static helpers PropagateLimits and SignFormat are checked on their own against tables of notes
 * and texts.
 */
#include "worksheet/CellEditRules.h"

#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "core/CellNoteProps.h"
#include "core/CustomDropDownList.h"
#include "platform/cell/CellDocument.h"
#include "platform/settings/IniFile.h"
#include "worksheet/AutoEvaluateSettings.h"
#include "worksheet/CellJudge.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ButtonText::no;
using ButtonText::yes;

// Reads a note key of sheet 0; CellNoteProps takes the sheet before the column and row.
QString noteValue(const CellDocument& doc, int col, int row, const char* key)
{
    return CellNoteProps::GetCellNoteValue(doc, 0, col, row, QString::fromUtf8(key));
}

// A worksheet with a judge, a drop-down file of its own and hooks that record their calls.
class CellEditRulesTest : public ::testing::Test
{
protected:
    // dir is declared before listFile, so the temporary folder exists when the list file path is
    // built inside it. Each test therefore learns into a fresh file.
    CellEditRulesTest()
        : judge(doc), rules(doc, hooks()),
          listFile(QDir(dir.path()).filePath(QStringLiteral("CustomDropDownList.ini")))
    {
        rules.dropDownFile = listFile;
        rules.fillSigned = false;
        rules.fillSignNewLine = false;
    }

    // The lambdas capture only this, so they read calls, properties and judge when called, not
    // when built. The property question's update callback logs "name=value"; its lock callback
    // sets Locked=true on the edited cell of sheet 0.
    CellEditRules::Hooks hooks()
    {
        CellEditRules::Hooks h;
        h.confirmValue = [this](int col, int row, int sheet, const QString& text) {
            return judge.ConfirmValue(col, row, sheet, text);
        };
        h.evaluate = [this](int col, int row, int sheet, const QString& text) {
            calls << QStringLiteral("evaluate ") + text;
            judge.EvaluateCellValue(col, row, sheet, text, !text.isEmpty());
        };
        h.isUnqualifiedWord = [this](int, int, int, const QString& value) {
            calls << QStringLiteral("word ") + value;
        };
        h.askPropertyUpdate = [this](int col, int row, int sheet, const QString& value) {
            CellEditRules::AskPropertyUpdate(
                doc, sheet, col, row, value,
                [this](const QString& name, const QString& v) { properties << name + "=" + v; },
                [this, col, row] {
                    CellNoteProps::SetCellNoteValue(doc, 0, col, row, QStringLiteral("Locked"),
                                                    QStringLiteral("true"));
                });
        };
        h.learnRemark = [this](int, int, const QString& text) {
            calls << QStringLiteral("remark ") + text;
        };
        return h;
    }

    QStringList listItems(const QString& list) const
    {
        return CustomDropDownList(listFile).Items(list);
    }

    QTemporaryDir dir;
    CellDocument doc;
    CellJudge judge;
    CellEditRules rules;
    QString listFile;
    QStringList calls;
    QStringList properties;
};

// Each expected entry reads "max B5=[11.0000]". The first three characters name the note key and
// the label starts at the fifth character. An empty value after '=' means the cell gets no limit.
struct LimitCase
{
    const char* name;
    const char* note;
    const char* newText;
    // label=expected max (or min) of that cell
    QStringList expected;
};

class LimitPropagation : public ::testing::TestWithParam<LimitCase>
{
};

} // namespace

// A1 holds 3 and A3 is the edited cell whose note carries the SetMax and SetMin rules. In
// TwoAreas, the new text 10 gives {A3}*1.1 = 11, written as [11.0000] to B5 and B6, and {A3}+2 =
// 12 for C5 and C6, while D5 stays empty.
TEST_P(LimitPropagation, WritesEachArea)
{
    const LimitCase& c = GetParam();
    CellDocument doc;
    doc.SetCellString(0, 0, 0, QStringLiteral("3"));   // A1
    doc.SetCellString(0, 2, 0, QStringLiteral("old")); // A3, the edited cell
    doc.SetCellNote(0, 2, 0, QString::fromUtf8(c.note));
    CellEditRules::PropagateLimits(doc, 0, 0, 2, QString::fromUtf8(c.newText));
    for (const QString& entry : c.expected) {
        const QStringList parts = entry.split(QLatin1Char('='));
        const QString key = parts[0].left(3);
        int col = 0;
        int row = 0;
        ASSERT_TRUE(doc.LabelToCell(parts[0].mid(4), col, row));
        EXPECT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, col, row, key), parts[1])
            << entry.toStdString();
    }
}

// Items are joined by '@', and an area is split from its expression by ';'. In ThreeItemsAndMin,
// B2 takes {A1}*2 = 6 from the stored 3, and B3 takes the constant 5. A brace without a close, or
// new text that itself reads "{A3}", is written without substitution, and empty text gives "[]".
INSTANTIATE_TEST_SUITE_P(
    Items, LimitPropagation,
    ::testing::Values(
        LimitCase{"TwoAreas",
                  "SetMax=B5:B6;{A3}*1.1@C5:C6;{A3}+2",
                  "10",
                  {"max B5=[11.0000]", "max B6=[11.0000]", "max C5=[12.0000]", "max C6=[12.0000]",
                   "max D5="}},
        LimitCase{"ThreeItemsAndMin",
                  "SetMax=B1;{A3}@B2;{A1}*2@B3;5\r\nSetMin=C1:C2;{A3}-1",
                  "4",
                  {"max B1=[4.0000]", "max B2=[6.0000]", "max B3=[5.0000]", "min C1=[3.0000]",
                   "min C2=[3.0000]"}},
        LimitCase{"SelfReferenceTwice", "SetMax=B1;{A3}+{A3}", "2.5", {"max B1=[5.0000]"}},
        LimitCase{"SelfAreaUsesNewText", "SetMin=A3;{A3}/2", "8", {"min A3=[4.0000]"}},
        LimitCase{"UnclosedBraceKept", "SetMax=B1;{A3", "1", {"max B1=[{A3]"}},
        LimitCase{"ReferenceToBraces", "SetMax=B1;{A3}", "{A3}", {"max B1=[{A3}]"}},
        LimitCase{"EmptyTextStillPropagates", "SetMax=B1;{A3}", "", {"max B1=[]"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only numeric text gets a sign. Zero stays bare, and a minus sign moves to its own line whenever
// newLine is set, even with signedOn off. Text already carrying a sign, and text that is no finite
// number such as "inf", come back unchanged.
TEST(CellEditRulesSign, FormatsNumbersOnly)
{
    struct Case
    {
        QString text;
        bool signedOn;
        bool newLine;
        QString expected;
    };
    const QList<Case> cases = {
        {"12.5", true, true, "+\r\n12.5"},
        {"-3", true, true, "-\r\n3"},
        {"0", true, true, "0"},
        {"12.5", true, false, "+12.5"},
        {"12.5", false, false, "12.5"},
        {"-3", false, true, "-\r\n3"},
        {"+4", true, false, "+4"},
        {"+\r\n12.5", true, true, "+\r\n12.5"},
        {"abc", true, true, "abc"},
        {"inf", true, true, "inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellEditRules::SignFormat(c.text, c.signedOn, c.newLine), c.expected)
            << c.text.toStdString() << " " << c.signedOn << c.newLine;
}

TEST_F(CellEditRulesTest, ReadOnlyCellKeepsItsTextAndRunsNoRule)
{
    // SetCellInput with 5 makes the cell read-only: the typed text is replaced by the stored one,
    // no SetMax is written to C1, and no hook runs, although EditFinish still returns 1.
    doc.SetCellString(1, 1, 0, QStringLiteral("kept"));
    doc.SetCellInput(1, 1, 0, 5);
    doc.SetCellNote(1, 1, 0, QStringLiteral("SetMax=C1;{B2}\r\nType=工程名称"));
    QString text = QStringLiteral("new");
    EXPECT_EQ(rules.EditFinish(1, 1, 0, text), 1);
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_TRUE(noteValue(doc, 2, 0, "max").isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(CellEditRulesTest, EmptyTextPropagatesButAsksAndJudgesNothing)
{
    // Empty text still writes "[]" as B1's maximum, but skips evaluation and the property
    // question.
    doc.SetCellNote(0, 0, 0, QStringLiteral("SetMax=B1;{A1}\r\nType=工程名称"));
    QString text;
    EXPECT_EQ(rules.EditFinish(0, 0, 0, text), 1);
    EXPECT_EQ(noteValue(doc, 1, 0, "max"), QStringLiteral("[]"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(properties.isEmpty());
}

// The list is compared ignoring case, so "STEEL" matches "Steel" and nothing is asked. The cell's
// own items are set from the list as read before the yes, so "水泥" is missing from them, and the
// earlier "X" is replaced. Each of the three edits logs one "word" call, whatever the answer.
TEST_F(CellEditRulesTest, DropDownLearningMergesWithoutRegardToCase)
{
    IniFile(listFile).writeString(QStringLiteral("材料"), QStringLiteral("Steel"), QString());
    IniFile(listFile).writeString(QStringLiteral("材料"), QStringLiteral("木材"), QString());
    doc.SetCellType(0, 0, 0, 3);
    doc.SetDroplistCell(0, 0, 0, QStringLiteral("X"), 0xffff);
    doc.SetCellNote(0, 0, 0, QStringLiteral("DropDownList=材料"));

    QString known = QStringLiteral("STEEL");
    EXPECT_EQ(rules.EditFinish(0, 0, 0, known), 1); // no question asked

    {
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        QString fresh = QStringLiteral("水泥");
        EXPECT_EQ(rules.EditFinish(0, 0, 0, fresh), 1);
    }
    EXPECT_EQ(
        listItems(QStringLiteral("材料")),
        QStringList({QStringLiteral("Steel"), QStringLiteral("木材"), QStringLiteral("水泥")}));
    // The cell takes the list as it was before the answer; the new item follows on selection.
    EXPECT_EQ(doc.GetDroplistCellItemString(0, 0, 0), QStringLiteral("Steel\r\n木材"));

    {
        ScriptedPrompt prompt;
        prompt.pressButton(no);
        QString declined = QStringLiteral("砂");
        rules.EditFinish(0, 0, 0, declined);
    }
    EXPECT_EQ(listItems(QStringLiteral("材料")).size(), 3);
    EXPECT_EQ(calls.filter(QStringLiteral("word ")).size(), 3);
}

TEST_F(CellEditRulesTest, TextsThatWouldChangeTheListFileAreNotLearned)
{
    doc.SetCellType(0, 0, 0, 3);
    doc.SetCellNote(0, 0, 0, QStringLiteral("DropDownList=材料"));
    // Text containing '=', a bracketed section, a leading ';' or a line break is never offered, so
    // the list file is not even created. Learn itself refuses a line break in the value and a ']'
    // in the list name.
    for (const QString& hostile : {QStringLiteral("a=b"), QStringLiteral("[其他]"),
                                   QStringLiteral(";x"), QStringLiteral("a\r\n[b]")}) {
        QString text = hostile;
        EXPECT_EQ(rules.EditFinish(0, 0, 0, text), 1); // nothing asked
    }
    EXPECT_FALSE(QFile::exists(listFile));
    EXPECT_FALSE(
        CustomDropDownList(listFile).Learn(QStringLiteral("材料"), QStringLiteral("x\ny")));
    EXPECT_FALSE(CustomDropDownList(listFile).Learn(QStringLiteral("a]b"), QStringLiteral("x")));
}

// A Type note asks whether to update that property. A yes calls the update callback; a no asks a
// second question about locking the cell, and only a yes to that sets Locked.
TEST_F(CellEditRulesTest, PropertyQuestionYesUpdatesNoOffersTheLock)
{
    doc.SetCellNote(0, 0, 0, QStringLiteral("Type=工程名称"));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        QString text = QStringLiteral("滨江花园");
        rules.EditFinish(0, 0, 0, text);
    }
    EXPECT_EQ(properties, QStringList{QStringLiteral("工程名称=滨江花园")});
    EXPECT_FALSE(CellNoteProps::IsCellLocked(doc, 0, 0, 0));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(no);
        prompt.pressButton(no);
        QString text = QStringLiteral("别的");
        rules.EditFinish(0, 0, 0, text);
    }
    EXPECT_EQ(properties.size(), 1);
    EXPECT_FALSE(CellNoteProps::IsCellLocked(doc, 0, 0, 0));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(no);
        prompt.pressButton(yes);
        QString text = QStringLiteral("又一个");
        rules.EditFinish(0, 0, 0, text);
    }
    EXPECT_EQ(properties.size(), 1);
    EXPECT_TRUE(CellNoteProps::IsCellLocked(doc, 0, 0, 0));
    // A value with a line break cannot be a property line: nothing is asked.
    QString broken = QStringLiteral("a\r\nb=c");
    rules.EditFinish(0, 0, 0, broken);
    EXPECT_EQ(properties.size(), 1);
}

TEST_F(CellEditRulesTest, RemarkCellsGoToTheRemarkStep)
{
    // A cell named 评语 passes its text to the remark hook untrimmed, hence the two spaces in the
    // logged line.
    doc.SetCellNote(0, 0, 0, QStringLiteral("name=评语"));
    QString text = QStringLiteral(" 同意验收 ");
    rules.EditFinish(0, 0, 0, text);
    EXPECT_TRUE(calls.contains(QStringLiteral("remark  同意验收 ")));
}

TEST_F(CellEditRulesTest, SignedTextIsStoredAndJudged)
{
    rules.fillSigned = true;
    rules.fillSignNewLine = true;
    // With both sign options on, the stored text and the text evaluated are both "+\r\n12.5". It
    // is above the maximum of 10, so qualified becomes false.
    doc.SetCellNote(0, 0, 0, QStringLiteral("max=[10]\r\nmin=[-10]"));
    QString text = QStringLiteral("12.5");
    EXPECT_EQ(rules.EditFinish(0, 0, 0, text), 1);
    EXPECT_EQ(text, QStringLiteral("+\r\n12.5"));
    EXPECT_EQ(calls.last(), QStringLiteral("evaluate +\r\n12.5"));
    EXPECT_EQ(noteValue(doc, 0, 0, "qualified"), QStringLiteral("false"));
}

TEST_F(CellEditRulesTest, DeclinedWarningChangesNothing)
{
    IniFile(listFile).writeString(QStringLiteral("数"), QStringLiteral("1"), QString());
    doc.SetCellType(0, 0, 0, 3);
    // 100 is ten times the maximum, so the warning comes first. A no returns 0 before any limit,
    // list, property, hook or verdict is touched.
    doc.SetCellNote(0, 0, 0,
                    QStringLiteral("max=[10]\r\nSetMax=B1;{A1}\r\nDropDownList=数\r\nType=数值"));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(no); // the warning
        QString text = QStringLiteral("100");
        EXPECT_EQ(rules.EditFinish(0, 0, 0, text), 0);
    }
    EXPECT_TRUE(noteValue(doc, 1, 0, "max").isEmpty());
    EXPECT_EQ(listItems(QStringLiteral("数")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(properties.isEmpty());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(noteValue(doc, 0, 0, "qualified").isEmpty());

    {
        // With yes, the remaining questions follow in order. The maximum goes to B1 as [100.0000]
        // and the verdict is false.
        ScriptedPrompt prompt;
        prompt.pressButton(yes); // the warning
        prompt.pressButton(no);  // learning
        prompt.pressButton(no);  // property
        prompt.pressButton(no);  // lock
        QString text = QStringLiteral("100");
        EXPECT_EQ(rules.EditFinish(0, 0, 0, text), 1);
    }
    EXPECT_EQ(noteValue(doc, 1, 0, "max"), QStringLiteral("[100.0000]"));
    EXPECT_EQ(noteValue(doc, 0, 0, "qualified"), QStringLiteral("false"));
}

TEST_F(CellEditRulesTest, PasteStoresTheRulesResultOrKeepsTheOldText)
{
    // A paste refused at the warning keeps the old "5". An accepted "7" is stored signed as "+7"
    // because fillSigned is on. Once the cell is read-only the paste returns 0 without asking.
    rules.fillSigned = true;
    doc.SetCellNote(0, 0, 0, QStringLiteral("max=[10]"));
    doc.SetCellString(0, 0, 0, QStringLiteral("5"));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(no);
        EXPECT_EQ(rules.PasteText(0, 0, 0, QStringLiteral("99")), 0);
    }
    EXPECT_EQ(doc.GetCellString(0, 0, 0), QStringLiteral("5"));
    EXPECT_EQ(rules.PasteText(0, 0, 0, QStringLiteral("7")), 1);
    EXPECT_EQ(doc.GetCellString(0, 0, 0), QStringLiteral("+7"));
    doc.SetCellInput(0, 0, 0, 5);
    EXPECT_EQ(rules.PasteText(0, 0, 0, QStringLiteral("8")), 0);
    EXPECT_EQ(doc.GetCellString(0, 0, 0), QStringLiteral("+7"));
}

TEST_F(CellEditRulesTest, DropSelectionLearnsAfterWritingAndJudges)
{
    IniFile(listFile).writeString(QStringLiteral("结论"), QStringLiteral("合格"), QString());
    doc.SetCellType(0, 0, 0, 3);
    doc.SetDroplistCell(0, 0, 0, QStringLiteral("合格\r\n返工"), 0xffff);
    doc.SetCellNote(0, 0, 0, QStringLiteral("DropDownList=结论"));
    doc.SetCellString(0, 0, 0, QStringLiteral("返工"));
    int modified = 0;
    // A separate CellEditRules is built so that this copy's hooks can also count setModified
    // calls.
    CellEditRules::Hooks h = hooks();
    h.setModified = [&modified] { ++modified; };
    CellEditRules drop(doc, h);
    drop.dropDownFile = listFile;
    // "返工" is one of the cell's own items, though not in the list file, so nothing is asked. "让步"
    // is learned on yes, and the cell's items are then rebuilt from the file as "合格\r\n让步". Each
    // pick marks the document modified and evaluates once.
    drop.DropCellSelected(0, 0, 0); // an item of the cell: nothing asked
    doc.SetCellString(0, 0, 0, QStringLiteral("让步"));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        drop.DropCellSelected(0, 0, 0);
    }
    EXPECT_EQ(doc.GetDroplistCellItemString(0, 0, 0), QStringLiteral("合格\r\n让步"));
    EXPECT_EQ(modified, 2);
    EXPECT_EQ(calls.filter(QStringLiteral("evaluate")).size(), 2);
}

TEST_F(CellEditRulesTest, DeletionClearsVerdictsOfEditableCellsOnly)
{
    doc.SetCellNote(0, 0, 0, QStringLiteral("qualified=false"));
    doc.SetCellString(0, 0, 0, QStringLiteral("12"));
    doc.SetCellNote(1, 0, 0, QStringLiteral("qualified=false\r\nLocked=TRUE"));
    doc.SetCellNote(2, 0, 0, QStringLiteral("qualified=false"));
    doc.SetCellInput(2, 0, 0, 5);
    judge.jj = false;
    // Locked and read-only cells refuse the clear and run no hook. The editable cell allows it and
    // loses only its own qualified key, while its text stays for the widget to clear.
    EXPECT_EQ(rules.AllowClearCell(1, 0, 0), 0);
    EXPECT_EQ(rules.AllowClearCell(2, 0, 0), 0);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(rules.AllowClearCell(0, 0, 0), 1);
    EXPECT_EQ(doc.GetCellString(0, 0, 0), QStringLiteral("12")) << "the widget clears the text";
    EXPECT_TRUE(noteValue(doc, 0, 0, "qualified").isEmpty());
    EXPECT_EQ(noteValue(doc, 1, 0, "qualified"), QStringLiteral("false"));
    EXPECT_FALSE(judge.jj);
}

// The warning for a value far above the maximum, as typed, pasted and picked values meet it.
struct WarningCase
{
    const char* name;
    const char* note;
    int marks; // AutoEvaluateSettings mark for both verdicts
    // The factor applied to the maximum. 15 is asked at 1.5 but 14.9 is not, a factor of 0 turns
    // the warning off, and NoMark marks suppress both the question and the verdict.
    double multiple;
    const char* value;
    // Whether the warning question comes up for this value.
    bool asked;
    const char* verdict; // "qualified" after the value was taken
};

// Runs each warning case on the shared fixture, so its hooks and call log are available.
class WarningTable : public CellEditRulesTest, public testing::WithParamInterface<WarningCase>
{
};

TEST_P(WarningTable, AskedBeforeAnythingAndRefusedOnNo)
{
    const WarningCase& c = GetParam();
    judge.settings.qualifiedMark = c.marks;
    judge.settings.unqualifiedMark = c.marks;
    judge.settings.warningMultiple = c.multiple;
    // Column A holds the limits ComEvaluate cells look for; B1 is the cell.
    doc.SetCellNote(0, 0, 0, QStringLiteral("max=[10]"));
    const QString note = QString::fromUtf8(c.note) + QStringLiteral("\r\nSetMax=C1;{B1}");
    enum Path { Typed, Pasted, Picked };
    // The note, C1's limit, the text and the cell type are reset for every path and answer;
    // picking uses cell type 3 with the value already written. A case that asks nothing skips the
    // no answer, since no question would take it.
    for (Path path : {Typed, Pasted, Picked}) {
        for (bool answer : {true, false}) {
            if (!c.asked && !answer)
                continue;
            SCOPED_TRACE(testing::Message() << c.name << " path " << path << " answer " << answer);
            doc.SetCellNote(1, 0, 0, note);
            doc.SetCellNote(2, 0, 0, QString());
            doc.SetCellString(1, 0, 0, QString());
            doc.SetCellType(1, 0, 0, path == Picked ? 3 : 0);
            const QString value = QString::fromUtf8(c.value);
            calls.clear();
            int result = 0;
            {
                ScriptedPrompt prompt;
                if (c.asked)
                    prompt.pressButton(answer ? yes : no);
                switch (path) {
                case Typed: {
                    QString text = value;
                    result = rules.EditFinish(1, 0, 0, text);
                    break;
                }
                case Pasted:
                    result = rules.PasteText(1, 0, 0, value);
                    break;
                case Picked:
                    doc.SetCellString(1, 0, 0, value);
                    result = rules.DropCellSelected(1, 0, 0);
                    break;
                }
            }
            // A no must leave everything as before: result 0, no verdict, no hook call and no
            // maximum in C1. A yes gives the case's verdict.
            EXPECT_EQ(result, answer ? 1 : 0);
            EXPECT_EQ(noteValue(doc, 1, 0, "qualified"),
                      QString::fromUtf8(answer ? c.verdict : ""));
            if (!answer) {
                EXPECT_TRUE(calls.isEmpty());
                EXPECT_TRUE(noteValue(doc, 2, 0, "max").isEmpty());
            }
        }
    }
}

// At a factor of 1, 10 is not asked and qualifies, while 10.5 is asked. With limits taken from
// column A, nothing is asked and no verdict is written. "'1\r\n6" is still read as a number above
// 15, so it is asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, WarningTable,
    testing::Values(
        WarningCase{"above", "max=[10]", AutoEvaluateSettings::Circle, 1.5, "15", true, "false"},
        WarningCase{"below_the_multiple", "max=[10]", AutoEvaluateSettings::Circle, 1.5, "14.9",
                    false, "false"},
        WarningCase{"marks_none", "max=[10]", AutoEvaluateSettings::NoMark, 1.5, "15", false, ""},
        WarningCase{"on_the_limit_multiple_1", "max=[10]", AutoEvaluateSettings::Circle, 1, "10",
                    false, "true"},
        WarningCase{"above_multiple_1", "max=[10]", AutoEvaluateSettings::Circle, 1, "10.5", true,
                    "false"},
        WarningCase{"on_the_limit_multiple_0_5", "max=[10]", AutoEvaluateSettings::Circle, 0.5,
                    "10", false, "true"},
        WarningCase{"warning_off", "max=[10]", AutoEvaluateSettings::Circle, 0, "100", false,
                    "false"},
        WarningCase{"limits_from_the_left", "ComEvaluate=1", AutoEvaluateSettings::Circle, 1.5,
                    "15", false, ""},
        WarningCase{"apostrophe_and_line_break", "max=[10]", AutoEvaluateSettings::Circle, 1.5,
                    "'1\r\n6", true, "false"}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });
