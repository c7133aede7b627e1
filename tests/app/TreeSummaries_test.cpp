// Summaries through the tree's "汇总(&H)" on a project made from the installed library's
// 主体结构 chain: inspection lots, sub-items and sub-divisions.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "core/CellFilePassword.h"
#include "core/CellNoteProps.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "navigator/SummaryBuilder.h"
#include "navigator/TformContent.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "support/ButtonTexts.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"
#include "worksheet/TformMultiCellRemark.h"

#include <QAction>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

// Titles of the template nodes in the library's 主体结构 chain. addSheet uses each one both as the
// parent node to find and as the title of the sheet it adds.
const QString rebarSummary = QStringLiteral("钢筋分项工程质量验收记录_统表3");
const QString subItemSummary = QStringLiteral("混凝土结构子分部工程质量验收记录_统表2");
const QString divisionSummary = QStringLiteral("主体结构分部工程质量验收记录_统表1");

// The cell right of the merged range of the first cell labelled label on sheet.
std::optional<Spot> valueCellOf(const CellDocument& doc, const QString& label, int sheet = 0)
{
    // Searches column by column, then row by row, so "first" means the leftmost column and, within
    // it, the topmost row. Labels are compared after StripBlanks, so a label typed with spaces
    // still matches.
    for (int c = 0; c < doc.GetCols(sheet); ++c) {
        for (int r = 0; r < doc.GetRows(sheet); ++r) {
            if (SummaryBuilder::StripBlanks(doc.GetCellString(c, r, sheet)) != label)
                continue;
            // The range starts as the cell itself. For a single cell, c2 + 1 is then simply the
            // next column. For a label merged over columns 2–4 and rows 5–6, the result is Spot{5,
            // 5}.
            int c1 = c, r1 = r, c2 = c, r2 = r;
            doc.GetMergeRange(c, r, sheet, c1, r1, c2, r2);
            return Spot{c2 + 1, r1};
        }
    }
    return std::nullopt;
}

// Writes value right of the merged range of the first cell labelled label.
void setLabelValue(CellDocument& doc, const QString& label, const QString& value)
{
    // Writes on sheet 0 only. A missing label records a non-fatal failure, and the test goes on
    // with the other values.
    if (const std::optional<Spot> at = valueCellOf(doc, label))
        doc.S(at->col, at->row, 0, value);
    else
        ADD_FAILURE() << "no label " << label.toStdString();
}

// The cell right of the label's merged range on sheet.
QString valueRightOf(const CellDocument& doc, const QString& label, int sheet = 0)
{
    const std::optional<Spot> at = valueCellOf(doc, label, sheet);
    // "(none)" keeps a missing label apart from a value cell that is present but empty, which some
    // checks expect.
    return at ? doc.GetCellString(at->col, at->row, sheet) : QStringLiteral("(none)");
}

// The column of a header label and the first data row below "序号".
struct Table2D
{
    // Stays -1 when no row starts with 序号, which is why the tests assert firstRow > 0 before
    // indexing rows.
    int firstRow = -1;
    std::map<QString, int> cols;
};

Table2D headerOf(const CellDocument& doc)
{
    Table2D t;
    // Stops at the first row whose column 0 reads 序号. Every cell of that row is keyed by its
    // stripped text. If two header cells read the same, the later, rightmost column wins.
    for (int r = 0; r < doc.GetRows(0) && t.firstRow < 0; ++r) {
        if (SummaryBuilder::StripBlanks(doc.GetCellString(0, r, 0)) != QStringLiteral("序号"))
            continue;
        t.firstRow = r + 1;
        for (int c = 0; c < doc.GetCols(0); ++c)
            t.cols[SummaryBuilder::StripBlanks(doc.GetCellString(c, r, 0))] = c;
    }
    return t;
}

