/*
 * Drives CellSampleEditor, the tabbed editor of sample texts linked to one cell, against a
 * CellSampleStore in a temporary folder. Each test links texts to here or other through the store,
 * loads the editor, and answers its questions in advance with ScriptedPrompt, pressing buttons in
 * the order the editor asks. Results are checked through the editor's tab captions, memo and
 * enabled flags, and through the store's links and link counts. Together these show whether a text
 * was updated in place, copied for one cell, or changed or deleted for every cell sharing it.
 */
#include "worksheet/CellSampleEditor.h"

#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "LibraryTables.h"
#include "worksheet/CellSampleStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ButtonText::cancel;
using ButtonText::no;
using ButtonText::yes;
// Two cells that differ only in the last field, so a text linked to both is shared.
const SampleCell here{3062, 0, 8, 8};
const SampleCell other{3062, 0, 8, 11};

class CellSampleEditorTest : public ::testing::Test
{
protected:
    // dir is declared before store, so its path exists when store is built; the library tables are
    // created afterwards, in the constructor body.
    CellSampleEditorTest() : store(dir.path()) { LibraryTables::createSamples(dir.path()); }

    // Lists the contents of the samples linked to cell in the order the store returns them, which
    // the tests compare with the tab order.
    QStringList contents(const SampleCell& cell) const
    {
        QStringList list;
        for (const auto& s : store.Linked(cell))
            list << s.content;
        return list;
    }
    // Inserts one text and links it to both cells, giving it a link count of two.
    qint64 sharedSample(const QString& text)
    {
        const qint64 id = store.Insert(text);
        store.Link(here, id);
        store.Link(other, id);
        return id;
    }

    QTemporaryDir dir;
    CellSampleStore store;
};

} // namespace

TEST_F(CellSampleEditorTest, CellWithoutSamplesStartsOnANewTabAndSavesIt)
{
    CellSampleEditor editor(store, here);
    editor.LoadCellSamples();
    // With nothing linked, the only tab is the new tab, writable at once, with no edit button
    // needed.
    EXPECT_EQ(editor.Tabs(), QStringList{CellSampleEditor::newTabCaption});
    EXPECT_FALSE(editor.MemoReadOnly());
    EXPECT_FALSE(editor.EditEnabled());
    editor.SetMemo(QStringLiteral("it's 示范"));
    EXPECT_TRUE(editor.SaveEnabled());
    editor.Save();
    // Saving turns the new tab into a numbered tab named 1 and greys Save again; the apostrophe
    // and Chinese text are stored as typed.
    EXPECT_EQ(editor.Tabs(), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(editor.SaveEnabled());
    EXPECT_EQ(contents(here), QStringList{QStringLiteral("it's 示范")});
}

TEST_F(CellSampleEditorTest, SavingATextOfThisCellAloneUpdatesInPlace)
{
    const qint64 id = store.Insert(QStringLiteral("旧"));
    store.Link(here, id);
    CellSampleEditor editor(store, here);
    editor.LoadCellSamples();
    EXPECT_EQ(editor.Tabs(), QStringList({QStringLiteral("1"), CellSampleEditor::newTabCaption}));
    // A saved text opens read-only until BeginEdit.
    EXPECT_TRUE(editor.MemoReadOnly());
    editor.BeginEdit();
    EXPECT_FALSE(editor.MemoReadOnly());
    editor.SetMemo(QStringLiteral("新"));
    editor.Save(); // nothing asked
    EXPECT_EQ(contents(here), QStringList{QStringLiteral("新")});
    // A link count still of 1 shows the same record was rewritten and no copy was made.
    EXPECT_EQ(store.LinkCount(id), 1);
}

TEST_F(CellSampleEditorTest, SharedTextCopyOrChangeForAll)
{
    const qint64 id = sharedSample(QStringLiteral("共用"));
    {
        CellSampleEditor editor(store, here);
        editor.LoadCellSamples();
        // Editing a shared text asks whether to copy it; yes gives this cell its own record with a
        // new id and leaves other on the original.
        editor.SetMemo(QStringLiteral("本格副本"));
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        editor.Save();
        EXPECT_NE(editor.SampleIds().first(), id);
    }
    EXPECT_EQ(contents(here), QStringList{QStringLiteral("本格副本")});
    EXPECT_EQ(contents(other), QStringList{QStringLiteral("共用")});

    const qint64 second = sharedSample(QStringLiteral("再共用"));
    {
        CellSampleEditor editor(store, here);
        editor.LoadCellSamples();
        // Tab 1 is the second shared text because tab 0 now holds the copy; no changes the shared
        // record for both cells and keeps both links.
        ASSERT_TRUE(editor.ChangeTab(1));
        editor.SetMemo(QStringLiteral("全改"));
        ScriptedPrompt prompt;
        prompt.pressButton(no);
        editor.Save();
    }
    EXPECT_EQ(contents(other), QStringList({QStringLiteral("共用"), QStringLiteral("全改")}));
    EXPECT_EQ(store.LinkCount(second), 2);
}

TEST_F(CellSampleEditorTest, RemovingWithOneAndWithSeveralLinks)
{
    const qint64 own = store.Insert(QStringLiteral("自己的"));
    store.Link(here, own);
    const qint64 shared = sharedSample(QStringLiteral("共用"));
    const qint64 sharedToo = sharedSample(QStringLiteral("也共用"));
    CellSampleEditor editor(store, here);
    // After loading, the tabs are own, shared, sharedToo and the new tab, with the first selected;
    // each removal below shifts the next text into tab 0.
    editor.LoadCellSamples();
    {
        ScriptedPrompt prompt;
        prompt.pressButton(yes); // remove the own text
        editor.Remove();
    }
    EXPECT_EQ(store.LinkCount(own), 0);
    ASSERT_TRUE(editor.ChangeTab(0));
    {
        // A text linked elsewhere gets a second question after the confirmation: no unlinks it
        // from this cell only, and yes deletes it for every cell.
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        prompt.pressButton(no); // keep it for the other cell
        editor.Remove();
    }
    EXPECT_EQ(contents(other), QStringList({QStringLiteral("共用"), QStringLiteral("也共用")}));
    EXPECT_FALSE(store.IsLinked(here, shared));
    ASSERT_TRUE(editor.ChangeTab(0));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        prompt.pressButton(yes); // delete it for every cell
        editor.Remove();
    }
    EXPECT_EQ(contents(other), QStringList{QStringLiteral("共用")});
    EXPECT_EQ(store.LinkCount(sharedToo), 0);
    // With every text gone, only the new tab is left.
    EXPECT_EQ(editor.Tabs(), QStringList{CellSampleEditor::newTabCaption});
}

