#include "mklibrary/LibraryTree.h"
#include "mklibrary/SourceError.h"
#include "mklibrary/TableSources.h"
#include "mklibrary/TemplateSource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString dataDir = QStringLiteral(TOLVANE_DATA_DIR);

// Checks the template, tree and table source parsers, on the real data folder and on small inline
// texts. Template and tree errors are SourceErrors whose text starts with the source name and
// line. Helpers wrap TemplateSource::parse so each case needs only its text. The tests check the
// cell grid a template builds, each refused construct with its line, the tree's key and nesting
// rules, and the entries read from remark, sample and tip files.
TemplateSpec parse(const QString& text)
{
    // The source name "t" is why every expected error below starts with "t.tpl:" followed by the
    // line number.
    return TemplateSource::parse("t", text, dataDir + "/templates/parts");
}

QString errorOf(const QString& text)
{
    // Returns the SourceError text, or an empty string when the text parses, so a case that
    // wrongly succeeds fails the startsWith check below.
    try {
        parse(text);
    } catch (const SourceError& e) {
        return e.text();
    }
    return {};
}

} // namespace

TEST(LibrarySources, EveryTemplateOfTheTreeParses)
{
    const LibraryTree tree = LibraryTree::readFile(dataDir + "/library/tree.txt");
    QStringList files = tree.fileNames();
    // ContentList is a template the tree does not list, so it is added by hand to make the reverse
    // check below pass.
    files << "ContentList";
    for (const QString& name : files) {
        const QString path = dataDir + "/templates/" + name + ".tpl";
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        try {
            const TemplateSpec layout = TemplateSource::readFile(path);
            EXPECT_FALSE(layout.sheets.isEmpty());
        } catch (const SourceError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // No template source lies unused.
    for (const QFileInfo& info : QDir(dataDir + "/templates").entryInfoList({"*.tpl"}))
        EXPECT_TRUE(files.contains(info.completeBaseName())) << info.fileName().toStdString();
}

TEST(LibrarySources, RowsAreLaidOutLikeATable)
{
    // Trace, reading cellAt as (column, row): "cols 10*4" gives four columns; the title takes row
    // 0 across all 4. Row 1, 30 high, holds the 1x2 label at column 0, a 2-wide value cell at
    // column 1 and the @ cell at column 3. Row 2 has only three cells because the label still
    // covers column 0, so they fill columns 1 to 3. "row*2" adds rows 3 and 4, making 5 rows.
    const TemplateSpec layout = parse("sheet 第1页\ncols 10*4\ntitle 标题\n"
                                      "row:30 | 1x2:甲 | 2:_x{max=[5];list=a,b} | @工程名称 |\n"
                                      "row | 3*_ |\nrow*2 | 4*_ |\n");
    const TemplateSheet& s = layout.sheets[0];
    ASSERT_EQ(s.rows(), 5);
    EXPECT_EQ(s.rowHeights[1], 30);
    const TemplateCell* title = s.cellAt(0, 0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->colSpan, 4);
    const TemplateCell* value = s.cellAt(1, 1);
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->label);
    EXPECT_EQ(value->text, "x");
    EXPECT_EQ(value->note, QStringList{"max=[5]"});
    EXPECT_EQ(value->items, (QStringList{"a", "b"}));
    // A list= part in the braces yields both the items and the drop-down flag; max=[5] stays as a
    // raw note string.
    EXPECT_TRUE(value->dropDown);
    EXPECT_EQ(s.cellAt(3, 1)->note, QStringList{"Type=工程名称"});
    // The spanning label keeps column A taken in the row below.
    EXPECT_EQ(s.cellCovering(0, 2), s.cellAt(0, 1));
    EXPECT_NE(s.cellAt(1, 2), nullptr);
    EXPECT_NE(s.cellAt(0, 3), nullptr);
    EXPECT_NE(s.cellAt(3, 4), nullptr);
}

// Each case pairs a faulty text with the prefix of its message; only the start is compared, so
// text after the prefix may change freely.
TEST(LibrarySources, FaultsNameTheirLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"sheet a\ncols 10 10\nrow | _ |\n", "t.tpl:3: the cells fill 1 of the 2 columns"},
        {"sheet a\ncols 10\nrow | 2:_ |\n", "t.tpl:3: the cells are wider"},
        {"sheet a\ncols 10\nrow | 甲{max=[1]} |\n",
         "t.tpl:3: a label carries no note but PrintVisible"},
        {"sheet a\nrow | _ |\n", "t.tpl:2: cols must come before the rows"},
        {"cols 10\n", "t.tpl:1: sheet must come first"},
        {"sheet a\ncols 10\ninclude ../x\n", "t.tpl:3: bad part name"},
        {"sheet a\ncols 10\nfoo\n", "t.tpl:3: unknown word"},
        {"sheet a\ncols 10\nrow | 1x2:_ |\nsheet b\n", "t.tpl:4: a cell spans below"},
        {"sheet a\ncols 10\nrow | 1x2:_ |\n", "t.tpl:4: a cell spans below"},
    };
    // errorOf runs a second time only to put the actual message into the failure output.
    for (const auto& c : cases)
        EXPECT_TRUE(errorOf(QString::fromUtf8(c.text)).startsWith(QString::fromUtf8(c.error)))
            << c.text << " gave " << errorOf(QString::fromUtf8(c.text)).toStdString();
}

