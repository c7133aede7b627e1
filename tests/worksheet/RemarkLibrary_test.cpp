/*
 * Checks RemarkLibrary against a real remark table in a temporary folder. The fixture seeds two
 * general remarks (type 1) and two cell-specific ones (type 2) for templates 3062 and 3065 at
 * column 3, row 14. The tests cover list order, which remarks count as known for a cell, quoting
 * of stored text, the add-to-library dialog, and editing or deleting by sn. A last test checks
 * that the verdict radio buttons in both remark dialogs get at least their hinted width.
 */
#include "worksheet/RemarkLibrary.h"

#include "../support/ScriptedPrompt.h"
#include "LibraryTables.h"
#include "worksheet/TformAddRemarkConfirm.h"
#include "worksheet/TformMultiCellRemark.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// All seeded remarks use this fixed time except 需返工, which is one day later. Last-use order
// therefore has a fixed answer.
const QDateTime day(QDate(2026, 3, 1), QTime(8, 0));

// Joins text and verdict with '|' so that whole lists compare as plain strings.
QStringList texts(const QList<RemarkLibrary::Remark>& list)
{
    QStringList result;
    for (const RemarkLibrary::Remark& r : list)
        result << r.remarks + "|" + r.qualified;
    return result;
}

class RemarkLibraryTest : public ::testing::Test
{
protected:
    // dir is declared before library, so the folder exists when library is built. The table files
    // are created afterwards, in the constructor body.
    RemarkLibraryTest() : library(dir.path())
    {
        LibraryTables::createRemarks(dir.path());
        LibraryTables::addRemark(dir.path(), 1, QStringLiteral("同意验收。"),
                                 QStringLiteral("合格"), day, 5);
        LibraryTables::addRemark(dir.path(), 1, QStringLiteral("需返工。"),
                                 QStringLiteral("不合格"), day.addDays(1), 1);
        // Both specific remarks sit at column 3, row 14, but under different templates, 3062 and
        // 3065.
        LibraryTables::addRemark(dir.path(), 2, QStringLiteral("钢筋合格。"),
                                 QStringLiteral("合格"), day, 0, 3062, 3, 14);
        LibraryTables::addRemark(dir.path(), 2, QStringLiteral("别的模板。"),
                                 QStringLiteral("合格"), day, 0, 3065, 3, 14);
    }

    QTemporaryDir dir;
    RemarkLibrary library;
};

} // namespace

TEST_F(RemarkLibraryTest, ListsAreSpecificToTheirCellAndSorted)
{
    // Newest first by LastUseTime puts 需返工 (day + 1) first. By Frequency, 同意验收 (5) comes before
    // 需返工 (1).
    EXPECT_EQ(texts(library.GeneralRemarks(RemarkLibrary::Order::LastUse)),
              QStringList({"需返工。|不合格", "同意验收。|合格"}));
    EXPECT_EQ(texts(library.GeneralRemarks(RemarkLibrary::Order::Frequency)),
              QStringList({"同意验收。|合格", "需返工。|不合格"}));
    EXPECT_EQ(texts(library.SpecificRemarks(3062, 3, 14, RemarkLibrary::Order::LastUse)),
              QStringList{"钢筋合格。|合格"});
    // A specific remark matches only its exact template, column and row: row 15 finds nothing.
    EXPECT_TRUE(library.SpecificRemarks(3062, 3, 15, RemarkLibrary::Order::LastUse).isEmpty());
}

TEST_F(RemarkLibraryTest, KnownRemarksAreGeneralOrOfThisCell)
{
    // Surrounding spaces are ignored. A general remark counts as known for any template and cell,
    // even 1, 0, 0.
    EXPECT_TRUE(library.IsKnown(QStringLiteral("  同意验收。 "), 1, 0, 0));
    EXPECT_TRUE(library.IsKnown(QStringLiteral("钢筋合格。"), 3062, 3, 14));
    EXPECT_FALSE(library.IsKnown(QStringLiteral("钢筋合格。"), 3062, 4, 14));
    // 别的模板 is stored at the same cell but for template 3065, so it is not known for 3062.
    EXPECT_FALSE(library.IsKnown(QStringLiteral("别的模板。"), 3062, 3, 14));
}

