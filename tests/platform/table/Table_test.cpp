/*
 * Tests Table, a cursor over a keyed table file made by Table::CreateTable, using a NODES fixture
 * keyed on the float field Pt. A Table is opened by folder and name, the name matching in any case
 * and with or without .DB; records are added or changed through Append or Edit, field setters and
 * Post, and read by moving the cursor with First, Next, FindKey and bookmarks. Filters built from
 * TableFilter act in memory through SetFilter and SetFiltered and in the file through OpenWhere,
 * UpdateWhere and DeleteWhere, and both must pick the same records.
 */
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "platform/table/TableTransaction.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only Text fields give a third value, the length; names are in mixed case and the tests reach
// them in other cases.
QList<FieldDef> nodeFields()
{
    return {{QStringLiteral("Pt"), FieldType::Float},
            {QStringLiteral("Fpt"), FieldType::Float},
            {QStringLiteral("Title"), FieldType::Text, 120},
            {QStringLiteral("Type"), FieldType::Integer},
            {QStringLiteral("Jj"), FieldType::Boolean},
            {QStringLiteral("Deleted"), FieldType::Boolean},
            {QStringLiteral("DirCode"), FieldType::Text, 20},
            {QStringLiteral("CreateTime"), FieldType::DateTime},
            {QStringLiteral("LinkResource"), FieldType::Blob}};
}

class TableTest : public ::testing::Test
{
protected:
    // Each TableTest starts from an empty NODES.DB with one unnamed index on Pt, which orders
    // records by Pt and, as later tests show, refuses a second record with the same Pt. A failed
    // ASSERT_TRUE here stops the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Table::CreateTable(dir.path(), QStringLiteral("NODES.DB"), nodeFields(),
                           {{QString(), {QStringLiteral("Pt")}, true, true}});
    }

    // Jj, DirCode, CreateTime and LinkResource stay unset and so read as null; Post leaves the
    // cursor on the new record, which later Edit calls rely on.
    void add(Table& t, double pt, double fpt, const QString& title, int type = 0,
             bool deleted = false)
    {
        t.Append();
        t.FieldByName(QStringLiteral("pt")).SetFloat(pt);
        t.FieldByName(QStringLiteral("fpt")).SetFloat(fpt);
        t.FieldByName(QStringLiteral("title")).SetString(title);
        t.FieldByName(QStringLiteral("type")).SetInteger(type);
        t.FieldByName(QStringLiteral("deleted")).SetBoolean(deleted);
        t.Post();
    }

    // Walks every visible record and leaves the cursor at Eof; on a filtered table it lists only
    // records that pass the filter.
    QList<double> keys(Table& t)
    {
        QList<double> out;
        for (t.First(); !t.Eof(); t.Next())
            out.append(t.FieldByName(QStringLiteral("Pt")).AsFloat());
        return out;
    }

    QTemporaryDir dir;
};

// Keys that differ only in their last digits, a negative and 1e10 must keep numeric order both
// before and after reopening.
TEST_F(TableTest, KeepsKeyOrderOfDoublesAndFindsExactKeys)
{
    Table t(dir.path(), QStringLiteral("nodes.db"));
    t.SetIndexFieldNames(QStringLiteral("Pt"));
    t.Open();
    const QList<double> inserted = {3, 1.0000000000001, -2.5, 1, 0.001, 1e10, 2.75};
    for (double pt : inserted)
        add(t, pt, 0, QStringLiteral("n"));
    QList<double> sorted = inserted;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys(t), sorted);

    t.Close();
    t.Open();
    EXPECT_EQ(keys(t), sorted);
    EXPECT_TRUE(t.FindKey(1.0000000000001));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pt")).AsFloat(), 1.0000000000001);
    // RecNo counts from 1 in key order: sorted, the keys run -2.5, 0.001, 1, 1.0000000000001, so
    // the found key is fourth.
    EXPECT_EQ(t.RecNo(), 4);
    // A near miss leaves the cursor where it stood.
    EXPECT_FALSE(t.FindKey(1.00000000000005));
    EXPECT_EQ(t.RecNo(), 4);
    EXPECT_TRUE(t.FindKey(-2.5));
    EXPECT_EQ(t.RecNo(), 1);
    // Keys cross text with round-trip precision.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pt")).AsString(), QStringLiteral("-2.5"));
    t.FindKey(1.0000000000001);
    // The text must carry enough digits to read back as the same double rather than as 1.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pt")).AsString().toDouble(), 1.0000000000001);
}