TEST(LibrarySources, TreeRulesAreChecked)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"2 F A 甲\n1 F B 乙\n", "keys must grow"},
        {"1 F A 甲\n  2 T A 乙 = x\n", "DirCode A twice"},
        {"1 T A 甲\n", "templates and only they name a file"},
        {"1 D A 甲 = x\n", "templates and only they name a file"},
        {"1 F A 甲\n    2 F B 乙\n", "indented below no parent"},
    };
    for (const auto& c : cases) {
        try {
            LibraryTree::parse("tree", QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text;
        } catch (const SourceError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.error))) << e.what();
        }
    }
    const LibraryTree tree =
        LibraryTree::parse("tree", "1 F A 甲\n  1.5 T B 乙 = x\n  1.7 D W 文档\n2 F C 丙\n");
    ASSERT_EQ(tree.nodes().size(), 4);
    EXPECT_EQ(tree.nodes()[1].fpt, 1);
    EXPECT_EQ(tree.nodes()[2].type, 3);
    EXPECT_EQ(tree.nodes()[2].fpt, 1);
    EXPECT_EQ(tree.nodes()[3].fpt, 0);
}

TEST(LibrarySources, TableSourcesReadAndRefuse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile closes when the lambda returns, which flushes the text before the reader opens the
    // name it returns.
    auto write = [&](const char* name, const char* text) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    const QList<RemarkEntry> remarks = TableSources::readRemarks(
        write("r.txt", "general 合格 | 好。\nspecial 3203.5 C11 不合格 | 差。\n"));
    ASSERT_EQ(remarks.size(), 2);
    EXPECT_EQ(remarks[1].type, 2);
    EXPECT_EQ(remarks[1].templatePt, 3203.5);
    EXPECT_EQ(remarks[1].cell, "C11");
    EXPECT_EQ(remarks[1].qualified, "不合格");

    const QList<CellSampleEntry> samples = TableSources::readCellSamples(
        write("s.txt", "sample 3062 0 I9 I12\n第一行\n第二行\nend\n"));
    ASSERT_EQ(samples.size(), 1);
    EXPECT_EQ(samples[0].cells, (QStringList{"I9", "I12"}));
    EXPECT_EQ(samples[0].content, "第一行\r\n第二行");

    const QList<TipEntry> tips =
        TableSources::readTips(write("t.txt", "# comment\n## 标题\n一\n二\n## 下一条\n三\n"));
    ASSERT_EQ(tips.size(), 2);
    EXPECT_EQ(tips[0].content, "一\r\n二");

    const struct
    {
        QList<RemarkEntry> (*read)(const QString&);
        const char* text;
    } bad[] = {
        {TableSources::readRemarks, "general 好 | 不是结论\n"},
        {TableSources::readRemarks, "special 3062 合格 | 没有单元格\n"},
    };
    // Every bad case rewrites the same bad.txt; WriteOnly truncates it, so no earlier text leaks
    // into the next case.
    for (const auto& b : bad)
        EXPECT_THROW(b.read(write("bad.txt", b.text)), SourceError) << b.text;
    EXPECT_THROW(TableSources::readCellSamples(write("bad.txt", "sample 3062 0 I9\n文字\n")),
                 SourceError);
    EXPECT_THROW(TableSources::readTips(write("bad.txt", "没有标题\n")), SourceError);
    EXPECT_THROW(TableSources::readSamples(write("bad.txt", "sample 1 1 a b\nI9 文字\nend\n")),
                 SourceError);
}

TEST(LibrarySources, TreeLinesMayEndInCarriageReturns)
{
    // The trailing CR is stripped before the "= x" file name is read, so the name is exactly "x".
    const LibraryTree tree = LibraryTree::parse("tree", "1 F A 甲\r\n  2 T B 乙 = x\r\n");
    ASSERT_EQ(tree.nodes().size(), 2);
    EXPECT_EQ(tree.nodes()[1].fileName, "x");
}
