/*
 * Tests the recent-project and recent-worksheet lists kept in RegistryStore. The tests add
 * entries, build menus from them with a callback for each action, and check the counts, order,
 * duplicates, damaged entries, removal and the naming of worksheets whose titles clash. SetUp
 * deletes the store file, so every test starts from empty lists.
 */
#include "core/RecentLists.h"
#include "platform/settings/RegistryStore.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class RecentListsTest : public testing::Test
{
protected:
    void SetUp() override { QFile::remove(RegistryStore::defaultFileName()); }

    // Action texts in menu order, with any "&&" escaping left as shown.
    static QStringList captions(const QMenu& menu)
    {
        QStringList list;
        for (const QAction* action : menu.actions())
            list << action->text();
        return list;
    }
};

TEST_F(RecentListsTest, EmptyListsShowNone)
{
    QMenu projects;
    QMenu documents;
    // items starts non-empty to show that loading the documents menu empties it rather than adding
    // to it.
    std::vector<RecentDocItem> items{{QStringLiteral("old"), 1}};
    ASSERT_TRUE(RecentLists::LoadRecentProjectsMenu(&projects, [](const QString&) {}));
    ASSERT_TRUE(RecentLists::LoadRecentDocumentsMenu(&documents, items, [](int) {}));
    for (const QMenu* menu : {&projects, &documents}) {
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("无"));
        EXPECT_FALSE(menu->actions().first()->isEnabled());
    }
    EXPECT_TRUE(items.empty());
}

TEST_F(RecentListsTest, ProjectsKeepTheNewestThreeWithoutDuplicates)
{
    // Re-adding a.kpj moves it to the front instead of listing it twice. After a, b, a the list is
    // a, b; c makes it c, a, b; d pushes out b, leaving d, c, a.
    for (const char* path : {"/p/a.kpj", "/p/b.kpj", "/p/a.kpj", "/p/c.kpj", "/p/d.kpj"})
        ASSERT_TRUE(RecentLists::AddProject(QString::fromUtf8(path)));
    EXPECT_EQ(RecentLists::projects(), (QStringList{"/p/d.kpj", "/p/c.kpj", "/p/a.kpj"}));

    QMenu menu;
    QString opened;
    ASSERT_TRUE(RecentLists::LoadRecentProjectsMenu(
        &menu, [&opened](const QString& path) { opened = path; }));
    EXPECT_EQ(captions(menu), (QStringList{"/p/d.kpj", "/p/c.kpj", "/p/a.kpj"}));
    // Action 1 is the second newest, c.kpj, and triggering it passes that path to the callback.
    menu.actions().at(1)->trigger();
    EXPECT_EQ(opened, QStringLiteral("/p/c.kpj"));
}

// Closing several projects at once adds them within the same millisecond; a name stamped
// after an existing one must still be written as a new name.
TEST_F(RecentListsTest, ProjectsAddedAtOnceKeepTheirOwnEntries)
{
    // Ten adds in a quick loop; only the last three, newest first, must remain, so each add must
    // rank after the one before.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(RecentLists::AddProject(QStringLiteral("/p/%1.kpj").arg(i)));
    EXPECT_EQ(RecentLists::projects(), (QStringList{"/p/9.kpj", "/p/8.kpj", "/p/7.kpj"}));

    // Empties the store so the hand-written entry below is the only one.
    QFile::remove(RegistryStore::defaultFileName());
    {
        // A stamp from a clock set ahead: every new entry must still come after it.
        RegistryStore store;
        ASSERT_TRUE(store.openKey(RecentLists::projectsKey(), true));
        // The value name is the entry's stamp. The expected z, y, x order needs both later
        // additions to rank newer than this stamp.
        ASSERT_TRUE(
            store.writeString(QStringLiteral("99999.1234567891"), QStringLiteral("/p/x.kpj")));
    }
    ASSERT_TRUE(RecentLists::AddProject(QStringLiteral("/p/y.kpj")));
    ASSERT_TRUE(RecentLists::AddProject(QStringLiteral("/p/z.kpj")));
    EXPECT_EQ(RecentLists::projects(), (QStringList{"/p/z.kpj", "/p/y.kpj", "/p/x.kpj"}));
}

TEST_F(RecentListsTest, AmpersandInAPathIsShownAsTyped)
{
    ASSERT_TRUE(RecentLists::AddProject(QStringLiteral("/p/R&D 工程.kpj")));
    QMenu menu;
    QString opened;
    RecentLists::LoadRecentProjectsMenu(&menu, [&opened](const QString& path) { opened = path; });
    ASSERT_EQ(menu.actions().size(), 1);
    // Qt reads "&" in an action's text as a mnemonic marker, so the text doubles it. iconText
    // keeps the path as typed, and the callback receives the unescaped path.
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("/p/R&&D 工程.kpj"));
    EXPECT_EQ(menu.actions().first()->iconText(), QStringLiteral("/p/R&D 工程.kpj"));
    menu.actions().first()->trigger();
    EXPECT_EQ(opened, QStringLiteral("/p/R&D 工程.kpj"));
}

// The worksheet opened again replaces its own entry also while the list is short: no
// worksheet is listed twice.
TEST_F(RecentListsTest, AShortListHoldsAWorksheetOnce)
{
    // Adds 表1, 表2 and then 表1 again; the menu must still show two entries. Captions are sorted so
    // that only the set of names is compared.
    for (const double pt : {1.0, 2.0, 1.0})
        ASSERT_TRUE(RecentLists::AddDocument(QStringLiteral("/p/a.kpj"),
                                             QStringLiteral("表%1").arg(pt), pt));
    QMenu menu;
    std::vector<RecentDocItem> items;
    ASSERT_TRUE(RecentLists::LoadRecentDocumentsMenu(&menu, items, [](int) {}));
    QStringList names = captions(menu);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"表1", "表2"}));
}