// On an empty table Bof and Eof are both true and RecNo is 0. Next on the last record sets Eof
// while RecNo stays 3, Prior past the first sets Bof at 1, and Refresh keeps the cursor on the
// bookmarked record.
TEST_F(TableTest, NavigatesWithEndFlagsAndBookmarks)
{
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 0);
    for (int i = 1; i <= 3; ++i)
        add(t, i, 0, QString::number(i));
    t.First();
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    t.Next();
    const Table::Bookmark mark = t.GetBookmark();
    t.Next();
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 3);
    t.Prior();
    t.Prior();
    t.Prior();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);
    t.Last();
    EXPECT_TRUE(t.Eof());
    ASSERT_TRUE(t.GotoBookmark(mark));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pt")).AsFloat(), 2.0);
    t.Refresh();
    EXPECT_EQ(t.RecNo(), 2);
}

// Each case starts on the last record, so turning the filter on must move to the first match, and
// RecordCount and RecNo count only the filtered set.
TEST_F(TableTest, FiltersCountAndNumberTheFilteredSet)
{
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    add(t, 1, 0, QStringLiteral("root"), 1);
    add(t, 2, 1, QStringLiteral("a"), 0);
    add(t, 3, 1, QStringLiteral("b"), 0, true);
    add(t, 4, 2, QStringLiteral("c"), 2);
    add(t, 5, 1, QStringLiteral("d"), 2);
    // add left the cursor on Pt 5, so only that record gets DirCode X'1, a value holding a quote.
    t.Edit();
    t.FieldByName(QStringLiteral("DirCode")).SetString(QStringLiteral("X'1"));
    t.Post();

    struct Case
    {
        const char* what;
        TableFilter filter;
        QList<double> keys;
    };
    // Filter field names match in any case, Equals on a float field takes an int or a double, and
    // IsNull picks records whose field was never set; what only labels the trace.
    const Case cases[] = {
        {"fpt=1", TableFilter::Equals(QStringLiteral("fpt"), 1), {2, 3, 5}},
        {"Pt=1 or fpt=1",
         TableFilter::Equals(QStringLiteral("Pt"), 1) ||
             TableFilter::Equals(QStringLiteral("FPT"), 1),
         {1, 2, 3, 5}},
        {"Deleted=true", TableFilter::Equals(QStringLiteral("Deleted"), true), {3}},
        {"fpt=1 and deleted=false",
         TableFilter::Equals(QStringLiteral("fpt"), 1.0) &&
             TableFilter::Equals(QStringLiteral("deleted"), false),
         {2, 5}},
        {"type=2 and dircode='X''1'",
         TableFilter::Equals(QStringLiteral("type"), 2) &&
             TableFilter::Equals(QStringLiteral("dircode"), QStringLiteral("X'1")),
         {5}},
        {"dircode is null", TableFilter::IsNull(QStringLiteral("DirCode")), {1, 2, 3, 4}},
        {"nothing", TableFilter::Equals(QStringLiteral("fpt"), 42), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.Last();
        t.SetFilter(c.filter);
        t.SetFiltered(true);
        EXPECT_EQ(t.RecordCount(), c.keys.size());
        EXPECT_EQ(t.RecNo(), c.keys.isEmpty() ? 0 : 1);
        EXPECT_EQ(t.Eof(), c.keys.isEmpty());
        EXPECT_EQ(keys(t), c.keys);
        if (!c.keys.isEmpty()) {
            t.Last();
            EXPECT_EQ(t.RecNo(), c.keys.size());
        }
        // The file chooses the same records as the filter in memory.
        Table chosen(dir.path(), QStringLiteral("NODES"));
        // A fresh cursor per case, so no filter state carries over between cases.
        chosen.OpenWhere(c.filter);
        EXPECT_EQ(keys(chosen), c.keys);
    }
    // With the filter off all five count again. A filter naming a missing field, or comparing the
    // float Pt with text, throws as soon as it is set.
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_THROW(t.SetFilter(TableFilter::Equals(QStringLiteral("nofield"), 1)), TableError);
    EXPECT_THROW(t.SetFilter(TableFilter::Equals(QStringLiteral("Pt"), QStringLiteral("abc"))),
                 TableError);
}

// OpenWhere loads only records with Fpt 1 that are not deleted, here 1 and 4, and SetFilter
// narrows within them; turning it off returns to that set, not the whole table.
TEST_F(TableTest, OpenWhereKeepsItsRecordsUntilClosed)
{
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    add(t, 4, 1, QStringLiteral("d"));
    add(t, 1, 1, QStringLiteral("a"));
    add(t, 2, 2, QStringLiteral("b"));
    add(t, 3, 1, QStringLiteral("c"), 0, true);

    Table part(dir.path(), QStringLiteral("NODES"));
    part.OpenWhere(TableFilter::Equals(QStringLiteral("Fpt"), 1) &&
                   TableFilter::Equals(QStringLiteral("Deleted"), false));
    EXPECT_EQ(keys(part), (QList<double>{1, 4}));
    part.SetFilter(TableFilter::Equals(QStringLiteral("Pt"), 4));
    part.SetFiltered(true);
    EXPECT_EQ(keys(part), QList<double>{4});
    part.SetFiltered(false);
    EXPECT_EQ(keys(part), (QList<double>{1, 4}));

    // What another cursor writes is read again under the same condition.
    add(t, 0.5, 1, QStringLiteral("e"));
    add(t, 5, 2, QStringLiteral("f"));
    // Refresh repeats the condition, so 0.5 joins and 5, with Fpt 2, does not; Close and a plain
    // Open drop the condition and show all six.
    part.Refresh();
    EXPECT_EQ(keys(part), (QList<double>{0.5, 1, 4}));
    part.Close();
    part.Open();
    EXPECT_EQ(keys(part), (QList<double>{0.5, 1, 2, 3, 4, 5}));

    Table bad(dir.path(), QStringLiteral("NODES"));
    // A bad condition throws and leaves the table closed.
    EXPECT_THROW(bad.OpenWhere(TableFilter::Equals(QStringLiteral("nofield"), 1)), TableError);
    EXPECT_FALSE(bad.Active());
}

// Delete moves to the record after the deleted one: deleting 2 leaves the cursor on 3, and
// deleting the last, 4, leaves it on the new last, 3, with Eof set.
TEST_F(TableTest, DeleteStandsOnTheFollowingRecord)
{
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    for (int i = 1; i <= 4; ++i)
        add(t, i, 0, QString::number(i));
    ASSERT_TRUE(t.FindKey(2));
    t.Delete();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pt")).AsFloat(), 3.0);
    EXPECT_EQ(t.RecordCount(), 3);
    t.Last();
    t.Delete();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pt")).AsFloat(), 3.0);
    EXPECT_TRUE(t.Eof());
    // Deleting every record of a filtered set, as the recycle bin does.
    t.SetFilter(TableFilter::Compare(QStringLiteral("Pt"), TableFilter::Op::Ge, 0));
    t.SetFiltered(true);
    // IsEmpty looks at the filtered set, so the loop stops once no record has Pt >= 0; the reopen
    // shows the deletes reached the file.
    while (!t.IsEmpty())
        t.Delete();
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 0);
    t.Close();
    t.Open();
    EXPECT_EQ(t.RecordCount(), 0);
}