// Each test begins from a new project made from the tj library, so sheets added by one test never
// reach another.
class TreeSummaries : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(newProject(*program->content, tj));
        project = program->content->ActiveProject();
        ASSERT_NE(project, nullptr);
    }

    QTreeWidgetItem* findNode(const QString& title)
    {
        return ::findNode(project->TreeView(), title);
    }

    double keyOf(const QString& title)
    {
        // A missing title fails the test softly and yields -1. A sheet added under it then has a
        // parent key that no node has.
        QTreeWidgetItem* node = findNode(title);
        EXPECT_NE(node, nullptr) << title.toStdString();
        return node ? GetNodeRec(node).Pt : -1;
    }

    // A worksheet below the template node titled under, made from library file, with the
    // labelled values filled in.
    double addSheet(const QString& under, const QString& file, const QString& title,
                    const std::map<QString, QString>& values = {}, bool deleted = false,
                    const std::function<void(CellDocument&)>& edit = {})
    {
        const double parent = keyOf(under);
        // Keys run 100001, 100002, … as sheets are added within a test. The same counter names the
        // files S1, S2, …, so a key and its file match.
        const double pt = 100000 + ++added;
        CellDocument doc;
        // The form is read from the application's template library. OpenFile returns 1 on success.
        EXPECT_EQ(doc.OpenFile(GetAppDir() + templateLibDir + QLatin1Char('/') + file +
                                   QStringLiteral(".cll"),
                               GetBuiltInCellPassword()),
                  1);
        for (const auto& [label, value] : values)
            setLabelValue(doc, label, value);
        // The edit runs after the labelled values are written and before saving, so it sees them
        // and can overwrite them.
        if (edit)
            edit(doc);
        const QString base = QStringLiteral("S%1").arg(added);
        // The file is saved in the project's work directory as S<n>.cll. The record's FileName
        // keeps only the base, S<n>.
        EXPECT_EQ(doc.SaveFile(project->GetWorkDir() + base + QStringLiteral(".cll"), 0), 1);
        Table& table = *project->table;
        // This record is what links the sheet into the tree. Fpt and OriginPt both hold the
        // template node's key. Deleted lets a test add a lot that summaries must skip: addLot(99,
        // true) leaves the count at 14.
        table.SetFiltered(false);
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(pt);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(parent);
        table.FieldByName(QStringLiteral("OriginPt")).SetFloat(parent);
        table.FieldByName(QStringLiteral("Title")).SetString(title);
        table.FieldByName(QStringLiteral("FileName")).SetString(base);
        table.FieldByName(QStringLiteral("Type")).SetInteger(0);
        table.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
        table.FieldByName(QStringLiteral("Deleted")).SetBoolean(deleted);
        // Only the table changes here; the tree is not rebuilt. openInTree and summarize call
        // BuildTree before searching for the new key.
        table.Post();
        return pt;
    }

    // Lot k gets capacity "k件", place "k层" and conclusion 合格. For example, lot 2 gives 2层, which
    // the summary shows in its second data row.
    double addLot(int k, bool deleted = false)
    {
        return addSheet(lotTemplate, QStringLiteral("tj_mbaz"), QStringLiteral("模板%1").arg(k),
                        {{QStringLiteral("检验批容量"), QStringLiteral("%1件").arg(k)},
                         {QStringLiteral("检验批部位"), QStringLiteral("%1层").arg(k)},
                         {QStringLiteral("监理单位验收结论"), QStringLiteral("合格")}},
                        deleted);
    }

    // The first cell of sheet 0 bound to the property name.
    static std::optional<Spot> boundTo(CellDocument& doc, const QString& name)
    {
        // Takes the first note on sheet 0 whose text contains "Type=" followed by the property
        // name, in the order notesOf gives them. Returns nullopt when no cell is bound.
        for (const auto& [at, note] : notesOf(doc))
            if (note.contains(QStringLiteral("Type=") + name))
                return at;
        return std::nullopt;
    }

    // Opens the worksheet with 编辑 in the tree; its window.
    TformDocument* openInTree(double pt)
    {
        // The tree is rebuilt so that records appended since are shown. The last node with the key
        // becomes current, and 编辑 opens it. The window is then found by pt among the project's
        // documents. Returns nullptr if none matches.
        project->BuildTree();
        project->TreeView()->expandAll();
        for (QTreeWidgetItemIterator it(project->TreeView()); *it; ++it) {
            if (GetNodeRec(*it).Pt == pt)
                project->TreeView()->setCurrentItem(*it);
        }
        program->content->mnuEditDocClick();
        for (const auto& window : project->Documents()) {
            if (auto* document = qobject_cast<TformDocument*>(window.data());
                document && document->pt == pt)
                return document;
        }
        return nullptr;
    }

    void activate(TformDocument* window)
    {
        // The sub-window becomes the active one and its grid gets focus. The main window's zoom
        // and undo actions triggered afterwards are meant for this worksheet.
        program->main->mdiArea->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        window->docCell->setFocus();
    }

    // Runs 汇总 on the worksheet and returns its window.
    TformDocument* summarize(double pt)
    {
        // Finds the node the same way openInTree does. If no node has the key, the failure is
        // recorded and nullptr is returned before any menu is touched.
        project->BuildTree();
        QTreeWidget* tree = project->TreeView();
        tree->expandAll();
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (GetNodeRec(*it).Pt == pt)
                node = *it;
        }
        if (!node) {
            ADD_FAILURE() << "no node " << pt;
            return nullptr;
        }
        tree->setCurrentItem(node);
        // The popup handler prepares the tree's menu for the current node. The visibility check
        // confirms that 汇总 is offered for this node before it is triggered.
        program->content->projectPopupPopup();
        EXPECT_TRUE(program->content->mnuGenerateSummary->isVisible());
        program->content->mnuGenerateSummary->trigger();
        // A window that is already open for the key is returned again. The second summary in the
        // lots test relies on this.
        for (const auto& window : project->Documents()) {
            if (auto* document = qobject_cast<TformDocument*>(window.data());
                document && document->pt == pt)
                return document;
        }
        ADD_FAILURE() << "no window for " << pt;
        return nullptr;
    }

    // Set in SetUp to the new project; every helper works on its tree, table and work directory.
    ProjectFile* project = nullptr;
    // Counts the sheets this fixture added. It is the basis of both keys and file names.
    int added = 0;
};

