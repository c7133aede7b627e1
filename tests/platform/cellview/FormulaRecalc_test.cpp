// The values a sheet shows after each command, calculated only where the command changed
// something, against a full calculation of the same sheet from its texts.
#include "platform/cell/CellDocument.h"
#include "platform/cell/CellFormulaSheet.h"
#include "platform/cell/CellSheet.h"
#include "platform/cellview/TCell.h"
#include "platform/formula/FormulaEngine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Sheet 0 is sized to 8 columns and 14 rows, so references such as H30 and E16 fall outside it.
constexpr int kCols = 8;
constexpr int kRows = 14;

// Formulas of every kind the engine knows, reading plain cells, each other, ranges that
// commands grow, shrink and cut, cells outside the sheet, names, cycles and bad texts.
const char* const kFormulas[][3] = {
    {"4", "0", "=A1*2"},
    {"4", "1", "=SUM(A1:A6)"},
    {"4", "2", "=E1+E2"},
    {"4", "3", "=IF(A3>2,\"big\",\"small\")&B3"},
    {"4", "4", "=A1/A2"},
    {"4", "5", "=AVERAGE(A2:A4)+COUNTA(A1:D8)"},
    {"4", "6", "=H30"},
    {"4", "7", "=NOSUCH+1"},
    {"4", "8", "=1+"},
    {"4", "9", "=E10"},
    {"4", "10", "=F11+1"},
    {"5", "10", "=E11+1"},
    {"4", "11", "=SUM(E1:E3)+$A$2+A$3"},
    {"4", "12", "=MAX(A4:A5)-MIN(A2:C2)"},
    {"5", "0", "=E13*2"},
    {"5", "1", "=F1+COUNT(A1:A14)"},
    {"5", "2", "=ROUND(A5/3,2)"},
    {"5", "3", "=A7"},
    {"5", "4", "=B4=\"x\""},
    {"6", "0", "=SUM(A3:A4)"},
    {"6", "1", "=G1&\"|\"&A4"},
};

// SetUp fills sheet 0 of the TCell's document with plain values, texts and the formulas of
// kFormulas. It then checks that the values shown already match a full calculation.
class FormulaRecalcTest : public testing::Test
{
protected:
    void SetUp() override
    {
        doc().SetCols(kCols, 0);
        doc().SetRows(kRows, 0);
        // Column A gets r*3%7, so rows 0 to 13 hold 0,3,6,2,5,1,4,0,3,6,2,5,1,4.
        for (int r = 0; r < kRows; ++r)
            doc().SetCellString(0, r, 0, QString::number(r * 3 % 7));
        doc().SetCellString(1, 2, 0, QStringLiteral("tail"));
        doc().SetCellString(1, 3, 0, QStringLiteral("x"));
        // A number written with spaces around it, inside the range that COUNTA reads.
        doc().SetCellString(2, 1, 0, QStringLiteral(" 12 "));
        for (const auto& f : kFormulas)
            doc().SetCellString(QString::fromLatin1(f[0]).toInt(),
                                QString::fromLatin1(f[1]).toInt(), 0, QString::fromLatin1(f[2]));
        // A failure here means the starting state is already wrong, before any command runs.
        expectSameAsFull("start");
    }

    // The document belongs to the TCell, so commands through the widget and direct writes both act
    // on the same data.
    CellDocument& doc() { return *cell.document(); }

    // Every cell of every sheet shows what a full calculation of a copy gives.
    void expectSameAsFull(const std::string& step)
    {
        for (int s = 0; s < doc().GetTotalSheets(); ++s) {
            std::vector<QString> shown;
            for (int r = 0; r < doc().GetRows(s); ++r)
                for (int c = 0; c < doc().GetCols(s); ++c)
                    shown.push_back(doc().GetCellString(c, r, s));
            // The sheet is copied so the full calculation fills only the copy. The widget's
            // values, already read into shown, stay untouched.
            CellSheet copy = *doc().sheet(s);
            CellFormulaSheet adapter(copy);
            FormulaEngine::calculateAll(adapter);
            size_t i = 0;
            for (int r = 0; r < copy.rows; ++r) {
                for (int c = 0; c < copy.cols; ++c, ++i) {
                    const Cell* full = copy.find(c, r);
                    // A cell missing from the copy is expected to show an empty string.
                    const QString expected = full ? full->displayText() : QString();
                    EXPECT_EQ(shown[i].toStdString(), expected.toStdString())
                        << step << ": sheet " << s << " cell " << c << "," << r << " text "
                        << (full ? full->text.toStdString() : "");
                }
            }
        }
    }

    // Wraps one text write in ApplyToRange over that single cell, so the write is recorded as an
    // undoable step and the widget recalculates only what it changed.
    void setText(int col, int row, const QString& text)
    {
        cell.ApplyToRange(
            col, row, col, row, [&] { doc().SetCellString(col, row, doc().GetCurSheet(), text); },
            QStringLiteral("text"));
    }

    TCell cell;
};