TEST_F(RecentListsTest, DocumentsKeepSixWithoutDuplicatesAndSkipDamagedEntries)
{
    // Seven adds keep six, so the oldest, 表1, is dropped. Adding 表7 again still leaves six keys.
    for (int i = 1; i <= 7; ++i)
        ASSERT_TRUE(
            RecentLists::AddDocument(QStringLiteral("/p/a.kpj"), QStringLiteral("表%1").arg(i), i));
    ASSERT_TRUE(RecentLists::AddDocument(QStringLiteral("/p/a.kpj"), QStringLiteral("表7"), 7));
    {
        RegistryStore store;
        ASSERT_TRUE(store.openKey(RecentLists::documentsKey(), false));
        EXPECT_EQ(store.getKeyNames().size(), 6);
        // A damaged entry whose pt is not a number; loading must skip it and still yield six
        // items.
        ASSERT_TRUE(store.openKey(QStringLiteral("ZZZZ"), true));
        store.writeString(QStringLiteral("docname"), QStringLiteral("坏"));
        store.writeString(QStringLiteral("pt"), QStringLiteral("x"));
    }
    QMenu menu;
    std::vector<RecentDocItem> items;
    int opened = -1;
    ASSERT_TRUE(
        RecentLists::LoadRecentDocumentsMenu(&menu, items, [&opened](int i) { opened = i; }));
    QStringList names = captions(menu);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"表2", "表3", "表4", "表5", "表6", "表7"}));
    ASSERT_EQ(items.size(), 6u);
    QAction* last = menu.actions().last();
    last->trigger();
    // Each action's data is its index into items, and that index is what the callback receives.
    ASSERT_EQ(opened, last->data().toInt());
    EXPECT_EQ(items.at(std::size_t(opened)).project, QStringLiteral("/p/a.kpj"));
    EXPECT_EQ(QStringLiteral("表%1").arg(items.at(std::size_t(opened)).pt), last->text());
}

// A title that another project's worksheet has too shows its project: the file name, or the
// whole path where the file names are alike as well.
TEST_F(RecentListsTest, ATitleOfTwoProjectsShowsItsProject)
{
    const QString a = QStringLiteral("/p/a.kpj");
    const QString b = QStringLiteral("/p/b.kpj");
    const QString otherA = QStringLiteral("/q/a.kpj");
    ASSERT_TRUE(RecentLists::AddDocument(a, QStringLiteral("表1"), 1));
    ASSERT_TRUE(RecentLists::AddDocument(b, QStringLiteral("表1"), 1));
    ASSERT_TRUE(RecentLists::AddDocument(a, QStringLiteral("表2"), 2));
    ASSERT_TRUE(RecentLists::AddDocument(otherA, QStringLiteral("表2"), 2));
    // Titles 表1 in a.kpj and b.kpj differ by file name, so they show it. Titles 表2 in /p/a.kpj and
    // /q/a.kpj share the file name, so they show the whole path. Titles 表3 at pt 3 and 4 are both
    // in a, so both show plain "表3".
    ASSERT_TRUE(RecentLists::AddDocument(a, QStringLiteral("表3"), 3));
    ASSERT_TRUE(RecentLists::AddDocument(a, QStringLiteral("表3"), 4));
    QMenu menu;
    std::vector<RecentDocItem> items;
    ASSERT_TRUE(RecentLists::LoadRecentDocumentsMenu(&menu, items, [](int) {}));
    QStringList names = captions(menu);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"表1（a.kpj）", "表1（b.kpj）", "表2（/p/a.kpj）",
                                  "表2（/q/a.kpj）", "表3", "表3"}));
}

// Removing worksheets for good takes their entries of that project alone off the list.
TEST_F(RecentListsTest, RemovedWorksheetsLeaveTheirProjectsEntries)
{
    const QString a = QStringLiteral("/p/a.kpj");
    const QString b = QStringLiteral("/p/b.kpj");
    for (const double pt : {1.0, 2.0, 3.0})
        ASSERT_TRUE(RecentLists::AddDocument(a, QStringLiteral("表%1").arg(pt), pt));
    ASSERT_TRUE(RecentLists::AddDocument(b, QStringLiteral("乙1"), 1));
    // Only a's entries at pt 1 and 3 go. b's 乙1, though also at pt 1, stays because it belongs to
    // another project.
    RecentLists::RemoveDocuments(a, a, {1.0, 3.0});
    QMenu menu;
    std::vector<RecentDocItem> items;
    ASSERT_TRUE(RecentLists::LoadRecentDocumentsMenu(&menu, items, [](int) {}));
    QStringList names = captions(menu);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"乙1", "表2"}));

    const auto second = std::find_if(items.begin(), items.end(),
                                     [](const RecentDocItem& item) { return item.pt == 2; });
    ASSERT_NE(second, items.end());
    // Removes one entry by its key. Reloading into the same menu must leave only 乙1, so the old
    // actions are cleared first.
    EXPECT_TRUE(RecentLists::RemoveDocument(second->key));
    ASSERT_TRUE(RecentLists::LoadRecentDocumentsMenu(&menu, items, [](int) {}));
    EXPECT_EQ(captions(menu), QStringList{"乙1"});
}

} // namespace
