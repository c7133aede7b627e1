/*
 * Checks the installed library in the program directory: its record tables, the cell templates
 * they name, the settings and drop-down lists those templates refer to, the small auxiliary
 * tables, the mark pictures and icons, and how the forms lay out and print. The fixture installs
 * the library once per suite and reads each table into Record values ordered by Pt, so tests
 * compare records by position and look them up by key. Templates are opened with the built-in
 * password, and a cell counts as a label when it has a back color. Most checks use that rule to
 * tell labels from writable value cells. The printing tests lay out pages at 96 dpi and save PNG
 * images to the output directory for a person to look at.
 */
#include "core/CellFilePassword.h"
#include "core/NameValueList.h"
#include "core/PrintMargins.h"
#include "mklibrary/LibraryListing.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPageEngine.h"
#include "platform/cellprint/CellPrintJob.h"
#include "platform/picture/Picture.h"
#include "platform/settings/IniFile.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "support/PdfTools.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Gives open() and the SysSample check in SmallTablesAreFilled the same password.
QString libraryPassword()
{
    return GetBuiltInCellPassword();
}
// Titles of the first 18 top-level records, in Pt order. Two tests compare positions 0 to 17 with
// this list, so its order matters.
const QStringList kDisciplines = {"建设单位", "监理", "土建",   "桩基", "钢结构", "幕墙",
                                  "给排水",   "电气", "智能化", "空调", "节能",   "电梯",
                                  "竣工",     "分户", "道路",   "管道", "桥梁",   "安全"};
// Score names that the summary at Pt 3209 must bind through Type notes. Every template may also
// use them as Type values, alongside the keys of the settings section read in
// RecordsAreWholeAndTheirFilesOpen.
const QStringList kScores = {"基本条件得分", "一般规定得分", "实测实量得分", "观感得分",
                             "资料得分",     "质量指标得分", "分部工程得分"};

// One row of a library table, copied out so the Table can close. pt is the key and fpt is the
// parent's key, with 0 at top level. The tests open type 2 as a template file and count type 3 as
// a discipline's folder.
struct Record
{
    double pt = 0;
    double fpt = 0;
    double originPt = 0;
    QString title;
    QString fileName;
    int type = 0;
    QString dirCode;
    // Left empty when the table has no tips column. Templates in tolvane.DB must have it filled.
    QByteArray tips;
};

class InstalledLibrary : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so every helper reads the library that was
    // just installed.
    static void SetUpTestSuite() { TestEnvironment::installLibrary(); }

    static QString lib() { return QDir(TestEnvironment::programDir()).filePath("lib"); }

    // Reads the whole table through the Pt index, so the returned list is sorted by pt. The
    // index-by-index mirror comparison and the sibling scan in
    // SummaryNodesAreFollowedByWhatTheySummarize depend on that order.
    static QList<Record> records(const QString& table)
    {
        Table t(lib(), table);
        t.SetIndexFieldNames("Pt");
        t.Open();
        QList<Record> result;
        for (t.First(); !t.Eof(); t.Next()) {
            Record r;
            r.pt = t.FieldByName("Pt").AsFloat();
            r.fpt = t.FieldByName("Fpt").AsFloat();
            r.originPt = t.FieldByName("OriginPt").AsFloat();
            r.title = t.FieldByName("Title").AsString();
            r.fileName = t.FieldByName("FileName").AsString();
            r.type = int(t.FieldByName("Type").AsInteger());
            r.dirCode = t.FieldByName("DirCode").AsString();
            // The tips column is optional. When FindField finds nothing, r.tips stays empty.
            if (auto tips = t.FindField("tips"))
                r.tips = tips->AsBytes();
            result << r;
        }
        return result;
    }

    // Compares pt exactly, so the literal keys used by the tests, such as 3203.5, must equal the
    // stored values. A missing key adds a non-fatal failure and returns a default Record (pt 0,
    // empty fileName), so the calling test keeps running.
    static Record find(const QList<Record>& all, double pt)
    {
        for (const Record& r : all) {
            if (r.pt == pt)
                return r;
        }
        ADD_FAILURE() << "no record " << pt;
        return {};
    }

    // The worksheet templates, each file once.
    static QList<Record> forms()
    {
        QSet<QString> files;
        QList<Record> out;
        // Several records may point to one template file. The set keeps only the first record in
        // Pt order for each fileName, so each file is checked once.
        for (const Record& r : records("tolvane.DB")) {
            if (r.type != 2 || files.contains(r.fileName))
                continue;
            files.insert(r.fileName);
            out << r;
        }
        return out;
    }

    // The template file of a library record, opened as the program opens templates.
    static void open(const Record& r, CellDocument& doc)
    {
        // An ASSERT inside a void helper returns only from the helper, and the caller goes on with
        // an unopened document. The message therefore names the file and carries the document's
        // own error text.
        ASSERT_EQ(doc.OpenFile(QDir(lib()).filePath(r.fileName + ".cll"), libraryPassword()), 1)
            << r.fileName.toStdString() << ": " << doc.lastErrorText().toStdString();
    }

    // Any back color other than -1 marks a label. Cells whose GetCellBackColor gives -1 are the
    // value cells these tests expect to be writable.
    static bool isLabel(const CellDocument& doc, int col, int row, int sheet = 0)
    {
        return doc.GetCellBackColor(col, row, sheet) != -1;
    }

    // A formula adds up value cells, never the labels beside them.
    static void expectFormulaOverValues(CellDocument& doc, int col, int row, int sheet)
    {
        // Matches only two-corner ranges such as D6:D12. Single-cell references in a formula are
        // not checked.
        static const QRegularExpression area("[A-Z]+[0-9]+:[A-Z]+[0-9]+");
        const QString formula = doc.GetCellFormula(col, row, sheet);
        // For =SUM(D6:D12) this walks D6 through D12 and reports each cell of the range that is a
        // label, naming both the formula and the cell.
        for (const QRegularExpressionMatch& m : area.globalMatch(formula)) {
            int c1, r1, c2, r2;
            ASSERT_EQ(doc.LabelToArea(m.captured(), c1, r1, c2, r2), 1);
            for (int c = c1; c <= c2; ++c) {
                for (int r = r1; r <= r2; ++r)
                    EXPECT_FALSE(isLabel(doc, c, r, sheet)) << formula.toStdString() << " reads "
                                                            << doc.CellToLabel(c, r).toStdString();
            }
        }
    }

    // The text right of a label's merged range, as the summaries read it.
    static bool hasValueRightOf(CellDocument& doc, const QString& label)
    {
        // Scans column by column, top to bottom, and returns at the first cell whose text matches.
        // Only the first occurrence of a label is judged.
        for (int c = 0; c < doc.GetCols(0); ++c) {
            for (int r = 0; r < doc.GetRows(0); ++r) {
                QString text = doc.GetCellString(c, r, 0);
                // Removes spaces, CR, LF and the full-width space, so a label wrapped over several
                // lines still equals the plain label.
                text.remove(QRegularExpression("[ \\r\\n　]"));
                if (text != label)
                    continue;
                int c1, r1, c2, r2;
                doc.GetMergeRange(c, r, 0, c1, r1, c2, r2);
                // Looks at the cell just past the right edge of the merged range, on its top row.
                // A label ending in the last column has nothing to its right and returns false.
                return c2 + 1 < doc.GetCols(0) && !isLabel(doc, c2 + 1, r1);
            }
        }
        return false;
    }
};

} // namespace