TEST_F(CellSampleEditorTest, UnsavedNewTabIsRemovedSafelyAndATabAlwaysRemains)
{
    const qint64 id = store.Insert(QStringLiteral("一"));
    store.Link(here, id);
    CellSampleEditor editor(store, here);
    editor.LoadCellSamples();
    {
        ScriptedPrompt prompt;
        // The new tab is still unsaved, so appending another blank shows a notice closed with this
        // button and adds no tab.
        prompt.pressButton(QStringLiteral("确定(&O)")); // a second blank while one is unsaved
        editor.AppendBlank();
    }
    ASSERT_TRUE(editor.ChangeTab(1));
    editor.SetMemo(QStringLiteral("typed, not saved"));
    {
        // Removing the unsaved tab drops it and its typed text without touching the store, leaving
        // only tab 1.
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        editor.Remove();
    }
    EXPECT_EQ(editor.Tabs(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(contents(here), QStringList{QStringLiteral("一")});
    {
        // Removing the last saved text brings back an empty new tab.
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        editor.Remove();
    }
    EXPECT_EQ(editor.Tabs(), QStringList{CellSampleEditor::newTabCaption});
    EXPECT_TRUE(editor.Memo().isEmpty());
    {
        // Removing on the lone new tab still leaves one tab in place.
        ScriptedPrompt prompt;
        prompt.pressButton(yes); // "当前内容还没有保存，是否删除内容？"
        editor.Remove();
    }
    EXPECT_EQ(editor.Tabs().size(), 1);
}

TEST_F(CellSampleEditorTest, LibraryTextReplacesOrIsAdded)
{
    const qint64 mine = store.Insert(QStringLiteral("我的"));
    store.Link(here, mine);
    const qint64 theirs = store.Insert(QStringLiteral("别人的"));
    store.Link(other, theirs);
    // Unlinked(here) holds exactly theirs.
    ASSERT_EQ(store.Unlinked(here).size(), 1);

    {
        // Replacing, then removing before saving, leaves the other cell's text alone.
        CellSampleEditor editor(store, here);
        editor.LoadCellSamples();
        ScriptedPrompt prompt;
        // Taking a library text onto a saved tab asks whether to replace its memo; yes puts the
        // text in the memo unsaved, and Remove's confirmation afterwards leaves both stored texts
        // as they were.
        prompt.pressButton(yes); // replace
        prompt.pressButton(yes); // remove
        editor.TakeFromLibrary(theirs, QStringLiteral("别人的"));
        EXPECT_EQ(editor.Memo(), QStringLiteral("别人的"));
        editor.Remove();
        EXPECT_EQ(contents(other), QStringList{QStringLiteral("别人的")});
        EXPECT_EQ(contents(here), QStringList{QStringLiteral("我的")});
    }
    CellSampleEditor editor(store, here);
    editor.LoadCellSamples();
    // Adding needs the "新建" tab saved first.
    ASSERT_TRUE(editor.ChangeTab(1));
    editor.SetMemo(QStringLiteral("新写的"));
    editor.Save();
    {
        ScriptedPrompt prompt;
        prompt.pressButton(no); // add as new
        // No adds the library text as a fresh, unsaved tab after the two saved ones, at index 2.
        editor.TakeFromLibrary(theirs, QStringLiteral("别人的"));
    }
    EXPECT_EQ(editor.CurrentTab(), 2);
    EXPECT_EQ(editor.Memo(), QStringLiteral("别人的"));
    EXPECT_TRUE(editor.SaveEnabled());
    editor.Save();
    EXPECT_EQ(contents(here), QStringList({QStringLiteral("我的"), QStringLiteral("新写的"),
                                           QStringLiteral("别人的")}));
    EXPECT_EQ(contents(other), QStringList{QStringLiteral("别人的")});
    // theirs keeps one link, so saving stored a new record with the same words rather than linking
    // theirs to here.
    EXPECT_EQ(store.LinkCount(theirs), 1);
}

TEST_F(CellSampleEditorTest, CancelledTabChangeKeepsTheEdit)
{
    store.Link(here, store.Insert(QStringLiteral("a")));
    CellSampleEditor editor(store, here);
    editor.LoadCellSamples();
    editor.BeginEdit();
    editor.SetMemo(QStringLiteral("typed"));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(cancel);
        // Cancel on the unsaved-changes question aborts the switch and keeps the typed memo.
        EXPECT_FALSE(editor.ChangeTab(1));
    }
    EXPECT_EQ(editor.CurrentTab(), 0);
    EXPECT_EQ(editor.Memo(), QStringLiteral("typed"));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(no);
        // Leave(true) answered with no discards the edit and returns true, and the store still
        // holds a.
        EXPECT_TRUE(editor.Leave(true));
    }
    EXPECT_EQ(contents(here), QStringList{QStringLiteral("a")});
}