TEST_F(TreeSummaries, InspectionLotsFillRowsCountsAndSheets)
{
    // An old text in the first row must be emptied when there is no lot.
    const double rebar = addSheet(rebarSummary, QStringLiteral("tj_tb3"), rebarSummary, {}, false,
                                  [](CellDocument& doc) {
                                      const Table2D t = headerOf(doc);
                                      doc.S(0, t.firstRow, 0, QStringLiteral("旧"));
                                  });
    const double summary = addSheet(lotSummary, QStringLiteral("tj_tb3"), lotSummary);
    // Fourteen live lots, plus lot 99 marked deleted. A count of 14, not 15, shows the deleted
    // record is left out.
    for (int k = 1; k <= 14; ++k)
        addLot(k);
    addLot(99, true);

    // No lots hang under the rebar node, so its count is 0. The old text in the first row must go,
    // and the window counts as modified because the summary changed it.
    TformDocument* empty = summarize(rebar);
    ASSERT_NE(empty, nullptr);
    {
        const CellDocument& doc = *empty->docCell->document();
        EXPECT_EQ(doc.GetTotalSheets(), 1);
        EXPECT_EQ(valueRightOf(doc, QStringLiteral("检验批数量")), QStringLiteral("0"));
        EXPECT_EQ(doc.GetCellString(0, headerOf(doc).firstRow, 0), QString());
        EXPECT_TRUE(empty->IsModified());
    }

    TformDocument* window = summarize(summary);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsModified());
    const CellDocument& doc = *window->docCell->document();
    const Table2D t = headerOf(doc);
    ASSERT_GT(t.firstRow, 0);
    EXPECT_EQ(doc.GetTotalSheets(), 1);
    // Fourteen lots give rows firstRow to firstRow+13. The last of them is numbered 14, and the
    // row after it stays empty.
    EXPECT_EQ(valueRightOf(doc, QStringLiteral("检验批数量")), QStringLiteral("14"));
    EXPECT_EQ(doc.GetCellString(0, t.firstRow + 13, 0), QStringLiteral("14"));
    EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("检验批名称")), t.firstRow, 0),
              QStringLiteral("模板安装"));
    EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("检验批容量")), t.firstRow, 0),
              QStringLiteral("1件"));
    // The second lot's place, 2层, lands in the second data row, so rows follow the lots' order.
    EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("部位/区段")), t.firstRow + 1, 0),
              QStringLiteral("2层"));
    EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("监理单位验收结论")), t.firstRow, 0),
              QStringLiteral("合格"));
    // The blank result does not take the label "专业工长" below it.
    EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("施工单位检查结果")), t.firstRow, 0),
              QString());
    EXPECT_EQ(doc.GetCellString(0, t.firstRow + 14, 0), QString());

    // The fifteenth lot needs a second sheet from the template; the open window is reused.
    addLot(15);
    // With 15 lots the summary grows a second sheet, labelled 第2页. The same window comes back and
    // now holds the fifteenth number.
    ASSERT_EQ(summarize(summary), window);
    EXPECT_EQ(doc.GetTotalSheets(), 2);
    EXPECT_EQ(doc.GetSheetLabel(1), QStringLiteral("第2页"));
    EXPECT_EQ(valueRightOf(doc, QStringLiteral("检验批数量")), QStringLiteral("15"));
    EXPECT_EQ(doc.GetCellString(0, t.firstRow + 14, 0), QStringLiteral("15"));
    EXPECT_EQ(doc.GetCellString(0, t.firstRow, 1), QString());
    // Its labels are read-only as the template's cells are.
    EXPECT_EQ(doc.GetCellInput(0, t.firstRow - 1, 1), 5);

    // The summary is one step: undo takes back its sheet, count and rows together, also after
    // the tree was built anew under the open window.
    window->actionUndo->trigger();
    EXPECT_EQ(doc.GetTotalSheets(), 1);
    EXPECT_EQ(valueRightOf(doc, QStringLiteral("检验批数量")), QStringLiteral("14"));
    EXPECT_EQ(doc.GetCellString(0, t.firstRow + 14, 0), QString());
    window->actionRedo->trigger();
    EXPECT_EQ(doc.GetTotalSheets(), 2);
    EXPECT_EQ(valueRightOf(doc, QStringLiteral("检验批数量")), QStringLiteral("15"));
    EXPECT_EQ(doc.GetCellString(0, t.firstRow + 14, 0), QStringLiteral("15"));
}

