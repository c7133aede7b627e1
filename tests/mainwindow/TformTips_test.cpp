/*
 * Checks that the tips table draws random tips only from those numbered 1 to its count, that next
 * and previous wrap around, and that the tips dialog shows and steps through the table's tips.
 * Each test starts without a settings file, so every switch not written in the test reads as its
 * default. The dialog test draws a tip, writes ViewTipAtStart as false, and builds the dialog from
 * the table. It then clicks through the tips and presses OK, which stores both check boxes in the
 * settings.
 */
#include "app/mainwindow/TformTips.h"
#include "core/RandomSource.h"
#include "core/Settings.h"
#include "core/TipsFixture.h"
#include "core/TipsTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class TipsTest : public testing::Test
{
protected:
    // The settings file is removed before each test so that a switch written by one test, such as
    // ViewTipAtStart, cannot change what the next test reads.
    void SetUp() override { QFile::remove(Settings::fileName()); }
};

TEST_F(TipsTest, RandomTipStaysWithinTheNumberedTips)
{
    TipsTable tips(makeTipsTable({1, 2, 3}));
    EXPECT_EQ(tips.tipCount(), 3);
    QSet<QString> seen;
    // Over 60 draws from three tips, the chance of missing a given tip is (2/3)^60, so the set is
    // expected to hold all three titles.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(tips.randomTip());
        seen << tips.title();
    }
    EXPECT_EQ(seen, (QSet<QString>{QStringLiteral("提示1"), QStringLiteral("提示2"),
                                   QStringLiteral("提示3")}));
}

TEST_F(TipsTest, RandomTipEndsOnEmptyAndGappedTables)
{
    {
        TipsTable empty(makeTipsTable({}));
        EXPECT_FALSE(empty.randomTip());
        EXPECT_FALSE(empty.hasCurrent());
        EXPECT_EQ(empty.title(), QString());
    }
    {
        // Two tips numbered 5 and 2: only number 2 lies within 1 to the count.
        TipsTable gapped(makeTipsTable({5, 2}));
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(gapped.randomTip());
            EXPECT_EQ(gapped.title(), QStringLiteral("提示2"));
        }
    }
    {
        TipsTable noneInRange(makeTipsTable({7, 9}));
        EXPECT_FALSE(noneInRange.randomTip());
    }
}

TEST_F(TipsTest, NextAndPreviousWrapAround)
{
    TipsTable tips(makeTipsTable({1, 2, 3}));
    // On a fresh table, previous wraps to the last tip (3), and next from tip 3 wraps to tip 1.
    tips.previous();
    EXPECT_EQ(tips.title(), QStringLiteral("提示3"));
    tips.next();
    EXPECT_EQ(tips.title(), QStringLiteral("提示1"));
    tips.next();
    EXPECT_EQ(tips.title(), QStringLiteral("提示2"));
}

TEST_F(TipsTest, DialogShowsStepsAndWritesItsSwitches)
{
    TipsTable tips(makeTipsTable({1, 2, 3}));
    ASSERT_TRUE(tips.randomTip());
    const QString first = tips.title();
    Settings().write(SettingKeys::ViewTipAtStart, false);
    TformTips form(tips);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("每日提示"));
    EXPECT_EQ(form.txtTipTitle->text(), first);
    EXPECT_EQ(form.mmo1->toPlainText(), tips.content());
    EXPECT_FALSE(form.chkStartShow->isChecked());
    // ViewScrollTips was never written after SetUp, so this box shows that setting's default.
    EXPECT_TRUE(form.chkAutoTipGoes->isChecked());

    form.show();
    // With three tips, three clicks on next go full circle and land on the first tip again.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(form.btnNext, Qt::LeftButton);
    EXPECT_EQ(form.txtTipTitle->text(), first);
    QTest::mouseClick(form.btnPrevious, Qt::LeftButton);
    // The dialog's title matches tips.title() after the click, so stepping in the dialog also
    // moves the table's current tip.
    EXPECT_EQ(form.txtTipTitle->text(), tips.title());
    EXPECT_NE(form.txtTipTitle->text(), first);

    form.chkStartShow->setChecked(true);
    form.chkAutoTipGoes->setChecked(false);
    // Pressing OK stores chkStartShow in ViewTipAtStart and chkAutoTipGoes in ViewScrollTips, then
    // accepts and hides the dialog.
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_FALSE(form.isVisible());
    const Settings settings;
    EXPECT_TRUE(settings.read(SettingKeys::ViewTipAtStart));
    EXPECT_FALSE(settings.read(SettingKeys::ViewScrollTips));
}

} // namespace
