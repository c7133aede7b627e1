/*
 * Tests EvaluationScores by building in-memory CellDocument worksheets and handing them to
 * EvaluationScores::Evaluate through a fetch callback. The callback is chosen by the parent
 * numbers Evaluate asks for. The test then compares the score texts Evaluate returns, by name.
 * Project holds one optional worksheet per record, and each ScoreCase row fills a fresh Project
 * and names the one score it checks, while every run also requires the division score to read
 * "10". The helpers put and fillAreas write cell text by A1 label or across a list of areas.
 * Further tests cover MeasuredScore's reading of typed numbers, the order of names and fetches on
 * an empty project, and reading sheet 0 whatever sheet is current.
 */
#include "core/EvaluationScores.h"

#include "platform/cell/CellDocument.h"

#include <gtest/gtest.h>

#include <QMap>
#include <functional>
#include <map>
#include <memory>

namespace {

using Scores = QMap<QString, QString>;

// Areas the appearance cases fill, walked in this order by fillAreas; E5:N15 alone holds 10
// columns by 11 rows, 110 cells.
const QStringList appearanceAreas = {"E5:N15", "E17:N25", "E27:N29"};
// Areas the documents cases fill, each a single column D.
const QStringList documentAreas = {"D4:D19", "D21:D24", "D26:D29", "D31:D42"};

// A worksheet of sheet 0 with cols x rows cells.
std::unique_ptr<CellDocument> sheet(int cols = 20, int rows = 45)
{
    // Only sheet 0 is sized; cases that pass fewer rows or columns make the areas a score reads
    // run past the sheet's edge.
    auto doc = std::make_unique<CellDocument>();
    doc->SetCols(cols, 0);
    doc->SetRows(rows, 0);
    return doc;
}

// Labels parse to zero-based indices, so G5 becomes column 6, row 4, as the direct
// SetCellString(6, 4, 1, ...) in the sheet-zero test relies on.
void put(CellDocument& doc, const QString& label, const QString& text)
{
    int col = 0, row = 0;
    // A fatal assertion inside a helper ends only the helper, but the failure is still recorded,
    // so an unparsable label fails the test.
    ASSERT_EQ(doc.LabelToCell(label, col, row), 1);
    doc.SetCellString(col, row, 0, text);
}

// Writes text into the next count empty cells of the areas, column by column.
void fillAreas(CellDocument& doc, const QStringList& areas, int count, const QString& text)
{
    // Cells that already hold text are skipped, so repeated calls append after earlier writes. For
    // example, 45 "○" fill columns E to H of E5:N15 (4 × 11 = 44) plus I5, and a following 5 "△"
    // take I6 to I10.
    for (const QString& area : areas) {
        int c1, r1, c2, r2;
        ASSERT_EQ(doc.LabelToArea(area, c1, r1, c2, r2), 1);
        // The count > 0 test in both loops stops writing the moment the quota is met; the
        // remaining areas are still visited but left alone.
        for (int c = c1; c <= c2 && count > 0; ++c) {
            for (int r = r1; r <= r2 && count > 0; ++r) {
                if (doc.GetCellString(c, r, 0).isEmpty()) {
                    doc.SetCellString(c, r, 0, text);
                    --count;
                }
            }
        }
    }
    // A count left over means the areas had fewer empty cells than were asked for.
    ASSERT_EQ(count, 0) << "the areas are full";
}

// The worksheets of one evaluation; a null one has no record.
struct Project
{
    // A null pointer stands for a record without a worksheet; fetch then hands Evaluate a null
    // document.
    std::unique_ptr<CellDocument> basic, general, measured, appearance, documents, quality, vetoes;
    // Written back through parentPt on the measured request; the cases set 3205 or 3206 to show
    // which cell Evaluate reads for each.
    double measuredParent = 3204;