// Under the division go 3 formwork, 3 rebar, 1 brick and 1 infill item summary: 8 items in 2
// sub-divisions, concrete and masonry. Row firstRow+2 is the third formwork sheet, with 3 lots.
// Row firstRow+6 starts the masonry rows.
TEST_F(TreeSummaries, SubDivisionsThenSubItemsFromTheLotSummaries)
{
    const double division = addSheet(divisionSummary, QStringLiteral("tj_tb1"), divisionSummary);
    const double subItems = addSheet(subItemSummary, QStringLiteral("tj_tb2"), subItemSummary);
    const auto itemSheet = [&](const QString& under, int lots) {
        addSheet(under, QStringLiteral("tj_tb3"), under,
                 {{QStringLiteral("检验批数量"), QString::number(lots)},
                  {QStringLiteral("施工单位检查结果"), QStringLiteral("符合要求")}});
    };
    for (int k = 0; k < 3; ++k)
        itemSheet(lotSummary, k + 1);
    for (int k = 0; k < 3; ++k)
        itemSheet(rebarSummary, 10);
    itemSheet(QStringLiteral("砖砌体分项工程质量验收记录_统表3"), 4);
    itemSheet(QStringLiteral("填充墙砌体分项工程质量验收记录_统表3"), 5);

    TformDocument* window = summarize(division);
    ASSERT_NE(window, nullptr);
    {
        const CellDocument& doc = *window->docCell->document();
        const Table2D t = headerOf(doc);
        EXPECT_EQ(doc.GetTotalSheets(), 2);
        EXPECT_EQ(valueRightOf(doc, QStringLiteral("分项工程数量")), QStringLiteral("8"));
        EXPECT_EQ(valueRightOf(doc, QStringLiteral("子分部工程数量")), QStringLiteral("2"));
        EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("子分部工程名称")), t.firstRow, 0),
                  QStringLiteral("混凝土结构子分部"));
        EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("分项工程名称")), t.firstRow, 0),
                  QStringLiteral("模板分项"));
        EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("检验批数量")), t.firstRow + 2, 0),
                  QStringLiteral("3"));
        EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("施工单位检查结果")), t.firstRow, 0),
                  QStringLiteral("符合要求"));
        EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("子分部工程名称")), t.firstRow + 6, 0),
                  QStringLiteral("砌体结构子分部"));
        EXPECT_EQ(doc.GetCellString(0, t.firstRow, 1), QString());
    }

    // Four concrete item sheets are added, 2 lots each. The concrete sub-division then has 3
    // formwork, 3 rebar and 4 concrete items, 10 in all. The masonry items stay out. Row
    // firstRow+3 is the first rebar row, after the three formwork rows.
    for (int k = 0; k < 4; ++k)
        itemSheet(QStringLiteral("混凝土分项工程质量验收记录_统表3"), 2);
    TformDocument* items = summarize(subItems);
    ASSERT_NE(items, nullptr);
    const CellDocument& doc = *items->docCell->document();
    const Table2D t = headerOf(doc);
    EXPECT_EQ(doc.GetTotalSheets(), 2);
    EXPECT_EQ(valueRightOf(doc, QStringLiteral("分项工程数量")), QStringLiteral("10"));
    EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("分项工程名称")), t.firstRow + 3, 0),
              QStringLiteral("钢筋分项"));
    EXPECT_EQ(doc.GetCellString(0, t.firstRow, 1), QString());
}

