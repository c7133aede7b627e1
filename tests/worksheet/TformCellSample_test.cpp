/*
 * Tests the cell sample dialog over a CellSampleStore in a temporary folder. A cell with no
 * samples opens with a single 新建 tab, and saving renames that tab to the sample's number. The tab
 * row's pop-up menu offers the button commands. btnAppendFromLib opens TformCellSampleList, which
 * lists texts not yet linked to this cell, and the chosen text goes into a new tab.
 */
#include "worksheet/TformCellSample.h"

#include "../support/ScriptedPrompt.h"
#include "LibraryTables.h"
#include "worksheet/TformCellSampleList.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Fields in order: record key, sheet, column, row. The two cells differ only in row.
const SampleCell sampleHere{3062, 0, 8, 8};
const SampleCell sampleOther{3062, 0, 8, 11};

class TformCellSampleTest : public ::testing::Test
{
protected:
    // The store is built on the folder first, and its tables are created in the body.
    TformCellSampleTest() : store(dir.path()) { LibraryTables::createSamples(dir.path()); }

    QTemporaryDir dir;
    CellSampleStore store;
};

} // namespace

TEST_F(TformCellSampleTest, TypedSampleIsSavedWithItsLines)
{
    TformCellSample dialog(store, sampleHere);
    EXPECT_EQ(dialog.tbc1->count(), 1);
    EXPECT_EQ(dialog.tbc1->tabText(0), QStringLiteral("新建"));
    EXPECT_FALSE(dialog.mmo1->isReadOnly());
    EXPECT_FALSE(dialog.btnEdit->isEnabled());
    dialog.show();
    dialog.mmo1->setFocus();
    // The Return typed between the lines is stored as "\r\n", as the checks below show.
    QTest::keyClicks(dialog.mmo1, QStringLiteral("line one"));
    QTest::keyClick(dialog.mmo1, Qt::Key_Return);
    QTest::keyClicks(dialog.mmo1, QStringLiteral("line two"));
    EXPECT_TRUE(dialog.btnSave->isEnabled());
    dialog.btnSave->click();
    // The saved sample's tab is renamed 1, and Save turns off until the text changes again.
    EXPECT_EQ(dialog.tbc1->tabText(0), QStringLiteral("1"));
    EXPECT_FALSE(dialog.btnSave->isEnabled());
    const auto linked = store.Linked(sampleHere);
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked[0].content, QStringLiteral("line one\r\nline two"));
    EXPECT_EQ(dialog.MemoText(), QStringLiteral("line one\r\nline two"));

    // The tab row's pop-up offers the same commands as the buttons.
    QTest::mouseClick(dialog.tbc1, Qt::RightButton, {}, dialog.tbc1->tabRect(0).center());
    EXPECT_TRUE(dialog.pm1->isVisible());
    dialog.pm1->hide();
    dialog.mnuAppend->trigger();
    EXPECT_EQ(dialog.tbc1->count(), 2);
}

TEST_F(TformCellSampleTest, LibraryListOffersOnlyUnlinkedTextsAndShortCaptions)
{
    // Bytes count 2 per CJK character and 1 per Latin letter, so these 20 characters make 40
    // bytes.
    const QString forty(20, QChar(0x4e00));               // 40 bytes
    const QString fortyOne = QStringLiteral("a") + forty; // 41 bytes
    store.Link(sampleHere, store.Insert(QStringLiteral("已经在本格")));
    store.Link(sampleOther, store.Insert(forty));
    store.Link(sampleOther, store.Insert(fortyOne));
    EXPECT_EQ(TformCellSampleList::Caption(forty), forty);
    // Captions over 40 bytes are cut. "a" plus 18 characters plus "..." is 1 + 36 + 3 = 40 bytes.
    EXPECT_EQ(TformCellSampleList::Caption(fortyOne),
              QStringLiteral("a") + QString(18, QChar(0x4e00)) + QStringLiteral("..."));

    TformCellSample dialog(store, sampleHere);
    // One sample is already linked, so tab 0 is 1 and the 新建 tab is index 1.
    dialog.tbc1->setCurrentIndex(1); // the "新建" tab
    ScriptedPrompt prompt;
    prompt.onDialog([&](QDialog& d) {
        auto& list = static_cast<TformCellSampleList&>(d);
        // Of the three stored texts, the one already linked to this cell is left out, so two
        // remain.
        EXPECT_EQ(list.tv1->topLevelItemCount(), 2);
        list.tv1->setCurrentItem(list.tv1->topLevelItem(1));
        EXPECT_EQ(list.mmo1->toPlainText(), fortyOne);
        return ScriptedPrompt::click(d, QStringLiteral("确定(&O)"));
    });
    // Answers Yes to putting the chosen text into the new tab. The dialog then has two tabs and an
    // unsaved edit.
    prompt.pressButton(QStringLiteral("是(&Y)")); // into the new tab
    dialog.btnAppendFromLib->click();
    EXPECT_EQ(dialog.tbc1->count(), 2);
    EXPECT_EQ(dialog.mmo1->toPlainText(), fortyOne);
    EXPECT_TRUE(dialog.btnSave->isEnabled());
    EXPECT_EQ(dialog.Editor().SampleIds().size(), 2);
}