    // Evaluates with these worksheets; asks list the parents asked for, in order.
    Scores evaluate(QList<QList<double>>* asks = nullptr) const
    {
        // A request for more than one parent is taken as the measured worksheet request, and the
        // chosen parent goes back through parentPt. Every other request is looked up by its single
        // parent number.
        const auto fetch = [&](const QList<double>& parents,
                               double* parentPt) -> const CellDocument* {
            if (asks)
                asks->append(parents);
            if (parents.size() > 1) {
                *parentPt = measuredParent;
                return measured.get();
            }
            const std::map<double, const CellDocument*> docs = {
                {3203, basic.get()},     {3203.5, general.get()}, {3208, appearance.get()},
                {3207, documents.get()}, {3211.5, quality.get()}, {3212, vetoes.get()}};
            // std::map::at throws for a number not in the table, and QList::value gives 0 for an
            // empty list, so any unexpected request fails loudly instead of quietly yielding null.
            return docs.at(parents.value(0));
        };
        Scores scores;
        // A duplicate name is flagged because QMap::insert would otherwise keep only the last
        // value without a trace.
        for (const auto& [name, value] : EvaluationScores::Evaluate(fetch)) {
            EXPECT_FALSE(scores.contains(name)) << name.toStdString();
            scores.insert(name, value);
        }
        return scores;
    }
};

// One row of ScoresFromWorksheets: the trace text, the builder of the worksheets, the score name
// to look up and the text expected.
struct ScoreCase
{
    const char* what;
    std::function<void(Project&)> make;
    QString name;
    QString expected; // null: the score is not written
};

} // namespace

