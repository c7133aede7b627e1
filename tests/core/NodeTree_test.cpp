/*
 * Tests building a QTreeWidget from a node table. Each case creates NODES.DB in a fresh temporary
 * folder, orders it by Pt and fills it in one transaction. BuildDbTree then places each record
 * under the record whose Pt equals its Fpt. render turns the tree into "title[image](children)"
 * text that is compared with what the case expects. The file also covers the pass limit for
 * children keyed below their parents, the single incomplete-data marker, and the modes for deleted
 * records. It further covers images by Type, tables without the optional fields, alphabetical
 * sorting, subtree loading, locating the selected record, key generation and 14-digit rounding,
 * and inserting records with keys between their neighbours.
 */
#include "core/NodeTree.h"
#include "core/RandomSource.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "platform/table/TableTransaction.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// One node row: pt is its own key and fpt its parent's key, where 0 puts it at the top level.
struct Rec
{
    double pt;
    double fpt;
    const char* title;
    int type = 0;
    bool jj = true;
    bool deleted = false;
};

// Without full, OriginPt, Deleted and DirCode are left out, so tests can check that the builder
// copes without them.
QList<FieldDef> nodeFields(bool full)
{
    QList<FieldDef> fields = {{QStringLiteral("Pt"), FieldType::Float},
                              {QStringLiteral("Fpt"), FieldType::Float},
                              {QStringLiteral("Title"), FieldType::Text, 120},
                              {QStringLiteral("FileName"), FieldType::Text, 40},
                              {QStringLiteral("Type"), FieldType::Integer},
                              {QStringLiteral("Jj"), FieldType::Boolean},
                              {QStringLiteral("TempID"), FieldType::Integer}};
    if (full) {
        fields.append({QStringLiteral("OriginPt"), FieldType::Float});
        fields.append({QStringLiteral("Deleted"), FieldType::Boolean});
        fields.append({QStringLiteral("DirCode"), FieldType::Text, 20});
    }
    return fields;
}

class NodeTreeTest : public ::testing::Test
{
protected:
    void make(const QList<Rec>& recs, bool full = true)
    {
        Table::CreateTable(dir.path(), QStringLiteral("NODES.DB"), nodeFields(full),
                           {{QString(), {QStringLiteral("Pt")}, true, true}});
        table = std::make_unique<Table>(dir.path(), QStringLiteral("NODES.DB"));
        // Ordering by Pt makes records come back in key order, which sibling order and the pass
        // counts below rely on.
        table->SetIndexFieldNames(QStringLiteral("Pt"));
        table->Open();
        TableTransaction transaction(*table);
        for (const Rec& r : recs) {
            table->Append();
            table->FieldByName(QStringLiteral("Pt")).SetFloat(r.pt);
            table->FieldByName(QStringLiteral("Fpt")).SetFloat(r.fpt);
            table->FieldByName(QStringLiteral("Title")).SetString(QString::fromUtf8(r.title));
            table->FieldByName(QStringLiteral("Type")).SetInteger(r.type);
            table->FieldByName(QStringLiteral("Jj")).SetBoolean(r.jj);
            // Deleted is written only when the table has that field.
            if (full)
                table->FieldByName(QStringLiteral("Deleted")).SetBoolean(r.deleted);
            table->Post();
        }
        transaction.Commit();
    }