TEST_F(TreeSummaries, AnUndoneSummaryOfNewPagesKeepsWhatWasWrittenSince)
{
    const double summary = addSheet(lotSummary, QStringLiteral("tj_tb3"), lotSummary);
    // Lot 1's key is kept so its window can be opened later for the rename. Fifteen lots in total
    // make the summary take two sheets.
    const double lotKey = addLot(1);
    for (int k = 2; k <= 15; ++k)
        addLot(k);
    const QString name = QStringLiteral("工程名称");
    const QString renamed = QStringLiteral("NEW-2");
    TformDocument* window = summarize(summary);
    ASSERT_NE(window, nullptr);
    CellDocument& doc = docOf(*window);
    ASSERT_EQ(doc.GetTotalSheets(), 2);
    const std::optional<Spot> bound = boundTo(doc, name);
    ASSERT_TRUE(bound);
    const Table2D t = headerOf(doc);
    // The place column in the third data row. The remark set on this cell must survive undo and
    // redo.
    const Spot marked{t.cols.at(QStringLiteral("部位/区段")), t.firstRow + 2};

    // Since the summary: each sheet zoomed, a specific remark set, and the project renamed
    // in a lot's window (是 to the property update).
    activate(window);
    double zoom[2] = {};
    // Sheet 1 is zoomed in twice and sheet 0 once, so their scales differ. Doing sheet 1 first
    // leaves sheet 0 current. zoom[0] != 1.0 shows the zoom really changed.
    for (int s : {1, 0}) {
        doc.SetCurSheet(s);
        for (int k = 0; k <= s; ++k)
            program->main->actionZoomIn->trigger();
        zoom[s] = doc.GetScreenScale(s);
    }
    ASSERT_NE(zoom[0], zoom[1]);
    ASSERT_NE(zoom[0], 1.0);
    focusCell(*window, marked.col, marked.row);
    {
        // The scripted prompt answers the remark dialog that menu command 1500 opens: it fills in
        // 符合要求 and presses OK. The cell's note then carries name 评语.
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            static_cast<TformMultiCellRemark&>(dialog).mmo1->setPlainText(
                QStringLiteral("符合要求"));
            return ScriptedPrompt::click(dialog, ButtonText::ok);
        });
        window->docCellMenuCommand(1500);
    }
    const auto mark = [&] {
        return CellNoteProps::GetCellNoteValue(doc, 0, marked.col, marked.row,
                                               QStringLiteral("name"));
    };
    ASSERT_EQ(mark(), QStringLiteral("评语"));
    TformDocument* lot = openInTree(lotKey);
    ASSERT_NE(lot, nullptr);
    const std::optional<Spot> lotBound = boundTo(docOf(*lot), name);
    ASSERT_TRUE(lotBound);
    {
        // Typing the new name into the lot's bound cell asks whether to update the property;
        // answering 是 renames the project. The summary's bound cell follows, as the next two
        // checks show.
        ScriptedPrompt prompt;
        prompt.pressButton(ButtonText::yes);
        type(*lot, lotBound->col, lotBound->row, renamed);
    }
    ASSERT_EQ(project->GetProperty(name), renamed);
    ASSERT_EQ(doc.GetCellString(bound->col, bound->row, 0), renamed);

    activate(window);
    // Undo takes back the second sheet and the count, which goes back to blank because the sheet
    // was fresh. The rename, the remark and sheet 0's zoom, all made later, stay.
    window->actionUndo->trigger();
    ASSERT_EQ(doc.GetTotalSheets(), 1);
    EXPECT_EQ(valueRightOf(doc, QStringLiteral("检验批数量")), QString());
    EXPECT_EQ(doc.GetCellString(bound->col, bound->row, 0), renamed);
    EXPECT_EQ(mark(), QStringLiteral("评语"));
    EXPECT_DOUBLE_EQ(doc.GetScreenScale(0), zoom[0]);

    // Redo restores both sheets and the count of 15. It again keeps the later rename and remark
    // and the zoom of each sheet.
    window->actionRedo->trigger();
    ASSERT_EQ(doc.GetTotalSheets(), 2);
    EXPECT_EQ(valueRightOf(doc, QStringLiteral("检验批数量")), QStringLiteral("15"));
    EXPECT_EQ(doc.GetCellString(bound->col, bound->row, 0), renamed);
    EXPECT_EQ(mark(), QStringLiteral("评语"));
    EXPECT_DOUBLE_EQ(doc.GetScreenScale(0), zoom[0]);
    EXPECT_DOUBLE_EQ(doc.GetScreenScale(1), zoom[1]);
}

