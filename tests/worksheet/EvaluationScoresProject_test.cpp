/*
 * Builds a password-protected project in a temporary directory, with a PROJ table and tree nodes,
 * fills it with worksheets made from the installed template library, and checks how the seven
 * score properties are gathered. add() opens the library template of a parent key, lets a callback
 * fill it, saves it as W<pt×10>.cll under the project's cell password, appends a PROJ record, and
 * hangs a tree item under one folder per parent. Tests then call EvaluateScores, open windows
 * through ProjectFile::OpenDocument, or save windows, and read the project properties and the
 * summary's bound cells. The main window's active project is a different, unprotected one, and the
 * fixture's ScriptedPrompt fails the test on any message.
 */
#include "../support/ScriptedPrompt.h"
#include "../support/TestEnvironment.h"
#include "app/mainwindow/TformMain.h"
#include "core/CellFilePassword.h"
#include "core/CenterController.h"
#include "core/NameValueList.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString basic = "基本条件得分";
const QString general = "一般规定得分";
const QString measured = "实测实量得分";
const QString appearance = "观感得分";
const QString documents = "资料得分";
const QString quality = "质量指标得分";
const QString division = "分部工程得分";

// Finds the cell by its label, such as G5, and writes the text on the given sheet. Inside a
// helper, ASSERT_EQ returns only from the helper, so an unknown label fails the test while the
// caller carries on.
void put(CellDocument& doc, const QString& label, const QString& text, int sheet = 0)
{
    int col = 0, row = 0;
    ASSERT_EQ(doc.LabelToCell(label, col, row), 1);
    doc.SetCellString(col, row, sheet, text);
}

// The text of the cell of sheet 0 bound to property name ("" when none is bound).
QString boundCell(const CellDocument& doc, const QString& name)
{
    // Scans every column and, within each column, every row, and returns the first cell whose note
    // has the wanted Type.
    for (int col = 0; col < doc.GetCols(0); ++col) {
        for (int row = 0; row < doc.GetRows(0); ++row) {
            if (NameValueList::fromText(doc.GetCellNote(col, row, 0)).value("Type") == name)
                return doc.GetCellString(col, row, 0);
        }
    }
    // ADD_FAILURE records a non-fatal failure, and the caller compares the empty result it gets
    // back.
    ADD_FAILURE() << "no cell bound to " << name.toStdString();
    return {};
}

// A protected project whose evaluation worksheets are made from the installed library,
// opened in the main window.
class ScoresProject : public ::testing::Test
{
protected:
    // Installs the library once for all tests in this suite, before the first SetUp.
    static void SetUpTestSuite() { TestEnvironment::installLibrary(); }

    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        // The start tip is switched off before the main window is constructed.
        Settings().write(SettingKeys::ViewTipAtStart, false);
        main = std::make_unique<TformMain>();
        main->resize(900, 700);
        main->show();
        TformDocument::RegisterDocumentFactory();

        // The PROJ table gets the fields that add() fills, with an index named Pt on the Pt field.
        Table::CreateTable(work.path(), "PROJ",
                           {{"Pt", FieldType::Float},
                            {"Fpt", FieldType::Float},
                            {"OriginPt", FieldType::Float},
                            {"Title", FieldType::Text, 120},
                            {"FileName", FieldType::Text, 60},
                            {"Type", FieldType::Integer},
                            {"Jj", FieldType::Boolean},
                            {"Deleted", FieldType::Boolean},
                            {"CreateTime", FieldType::DateTime},
                            {"ModifyTime", FieldType::DateTime}},
                           {{"Pt", {"Pt"}, true, true}});
        project = std::make_unique<ProjectFile>(nullptr, &tree);
        // Opens the table on the Pt index, so FindKey in the tests looks records up by Pt.
        project->table->SetDatabaseName(work.path() + '/');
        project->table->SetTableName("PROJ");
        project->table->SetIndexFieldNames("Pt");
        project->table->Open();
        project->SetFileName(work.filePath("评价.kpj"));
        // With HasPassword set, GetCellFilePassword returns a non-empty password, as the assertion
        // checks; add() saves every worksheet with it.
        project->SetSysProperty("HasPassword", "y");
        project->SetProperty("工程名称", "滨江花园");
        ASSERT_FALSE(GetCellFilePassword(project.get()).isEmpty());