TEST_F(FormulaRecalcTest, EveryCommandAndItsUndoShowFullCalculationValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString appendFile = dir.filePath(QStringLiteral("more.cll"));
    // The commands run in this order, and each one acts on what the earlier ones left, such as the
    // merge and the cloned sheet.
    const struct
    {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"plain number changed", [&] { setText(0, 2, QStringLiteral("9")); }},
        {"plain becomes text", [&] { setText(0, 0, QStringLiteral("word")); }},
        {"formula becomes plain", [&] { setText(4, 0, QStringLiteral("5")); }},
        {"plain becomes formula", [&] { setText(0, 4, QStringLiteral("=A1+A3")); }},
        {"new cycle", [&] { setText(4, 12, QStringLiteral("=E16")); }},
        {"insert row inside ranges", [&] { cell.InsertRow(2, 1, 0); }},
        {"insert rows at the top", [&] { cell.InsertRow(0, 2, 0); }},
        {"insert column", [&] { cell.InsertCol(1, 1, 0); }},
        {"delete row read by formulas", [&] { cell.DeleteRow(3, 1, 0); }},
        {"delete rows cutting ranges", [&] { cell.DeleteRow(4, 3, 0); }},
        {"delete first column", [&] { cell.DeleteCol(0, 1, 0); }},
        {"append rows at the end", [&] { cell.InsertRow(doc().GetRows(0), 2, 0); }},
        {"merge over read cells", [&] { cell.MergeCells(0, 1, 1, 3); }},
        {"insert row through the merge", [&] { cell.InsertRow(2, 1, 0); }},
        {"delete row of the merge", [&] { cell.DeleteRow(1, 1, 0); }},
        {"unmerge", [&] { cell.UnmergeCells(0, 0, 3, 5); }},
        {"clone sheet",
         [&] {
             cell.InsertSheet(1, 1);
             cell.CopySheet(1, 0);
         }},
        {"edit the clone", [&] { setText(0, 1, QStringLiteral("100")); }},
        {"append sheet from file",
         [&] {
             ASSERT_EQ(doc().SaveFile(appendFile, 0), 1);
             ASSERT_EQ(cell.AppendSheetFromFileEx(appendFile, QString(), 0, 1), 1);
         }},
        {"edit the appended sheet", [&] { setText(0, 3, QStringLiteral("-4")); }},
    };
    // Counts the commands that ran, so the undo loop walks back over exactly these, newest first.
    int done = 0;
    for (const auto& command : commands) {
        command.run();
        ++done;
        expectSameAsFull(std::string("after ") + command.name);
    }
    for (int i = done - 1; i >= 0; --i) {
        // The walk stops once nothing is left to undo.
        if (!cell.GetUndoState())
            break;
        cell.Undo();
        expectSameAsFull(std::string("undo of ") + commands[i].name);
    }
    // Then everything is redone, with the values checked after each step.
    while (cell.GetRedoState()) {
        cell.Redo();
        expectSameAsFull("redo");
    }
}

TEST_F(FormulaRecalcTest, ReferencesPushedPastTheLastLabelReadAsNames)
{
    // A reference far outside the sheet that an insert moves past the last nameable row.
    doc().SetCellString(6, 2, 0, QStringLiteral("=A1048576"));
    expectSameAsFull("far reference");
    // Before the insert, the formula in G3 reads A1048576, the last row an xlsx sheet can have.
    // Inserting a row at the top moves the formula to G4 and its reference to A1048577, which no
    // longer reads as a cell reference.
    cell.InsertRow(0, 1, 0);
    EXPECT_EQ(doc().GetCellFormula(6, 3, 0), QStringLiteral("=A1048577"));
    expectSameAsFull("pushed past the last row");
    // Both the incremental and the full calculation must show #NAME? for it.
    EXPECT_EQ(doc().GetCellString(6, 3, 0), QStringLiteral("#NAME?"));
}

TEST_F(FormulaRecalcTest, RowAndColumnCommandsUndoAndRedoToTheSameFile)
{
    // Collects every formula text of sheet 0, row by row.
    const auto texts = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < doc().GetRows(0); ++r)
            for (int c = 0; c < doc().GetCols(0); ++c)
                out.push_back(doc().GetCellFormula(c, r, 0).toStdString());
        return out;
    };
    const std::function<void()> commands[] = {
        [&] { cell.InsertRow(2, 1, 0); }, [&] { cell.DeleteRow(4, 3, 0); },
        [&] { cell.InsertCol(1, 2, 0); }, [&] { cell.DeleteCol(0, 1, 0); },
        [&] { cell.InsertRow(0, 2, 0); }, [&] { cell.DeleteRow(0, 1, 0); },
    };
    const auto startTexts = texts();
    // saveData gives the document's file bytes. These are compared after every command and before
    // every undo and redo.
    const QByteArray start = doc().saveData();
    std::vector<QByteArray> after;
    for (const auto& command : commands) {
        command();
        after.push_back(doc().saveData());
    }
    const auto endTexts = texts();
    // Counts down from the last command: before each undo, the bytes must equal those saved right
    // after that command ran.
    for (std::size_t i = after.size(); i-- > 0;) {
        EXPECT_EQ(doc().saveData(), after[i]) << "before undo " << i;
        cell.Undo();
    }
    EXPECT_EQ(texts(), startTexts);
    // After all six undos the file matches the starting one byte for byte.
    EXPECT_EQ(doc().saveData(), start);
    for (const QByteArray& bytes : after) {
        cell.Redo();
        EXPECT_EQ(doc().saveData(), bytes);
    }
    EXPECT_EQ(texts(), endTexts);
    expectSameAsFull("after redo");

    // The file reads back to the same texts and bytes.
    CellDocument reopened;
    // openData returns 1 on success, and saving the reopened document must give the same bytes
    // again.
    ASSERT_EQ(reopened.openData(doc().saveData(), QString()), 1);
    EXPECT_EQ(reopened.saveData(), doc().saveData());
}

} // namespace