TEST_F(InstalledLibrary, DisciplinesAreTheFirstTopLevelRecords)
{
    QStringList roots;
    for (const Record& r : records("tolvane.DB")) {
        // Records come in Pt order, so roots lists the top-level titles in key order. Only the
        // first 18 are compared, and later top-level records are allowed.
        if (r.fpt == 0)
            roots << r.title;
    }
    EXPECT_EQ(roots.mid(0, 18), kDisciplines);
}

TEST_F(InstalledLibrary, EveryDisciplineHasAFolderForOutsideDocuments)
{
    // The library table and two project tables must each give every discipline root exactly one
    // direct child of type 3.
    for (const char* table : {"tolvane.DB", "fznb.DB", "fznb_yx.DB"}) {
        SCOPED_TRACE(table);
        const QList<Record> all = records(QString::fromLatin1(table));
        QList<double> roots;
        for (const Record& r : all) {
            if (r.fpt == 0)
                roots << r.pt;
        }
        // Stops the table's check before mid() could return fewer than 18 roots and skip
        // disciplines without a failure.
        ASSERT_GE(roots.size(), 18);
        for (double root : roots.mid(0, 18)) {
            int folders = 0;
            for (const Record& r : all)
                folders += r.fpt == root && r.type == 3 ? 1 : 0;
            EXPECT_EQ(folders, 1) << "discipline " << root;
        }
    }
}