        // Another project, unprotected, is the active one.
        tabs.addTab(new QWidget, "其他工程");
        // This project is the one added to the controller; the fixture's own project never is.
        main->controller->SetPageControl(&tabs);
        auto other = std::make_unique<ProjectFile>(nullptr, nullptr);
        other->SetFileName(work.filePath("其他.kpj"));
        ProjectFile* active = main->controller->AddProject(std::move(other));
        ASSERT_EQ(main->controller->ActiveProject(), active);
    }

    void TearDown() override
    {
        // Windows are deleted later through posted events, so deferred deletes are flushed after
        // the main window goes and before the project and tree they use are destroyed.
        ProjectFile::SetDocumentFactory({});
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        project.reset();
        tree.clear();
    }

    // A worksheet pt under parent made from the library template of parent, changed by fill
    // and saved as the project saves its worksheets.
    void add(double pt, double parent, const std::function<void(CellDocument&)>& fill = {},
             bool deleted = false)
    {
        // Looks up the parent key in the template library; the record gives the template's file
        // name and the Title copied into PROJ.
        Table library(GetAppDir() + templateLibDir, templateTableName);
        library.SetIndexFieldNames("Pt");
        library.Open();
        ASSERT_TRUE(library.FindKey(parent));
        const QString templ = library.FieldByName("FileName").AsString();
        CellDocument doc;
        ASSERT_EQ(doc.OpenFile(GetAppDir() + templateLibDir + "/" + templ + ".cll",
                               GetBuiltInCellPassword()),
                  1)
            << templ.toStdString();
        if (fill)
            fill(doc);
        // The file name is built from ten times the key: pt 40 gives W400, which addEvaluation
        // later damages.
        const QString fileName = QStringLiteral("W%1").arg(qint64(pt * 10));
        doc.SetFilePassword(GetCellFilePassword(project.get()));
        ASSERT_EQ(doc.SaveFile(work.filePath(fileName + ".cll"), 0), 1);

        Table& table = *project->table;
        // Each record has Type 0 and Jj true, and OriginPt equals the parent key; the deleted flag
        // comes from the caller.
        table.Append();
        table.FieldByName("Pt").SetFloat(pt);
        table.FieldByName("Fpt").SetFloat(parent);
        table.FieldByName("OriginPt").SetFloat(parent);
        table.FieldByName("Title").SetString(library.FieldByName("Title").AsString());
        table.FieldByName("FileName").SetString(fileName);
        table.FieldByName("Type").SetInteger(0);
        table.FieldByName("Jj").SetBoolean(true);
        table.FieldByName("Deleted").SetBoolean(deleted);
        table.Post();

        // The map reference starts out null, so the first worksheet of a parent creates that
        // parent's folder and later ones reuse it.
        QTreeWidgetItem*& folder = folders[parent];
        if (!folder) {
            folder = new QTreeWidgetItem(&tree, {QString::number(parent)});
            SetNodeRec(folder, NodeRec{parent, 3200, 0, true, 1, false});
        }
        auto* item = new QTreeWidgetItem(folder, {fileName});
        SetNodeRec(item, NodeRec{pt, parent, parent, true, 0, false});
        nodes[pt] = item;
    }

    TformDocument* open(double pt)
    {
        // qobject_cast returns null when the opened window is not a TformDocument, and EXPECT_TRUE
        // reports that case.
        auto* window = qobject_cast<TformDocument*>(project->OpenDocument(pt, nodes[pt], 0));
        EXPECT_TRUE(window);
        return window;
    }

    static CellDocument& docOf(TformDocument* window) { return *window->docCell->document(); }

    // One filled worksheet for every source, with a deleted one and a damaged file among
    // them, and the summary (pt 60).
    void addEvaluation()
    {
        // The last argument marks this record as Deleted.
        add(
            10, 3203, [](CellDocument& d) { put(d, "G5", "缺项"); }, true);
        add(11, 3203, [](CellDocument& d) { put(d, "G6", "合格"); });
        add(12, 3203, [](CellDocument& d) { put(d, "G7", "缺项"); });
        add(20, 3203.5, [](CellDocument& d) { put(d, "F5", "合格"); });
        add(30, 3205, [](CellDocument& d) {
            put(d, "A19", "55");
            put(d, "A36", "94");
        });
        add(31, 3204, [](CellDocument& d) { put(d, "A19", "55"); });
        add(40, 3207, [](CellDocument& d) { put(d, "D4", "缺项"); });
        add(50, 3208, [](CellDocument& d) {
            for (const char* label : {"E5", "F5", "G5", "H5", "E17", "F17", "G17", "E27"})
                put(d, label, "○");
            put(d, "H17", "△");
            put(d, "F27", "△");
        });
        // Column 3 of the summary holds the documents score; its note gains Locked=true and its
        // text becomes 18.
        add(60, 3209, [](CellDocument& d) {
            // A locked score keeps what the clerk wrote.
            for (int row = 0; row < d.GetRows(0); ++row) {
                const QString note = d.GetCellNote(3, row, 0);
                if (NameValueList::fromText(note).value("Type") == documents) {
                    d.SetCellNote(3, row, 0, note + "\r\nLocked=true");
                    d.SetCellString(3, row, 0, "18");
                }
            }
        });
        add(70, 3211.5, [](CellDocument& d) {
            put(d, "F4", "不符合要求");
            put(d, "F12", "不符合要求");
        });
        add(80, 3212, [](CellDocument& d) { put(d, "F17", "不符合要求"); });
        // The documents worksheet's file is damaged; the worksheets after it still count.
        QFile damaged(work.filePath("W400.cll"));
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        // Cuts the documents worksheet to half its size.
        damaged.resize(damaged.size() / 2);
    }

    // No message is expected: one fails the test.
    ScriptedPrompt prompt;
    QTemporaryDir work;
    QTreeWidget tree;
    QTabWidget tabs;
    std::map<double, QTreeWidgetItem*> folders;
    std::map<double, QTreeWidgetItem*> nodes;
    std::unique_ptr<TformMain> main;
    std::unique_ptr<ProjectFile> project;
};

} // namespace