// Post places a record by key, not where it was appended: 2 lands between 1 and 3, and changing
// its Pt to 9 moves it to third. A duplicate Pt throws and keeps the Insert state so Cancel can
// drop the record.
TEST_F(TableTest, PostPlacesTheRecordByKeyAndRefusesADuplicateKey)
{
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    add(t, 1, 0, QStringLiteral("a"));
    add(t, 3, 0, QStringLiteral("c"));
    add(t, 2, 0, QStringLiteral("b"));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("b"));
    t.Edit();
    t.FieldByName(QStringLiteral("Pt")).SetFloat(9);
    t.Post();
    EXPECT_EQ(t.RecNo(), 3);

    t.Append();
    t.FieldByName(QStringLiteral("Pt")).SetFloat(1);
    EXPECT_THROW(t.Post(), TableError);
    EXPECT_EQ(t.GetState(), Table::State::Insert);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 3);
    // After Cancel the table is no longer editing, so setting a field throws.
    EXPECT_THROW(t.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("x")), TableError);
}

// Each kind is written and read back after Close and Open: 0.1 must come back exact and print as
// 0.1, the time keeps its milliseconds, and unset Fpt is null yet reads 0 as a float.
TEST_F(TableTest, ReadsAndWritesEveryValueKind)
{
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 5, 7, 250));
    t.Append();
    t.FieldByName(QStringLiteral("Pt")).SetFloat(0.1);
    t.FieldByName(QStringLiteral("Type")).SetInteger(53);
    t.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
    t.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("工作表"));
    t.FieldByName(QStringLiteral("CreateTime")).SetDateTime(when);
    t.Post();
    t.Close();
    t.Open();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pt")).AsFloat(), 0.1);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pt")).AsString(), QStringLiteral("0.1"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Type")).AsInteger(), 53);
    EXPECT_TRUE(t.FieldByName(QStringLiteral("Jj")).AsBoolean());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("工作表"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("CreateTime")).AsDateTime(), when);
    EXPECT_TRUE(t.FieldByName(QStringLiteral("Fpt")).IsNull());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Fpt")).AsFloat(), 0.0);
    EXPECT_FALSE(t.FieldByName(QStringLiteral("Deleted")).AsBoolean());
    EXPECT_TRUE(t.FieldByName(QStringLiteral("LinkResource")).IsNull());

    // FieldByName throws for a missing field with a message naming it, while FindField gives an
    // empty optional and matches names in any case.
    EXPECT_THROW(t.FieldByName(QStringLiteral("OriginPt")), TableError);
    EXPECT_FALSE(t.FindField(QStringLiteral("OriginPt")).has_value());
    EXPECT_TRUE(t.FindField(QStringLiteral("dirCODE")).has_value());
    try {
        t.FieldByName(QStringLiteral("OriginPt"));
    } catch (const TableError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("OriginPt")));
    }
}