TEST_F(InstalledLibrary, RecordsAreWholeAndTheirFilesOpen)
{
    const QList<Record> all = records("tolvane.DB");
    QSet<double> keys;
    for (const Record& r : all)
        keys.insert(r.pt);
    // Both settings files sit beside the library in the program directory. lists supplies the
    // named drop-down sections that notes refer to.
    IniFile settings(QDir(TestEnvironment::programDir()).filePath("tolvane.INI"));
    IniFile lists(QDir(TestEnvironment::programDir()).filePath("CustomDropDownList.ini"));
    QSet<QString> properties(kScores.begin(), kScores.end());
    // Allowed Type values are the score names plus every key of this settings section.
    for (const QString& key : settings.readSection("可用类型"))
        properties.insert(key);
    QSet<QString> labels;
    QSet<QString> codes;
    int templates = 0;
    int checkBoxes = 0;
    for (const Record& r : all) {
        SCOPED_TRACE(r.title.toStdString());
        // Every parent key must exist in the same table, so no record hangs from a missing node.
        EXPECT_TRUE(r.fpt == 0 || keys.contains(r.fpt));
        EXPECT_FALSE(r.dirCode.isEmpty()) << "installed records carry a DirCode";
        EXPECT_EQ(r.originPt, r.pt);
        if (r.type != 2)
            continue;
        ++templates;
        // DirCode must be unique among templates only. Folders and other records may share codes
        // with them.
        EXPECT_FALSE(codes.contains(r.dirCode));
        codes.insert(r.dirCode);
        EXPECT_FALSE(r.tips.isEmpty());
        CellDocument doc;
        open(r, doc);
        for (int s = 0; s < doc.GetTotalSheets(); ++s) {
            for (int c = 0; c < doc.GetCols(s); ++c) {
                for (int row = 0; row < doc.GetRows(s); ++row) {
                    // Label texts are collected without spaces and line breaks, so they can be
                    // compared with the reference names after the loop.
                    if (isLabel(doc, c, row, s))
                        labels.insert(
                            doc.GetCellString(c, row, s).remove(QRegularExpression("[ \\r\\n]")));
                    // Every cell has its formula ranges checked, whether or not it carries a note.
                    expectFormulaOverValues(doc, c, row, s);
                    const QString note = doc.GetCellNote(c, row, s);
                    if (note.isEmpty())
                        continue;
                    // A cell note is read as name-value lines, and the name of every line must be
                    // valid, including lines this test does not interpret.
                    const NameValueList values = NameValueList::fromText(note);
                    for (const QString& line : values.lines())
                        EXPECT_TRUE(NameValueList::isValidName(NameValueList::nameOf(line)))
                            << line.toStdString();
                    const QString type = values.value("Type");
                    EXPECT_TRUE(type.isEmpty() || properties.contains(type)) << type.toStdString();
                    const QString list = values.value("DropDownList");
                    EXPECT_TRUE(list.isEmpty() || lists.hasSectionHeader(list))
                        << list.toStdString();
                    // Named lists and unqualified words belong to drop-down cells.
                    const QString words = values.value("UnQualifiedWords");
                    // Either a named list or unqualified words require the cell to be of type 3.
                    if (!list.isEmpty() || !words.isEmpty()) {
                        EXPECT_EQ(doc.GetCellType(c, row, s), 3)
                            << doc.CellToLabel(c, row).toStdString();
                    }
                    // The offered words are the cell's own item string split on CRLF, plus the
                    // named list's section when there is one. Each comma-separated unqualified
                    // word must appear among them.
                    QStringList offered =
                        doc.GetDroplistCellItemString(c, row, s).split("\r\n", Qt::SkipEmptyParts);
                    if (!list.isEmpty())
                        offered << lists.readSection(list);
                    for (const QString& word : words.split(',', Qt::SkipEmptyParts))
                        EXPECT_TRUE(offered.contains(word)) << word.toStdString();
                    // A label may carry a note only when the note is the single line PrintVisible.
                    // Any other rule on a label fails.
                    const bool printRuleOnly =
                        values.lines().size() == 1 && values.contains("PrintVisible");
                    EXPECT_TRUE(!isLabel(doc, c, row, s) || printRuleOnly) << "a rule on a label";
                    const QString print = values.value("PrintVisible");
                    // When PrintVisible is present, it must be one of the four values 0 to 3.
                    EXPECT_TRUE(print.isEmpty() ||
                                QStringList({"0", "1", "2", "3"}).contains(print));
                    // Radio partners are check boxes; SelfSet names a writable cell.
                    for (const QString& partner :
                         values.value("radio").split(',', Qt::SkipEmptyParts)) {
                        // Each radio partner must resolve to a type-4 cell on the same sheet. The
                        // partners are counted over all templates for the check at the end.
                        int pc = 0;
                        int pr = 0;
                        ASSERT_EQ(doc.LabelToCell(partner, pc, pr), 1);
                        EXPECT_EQ(doc.GetCellType(pc, pr, s), 4) << partner.toStdString();
                        ++checkBoxes;
                    }
                    const QString selfSet = values.value("SelfSet");
                    if (!selfSet.isEmpty()) {
                        int tc = 0;
                        int tr = 0;
                        // Only the text before the first colon is taken as a cell reference. That
                        // cell must not be a label.
                        ASSERT_EQ(doc.LabelToCell(selfSet.section(':', 0, 0), tc, tr), 1);
                        EXPECT_FALSE(isLabel(doc, tc, tr, s)) << selfSet.toStdString();
                    }
                }
            }
        }
    }
    // Thresholds on totals over all templates, so an install that lost most forms fails even when
    // every remaining form is correct.
    EXPECT_GE(templates, 40);
    // The reference names are labels of the forms.
    for (const QString& name : settings.readSection("参照名称列表"))
        EXPECT_TRUE(labels.contains(name)) << name.toStdString();
    EXPECT_GE(checkBoxes, 4);
}