// Before the evaluation, the filter Fpt=3203 leaves records 10, 11 and 12, with the table on 12.
// Afterwards the same filter, the three records and the current Pt of 12 are still there, and the
// project is not marked modified.
TEST_F(ScoresProject, SourcesByKeyFileAndOpenWindow)
{
    addEvaluation();
    // The project table keeps its own filter and place.
    Table& table = *project->table;
    table.SetFilter(TableFilter::Equals("Fpt", 3203));
    table.SetFiltered(true);
    ASSERT_TRUE(table.FindKey(12));

    ASSERT_TRUE(project->EvaluateScores());
    EXPECT_EQ(project->GetProperty(basic), "5");
    EXPECT_EQ(project->GetProperty(general), "5");
    EXPECT_EQ(project->GetProperty(measured), "19.5"); // A36 of the 3205 worksheet
    EXPECT_EQ(project->GetProperty(appearance), "15");
    EXPECT_EQ(project->GetProperty(documents), "0"); // damaged file
    EXPECT_EQ(project->GetProperty(quality), "1");
    EXPECT_EQ(project->GetProperty(division), "10");
    EXPECT_FALSE(project->IsModified());

    EXPECT_TRUE(table.Filtered());
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.FieldByName("Pt").AsFloat(), 12);
    table.SetFiltered(false);

    // An open window counts with what it shows, unsaved; its file stays untouched.
    TformDocument* window = open(50);
    ASSERT_TRUE(window);
    const QByteArray before = [&] {
        QFile f(work.filePath("W500.cll"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    put(docOf(window), "N29", "×");
    ASSERT_TRUE(project->EvaluateScores());
    EXPECT_EQ(project->GetProperty(appearance), "0");
    QFile after(work.filePath("W500.cll"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(docOf(window).GetFileName(), work.filePath("W500.cll"));
}

// Each round marks every existing record as Deleted and then adds a worksheet under the parent
// being tested, plus one under 3204 with a later key. The expected measured score follows the
// parent: 20 for 3204, 19.5 for 3205 and 17.5 for 3206.
TEST_F(ScoresProject, MeasuredCellFollowsTheParent)
{
    const struct
    {
        double parent;
        double expected;
    } cases[] = {{3204, 20}, {3205, 19.5}, {3206, 17.5}};
    // Raising pt by 10 each round keeps keys and file names unique across rounds.
    double pt = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        // The first worksheet of the three parents by key wins; the old ones go to the bin.
        project->table->First();
        while (!project->table->Eof()) {
            project->table->Edit();
            project->table->FieldByName("Deleted").SetBoolean(true);
            project->table->Post();
            project->table->Next();
        }
        add(pt, c.parent, [](CellDocument& d) {
            put(d, "A19", "95");
            put(d, "A36", "94");
            put(d, "B31", "'90.2%");
        });
        add(pt + 1, 3204, [](CellDocument& d) { put(d, "A19", "55"); });
        pt += 10;
        ASSERT_TRUE(project->EvaluateScores());
        EXPECT_EQ(project->GetProperty(measured), QString::number(c.expected));
    }
}

// Worksheet 20 is saved with sheet 1 current, holding 不合格 in F6 of that sheet, and general is
// still 5. Worksheet 11 has only 8 rows, so basic keeps the 3 set before the evaluation, and
// quality is 0.
TEST_F(ScoresProject, SheetZeroAndRefusedAreas)
{
    // Saved while its second sheet was current: the first one still counts.
    add(20, 3203.5, [](CellDocument& d) {
        put(d, "F5", "合格");
        // Appends one sheet and gives it 10 columns and 20 rows, so that F6 exists on it.
        d.InsertSheet(d.GetTotalSheets(), 1);
        d.SetCols(10, 1);
        d.SetRows(20, 1);
        put(d, "F6", "不合格", 1);
        d.SetCurSheet(1);
    });
    // A sheet cut above G10 refuses the area: the score keeps its value.
    add(11, 3203, [](CellDocument& d) { d.SetRows(8, 0); });
    project->SetProperty(basic, "3");
    ASSERT_TRUE(project->EvaluateScores());
    EXPECT_EQ(project->GetProperty(general), "5");
    EXPECT_EQ(project->GetProperty(basic), "3");
    EXPECT_EQ(project->GetProperty(quality), "0");
}

// While PROJ.DB is renamed, saving worksheet 50 returns 1 and clears its modified flag, but
// appearance keeps its earlier 7. Once the file is restored, an evaluation reads the saved × and
// gives 0.
TEST_F(ScoresProject, ErrorEndsOnlyTheEvaluationNotTheSave)
{
    addEvaluation();
    TformDocument* source = open(50);
    ASSERT_TRUE(source);
    project->SetProperty(appearance, "7");
    // The evaluation's own cursor finds no project table; the window's save still succeeds.
    ASSERT_TRUE(QFile::rename(work.filePath("PROJ.DB"), work.filePath("GONE.DB")));
    put(docOf(source), "E6", "×");
    source->SetModified(true);
    EXPECT_EQ(source->SaveDocument(false), 1);
    EXPECT_FALSE(source->IsModified());
    EXPECT_EQ(project->GetProperty(appearance), "7");
    ASSERT_TRUE(QFile::rename(work.filePath("GONE.DB"), work.filePath("PROJ.DB")));
    ASSERT_TRUE(project->EvaluateScores());
    EXPECT_EQ(project->GetProperty(appearance), "0");
}

// Opening summary 60 fills its bound cells from the scores, except the locked documents cell,
// which keeps 18 while the property is 0. Saving worksheet 50 through docSaveAction updates both
// the property and the summary cell, and the summary still reports no changes.
TEST_F(ScoresProject, SummaryFilledOnOpeningAndAfterASourceIsSaved)
{
    addEvaluation();
    TformDocument* summary = open(60);
    ASSERT_TRUE(summary);
    CellDocument& sheet = docOf(summary);
    EXPECT_EQ(boundCell(sheet, basic), "5");
    EXPECT_EQ(boundCell(sheet, measured), "19.5");
    EXPECT_EQ(boundCell(sheet, appearance), "15");
    EXPECT_EQ(boundCell(sheet, quality), "1");
    EXPECT_EQ(boundCell(sheet, division), "10");
    EXPECT_EQ(boundCell(sheet, documents), "18"); // locked
    EXPECT_EQ(project->GetProperty(documents), "0");
    EXPECT_FALSE(summary->IsModified());

    TformDocument* source = open(50);
    ASSERT_TRUE(source);
    put(docOf(source), "E6", "×");
    source->SetModified(true);
    source->docSaveAction->trigger();
    EXPECT_FALSE(source->IsModified());
    EXPECT_EQ(project->GetProperty(appearance), "0");
    EXPECT_EQ(boundCell(sheet, appearance), "0");
    EXPECT_EQ(boundCell(sheet, documents), "18");
    EXPECT_FALSE(summary->IsModified());
}