TEST_F(CellSampleEditorTest, TheLastTabIsWritableAlsoWithALibrarySample)
{
    const qint64 id = store.Insert(QStringLiteral("本格的"));
    store.Link(here, id);
    const qint64 library = store.Insert(QStringLiteral("库里的"));
    CellSampleEditor editor(store, here);
    editor.LoadCellSamples();
    ASSERT_TRUE(editor.ChangeTab(1));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(yes);
        editor.TakeFromLibrary(library, QStringLiteral("库里的"));
    }
    // The new tab now carries the library sample's id next to the saved one.
    ASSERT_EQ(editor.SampleIds().size(), 2);
    {
        ScriptedPrompt prompt;
        prompt.pressButton(no); // leave without saving
        ASSERT_TRUE(editor.ChangeTab(0));
    }
    // Back on the saved tab, the memo is read-only and editing is offered.
    EXPECT_TRUE(editor.MemoReadOnly());
    EXPECT_TRUE(editor.EditEnabled());
    ASSERT_TRUE(editor.ChangeTab(1));
    // The last tab keeps its new-tab caption and stays writable, although it was filled from the
    // library and left unsaved.
    EXPECT_EQ(editor.Tabs().last(), CellSampleEditor::newTabCaption);
    EXPECT_FALSE(editor.MemoReadOnly());
    EXPECT_FALSE(editor.EditEnabled());
}