TEST_F(InstalledLibrary, EveryDisciplineHasTemplatesAndTheListingCountsThem)
{
    // The listing must have one tab-separated line per discipline, in kDisciplines order, plus a
    // final line: 19 in all. The second field is a count, at least 1 per discipline and at least
    // 40 on the last line.
    const QStringList lines = LibraryListing::list(lib(), "tolvane.DB");
    ASSERT_EQ(lines.size(), 19);
    for (int i = 0; i < 18; ++i) {
        const QStringList parts = lines[i].split('\t');
        EXPECT_EQ(parts[0], kDisciplines[i]);
        EXPECT_GE(parts[1].toInt(), 1) << parts[0].toStdString();
    }
    EXPECT_GE(lines.last().split('\t')[1].toInt(), 40);
}

TEST_F(InstalledLibrary, ProjectSkeletonsMirrorTheLibrary)
{
    // All lists come from records(), sorted by Pt, so comparing by index checks that each mirror
    // holds the same tree in the same order. Only key, parent, title, type and DirCode must agree.
    const QList<Record> library = records("tolvane.DB");
    for (const char* table : {"fznb.DB", "fznb_yx.DB", "tolvane_yx.DB"}) {
        const QList<Record> mirror = records(QString::fromLatin1(table));
        ASSERT_EQ(mirror.size(), library.size()) << table;
        for (int i = 0; i < library.size(); ++i) {
            EXPECT_EQ(mirror[i].pt, library[i].pt);
            EXPECT_EQ(mirror[i].fpt, library[i].fpt);
            EXPECT_EQ(mirror[i].title, library[i].title);
            EXPECT_EQ(mirror[i].type, library[i].type);
            EXPECT_EQ(mirror[i].dirCode, library[i].dirCode);
        }
    }
    // fznb.DB must also carry these project columns. Only their presence is checked, not their
    // contents.
    Table project(lib(), "fznb.DB");
    project.Open();
    for (const char* field : {"CreateTime", "ModifyTime", "LinkResource", "Content", "TempID"})
        EXPECT_TRUE(project.FindField(QString::fromLatin1(field)).has_value()) << field;
}

TEST_F(InstalledLibrary, EvaluationSheetsHoldWritableCellsWhereScoresAreRead)
{
    const QList<Record> all = records("tolvane.DB");
    // Each entry names a template by Pt and the areas where its scores are typed in. A single cell
    // such as A19 is widened to A19:A19 for LabelToArea.
    const struct
    {
        double pt;
        QStringList areas;
    } sources[] = {
        {3203, {"G5:G10"}},
        {3203.5, {"F5:F13"}},
        {3204, {"A19"}},
        {3205, {"A36"}},
        {3206, {"B31"}},
        {3207, {"D4:D19", "D21:D24", "D26:D29", "D31:D42"}},
        {3208, {"E5:N15", "E17:N25", "E27:N29"}},
        {3211.5, {"F4:F12"}},
        {3212, {"F4:F17"}},
    };
    for (const auto& source : sources) {
        const Record r = find(all, source.pt);
        SCOPED_TRACE(r.title.toStdString());
        EXPECT_EQ(r.type, 2);
        // Every score source hangs directly under the node with Pt 3200.
        EXPECT_EQ(r.fpt, 3200);
        CellDocument doc;
        open(r, doc);
        for (const QString& area : source.areas) {
            int c1, r1, c2, r2;
            ASSERT_EQ(
                doc.LabelToArea(area.contains(':') ? area : area + ":" + area, c1, r1, c2, r2), 1);
            for (int c = c1; c <= c2; ++c) {
                for (int row = r1; row <= r2; ++row)
                    EXPECT_FALSE(isLabel(doc, c, row)) << doc.CellToLabel(c, row).toStdString();
            }
            // The cell above each area is a label: the areas are the forms' own columns.
            EXPECT_TRUE(r1 == 0 || isLabel(doc, c1, r1 - 1)) << area.toStdString();
        }
    }
    CellDocument summary;
    // Collects every Type value bound by notes on the summary's first sheet. Cells without a note
    // add an empty string, which equals no score name.
    open(find(all, 3209), summary);
    QSet<QString> bound;
    for (int c = 0; c < summary.GetCols(0); ++c) {
        for (int row = 0; row < summary.GetRows(0); ++row)
            bound.insert(NameValueList::fromText(summary.GetCellNote(c, row, 0)).value("Type"));
    }
    for (const QString& score : kScores)
        EXPECT_TRUE(bound.contains(score)) << score.toStdString();
    // The total adds the scores once the bound cells are filled.
    int col = 0;
    int row = 0;
    // LabelToCell gives zero-based positions: D13 is column 3, row 12. Rows 5 to 11 of column 3
    // are D6 to D12, so seven cells of 10 must total 70 after CalculateAll.
    ASSERT_EQ(summary.LabelToCell("D13", col, row), 1);
    EXPECT_EQ(summary.GetCellFormula(col, row, 0), "=SUM(D6:D12)");
    for (int r = 5; r <= 11; ++r)
        summary.SetCellString(3, r, 0, "10");
    summary.CalculateAll();
    EXPECT_EQ(summary.GetCellString(col, row, 0), "70");
}