// 70010 bytes holding every byte value and ending in ten zeros, so a copy that stopped at a zero
// byte would come back short.
TEST_F(TableTest, BlobsKeepTheirBytes)
{
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 7 % 256));
    bytes.append(QByteArray(10, '\0'));
    const QString source = dir.filePath(QStringLiteral("in.bin"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    add(t, 1, 0, QStringLiteral("file"));
    // Edit opens the record add just posted, and LoadFromFile and LoadFromStream fill the field of
    // that record.
    t.Edit();
    t.FieldByName(QStringLiteral("LinkResource")).LoadFromFile(source);
    t.Post();
    add(t, 2, 0, QStringLiteral("stream"));
    t.Edit();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    t.FieldByName(QStringLiteral("LinkResource")).LoadFromStream(in);
    t.Post();
    t.Close();

    t.Open();
    ASSERT_TRUE(t.FindKey(1));
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    t.FieldByName(QStringLiteral("LinkResource")).SaveToFile(target);
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), bytes);
    ASSERT_TRUE(t.FindKey(2));
    QByteArray streamed;
    QBuffer sink(&streamed);
    sink.open(QIODevice::WriteOnly);
    t.FieldByName(QStringLiteral("LinkResource")).SaveToStream(sink);
    EXPECT_EQ(streamed, bytes);
    // An edit of other fields keeps the blob.
    t.Edit();
    t.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("renamed"));
    t.Post();
    EXPECT_EQ(t.FieldByName(QStringLiteral("LinkResource")).AsBytes(), bytes);
}