TEST_F(TreeSummaries, AnOpenLotIsReadFromItsWindow)
{
    const double summary = addSheet(lotSummary, QStringLiteral("tj_tb3"), lotSummary);
    const double lot = addLot(1);
    TformDocument* lotWindow = openInTree(lot);
    ASSERT_NE(lotWindow, nullptr);
    // The place is changed only in the open window and never saved. The summary must show 未保存, so
    // it reads this lot from its window rather than from its file.
    setLabelValue(*lotWindow->docCell->document(), QStringLiteral("检验批部位"),
                  QStringLiteral("未保存"));

    TformDocument* window = summarize(summary);
    ASSERT_NE(window, nullptr);
    const CellDocument& doc = *window->docCell->document();
    const Table2D t = headerOf(doc);
    EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("部位/区段")), t.firstRow, 0),
              QStringLiteral("未保存"));
}

// A capacity typed into a lot under the installed settings, which put the sign of a number on a
// line of its own, reaches the summary as the number typed; a place keeps its text.
TEST_F(TreeSummaries, TypedNumbersGoAsTyped)
{
    const double summary = addSheet(lotSummary, QStringLiteral("tj_tb3"), lotSummary);
    const double lot = addLot(1);
    TformDocument* lotWindow = openInTree(lot);
    ASSERT_NE(lotWindow, nullptr);
    CellDocument& lotDoc = *lotWindow->docCell->document();
    // Typed with keys into the cell right of the label; what the cell shows then.
    const auto typeRightOf = [&](const QString& label, const QString& text) {
        const std::optional<Spot> at = valueCellOf(lotDoc, label);
        if (!at)
            return QStringLiteral("(none)");
        type(*lotWindow, at->col, at->row, text);
        return lotDoc.GetCellString(at->col, at->row, 0);
    };
    // Under the installed settings, a typed 50 is shown as "+", a line break, then 50. The summary
    // below must still receive "50" for the capacity, while the place keeps its shown text
    // "+\r\n3.5".
    ASSERT_EQ(typeRightOf(QStringLiteral("检验批容量"), QStringLiteral("50")),
              QStringLiteral("+\r\n50"));
    ASSERT_EQ(typeRightOf(QStringLiteral("检验批部位"), QStringLiteral("+3.5")),
              QStringLiteral("+\r\n3.5"));
    lotWindow->docSaveAction->trigger();

    TformDocument* window = summarize(summary);
    ASSERT_NE(window, nullptr);
    const CellDocument& doc = *window->docCell->document();
    const Table2D t = headerOf(doc);
    EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("检验批容量")), t.firstRow, 0),
              QStringLiteral("50"));
    EXPECT_EQ(doc.GetCellString(t.cols.at(QStringLiteral("部位/区段")), t.firstRow, 0),
              QStringLiteral("+\r\n3.5"));
}

} // namespace