TEST_F(RemarkLibraryTest, ApostrophesAndQuotesRoundTrip)
{
    // Quotes, an apostrophe and "--" must be stored and matched as ordinary text.
    const QString text = QStringLiteral("it's ' or 1=1 -- \"ok\"");
    EXPECT_FALSE(library.IsKnown(text, 3062, 3, 14));
    library.AddGeneral(QStringLiteral("/"), text);
    EXPECT_TRUE(library.IsKnown(text, 3062, 3, 14));
    EXPECT_TRUE(texts(library.GeneralRemarks(RemarkLibrary::Order::LastUse))
                    .contains(text + QStringLiteral("|/")));
    // Argument order is verdict, text, template, column, row. Column 5, row 6 matches, but row 7
    // does not.
    library.AddSpecific(QStringLiteral("合格"), QStringLiteral("O'Neil"), 3062, 5, 6);
    EXPECT_TRUE(library.IsKnown(QStringLiteral("O'Neil"), 3062, 5, 6));
    EXPECT_FALSE(library.IsKnown(QStringLiteral("O'Neil"), 3062, 5, 7));
}

TEST_F(RemarkLibraryTest, TypedRemarkIsOfferedAndAddedAsChosen)
{
    // Known: nothing asked.
    TformAddRemarkConfirm::OfferRemark(nullptr, library, 3062, 3, 14, QStringLiteral("钢筋合格。"));

    // Each handler checks the dialog's title, its question and its default verdict "/". It then
    // clicks the rg1 button with the given id and the rg2 button with the verdict text, and
    // presses OK.
    auto choose = [](int option, const QString& verdict) {
        return [option, verdict](QDialog& dialog) {
            auto& confirm = static_cast<TformAddRemarkConfirm&>(dialog);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("加入到评语库"));
            EXPECT_TRUE(confirm.lblPrompt->text().contains(QStringLiteral("加入到评语库中？")));
            EXPECT_EQ(confirm.Verdict(), QStringLiteral("/"));
            confirm.rg1->button(option)->click();
            for (QAbstractButton* b : confirm.rg2->buttons())
                if (b->text() == verdict)
                    b->click();
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        };
    };
    {
        // Answers are used in order: option 0 adds a general remark, option 1 adds a specific one,
        // option 2 adds nothing, and the fourth offer is cancelled.
        ScriptedPrompt prompt;
        prompt.onDialog(choose(0, QStringLiteral("合格")));
        prompt.onDialog(choose(1, QStringLiteral("不合格")));
        prompt.onDialog(choose(2, QStringLiteral("合格")));
        prompt.pressButton(QStringLiteral("取消(&C)"));
        TformAddRemarkConfirm::OfferRemark(nullptr, library, 3062, 3, 14,
                                           QStringLiteral(" 通用的 "));
        TformAddRemarkConfirm::OfferRemark(nullptr, library, 3062, 3, 14,
                                           QStringLiteral(" 专用的 "));
        TformAddRemarkConfirm::OfferRemark(nullptr, library, 3062, 3, 14, QStringLiteral("不加"));
        TformAddRemarkConfirm::OfferRemark(nullptr, library, 3062, 3, 14, QStringLiteral("取消"));
    }
    // The general remark is stored trimmed ("通用的"). The specific one, checked next, keeps its
    // spaces.
    EXPECT_TRUE(texts(library.GeneralRemarks(RemarkLibrary::Order::LastUse))
                    .contains(QStringLiteral("通用的|合格")));
    // The specific remark keeps the text as typed.
    EXPECT_TRUE(texts(library.SpecificRemarks(3062, 3, 14, RemarkLibrary::Order::LastUse))
                    .contains(QStringLiteral(" 专用的 |不合格")));
    EXPECT_FALSE(library.IsKnown(QStringLiteral("不加"), 3062, 3, 14));
    EXPECT_FALSE(library.IsKnown(QStringLiteral("取消"), 3062, 3, 14));
}

TEST_F(RemarkLibraryTest, EditsAndDeletesByRow)
{
    // Sorted by Frequency, the first remark is 同意验收 (5).
    const RemarkLibrary::Remark first =
        library.GeneralRemarks(RemarkLibrary::Order::Frequency).first();
    library.UpdateRemark(first.sn, QStringLiteral("改'过"), QStringLiteral("/"));
    // The update replaces the text in place, so it is known as a general remark for any cell.
    EXPECT_TRUE(library.IsKnown(QStringLiteral("改'过"), 0, 0, 0));
    library.DeleteRemark(first.sn);
    // Deleting it by sn leaves only 需返工 among the general remarks.
    EXPECT_EQ(library.GeneralRemarks(RemarkLibrary::Order::LastUse).size(), 1);
}

// Every verdict choice shows its whole caption.
TEST(RemarkDialogs, VerdictCaptionsAreNotClipped)
{
    TformAddRemarkConfirm confirm(nullptr);
    TformMultiCellRemark multi(nullptr);
    for (QDialog* dialog : {static_cast<QDialog*>(&confirm), static_cast<QDialog*>(&multi)}) {
        dialog->show();
        // Processing events lets the shown dialogs finish layout before widths are compared with
        // size hints.
        QCoreApplication::processEvents();
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
            EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->text().toStdString();
        dialog->hide();
    }
}