// Once closed, the table must live wholly in NODES.DB with no side file beside it, so copying the
// files that match NODES.* carries every record, the blob and the UpdateWhere change.
TEST_F(TableTest, ATableCopiedFileByFileOpensWithAllItsData)
{
    {
        Table t(dir.path(), QStringLiteral("NODES"));
        t.Open();
        for (int i = 1; i <= 50; ++i)
            add(t, i / 4.0, 0, QStringLiteral("节点%1").arg(i));
        t.Edit();
        t.FieldByName(QStringLiteral("LinkResource")).SetBytes(QByteArray("\x00\x01\xff", 3));
        t.Post();
        // With no filter, UpdateWhere changes all 50 records.
        t.UpdateWhere({{QStringLiteral("DirCode"), QStringLiteral("D")}});
        t.Close();
    }
    // Nothing but the table file lies beside it once closed.
    const QStringList beside = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(beside, QStringList{QStringLiteral("NODES.DB")});

    QTemporaryDir copy;
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("NODES.*")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(dir.filePath(name), copy.filePath(name)));
    Table t(copy.path(), QStringLiteral("nodes.DB"));
    t.Open();
    EXPECT_EQ(t.RecordCount(), 50);
    t.Last();
    // The last key is 50 / 4.0 = 12.5.
    EXPECT_EQ(t.FieldByName(QStringLiteral("Pt")).AsFloat(), 12.5);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("节点50"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("DirCode")).AsString(), QStringLiteral("D"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("LinkResource")).AsBytes(),
              QByteArray("\x00\x01\xff", 3));
}

// The title holds quotes and statement text, which UpdateWhere and DeleteWhere must take as a
// value: only Pt 2 changes, the table keeps its three records, and the same text later matches
// exactly one record to delete.
TEST_F(TableTest, StatementsBindTheirValues)
{
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    add(t, 1, 0, QStringLiteral("a"));
    add(t, 2, 1, QStringLiteral("b"));
    add(t, 3, 2, QStringLiteral("c"));
    const QString hostile = QStringLiteral("x'; DROP TABLE data; --");
    EXPECT_EQ(t.UpdateWhere({{QStringLiteral("title"), hostile}},
                            TableFilter::Equals(QStringLiteral("pt"), 2)),
              1);
    ASSERT_TRUE(t.FindKey(2));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Title")).AsString(), hostile);
    EXPECT_EQ(t.RecordCount(), 3);

    // TempId reset and an unknown field.
    EXPECT_EQ(t.UpdateWhere({{QStringLiteral("DirCode"), QVariant()}}), 3);
    EXPECT_THROW(t.UpdateWhere({{QStringLiteral("TempId"), QVariant()}}), TableError);
    EXPECT_EQ(t.DeleteWhere(TableFilter::Equals(QStringLiteral("title"), hostile)), 1);
    EXPECT_EQ(t.RecordCount(), 2);
}

// swap trades two Pt values, and the Fpt values that point at them, through -1 so no two records
// share a Pt midway. A TableTransaction ended without Commit undoes all six updates; with Commit
// they stay, so B takes Pt 1 and the child's Fpt becomes 2.
TEST_F(TableTest, KeySwapRunsInOneTransaction)
{
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    add(t, 1, 0, QStringLiteral("A"));
    add(t, 2, 0, QStringLiteral("B"));
    add(t, 1.5, 1, QStringLiteral("child of A"));
    const auto swap = [&](double a, double b) {
        const QString pt = QStringLiteral("Pt");
        const QString fpt = QStringLiteral("Fpt");
        t.UpdateWhere({{pt, -1}}, TableFilter::Equals(pt, b));
        t.UpdateWhere({{fpt, -1}}, TableFilter::Equals(fpt, b));
        t.UpdateWhere({{pt, b}}, TableFilter::Equals(pt, a));
        t.UpdateWhere({{fpt, b}}, TableFilter::Equals(fpt, a));
        t.UpdateWhere({{pt, a}}, TableFilter::Equals(pt, -1));
        t.UpdateWhere({{fpt, a}}, TableFilter::Equals(fpt, -1));
    };
    {
        TableTransaction transaction(t);
        swap(1, 2);
    }
    ASSERT_TRUE(t.FindKey(1));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("A"));
    {
        TableTransaction transaction(t);
        swap(1, 2);
        transaction.Commit();
    }
    ASSERT_TRUE(t.FindKey(1));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("B"));
    ASSERT_TRUE(t.FindKey(1.5));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Fpt")).AsFloat(), 2.0);
}