TEST_F(InstalledLibrary, SummarySheetsAndLotsCarryTheLabelsTheSummariesRead)
{
    const QList<Record> all = records("tolvane.DB");
    // Each summary kind is recognised by a marker in its title. Its header row must contain the
    // listed column headings, and each count label must have a value cell to its right.
    const struct
    {
        const char* marker;
        QStringList columns;
        QStringList counts;
    } kinds[] = {
        {"_统表3",
         {"检验批名称", "检验批容量", "部位/区段", "施工单位检查结果", "监理单位验收结论"},
         {"检验批数量"}},
        {"_统表2",
         {"分项工程名称", "检验批数量", "施工单位检查结果", "监理单位验收结论"},
         {"分项工程数量"}},
        {"_统表1",
         {"子分部工程名称", "分项工程名称", "检验批数量", "施工单位检查结果", "监理单位验收结论"},
         {"分项工程数量", "子分部工程数量"}},
    };
    int lots = 0;
    for (const Record& r : all) {
        if (r.type != 2)
            continue;
        SCOPED_TRACE(r.title.toStdString());
        CellDocument doc;
        // Titles containing the lot word are lot forms. Only their four labelled values are
        // checked, and continue keeps them out of the summary kinds.
        if (r.title.contains("检验批")) {
            ++lots;
            open(r, doc);
            for (const char* label :
                 {"检验批容量", "检验批部位", "施工单位检查结果", "监理单位验收结论"})
                EXPECT_TRUE(hasValueRightOf(doc, QString::fromUtf8(label))) << label;
            continue;
        }
        for (const auto& kind : kinds) {
            if (!r.title.contains(QString::fromUtf8(kind.marker)))
                continue;
            open(r, doc);
            int headerRow = -1;
            QStringList header;
            // If the header word appears more than once, the last match scanned sets headerRow:
            // the rightmost column, and its lowest row.
            for (int c = 0; c < doc.GetCols(0); ++c) {
                for (int row = 0; row < doc.GetRows(0); ++row) {
                    if (doc.GetCellString(c, row, 0) == "序号")
                        headerRow = row;
                }
            }
            ASSERT_GE(headerRow, 0);
            // The header is read across every column of that row, so a heading spanning merged
            // cells is found once in its top-left cell.
            for (int c = 0; c < doc.GetCols(0); ++c)
                header << doc.GetCellString(c, headerRow, 0);
            for (const QString& column : kind.columns)
                EXPECT_TRUE(header.contains(column)) << column.toStdString();
            for (const QString& count : kind.counts)
                EXPECT_TRUE(hasValueRightOf(doc, count)) << count.toStdString();
        }
    }
    EXPECT_GE(lots, 20);
}

// The summaries read the siblings that follow a "_统表" node; each kind finds its sources.
TEST_F(InstalledLibrary, SummaryNodesAreFollowedByWhatTheySummarize)
{
    const QList<Record> all = records("tolvane.DB");
    // Returns the direct children of pt. Because all is sorted, they come in Pt order.
    auto children = [&](double pt) {
        QList<Record> result;
        for (const Record& r : all) {
            if (r.fpt == pt)
                result << r;
        }
        return result;
    };
    // Drops the siblings up to and including the node itself, leaving those with a larger Pt, in
    // order.
    auto following = [&](const Record& node) {
        QList<Record> siblings = children(node.fpt);
        while (!siblings.isEmpty() && siblings.first().pt <= node.pt)
            siblings.removeFirst();
        return siblings;
    };
    int summaries = 0;
    for (const Record& node : all) {
        if (!node.title.contains("_统表"))
            continue;
        ++summaries;
        SCOPED_TRACE(node.title.toStdString());
        int sources = 0;
        for (const Record& s : following(node)) {
            // A level-3 summary counts the following siblings whose titles contain either of the
            // two source words.
            if (node.title.contains("_统表3")) {
                sources += s.title.contains("检验批") || s.title.contains("检测记录");
            } else if (node.title.contains("_统表2")) {
                for (const Record& e : children(s.pt))
                    sources += e.title.contains("_统表3");
            } else {
                // Every other summary title, including level 1, requires each following sibling to
                // open with an acceptance node. Level-3 summaries are counted only under the
                // acceptance nodes after the first.
                const QList<Record> inner = children(s.pt);
                // An ASSERT in the test body ends the whole test at the first following sibling
                // without children.
                ASSERT_FALSE(inner.isEmpty());
                EXPECT_TRUE(inner.first().title.contains("工程质量验收"));
                for (const Record& g : inner.mid(1)) {
                    if (!g.title.contains("工程质量验收"))
                        continue;
                    for (const Record& h : children(g.pt))
                        sources += h.title.contains("_统表3");
                }
            }
        }
        EXPECT_GE(sources, 1);
    }
    EXPECT_GE(summaries, 10);
}