// The last rows: the sign a worksheet gives a typed number, maybe on a line of its own.
TEST(EvaluationScores, MeasuredValueTexts)
{
    // Cases pinned here: 95 and above score 20, 94 and 94.9 score 19.5, 90.2 scores 17.5, 55 and
    // below score 0. A leading apostrophe and a trailing "%" are accepted, and "+" may stand alone
    // on a line before the number. "+ 96", "++96", "+\r\n-96", exponents, negatives and
    // non-numbers all score 0.
    const struct
    {
        QString text;
        double score;
    } cases[] = {
        {"95", 20},      {"94", 19.5}, {"90.2", 17.5},    {"55", 0},       {"54", 0},
        {"96", 20},      {"96%", 20},  {"'96%", 20},      {"'94", 19.5},   {"abc", 0},
        {"-", 0},        {".", 0},     {"-.", 0},         {"", 0},         {"'", 0},
        {"9 5", 0},      {"1e3", 0},   {"-5", 0},         {"94.9", 19.5},  {"%", 0},
        {"+\r\n96", 20}, {"+96", 20},  {"+\r\n94", 19.5}, {"+\n94", 19.5}, {"-\r\n5", 0},
        {"+\r\n", 0},    {"++96", 0},  {"+\r\n-96", 0},   {"+ 96", 0},     {"'+\r\n96%", 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluationScores::MeasuredScore(c.text), c.score) << c.text.toStdString();
}

TEST(EvaluationScores, ScoresFromWorksheets)
{
    // Score names come from EvaluationScores itself, so the cases do not depend on the literal
    // texts.
    const QString B = EvaluationScores::basicName;
    const QString G = EvaluationScores::generalName;
    const QString M = EvaluationScores::measuredName;
    const QString A = EvaluationScores::appearanceName;
    const QString D = EvaluationScores::documentsName;
    const QString Q = EvaluationScores::qualityName;
    const ScoreCase cases[] = {
        {"basic without worksheet", [](Project&) {}, B, "0"},
        {"basic empty", [](Project& p) { p.basic = sheet(); }, B, "0"},
        {"basic qualified",
         [](Project& p) {
             p.basic = sheet();
             // A single "合格" inside the basic area gives the full 5.
             put(*p.basic, "G7", "合格");
         },
         B, "5"},
        {"basic item missing",
         [](Project& p) {
             p.basic = sheet();
             put(*p.basic, "G5", "合格");
             // One "缺项" in the area zeroes the score even though another cell is "合格".
             put(*p.basic, "G10", "缺项");
         },
         B, "0"},
        {"basic failing",
         [](Project& p) {
             p.basic = sheet();
             put(*p.basic, "G6", "不符合要求");
         },
         B, "0"},
        {"basic outside the area",
         [](Project& p) {
             p.basic = sheet();
             // G11 and F5 lie outside the cells the basic score reads, so their "合格" counts for
             // nothing and the score is "0".
             put(*p.basic, "G11", "合格");
             put(*p.basic, "F5", "合格");
         },
         B, "0"},
        {"basic area beyond the sheet refused",
         [](Project& p) {
             // With 9 rows the basic area runs off the sheet, and the score is left out entirely;
             // contrast the "0" written when the worksheet is missing.
             p.basic = sheet(20, 9);
             put(*p.basic, "G5", "合格");
         },
         B, QString()},
        {"general unqualified",
         [](Project& p) {
             // One "不合格" beside a "合格" is enough to make the general score "0".
             p.general = sheet();
             put(*p.general, "F5", "合格");
             put(*p.general, "F13", "不合格");
         },
         G, "0"},
        {"general qualified",
         [](Project& p) {
             p.general = sheet();
             put(*p.general, "F9", "合格");
         },
         G, "5"},
        {"general refused", [](Project& p) { p.general = sheet(5, 45); }, G, QString()},
        {"measured without worksheet", [](Project&) {}, M, "0"},
        {"measured A19 under 3204",
         [](Project& p) {
             p.measured = sheet();
             // Under parent 3204 only A19 decides the score: the other two cells hold 55, which
             // scores 0, so 19.5 can only come from A19's 94.
             put(*p.measured, "A19", "94");
             put(*p.measured, "A36", "55");
             put(*p.measured, "B31", "55");
         },
         M, "19.5"},
        {"measured A36 under 3205",
         [](Project& p) {
             p.measured = sheet();
             // Parent 3205 moves the read to A36, whose 90.2 gives 17.5.
             p.measuredParent = 3205;
             put(*p.measured, "A19", "55");
             put(*p.measured, "A36", "90.2");
             put(*p.measured, "B31", "55");
         },
         M, "17.5"},
        {"measured B31 under 3206",
         [](Project& p) {
             p.measured = sheet();
             // Parent 3206 reads B31; "'96%" passes through the apostrophe and percent handling to
             // score 20.
             p.measuredParent = 3206;
             put(*p.measured, "A19", "55");
             put(*p.measured, "A36", "55");
             put(*p.measured, "B31", "'96%");
         },
         M, "20"},
        {"measured cell beyond the sheet refused",
         [](Project& p) {
             // Thirty rows leave A36 off the sheet under parent 3205, so no measured score is
             // written.
             p.measured = sheet(20, 30);
             p.measuredParent = 3205;
         },
         M, QString()},
        {"appearance 50 filled, 45 good",
         [](Project& p) {
             p.appearance = sheet();
             // Fifty cells filled, 45 of them "○", gives 20.
             fillAreas(*p.appearance, appearanceAreas, 45, "○");
             fillAreas(*p.appearance, appearanceAreas, 5, "△");
         },
         A, "20"},
        {"appearance 50 filled, 40 good, 1 bad",
         [](Project& p) {
             p.appearance = sheet();
             fillAreas(*p.appearance, appearanceAreas, 40, "○");
             // A single "×" sends the appearance score to 0 even with 40 "○" among 50.
             fillAreas(*p.appearance, appearanceAreas, 1, "×");
             fillAreas(*p.appearance, appearanceAreas, 9, "△");
         },
         A, "0"},
        {"appearance 10 filled, 8 good",
         [](Project& p) {
             p.appearance = sheet();
             // Eight "○" and two "△" in the areas' corners and interiors give 15. E16 lies in the
             // row between E5:N15 and E17:N25, so it is not counted.
             put(*p.appearance, "E5", "○");
             put(*p.appearance, "N15", "○");
             put(*p.appearance, "E17", "○");
             put(*p.appearance, "N25", "○");
             put(*p.appearance, "E27", "○");
             put(*p.appearance, "N29", "○");
             put(*p.appearance, "F6", "○");
             put(*p.appearance, "G18", "○");
             put(*p.appearance, "H28", "△");
             put(*p.appearance, "J9", "△");
             put(*p.appearance, "E16", "○"); // between the areas
         },
         A, "15"},
        {"appearance nothing filled", [](Project& p) { p.appearance = sheet(); }, A, "0"},
        {"appearance areas refused still written",
         [](Project& p) {
             // Ten columns end at J, so the areas reaching column N run past the sheet; unlike the
             // basic score, appearance is still written, as "0".
             p.appearance = sheet(10, 45);
             put(*p.appearance, "E5", "○");
         },
         A, "0"},
        {"documents 11 failing",
         [](Project& p) {
             p.documents = sheet();
             // Eleven failing entries, 6 "不符合要求" and 5 "缺项", bring the documents score to 0.
             fillAreas(*p.documents, documentAreas, 6, "不符合要求");
             fillAreas(*p.documents, documentAreas, 5, "缺项");
         },
         D, "0"},
        {"documents 3 failing",
         [](Project& p) {
             p.documents = sheet();
             // Three failing entries inside the areas give 14. D30 sits between D26:D29 and
             // D31:D42, so it is ignored, and "符合要求" does not count as failing.
             put(*p.documents, "D4", "缺项");
             put(*p.documents, "D24", "不符合要求");
             put(*p.documents, "D42", "不符合要求");
             put(*p.documents, "D30", "不符合要求"); // between the areas
             put(*p.documents, "D10", "符合要求");
         },
         D, "14"},
        {"documents nothing filled", [](Project& p) { p.documents = sheet(); }, D, "0"},
        {"quality empty, vetoes clean",
         [](Project& p) {
             // An empty quality worksheet scores 0 even when the vetoes worksheet holds only a
             // passing entry.
             p.quality = sheet();
             p.vetoes = sheet();
             put(*p.vetoes, "F4", "符合要求");
         },
         Q, "0"},
        {"quality two failing, one veto",
         [](Project& p) {
             // Two failing quality entries together with one failing veto leave "1".
             p.quality = sheet();
             put(*p.quality, "F4", "不符合要求");
             put(*p.quality, "F12", "不符合要求");
             put(*p.quality, "F8", "符合要求");
             p.vetoes = sheet();
             put(*p.vetoes, "F17", "不符合要求");
         },
         Q, "1"},
        {"quality without worksheet",
         [](Project& p) {
             // Without a quality worksheet the score is 0, and per the ask order checked below,
             // the vetoes worksheet is then not even fetched.
             p.vetoes = sheet();
             put(*p.vetoes, "F5", "符合要求");
         },
         Q, "0"},
        {"quality filled, no vetoes worksheet",
         [](Project& p) {
             // A quality worksheet with no vetoes worksheet gives the full 15.
             p.quality = sheet();
             put(*p.quality, "F6", "符合要求");
         },
         Q, "15"},
        {"quality never negative",
         [](Project& p) {
             // Two failing vetoes against 15 are expected to stop at "0" rather than go below it.
             p.quality = sheet();
             put(*p.quality, "F6", "符合要求");
             p.vetoes = sheet();
             put(*p.vetoes, "F4", "不符合要求");
             put(*p.vetoes, "F5", "不符合要求");
         },
         Q, "0"},
    };
    // Each case starts from a fresh Project so worksheets never leak between rows; SCOPED_TRACE
    // labels every failure with the case text.
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        Project project;
        c.make(project);
        const Scores scores = project.evaluate();
        // A null expected text means the score must be absent, and the stray value is printed if
        // it is there.
        if (c.expected.isNull())
            EXPECT_FALSE(scores.contains(c.name)) << scores.value(c.name).toStdString();
        else
            EXPECT_EQ(scores.value(c.name).toStdString(), c.expected.toStdString());
        EXPECT_EQ(scores.value(EvaluationScores::divisionName), "10");
    }
}