    // "title[image](children)", siblings separated by ",", image left out when none.
    static QString render(QTreeWidgetItem* item)
    {
        QString out = item->text(0);
        const QVariant image = item->data(0, NodeImageRole);
        // Items without an image have no NodeImageRole data, so they render with no brackets (e.g.
        // "beyond").
        if (image.isValid())
            out += QStringLiteral("[%1]").arg(image.toInt());
        if (item->childCount() > 0) {
            QStringList children;
            for (int i = 0; i < item->childCount(); ++i)
                children.append(render(item->child(i)));
            out += QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        return out;
    }

    QString render()
    {
        QStringList tops;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            tops.append(render(tree.topLevelItem(i)));
        return tops.join(QLatin1Char(','));
    }

    // Walks every item, nested ones included, and compares the Pt held in its node record; returns
    // nullptr when none matches.
    QTreeWidgetItem* findItem(double pt)
    {
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            if (GetNodeRec(*it).Pt == pt)
                return *it;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<Table> table;
    QTreeWidget tree;
};

TEST_F(NodeTreeTest, BuildsTreesFromTheCasesOfTheNodeTable)
{
    struct Case
    {
        const char* what;
        QList<Rec> recs;
        int deletedMode;
        bool showDeletedDocs;
        const char* expected;
    };
    // A root R, a plain worksheet W and a deleted record X with Jj off, shared by the four
    // deleted-mode cases.
    const QList<Rec> bin = {{1, 0, "R", 1}, {2, 1, "W", 0}, {3, 1, "X", 0, false, true}};
    // Images seen here are Type 1 → 0, Type 2 → 4, Type 0 with Jj → 2, Jj off → 11, deleted → 6,
    // and 50, 53, 54, 57 → 7, 8, 9, 10. Types 58, 3 and -1 get no image. When any record cannot be
    // placed, the whole tree is replaced by the one marker item with image -1.
    const Case cases[] = {
        {"empty table", {}, 0, false, ""},
        {"siblings in key order",
         {{1, 0, "R", 1}, {3, 1, "c"}, {2, 1, "b"}, {4, 0, "S", 2}},
         0,
         false,
         "R[0](b[2],c[2]),S[4]"},
        {"child keyed below its parent comes in the second pass",
         {{1, 5, "early"}, {5, 0, "P", 1}, {7, 5, "late"}},
         0,
         false,
         "P[0](late[2],early[2])"},
        {"unplaceable record", {{1, 0, "R", 1}, {2, 99, "orphan"}}, 0, false, "数据不完整[-1]"},
        {"parent hidden in the recycle bin",
         {{1, 0, "R", 1}, {2, 1, "gone", 1, true, true}, {3, 2, "child"}},
         2,
         false,
         "数据不完整[-1]"},
        {"record that is its own parent",
         {{1, 0, "R", 1}, {2, 2, "loop"}},
         0,
         false,
         "数据不完整[-1]"},
        {"mode 0 hides deleted while the setting is off", bin, 0, false, "R[0](W[2])"},
        {"mode 0 shows deleted while the setting is on", bin, 0, true, "R[0](W[2],X[6])"},
        {"mode 1 shows deleted", bin, 1, false, "R[0](W[2],X[6])"},
        {"mode 2 hides deleted", bin, 2, true, "R[0](W[2])"},
        {"images by kind",
         {{1, 0, "R", 1},
          {2, 1, "unqualified", 0, false},
          {3, 1, "word", 50},
          {4, 1, "excel", 53},
          {5, 1, "text", 54},
          {6, 1, "other", 57},
          {7, 1, "beyond", 58},
          {8, 1, "docs", 3},
          {9, 1, "negative", -1}},
         0,
         false,
         "R[0](unqualified[11],word[7],excel[8],text[9],other[10],beyond,docs,negative)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new folder and table so no records carry over.
        dir.remove();
        dir = QTemporaryDir();
        make(c.recs);
        int told = 0;
        NodeTreeOptions options;
        options.showDeletedDocs = c.showDeletedDocs;
        // Counts how often the builder reports incomplete data; the check below wants exactly one
        // report when the marker is shown and none otherwise.
        options.onIncomplete = [&] { ++told; };
        BuildDbTree(&tree, *table, QStringLiteral("Title"), c.deletedMode, options);
        EXPECT_EQ(render(), QString::fromUtf8(c.expected));
        EXPECT_EQ(told, render().startsWith(QStringLiteral("数据不完整")) ? 1 : 0);
        // Releases the table before the next case replaces the folder.
        table.reset();
    }
}

TEST_F(NodeTreeTest, CarriesNodeRecordsAndWorksWithoutOptionalFields)
{
    // The table lacks the optional fields, and W has Jj off, hence image 11.
    make({{1, 0, "R", 1}, {2, 1, "W", 0, false}}, false);
    // The lower-case "title" still finds the Title field, while the unknown "Caption" below throws
    // TableError.
    BuildDbTree(&tree, *table, QStringLiteral("title"), 0);
    ASSERT_EQ(render(), QStringLiteral("R[0](W[11])"));
    const NodeRec rec = GetNodeRec(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(rec.Pt, 2.0);
    EXPECT_EQ(rec.Fpt, 1.0);
    // With no OriginPt or Deleted field the record reads 0 and false.
    EXPECT_EQ(rec.OriginPt, 0.0);
    EXPECT_FALSE(rec.Jj);
    EXPECT_FALSE(rec.Deleted);
    EXPECT_EQ(rec.Type, 0);
    EXPECT_THROW(BuildDbTree(&tree, *table, QStringLiteral("Caption"), 0), TableError);
}

TEST_F(NodeTreeTest, GivesUpAfterThe1024thPassOfInvertedKeys)
{
    for (const int levels : {1023, 1024}) {
        SCOPED_TRACE(levels);
        dir.remove();
        dir = QTemporaryDir();
        // Each level's key is below its parent's: one more pass per level.
        QList<Rec> recs = {{double(levels + 1), 0, "root", 1}};
        for (int i = levels; i >= 1; --i)
            recs.append({double(i), double(i + 1), "n", 1});
        make(recs);
        BuildDbTree(&tree, *table, QStringLiteral("Title"), 0);
        if (levels == 1023) {
            int depth = 0;
            for (QTreeWidgetItem* item = tree.topLevelItem(0); item->childCount() > 0;
                 item = item->child(0))
                ++depth;
            // The chain below the root is complete, one item per level.
            EXPECT_EQ(depth, 1023);
        } else {
            EXPECT_EQ(render(), QStringLiteral("数据不完整[-1]"));
        }
        table.reset();
    }
}

TEST_F(NodeTreeTest, SortsAlphabeticallyWhenAsked)
{
    // With alphaSort, top-level "a" (key 4) comes before "b" (key 1), and children sort as a then
    // z.
    make({{1, 0, "b", 1}, {2, 1, "z"}, {3, 1, "a"}, {4, 0, "a", 1}});
    NodeTreeOptions options;
    options.alphaSort = true;
    BuildDbTree(&tree, *table, QStringLiteral("Title"), 0, options);
    EXPECT_EQ(render(), QStringLiteral("a[0],b[0](a[2],z[2])"));
}

TEST_F(NodeTreeTest, LoadsASubtreeWithDeletedRecords)
{
    make({{1, 0, "R", 1},
          {2, 1, "F", 1},
          {3, 2, "W", 0, false, true},
          {4, 1, "T", 2},
          {5, 4, "doc", 51},
          {6, 0, "other", 1}});
    auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("R")});
    // Loads the descendants of key 1 under the given item, deleted W included, but not the
    // separate top-level record "other".
    LoadSubTree(&tree, root, *table, 1);
    EXPECT_EQ(render(), QStringLiteral("R(F[0](W[6]),T[4](doc))"));
    // The load leaves the table filtered.
    EXPECT_TRUE(table->Filtered());
    // A null tree or a null root must return without throwing.
    LoadSubTree(&tree, nullptr, *table, 1);
    LoadSubTree(nullptr, root, *table, 1);

    // A damaged table whose parent keys loop back ends the descent.
    table->SetFiltered(false);
    // Gives R the parent key 5, the record "doc", so parents loop R → F/T → doc → R.
    ASSERT_TRUE(table->FindKey(1));
    table->Edit();
    table->FieldByName(QStringLiteral("Fpt")).SetFloat(5);
    table->Post();
    tree.clear();
    root = new QTreeWidgetItem(&tree, {QStringLiteral("R")});
    LoadSubTree(&tree, root, *table, 1);
    // R appears once under doc and the descent stops there instead of repeating.
    EXPECT_EQ(render(), QStringLiteral("R(F[0](W[6]),T[4](doc(R[0])))"));
}

TEST_F(NodeTreeTest, LocatesTheSelectedRecordAndTestsKeys)
{
    make({{1, 0, "R", 1}, {2, 1, "W"}});
    BuildDbTree(&tree, *table, QStringLiteral("Title"), 0);
    // With no current item there is nothing to locate.
    EXPECT_FALSE(LocateSelectedRecord(&tree, *table));
    tree.setCurrentItem(findItem(2));
    // Closing the table first shows that locating opens it and moves to the selected record W.
    table->Close();
    ASSERT_TRUE(LocateSelectedRecord(&tree, *table));
    EXPECT_EQ(table->FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("W"));
    table->First();
    // KeyInUse reports whether a key exists, and the cursor is still on record 1 afterwards.
    EXPECT_TRUE(KeyInUse(*table, 2));
    EXPECT_FALSE(KeyInUse(*table, 3));
    EXPECT_EQ(table->RecNo(), 1);
}

TEST(NodeTreeKeys, RandomPartsAndFourteenDigitKeys)
{
    for (int i = 0; i < 2000; ++i) {
        const int r = RandomKeyPart();
        // Every part lies in 6553..32767.
        ASSERT_GE(r, 6553);
        ASSERT_LE(r, 32767);
    }
    // Drawn from the program's seeded generator: the same seed gives the same parts.
    RandomSource::seed(25);
    const int first[] = {RandomKeyPart(), RandomKeyPart(), RandomKeyPart()};
    RandomSource::seed(25);
    for (const int r : first)
        EXPECT_EQ(RandomKeyPart(), r);
    // Fix14 keeps 14 digits in all, counting the integer digits (a leading zero too), and rounds
    // the last: 1234.56789012345678 keeps 4+10 digits → 1234.5678901235.
    EXPECT_EQ(Fix14(1.23456789012345678), 1.2345678901235);
    EXPECT_EQ(Fix14(1234.56789012345678), 1234.5678901235);
    EXPECT_EQ(Fix14(0.123456789012345678), 0.1234567890123);
    EXPECT_EQ(Fix14(3.0), 3.0);
    EXPECT_EQ(Fix14(1.00000000000004), 1.0);
}

TEST_F(NodeTreeTest, InsertsRecordsWithKeysBetweenNeighbours)
{
    struct Case
    {
        const char* what;
        QList<Rec> recs;
        double selected;
        bool asChild;
        double low;
        double high;
    };
    // A new key lies strictly between low and high; when both are equal it must be exactly that
    // value. After the last key the gap is a random part over 32767, at least 6553/32767 ≈ 0.2
    // above 2 and below 3. A child goes after the selected record's last descendant key and before
    // the next key.
    const Case cases[] = {
        {"between siblings", {{1, 0, "A", 1}, {2, 0, "B", 1}}, 1, false, 1, 2},
        {"after the last key",
         {{1, 0, "A", 1}, {2, 0, "B", 1}},
         2,
         false,
         Fix14(2 + 6553 / 32767.0),
         3},
        {"as a child, after the last one",
         {{1, 0, "A", 1}, {1.5, 1, "a", 0}, {2, 0, "B", 1}},
         1,
         true,
         1.5,
         2},
        {"as a child, before the next key",
         {{1, 0, "A", 1}, {1.2, 1, "a", 0}, {1.4, 0, "B", 1}, {1.5, 1, "b", 0}, {1.6, 1.5, "c", 0}},
         1,
         true,
         1.5,
         1.6},
        {"as a first child", {{1, 0, "A", 1}, {2, 0, "B", 1}}, 1, true, 1, 2},
        // A worksheet moved up past the template node took its lower key: the node's
        // children now lie below it.
        {"as a child of a parent keyed above its children",
         {{1, 0, "A", 1}, {2, 3, "a", 0}, {2.5, 3, "b", 0}, {3, 1, "T", 2}, {4, 1, "W", 0}},
         3,
         true,
         2.5,
         3},
        {"neighbours too close",
         {{1, 0, "A", 1}, {1.0000000000001, 0, "B", 1}},
         1,
         false,
         2.0000000000001,
         2.0000000000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.remove();
        dir = QTemporaryDir();
        make(c.recs);
        BuildDbTree(&tree, *table, QStringLiteral("Title"), 0);
        tree.setCurrentItem(findItem(c.selected));
        // A filter on Type=1 hides most records; the insert must still see all keys, and it leaves
        // the filter on.
        table->SetFilter(TableFilter::Equals(QStringLiteral("Type"), 1));
        table->SetFiltered(true);
        double key = -1;
        QTreeWidgetItem* item = InsertTreeRecord(&tree, *table, c.asChild, QStringLiteral("Title"),
                                                 QStringLiteral("新表"), &key, 0, -1);
        ASSERT_NE(item, nullptr);
        EXPECT_GE(key, c.low);
        EXPECT_LE(key, c.high);
        if (c.low != c.high) {
            EXPECT_GT(key, c.low);
            EXPECT_LT(key, c.high);
        }
        EXPECT_EQ(Fix14(key), key);
        EXPECT_EQ(tree.currentItem(), item);
        // A new record gets image 2 and is made the current item.
        EXPECT_EQ(item->data(0, NodeImageRole).toInt(), 2);
        const NodeRec rec = GetNodeRec(item);
        EXPECT_EQ(rec.Pt, key);
        EXPECT_EQ(rec.Fpt, c.asChild ? c.selected : 0.0);
        // The item's record holds the -1 passed in, while the table's OriginPt below is set to the
        // new key.
        EXPECT_EQ(rec.OriginPt, -1.0);
        EXPECT_EQ(item->parent(), c.asChild ? findItem(c.selected) : nullptr);
        EXPECT_TRUE(table->Filtered());

        table->SetFiltered(false);
        ASSERT_TRUE(table->FindKey(key));
        EXPECT_EQ(table->FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("新表"));
        EXPECT_EQ(table->FieldByName(QStringLiteral("OriginPt")).AsFloat(), key);
        EXPECT_TRUE(table->FieldByName(QStringLiteral("Jj")).AsBoolean());
        // Deleted is written, not left null.
        EXPECT_FALSE(table->FieldByName(QStringLiteral("Deleted")).IsNull());
        EXPECT_EQ(table->FieldByName(QStringLiteral("Fpt")).AsFloat(), rec.Fpt);
        // A new child stays last among its siblings when the tree is built again.
        if (c.asChild) {
            const int index = item->parent()->indexOfChild(item);
            tree.clear();
            BuildDbTree(&tree, *table, QStringLiteral("Title"), 0);
            QTreeWidgetItem* again = findItem(key);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->parent()->indexOfChild(again), index);
        }
        table.reset();
        tree.clear();
    }
}

TEST_F(NodeTreeTest, InsertNeedsASelectedRecord)
{
    make({{1, 0, "A", 1}});
    BuildDbTree(&tree, *table, QStringLiteral("Title"), 0);
    double key = -1;
    // With no current item nothing is inserted and the key output is left at -1.
    EXPECT_EQ(InsertTreeRecord(&tree, *table, false, QStringLiteral("Title"), QStringLiteral("x"),
                               &key, 0, 5),
              nullptr);
    EXPECT_EQ(key, -1.0);
}

} // namespace