TEST_F(InstalledLibrary, ContentListOpensWithoutPassword)
{
    CellDocument doc;
    // Opened with an empty password, unlike the templates.
    ASSERT_EQ(doc.OpenFile(QDir(lib()).filePath("ContentList.cll"), QString()), 1);
    const int rows = doc.GetRows(0);
    ASSERT_GE(rows, 3);
    // Heading rows, then the first entry's row and the trailing row; entries fill columns
    // 1 to 3.
    EXPECT_EQ(doc.GetCellString(1, rows - 3, 0), "序号");
    EXPECT_EQ(doc.GetCellString(3, rows - 3, 0), "名称");
    EXPECT_FALSE(isLabel(doc, 3, rows - 2));
}

TEST_F(InstalledLibrary, SmallTablesAreFilled)
{
    Table tips(lib(), "tips.db");
    tips.SetIndexFieldNames("Sn");
    tips.Open();
    EXPECT_GE(tips.RecordCount(), 20);
    // Sn must run 1, 2, 3 and on without gaps, in index order.
    int sn = 0;
    for (tips.First(); !tips.Eof(); tips.Next()) {
        EXPECT_EQ(tips.FieldByName("Sn").AsInteger(), ++sn);
        EXPECT_FALSE(tips.FieldByName("Title").AsString().isEmpty());
        EXPECT_FALSE(tips.FieldByName("Content").AsString().isEmpty());
    }

    Table remarks(lib(), "remark.db");
    remarks.Open();
    QSet<qint64> types;
    for (remarks.First(); !remarks.Eof(); remarks.Next()) {
        types.insert(remarks.FieldByName("type").AsInteger());
        const QString verdict = remarks.FieldByName("qualified").AsString();
        // Each remark's verdict must be one of the three listed strings.
        EXPECT_TRUE(verdict == "合格" || verdict == "不合格" || verdict == "/");
    }
    // Both remark types must occur, and no other type may.
    EXPECT_EQ(types, (QSet<qint64>{1, 2}));

    // Specific remarks and cell samples name writable cells of their templates.
    const QList<Record> all = records("tolvane.DB");
    // Reopens the template on every call. The named cell is checked on sheet 0 only and must not
    // be a label.
    auto expectWritable = [&](double templatePt, int col, int row) {
        CellDocument doc;
        open(find(all, templatePt), doc);
        EXPECT_FALSE(isLabel(doc, col, row))
            << templatePt << " " << doc.CellToLabel(col, row).toStdString();
    };
    for (remarks.First(); !remarks.Eof(); remarks.Next()) {
        // Only type-2 remarks name a template cell, through templatePt, col and row.
        if (remarks.FieldByName("type").AsInteger() == 2)
            expectWritable(remarks.FieldByName("templatePt").AsFloat(),
                           int(remarks.FieldByName("col").AsInteger()),
                           int(remarks.FieldByName("row").AsInteger()));
    }

    Table index(lib(), "CellSampleIndex.db");
    index.Open();
    Table samples(lib(), "CellSample.db");
    samples.SetIndexFieldNames("SampleId");
    samples.Open();
    EXPECT_GE(index.RecordCount(), 3);
    for (index.First(); !index.Eof(); index.Next()) {
        // FindKey searches the SampleId index set above, so every index row must point to an
        // existing sample.
        EXPECT_TRUE(samples.FindKey(double(index.FieldByName("SampleId").AsInteger())));
        expectWritable(index.FieldByName("TemplateId").AsFloat(),
                       int(index.FieldByName("Col").AsInteger()),
                       int(index.FieldByName("Row").AsInteger()));
    }

    Table sys(lib(), "SysSample.db");
    sys.Open();
    EXPECT_GE(sys.RecordCount(), 1);
    for (sys.First(); !sys.Eof(); sys.Next()) {
        CellDocument doc;
        // Sample files are opened with the templates' password, and only a successful open is
        // checked.
        EXPECT_EQ(doc.OpenFile(
                      QDir(lib()).filePath(sys.FieldByName("SampleFileName").AsString() + ".cll"),
                      libraryPassword()),
                  1);
    }
    Table user(lib(), "UserSample.db");
    user.Open();
    // The user table ships empty but must already have its columns.
    EXPECT_EQ(user.RecordCount(), 0);
    for (const char* field : {"Id", "TemplateId", "SampleId", "SampleFileName"})
        EXPECT_TRUE(user.FindField(QString::fromLatin1(field)).has_value()) << field;

    Table docs(lib(), "sysdoc.db");
    docs.Open();
    EXPECT_GE(docs.RecordCount(), 5);
    EXPECT_TRUE(docs.FindField("title").has_value());
    EXPECT_TRUE(docs.FindField("Content").has_value());
}

