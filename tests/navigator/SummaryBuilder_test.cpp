/*
 * Tests the text helpers and the summary builder, which fills a summary sheet from worksheets
 * found beside it in the node tree. The fixture builds a QTreeWidget of nodes with rising Pt keys
 * and stores each worksheet's CellDocument in a map keyed by Pt. SummaryBuilder gets a reader that
 * looks documents up in that map and returns null where none is stored. Collect starts from a
 * summary worksheet and gathers entries, and Write then lays them into a form whose serial header
 * marks the table. Write appends sheets when rows run out and drops unused ones.
 */
#include "core/NodeTree.h"
#include "navigator/ContentListBuilder.h"
#include "navigator/SummaryBuilder.h"
#include "platform/cell/CellDocument.h"

#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

TEST(SummaryText, StripsBlanksCodesAndNames)
{
    // Ordinary spaces, the full-width space and line breaks are all removed, wherever they occur.
    EXPECT_EQ(SummaryBuilder::StripBlanks(QStringLiteral(" 检验批　容量\r\n ")),
              QStringLiteral("检验批容量"));
    struct Case
    {
        QString title;
        QString keyword;
        QString name;
    };
    // NameBefore keeps the text before the keyword and drops a leading numeric code. For example,
    // 5.3.1钢筋原材料检验批 with 检验批 gives 钢筋原材料. Text after the keyword, such as _统表3, is discarded.
    const Case cases[] = {
        {QStringLiteral("5.3.1钢筋原材料检验批"), QStringLiteral("检验批"),
         QStringLiteral("钢筋原材料")},
        {QStringLiteral("模板分项工程质量验收记录_统表3"), QStringLiteral("工程质量验收"),
         QStringLiteral("模板分项")},
        // No keyword: the whole title, without its code.
        {QStringLiteral("TJ01 土方开挖"), QStringLiteral("检验批"), QStringLiteral(" 土方开挖")},
        {QString(), QStringLiteral("检验批"), QString()},
        // A code alone leaves nothing.
        {QStringLiteral("5.3.1"), QStringLiteral("检验批"), QString()},
        {QStringLiteral("5.3.1检验批"), QStringLiteral("检验批"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryBuilder::NameBefore(c.title, c.keyword), c.name) << c.title.toStdString();
    // With an empty first argument, the leading letters and digits A1 are stripped, and the
    // underscore and what follows are kept.
    EXPECT_EQ(SummaryBuilder::StripLeadingCode(QString(), QStringLiteral("A1_名")),
              QStringLiteral("_名"));
}

TEST(ContentText, CodesAndTitlesFromNodeTexts)
{
    struct Case
    {
        QString text;
        QString code;
        QString title;
    };
    // The text after the last underscore becomes the title, and the code is built from the text
    // before it with underscores removed. With no underscore, the whole text is the title and the
    // code is empty.
    const Case cases[] = {
        {QStringLiteral("01_统表3_名称"), QStringLiteral("01统表3"), QStringLiteral("名称")},
        {QStringLiteral("主体结构分部工程质量验收记录_统表1"),
         QStringLiteral("主体结构分部工程质量验收记录"), QStringLiteral("统表1")},
        {QStringLiteral("无下划线"), QString(), QStringLiteral("无下划线")},
        // Two bytes from the front would cut 统 in half: only "0" is kept.
        {QStringLiteral("0统表统表3_x"), QStringLiteral("0统表3"), QStringLiteral("x")},
        // Seven bytes or fewer stay whole.
        {QStringLiteral("统表3_x"), QStringLiteral("统表3"), QStringLiteral("x")},
        {QStringLiteral("1统表3_x"), QStringLiteral("1统表3"), QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        QString code, title;
        ContentListBuilder::SplitNodeText(c.text, code, title);
        EXPECT_EQ(code, c.code) << c.text.toStdString();
        EXPECT_EQ(title, c.title) << c.text.toStdString();
    }
}

// A worksheet's first sheet: label cells (coloured) with their values right of them.
struct Sheet
{
    std::vector<std::pair<QString, QString>> labels;
};

class SummaryBuilderTest : public testing::Test
{
protected:
    // Each node takes the next key from lastKey, so keys run 1, 2, 3 and so on in creation order.
    // These keys are what the docs map and the reader use.
    QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& title, qint16 type,
                          bool deleted = false)
    {
        // A null parent makes a top-level item of the fixture's own tree.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        item->setText(0, title);
        NodeRec rec;
        rec.Pt = ++lastKey;
        rec.Type = type;
        rec.Deleted = deleted;
        SetNodeRec(item, rec);
        return item;
    }

    // A worksheet node whose sheet holds the labels of doc, one per row in column 0.
    QTreeWidgetItem* worksheet(QTreeWidgetItem* parent, const QString& title,
                               std::unique_ptr<CellDocument> doc, bool deleted = false)
    {
        // A null document is stored as well, so the reader returns nullptr for that worksheet, as
        // it does for each summary worksheet here.
        QTreeWidgetItem* item = node(parent, title, NodeType::Worksheet, deleted);
        docs[GetNodeRec(item).Pt] = std::move(doc);
        return item;
    }

    // Two spare rows are left below the given rows, so a result cell always has a row beneath it
    // to look into.
    static std::unique_ptr<CellDocument> labelled(const std::vector<QStringList>& rows)
    {
        auto doc = std::make_unique<CellDocument>();
        doc->SetCols(6, 0);
        doc->SetRows(int(rows.size()) + 2, 0);
        const int grey = doc->FindColorIndex(qRgb(0xC0, 0xC0, 0xC0), 1);
        for (int r = 0; r < int(rows.size()); ++r) {
            for (int c = 0; c < rows[size_t(r)].size(); ++c) {
                doc->S(c, r, 0, rows[size_t(r)][c]);
                // Even columns are coloured as labels and odd columns hold values. A pair {label,
                // value} therefore puts a grey label at column 0 and its value at column 1.
                if (c % 2 == 0)
                    doc->SetCellBackColor(c, r, 0, grey);
            }
        }
        return doc;
    }

    SummaryBuilder::Reader reader()
    {
        // The CellDocument argument is ignored, and lookup is by Pt alone.
        return [this](double pt, CellDocument&) -> const CellDocument* {
            const auto found = docs.find(pt);
            return found == docs.end() ? nullptr : found->second.get();
        };
    }

    // A summary sheet like the lot summary: counts at the top, then the numbered table.
    static void summaryForm(CellDocument& doc, const QStringList& header, int rows,
                            const QString& countLabel)
    {
        // The form is two columns wider than the header and four rows taller than the table. The
        // count label sits in row 0, the header in row 2 and the table from row 3.
        doc.SetCols(int(header.size()) + 2, 0);
        doc.SetRows(rows + 4, 0);
        // The count label is merged across columns 0 and 1, and the tests expect Write to put the
        // count in column 2.
        doc.MergeCells(0, 0, 1, 0, 0);
        doc.S(0, 0, 0, countLabel);
        for (int c = 0; c < header.size(); ++c)
            doc.S(c, 2, 0, header[c]);
        // Every table row starts with a marker in column 0, so the tests can tell which cells
        // Write leaves alone.
        for (int r = 3; r < 3 + rows; ++r)
            doc.S(0, r, 0, QStringLiteral("旧"));
    }

    QTreeWidget tree;
    // Owns every worksheet document for the whole test, and the reader hands out raw pointers into
    // it.
    std::map<double, std::unique_ptr<CellDocument>> docs;
    double lastKey = 0;
};

TEST_F(SummaryBuilderTest, LotsReadFirstValuesAndSkipLabelsAsResults)
{
    // The summary worksheet sits under a template whose title carries the summary keyword. The
    // lots are read from the following sibling template, and its title, minus the code 5.1 and
    // everything from 检验批 on, gives the entry name 模板安装.
    QTreeWidgetItem* folder = node(nullptr, QStringLiteral("模板分项"), NodeType::Folder);
    QTreeWidgetItem* summaryFolder =
        node(folder, QStringLiteral("模板分项工程质量验收记录_统表3"), NodeType::TemplateNode);
    QTreeWidgetItem* summary = worksheet(summaryFolder, QStringLiteral("汇总"), nullptr);
    QTreeWidgetItem* lots =
        node(folder, QStringLiteral("5.1模板安装检验批质量验收记录"), NodeType::TemplateNode);
    node(folder, QStringLiteral("别的记录"), NodeType::TemplateNode);
    // A duplicate label: only its first value counts.
    worksheet(lots, QStringLiteral("一层"),
              labelled({{QStringLiteral("检验批　容量"), QStringLiteral("10件")},
                        {QStringLiteral("检验批部位"), QStringLiteral("一层")},
                        {QStringLiteral("检验批容量"), QStringLiteral("99件")},
                        {QStringLiteral("施工单位检查结果"), QStringLiteral("合格")}}));
    // A blank result takes the text below, but never a label there.
    worksheet(lots, QStringLiteral("二层"),
              labelled({{QStringLiteral("施工单位检查结果"), QStringLiteral("  ")},
                        {QString(), QStringLiteral("符合要求")}}));
    {
        auto doc = labelled({{QStringLiteral("施工单位检查结果"), QString()}});
        doc->S(1, 1, 0, QStringLiteral("专业工长"));
        // The cell below the blank result is a grey label, so the result stays empty.
        doc->SetCellBackColor(1, 1, 0, doc->FindColorIndex(qRgb(0xC0, 0xC0, 0xC0), 1));
        worksheet(lots, QStringLiteral("三层"), std::move(doc));
    }
    {
        auto doc = labelled({{QStringLiteral("施工单位检查结果"), QString()}});
        doc->S(1, 1, 0, QStringLiteral("专业工长"));
        // Here the cell below is marked by SetCellInput rather than colour, and the result is
        // still expected to stay empty.
        doc->SetCellInput(1, 1, 0, 5);
        worksheet(lots, QStringLiteral("四层"), std::move(doc));
    }
    // The deleted worksheet gives no entry, so five worksheets yield four entries.
    worksheet(lots, QStringLiteral("已删除"), labelled({}), true);

    SummaryBuilder builder(SummaryBuilder::Kind::InspectionLots, reader());
    ASSERT_TRUE(builder.Collect(summary));
    const auto& entries = builder.Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, QStringLiteral("模板安装"));
    EXPECT_EQ(entries[0].capacity, QStringLiteral("10件"));
    EXPECT_EQ(entries[0].place, QStringLiteral("一层"));
    EXPECT_EQ(entries[0].contractor, QStringLiteral("合格"));
    // Two spaces count as blank, so the result comes from the cell below instead.
    EXPECT_EQ(entries[1].contractor, QStringLiteral("符合要求"));
    // This worksheet has no capacity label at all, so capacity stays empty.
    EXPECT_EQ(entries[1].capacity, QString());
    EXPECT_EQ(entries[2].contractor, QString());
    EXPECT_EQ(entries[3].contractor, QString());
}

TEST_F(SummaryBuilderTest, NoFollowingSiblingOrParentIsNothingToDo)
{
    QTreeWidgetItem* summaryFolder =
        node(nullptr, QStringLiteral("X_统表3"), NodeType::TemplateNode);
    QTreeWidgetItem* summary = worksheet(summaryFolder, QStringLiteral("汇总"), nullptr);
    SummaryBuilder builder(SummaryBuilder::Kind::InspectionLots, reader());
    // Collect returns false both for a summary worksheet whose template has no following sibling
    // and for that template node itself.
    EXPECT_FALSE(builder.Collect(summary));
    EXPECT_FALSE(builder.Collect(summaryFolder));
}

TEST_F(SummaryBuilderTest, WritesRowsCountsAndSheetsFromTheSerialHeader)
{
    QTreeWidgetItem* folder = node(nullptr, QStringLiteral("F"), NodeType::Folder);
    QTreeWidgetItem* summary =
        worksheet(node(folder, QStringLiteral("X_统表3"), NodeType::TemplateNode),
                  QStringLiteral("汇总"), nullptr);
    QTreeWidgetItem* lots = node(folder, QStringLiteral("钢筋检验批"), NodeType::TemplateNode);
    // Sixteen lots against fifteen table rows per sheet force a second sheet.
    for (int i = 0; i < 16; ++i)
        worksheet(lots, QString::number(i),
                  labelled({{QStringLiteral("检验批部位"), QStringLiteral("轴%1").arg(i)}}));
    SummaryBuilder builder(SummaryBuilder::Kind::InspectionLots, reader());
    ASSERT_TRUE(builder.Collect(summary));

    CellDocument doc;
    // A label left of "序号" in its row is no column.
    summaryForm(doc,
                {QStringLiteral("部位/区段"), QStringLiteral("序号"), QStringLiteral("检验批名称"),
                 QStringLiteral("部位/区段")},
                15, QStringLiteral("检验批数量"));
    // InsertSheet(1, 3) brings the form to four sheets, and Write is expected to drop the two it
    // does not use without calling append.
    doc.InsertSheet(1, 3);
    int appended = 0;
    // Counts its calls and appends one sheet at the end. Returning true tells Write that the
    // append worked.
    const auto append = [&] {
        ++appended;
        doc.InsertSheet(doc.GetTotalSheets(), 1);
        return true;
    };
    // Four sheets, two needed.
    ASSERT_EQ(builder.Write(doc, append), SummaryBuilder::Result::Done);
    EXPECT_EQ(appended, 0);
    EXPECT_EQ(doc.GetTotalSheets(), 2);
    EXPECT_EQ(doc.GetCurSheet(), 0);
    EXPECT_TRUE(doc.IsModified());
    // The count goes right of the merged label.
    EXPECT_EQ(doc.GetCellString(2, 0, 0), QStringLiteral("16"));
    // Serial 1 goes under 序号 in column 1, the name under 检验批名称 and the place under the second
    // 部位/区段. Column 0 keeps its marker.
    EXPECT_EQ(doc.GetCellString(1, 3, 0), QStringLiteral("1"));
    EXPECT_EQ(doc.GetCellString(2, 3, 0), QStringLiteral("钢筋"));
    EXPECT_EQ(doc.GetCellString(3, 3, 0), QStringLiteral("轴0"));
    EXPECT_EQ(doc.GetCellString(0, 3, 0), QStringLiteral("旧"));
    // The sixteenth lot lands on the first table row of sheet 1, numbered 16, so numbering carries
    // on across sheets.
    EXPECT_EQ(doc.GetCellString(1, 3, 1), QStringLiteral("16"));
    EXPECT_EQ(doc.GetCellString(3, 3, 1), QStringLiteral("轴15"));
    EXPECT_EQ(doc.GetCellString(1, 4, 1), QString());

    // One sheet, two needed: the template is appended; a failed append writes no row.
    CellDocument one;
    summaryForm(one, {QStringLiteral("序号"), QStringLiteral("检验批名称")}, 15,
                QStringLiteral("检验批数量"));
    EXPECT_EQ(builder.Write(one, [] { return false; }), SummaryBuilder::Result::AppendFailed);
    EXPECT_EQ(one.GetCellString(0, 3, 0), QStringLiteral("旧"));
    // The count is not written either when the append fails.
    EXPECT_EQ(one.GetCellString(2, 0, 0), QString());

    // Without "序号" nothing is written.
    CellDocument none;
    summaryForm(none, {QStringLiteral("检验批名称")}, 15, QStringLiteral("检验批数量"));
    // NoSerialLabel also leaves the count unwritten and the sheet total unchanged, even though
    // append would have worked.
    EXPECT_EQ(builder.Write(none, append), SummaryBuilder::Result::NoSerialLabel);
    EXPECT_EQ(none.GetCellString(2, 0, 0), QString());
    EXPECT_EQ(none.GetTotalSheets(), 1);
}

TEST_F(SummaryBuilderTest, SubDivisionsCountDivisionsOnceAndSkipHeaderResults)
{
    // The summary's template sits under the top folder. Each division folder holds a subdivision
    // template and one folder per item, whose summary worksheet supplies the lot count and
    // results.
    QTreeWidgetItem* top = node(nullptr, QStringLiteral("02_主体结构"), NodeType::Folder);
    QTreeWidgetItem* summary = worksheet(
        node(top, QStringLiteral("主体结构分部工程质量验收记录_统表1"), NodeType::TemplateNode),
        QStringLiteral("汇总"), nullptr);
    // The division entry 混凝土结构子分部 is the subdivision template's title cut before its keyword.
    QTreeWidgetItem* division = node(top, QStringLiteral("混凝土结构"), NodeType::Folder);
    node(division, QStringLiteral("混凝土结构子分部工程质量验收记录_统表2"),
         NodeType::TemplateNode);
    for (const QString& item : {QStringLiteral("模板分项"), QStringLiteral("钢筋分项")}) {
        QTreeWidgetItem* group =
            node(division, item + QStringLiteral("工程质量验收"), NodeType::Folder);
        QTreeWidgetItem* itemSummary =
            node(group, item + QStringLiteral("工程质量验收记录_统表3"), NodeType::TemplateNode);
        // The header row's result labels are column titles, not results.
        worksheet(itemSummary, item + QStringLiteral("工程质量验收记录_统表3"),
                  labelled({{QStringLiteral("检验批数量"), QStringLiteral("3")},
                            {QStringLiteral("序号"), QString(), QStringLiteral("施工单位检查结果"),
                             QString(), QStringLiteral("监理单位验收结论")},
                            {QStringLiteral("施工单位检查结果"), QStringLiteral("符合")}}));
    }
    // Both items sit under one division, so DivisionCount is 1 while there are two entries.
    SummaryBuilder builder(SummaryBuilder::Kind::SubDivisions, reader());
    ASSERT_TRUE(builder.Collect(summary));
    ASSERT_EQ(builder.Entries().size(), 2u);
    EXPECT_EQ(builder.DivisionCount(), 1);
    EXPECT_EQ(builder.Entries()[0].division, QStringLiteral("混凝土结构子分部"));
    EXPECT_EQ(builder.Entries()[1].name, QStringLiteral("钢筋分项"));
    // The lot count 3 is read from the value right of its label.
    EXPECT_EQ(builder.Entries()[0].lotCount, QStringLiteral("3"));
    // The header row, the one holding 序号, is skipped, so 符合 comes from the later result row. No
    // supervisor label appears outside that header, so supervisor stays empty.
    EXPECT_EQ(builder.Entries()[0].contractor, QStringLiteral("符合"));
    EXPECT_EQ(builder.Entries()[0].supervisor, QString());
}

} // namespace
