// Numbers a clerk types under each choice of 自动填写数字格式设置 (the installed settings put the
// sign of a number on a line of its own) are read back as typed: the pass rate of PJ3, PJ4 or
// PJ5 scores in PJ8's 实测实量得分, measured values are judged against their limits, the
// values 自动填写样板数据 writes are judged qualified, and the Excel export writes numbers.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/CellNoteProps.h"
#include "core/Settings.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/formula/CellLabel.h"
#include "support/ScriptedPrompt.h"
#include "support/WorkbookCells.h"
#include "worksheet/TformAutoFillNumSetup.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct SignCase
{
    const char* name;
    bool isSigned;
    bool signNewLine;
    QString source;
    // The pass rate's cell and 96 as the cell shows it.
    QString rateCell;
    QString rateShown;
    // A row of measured cells and values below its minimum, on its maximum and inside.
    QString row;
    QString below, onLimit, inside;

    friend void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }
};

class SignedNumbers : public ProgramTest, public ::testing::WithParamInterface<SignCase>
{
protected:
    void SetUp() override
    {
        // A clerk who has changed no setting yet reads the installed ones.
        QFile::remove(Settings::fileName());
        ProgramTest::SetUp();
    }

    // 自动填写数字格式设置: the installed settings sign on a line of their own; the case's
    // choice is made.
    void chooseSigns(const SignCase& c)
    {
        ScriptedPrompt prompt;
        prompt.onDialog([&c](QDialog& d) {
            auto& dialog = dynamic_cast<TformAutoFillNumSetup&>(d);
            EXPECT_TRUE(dialog.chkAddSign->isChecked());
            EXPECT_TRUE(dialog.chkNumNewLine->isChecked());
            if (!c.isSigned)
                clickBox(dialog.chkAddSign);
            if (!c.signNewLine)
                clickBox(dialog.chkNumNewLine);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        program->main->mnuAutoFillNum->trigger();
    }

    // The measured cells of the row labelled label, left to right.
    static std::vector<Spot> measuredCells(CellDocument& doc, const QString& label)
    {
        std::vector<Spot> cells;
        for (int row = 0; row < doc.GetRows(0); ++row) {
            if (doc.GetCellString(0, row, 0) != label)
                continue;
            for (int col = 1; col < doc.GetCols(0); ++col)
                if (!doc.GetCellNote(col, row, 0).isEmpty())
                    cells.push_back({col, row});
        }
        return cells;
    }

    // The workbook 导出为Excel writes from the window, as openpyxl reads its cells.
    static QJsonObject exported(TformDocument& window, const QString& target)
    {
        if (!exportWorkbook(window, target))
            return {};
        return workbookCells(target);
    }
};

QString qualifiedOf(CellDocument& doc, Spot cell)
{
    return CellNoteProps::GetCellNoteValue(doc, 0, cell.col, cell.row, QStringLiteral("qualified"));
}

// A number as a cell shows it, whatever its sign layout.
std::optional<double> shownNumber(QString text)
{
    bool ok = false;
    const double value = text.remove(QStringLiteral("\r\n")).remove(QLatin1Char('+')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

TEST_P(SignedNumbers, ReadAsTheClerkTypedThem)
{
    const SignCase& c = GetParam();
    chooseSigns(c);
    ASSERT_NE(newProject(*program, tj), nullptr);
    TformDocument* source = addFromTemplate(*program, c.source);
    ASSERT_NE(source, nullptr);
    CellDocument& doc = docOf(*source);

    int col = 0, row = 0;
    ASSERT_TRUE(doc.LabelToCell(c.rateCell, col, row));
    const Spot rate{col, row};
    type(*source, rate.col, rate.row, QStringLiteral("96"));
    EXPECT_EQ(doc.GetCellString(rate.col, rate.row, 0), c.rateShown);

    const std::vector<Spot> cells = measuredCells(doc, c.row);
    ASSERT_EQ(cells.size(), 10u) << c.row.toStdString();
    const QStringList typed = {c.below, c.onLimit, c.inside};
    for (int k = 0; k < typed.size(); ++k)
        type(*source, cells[k].col, cells[k].row, typed[k]);
    EXPECT_EQ(qualifiedOf(doc, cells[0]), QStringLiteral("false")) << c.below.toStdString();
    EXPECT_EQ(qualifiedOf(doc, cells[1]), QStringLiteral("true")) << c.onLimit.toStdString();
    EXPECT_EQ(qualifiedOf(doc, cells[2]), QStringLiteral("true")) << c.inside.toStdString();

    autoFillRange(*source, cells[3], cells.back());
    const double max = c.onLimit.toDouble();
    for (size_t k = 3; k < cells.size(); ++k) {
        const QString text = doc.GetCellString(cells[k].col, cells[k].row, 0);
        const std::optional<double> value = shownNumber(text);
        ASSERT_TRUE(value) << text.toStdString();
        EXPECT_LE(std::abs(*value), max) << text.toStdString();
        EXPECT_EQ(qualifiedOf(doc, cells[k]), QStringLiteral("true")) << text.toStdString();
    }
    source->docSaveAction->trigger();
    ASSERT_FALSE(source->IsModified());

    // PJ8 reads the scores when it opens.
    TformDocument* summary = addFromTemplate(*program, QStringLiteral("PJ8_工程质量评价汇总表"));
    ASSERT_NE(summary, nullptr);
    CellDocument& scores = docOf(*summary);
    std::optional<QString> measured;
    for (const auto& [cell, note] : notesOf(scores))
        if (note.contains(QStringLiteral("Type=实测实量得分")))
            measured = scores.GetCellString(cell.col, cell.row, 0);
    EXPECT_EQ(measured, QStringLiteral("20"));

    QTemporaryDir dir;
    const QJsonObject book = exported(*source, dir.filePath(QStringLiteral("source.xlsx")));
    const QString sheet = doc.GetSheetLabel(0) + QLatin1Char('!');
    EXPECT_TRUE(book[sheet + c.rateCell].isDouble());
    EXPECT_EQ(book[sheet + c.rateCell].toDouble(), 96);
    for (int k = 0; k < typed.size(); ++k) {
        const QJsonValue number = book[sheet + CellLabel::toLabel(cells[k].col, cells[k].row)];
        EXPECT_TRUE(number.isDouble()) << typed[k].toStdString();
        EXPECT_EQ(number.toDouble(), typed[k].toDouble()) << typed[k].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    SignSettings, SignedNumbers,
    ::testing::Values(
        SignCase{"SignOnItsOwnLine", true, true, QStringLiteral("PJ3_地基与基础工程实测实量评价表"),
                 QStringLiteral("A19"), QStringLiteral("+\r\n96"), QStringLiteral("桩顶标高"),
                 QStringLiteral("-52"), QStringLiteral("50"), QStringLiteral("-25")},
        SignCase{"SignInFront", true, false, QStringLiteral("PJ4_主体结构工程实测实量评价表"),
                 QStringLiteral("A36"), QStringLiteral("+96"), QStringLiteral("层高标高"),
                 QStringLiteral("-12"), QStringLiteral("10"), QStringLiteral("-5")},
        SignCase{"MinusOnItsOwnLine", false, true, QStringLiteral("PJ5_装饰装修工程实测实量评价表"),
                 QStringLiteral("B31"), QStringLiteral("96"), QStringLiteral("室内净高"),
                 QStringLiteral("-17"), QStringLiteral("15"), QStringLiteral("-7.5")},
        SignCase{"AsTyped", false, false, QStringLiteral("PJ3_地基与基础工程实测实量评价表"),
                 QStringLiteral("A19"), QStringLiteral("96"), QStringLiteral("桩顶标高"),
                 QStringLiteral("-52"), QStringLiteral("50"), QStringLiteral("-25")}),
    [](const auto& info) { return std::string(info.param.name); });