TEST_F(InstalledLibrary, MarkPicturesPlayInRisingDepth)
{
    for (const char* mark : {"circle", "sanjiao"}) {
        // Starts above any channel value, so depth 1 always passes the darkness comparison.
        int lastRed = 256;
        for (int depth = 1; depth <= 5; ++depth) {
            const QString path =
                QDir(TestEnvironment::programDir())
                    .filePath(
                        QStringLiteral("img/%1%2.wmf").arg(QString::fromLatin1(mark)).arg(depth));
            const Picture picture = Picture::fromFile(path);
            ASSERT_FALSE(picture.isNull()) << path.toStdString();
            // Each picture is rendered at 32x32 on white, and its darkest pixel by lightness
            // stands for the mark's color.
            const QImage image = picture.toImage(QSize(32, 32), Qt::white);
            QColor darkest = Qt::white;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.lightness() < darkest.lightness())
                        darkest = c;
                }
            }
            // A lightness under 240 means at least one pixel was visibly drawn.
            EXPECT_LT(darkest.lightness(), 240) << path.toStdString() << " draws nothing";
            EXPECT_GT(darkest.red(), darkest.green()) << path.toStdString();
            // The red component must not rise from one depth to the next. For example, red 200 at
            // depth 2 allows at most 200 at depth 3.
            EXPECT_LE(darkest.red(), lastRed) << "depth " << depth << " is not darker";
            lastRed = darkest.red();
        }
    }
}

TEST_F(InstalledLibrary, IconsDraw)
{
    const QDir icons(QDir(TestEnvironment::programDir()).filePath("img/icons"));
    // Only SVG files count. At least 12 must be present, and each must report a 16x16 size.
    const QStringList names = icons.entryList({"*.svg"});
    EXPECT_GE(names.size(), 12);
    for (const QString& name : names) {
        const Picture icon = Picture::fromFile(icons.filePath(name));
        EXPECT_FALSE(icon.isNull()) << name.toStdString();
        EXPECT_EQ(icon.size(), QSizeF(16, 16)) << name.toStdString();
    }
}

// Each form prints on one sheet of its paper at 100 %, between its own margins and with the
// binding margin of a whole-worksheet print.
TEST_F(InstalledLibrary, EveryFormFitsOnePage)
{
    for (const Record& r : forms()) {
        CellDocument doc;
        open(r, doc);
        EXPECT_DOUBLE_EQ(doc.PrintGetScale(), 1.0) << r.fileName.toStdString();
        // A4 at 96 dpi is 794 x 1123 pixels, swapped to landscape when the orientation value is 1.
        const QSizeF a4 = doc.PrintGetOrient() == 1 ? QSizeF(1123, 794) : QSizeF(794, 1123);
        CellPrintSetup bound = doc.printSetup();
        // A second setup adds a binding margin of 150 on the left, so each form is laid out twice:
        // once with its own margins and once with the binding margin.
        PrintMargins::apply(bound, PrintMargins::bindingLeft(bound.margins, 150));
        for (const CellPrintSetup& setup : {doc.printSetup(), bound}) {
            CellPageEngine engine(doc);
            engine.setScope(CellPrintScope::allSheets());
            CellPrintSetup full = setup;
            // Scale is set to 1.0 on the copy, so the layout uses the form at its natural size.
            full.scale = 1.0;
            engine.setSetup(full);
            engine.layout(a4, 96);
            // One page per sheet is expected. A sheet that spills onto a second page raises the
            // count.
            EXPECT_EQ(engine.pageCount(), doc.GetTotalSheets())
                << r.fileName.toStdString() << " left margin " << setup.margins[0];
        }
    }
}

// Every line of a label is as wide as its cell or narrower, in the font it is painted in.
TEST_F(InstalledLibrary, LabelLinesFitTheirCells)
{
    for (const Record& r : forms()) {
        CellDocument doc;
        open(r, doc);
        for (int sheet = 0; sheet < doc.GetTotalSheets(); ++sheet) {
            const CellSheet* s = doc.sheet(sheet);
            for (const auto& [key, cell] : s->cells()) {
                const int col = CellSheet::colOf(key);
                const int row = CellSheet::rowOf(key);
                // Value cells and labels with textStyle 2 are not measured.
                if (!isLabel(doc, col, row, sheet) || cell.style.textStyle == 2)
                    continue;
                const QString text = doc.GetCellString(col, row, sheet);
                if (text.isEmpty())
                    continue;
                int c1, r1, c2, r2;
                doc.GetMergeRange(col, row, sheet, c1, r1, c2, r2);
                // Only the top-left cell of a merged range is measured, once for the whole range.
                if (c1 != col || r1 != row)
                    continue;
                double width = 0;
                // The available width is the sum of the widths of the merged columns.
                for (int c = c1; c <= c2; ++c)
                    width += s->colWidth(c);
                // The metrics use the font the cell is painted in, at scale 1.0.
                const QFontMetricsF metrics(CellPainter::fontOf(doc, cell.style, 1.0));
                for (const QString& line : text.split(QRegularExpression("\\r\\n|\\n")))
                    EXPECT_LE(metrics.horizontalAdvance(line) + 4, width + 0.5)
                        << r.fileName.toStdString() << " "
                        << doc.CellToLabel(col, row).toStdString() << " \"" << line.toStdString()
                        << "\"";
            }
        }
    }
}