// lookup sees the records t adds only after Refresh, and a later Refresh keeps it on Pt 2, record
// 2, while picking up the title t changed.
TEST_F(TableTest, TwoCursorsOnOneTableMeetAfterRefresh)
{
    Table t(dir.path(), QStringLiteral("NODES"));
    Table lookup(dir.path(), QStringLiteral("nodes.db"));
    t.Open();
    lookup.Open();
    add(t, 1, 0, QStringLiteral("a"));
    add(t, 2, 0, QStringLiteral("b"));
    EXPECT_EQ(lookup.RecordCount(), 0);
    lookup.Refresh();
    EXPECT_EQ(lookup.RecordCount(), 2);
    ASSERT_TRUE(lookup.FindKey(2));
    t.UpdateWhere({{QStringLiteral("Title"), QStringLiteral("B")}},
                  TableFilter::Equals(QStringLiteral("Pt"), 2));
    lookup.Refresh();
    EXPECT_EQ(lookup.RecNo(), 2);
    EXPECT_EQ(lookup.FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("B"));
}

// AddColumn works on a closed table found by name in any case; a column name that exists in
// another case, or one with a space, throws, and the new column opens with its type.
TEST_F(TableTest, AddsAColumnToAClosedTable)
{
    Table::AddColumn(dir.path(), QStringLiteral("nodes.DB"),
                     {QStringLiteral("OriginPt"), FieldType::Float});
    EXPECT_THROW(Table::AddColumn(dir.path(), QStringLiteral("NODES"),
                                  {QStringLiteral("originpt"), FieldType::Float}),
                 TableError);
    EXPECT_THROW(Table::AddColumn(dir.path(), QStringLiteral("NODES"),
                                  {QStringLiteral("a b"), FieldType::Float}),
                 TableError);
    Table t(dir.path(), QStringLiteral("NODES"));
    t.Open();
    ASSERT_TRUE(t.FindField(QStringLiteral("OriginPt")).has_value());
    EXPECT_EQ(t.FieldByName(QStringLiteral("OriginPt")).DataType(), FieldType::Float);
}

// Names with a path part, a ;, a space, a quote, non-ASCII letters, an empty name or a doubled
// extension are all refused by Open.
TEST_F(TableTest, RefusesUnsafeNamesAndDamagedFiles)
{
    for (const char* name : {"../NODES", "a;b", "x y", "", "NODES.DB.DB", "a\"b", "名称"}) {
        SCOPED_TRACE(name);
        Table t(dir.path(), QString::fromUtf8(name));
        EXPECT_THROW(t.Open(), TableError);
    }
    EXPECT_THROW(Table::CreateTable(dir.path(), QStringLiteral("../up"), nodeFields(), {}),
                 TableError);
    // nodes throws here, where NODES.DB already exists from SetUp.
    EXPECT_THROW(Table::CreateTable(dir.path(), QStringLiteral("nodes"), nodeFields(), {}),
                 TableError);

    // 4096 bytes of x are no table: Open throws a TableError whose text names BAD.DB and leaves
    // the table inactive.
    QFile bad(dir.filePath(QStringLiteral("BAD.DB")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    Table t(dir.path(), QStringLiteral("BAD"));
    try {
        t.Open();
        FAIL() << "a damaged table opened";
    } catch (const TableError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("BAD.DB"))) << e.what();
    }
    EXPECT_FALSE(t.Active());
    Table missing(dir.path(), QStringLiteral("NONE"));
    EXPECT_THROW(missing.Open(), TableError);
}

// Without the fixture: Post fills the AutoInc Id with 1, 2, 3, Exists finds the table under
// another case, and the second index, byTemplate, adds no file of its own.
TEST(TableCreate, MakesAutoIncrementKeysAndIndexes)
{
    QTemporaryDir dir;
    Table::CreateTable(dir.path(), QStringLiteral("UserSample.db"),
                       {{QStringLiteral("Id"), FieldType::AutoInc, 0, true},
                        {QStringLiteral("TemplateId"), FieldType::Float},
                        {QStringLiteral("SampleId"), FieldType::Float},
                        {QStringLiteral("SampleFileName"), FieldType::Text, 40}},
                       {{QString(), {QStringLiteral("id")}, true, true},
                        {QStringLiteral("byTemplate"), {QStringLiteral("TemplateId")}}});
    EXPECT_TRUE(Table::Exists(dir.path(), QStringLiteral("usersample.DB")));
    Table t(dir.path(), QStringLiteral("UserSample.db"));
    t.Open();
    for (int i = 0; i < 3; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("TemplateId")).SetFloat(7);
        t.Post();
        EXPECT_EQ(t.FieldByName(QStringLiteral("Id")).AsInteger(), i + 1);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

} // namespace