TEST(EvaluationScores, WrittenInOrderWhenNothingIsThere)
{
    Project project;
    QList<QList<double>> asks;
    QStringList names;
    QStringList values;
    // This run only records the parent lists fetch is asked for; the names are read separately
    // below.
    project.evaluate(&asks);
    // Evaluate is iterated directly here because the QMap built by Project::evaluate would sort
    // the names and lose the written order.
    for (const auto& [name, value] : EvaluationScores::Evaluate(
             [](const QList<double>&, double*) -> const CellDocument* { return nullptr; })) {
        names << name;
        values << value;
    }
    EXPECT_EQ(names, QStringList({"基本条件得分", "一般规定得分", "实测实量得分", "观感得分",
                                  "资料得分", "质量指标得分", "分部工程得分"}));
    // Every score is "0" with no worksheets except the division score, which stays "10".
    EXPECT_EQ(values, QStringList({"0", "0", "0", "0", "0", "0", "10"}));
    // Without a quality worksheet the veto worksheet is not asked for.
    const QList<QList<double>> expected = {{3203}, {3203.5}, {3204, 3205, 3206},
                                           {3208}, {3207},   {3211.5}};
    EXPECT_EQ(asks, expected);
}

TEST(EvaluationScores, ReadsSheetZeroWhateverSheetIsCurrent)
{
    Project project;
    project.basic = sheet();
    // A second sheet of the same size is added so the test can write a conflicting entry into it.
    project.basic->InsertSheet(1, 1);
    project.basic->SetCols(20, 1);
    project.basic->SetRows(45, 1);
    put(*project.basic, "G5", "合格");
    // The "缺项" in sheet 1's G5 would zero the basic score if that sheet were read.
    project.basic->SetCellString(6, 4, 1, "缺项");
    // Making sheet 1 current shows that Evaluate reads sheet 0 regardless; the result is still
    // "5".
    project.basic->SetCurSheet(1);
    EXPECT_EQ(project.evaluate().value(EvaluationScores::basicName), "5");
}