// A lot form and the sub-item summary printed to PDF: the text can be found again, in
// embedded fonts with Unicode maps, never as Kangxi radicals.
TEST_F(InstalledLibrary, PrintedFormsAreSearchable)
{
    const QList<Record> all = records("tolvane.DB");
    std::vector<CellPrintJob::Document> documents;
    // The two forms are found by file name. An unmatched name leaves an unopened document, which
    // the ASSERT below reports.
    for (const QString& name : {QStringLiteral("dq_pdg"), QStringLiteral("tj_tb3")}) {
        auto doc = std::make_shared<CellDocument>();
        for (const Record& r : all) {
            if (r.fileName == name) {
                open(r, *doc);
                break;
            }
        }
        // A document with at most one column is treated as never opened.
        ASSERT_GT(doc->GetCols(0), 1) << name.toStdString();
        // Read-only cells get a white fill so the printed PDF shows no shading behind their text.
        doc->SetProperty(CellBook::RdonlyCellColor, 0xFFFFFF);
        documents.push_back(CellPrintJob::documentOf(doc, CellPrintScope::allSheets()));
    }
    CellPrintJob job(documents);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("forms.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_EQ(job.print(printer), CellPrintJob::Status::Printed);
    // Two one-page documents must give exactly two pages.
    EXPECT_EQ(PdfTools::pages(pdf), 2) << "a form ran onto a second page";
    const QString text = PdfTools::text(pdf);
    for (const char* word : {"工程名称", "施工单位", "检验批", "项目负责人", "分项工程"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    int radicals = 0;
    // Counts characters in the Kangxi radicals block, U+2F00 to U+2FDF. The extracted text must
    // contain none.
    for (const QChar c : text)
        radicals += c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF;
    EXPECT_EQ(radicals, 0) << text.toStdString();
    // Skips the two heading lines of the font listing.
    const QStringList fonts = PdfTools::fonts(pdf).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7) << line.toStdString();
        // name type... emb sub uni object id
        EXPECT_EQ(columns[columns.size() - 5], "yes") << "not embedded: " << line.toStdString();
        EXPECT_EQ(columns[columns.size() - 3], "yes") << "no Unicode map: " << line.toStdString();
    }

    // The lot form as it prints, for a person to look at.
    CellPageEngine engine(*documents[0].document);
    // Only the first sheet of the lot form is painted, onto a white A4 image at 96 dpi.
    engine.setScope(CellPrintScope::oneSheet(0));
    engine.layout(QSizeF(794, 1123), 96);
    QImage page(794, 1123, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    engine.paintPage(painter, 0);
    painter.end();
    EXPECT_TRUE(page.save(QDir(TestEnvironment::outputDir()).filePath("library-lot-form.png")));
}

// Three templates painted by the page engine, side by side, for a person to look at.
TEST_F(InstalledLibrary, ScreenshotOfThreeTemplates)
{
    const QList<Record> all = records("tolvane.DB");
    // Keys of the three templates shown from left to right. find() reports any that are missing.
    const double shown[] = {3065, 3061, 3209};
    const QSize page(794, 1123);
    QImage sheet(page.width() * 3, page.height(), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < 3; ++i) {
        CellDocument doc;
        open(find(all, shown[i]), doc);
        CellPageEngine engine(doc);
        engine.setScope(CellPrintScope::oneSheet(0));
        engine.layout(QSizeF(page), 96);
        ASSERT_GE(engine.pageCount(), 1);
        painter.save();
        // Each template is shifted right by one page width and clipped, so a wide template cannot
        // paint over its neighbour. save and restore keep the shift from piling up.
        painter.translate(page.width() * i, 0);
        painter.setClipRect(QRect(QPoint(0, 0), page));
        engine.paintPage(painter, 0);
        painter.restore();
        painter.setPen(Qt::gray);
        // A gray frame one pixel inside each page marks the page boundaries in the image.
        painter.drawRect(QRect(QPoint(page.width() * i, 0), page - QSize(1, 1)));
    }
    painter.end();
    int ink = 0;
    // Samples every third pixel both ways. At 2382 x 1123 that is 794 x 375 samples, and more than
    // 2000 of them must be darker than mid-gray.
    for (int y = 0; y < sheet.height(); y += 3) {
        for (int x = 0; x < sheet.width(); x += 3)
            ink += qGray(sheet.pixel(x, y)) < 128;
    }
    EXPECT_GT(ink, 2000) << "the pages are nearly empty";
    const QString path = QDir(TestEnvironment::outputDir()).filePath("library-templates.png");
    EXPECT_TRUE(sheet.save(path));
}
