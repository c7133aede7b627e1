/*
 * Tests ParallelScan, which runs a job for each index on several threads, and the content search
 * of WorksheetSearch over a project's worksheets. ParallelScan must run every index exactly once
 * and rethrow the failure of the lowest failing index. It must still finish every job when threads
 * cannot start, and it reads its default worker count from TOLVANE_SEARCH_WORKERS. The fixture
 * builds a work and a library folder, each with a NODES.DB table mapping Pt to a file name, plus a
 * list of nodes in tree order that includes damaged and missing cases. run() points a
 * WorksheetSearch at them, and each request's hit titles with several workers must equal those
 * with one.
 */
#include "navigator/ParallelScan.h"
#include "navigator/WorksheetSearch.h"
#include "platform/cell/CellDocument.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "support/ThreadStartRefusal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

TEST(ParallelScanTest, EveryIndexRunsOnceAndTheLowestFailureIsRethrown)
{
    for (const int workers : {1, 3, 8}) {
        // Counts of 0, 1 and 200 cover no jobs, a single job and many more jobs than workers.
        for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(200)}) {
            // Atomic counters, because jobs for different indexes run on different threads at
            // once.
            std::vector<std::atomic<int>> runs(count);
            ParallelScan::Run(count, workers, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(runs[i].load(), 1) << workers << " workers, index " << i;
        }
        // Two jobs fail; whichever thread gets there first, the caller sees index 40's.
        try {
            ParallelScan::Run(100, workers, [](std::size_t i) {
                if (i == 40 || i == 41)
                    throw std::runtime_error(std::to_string(i));
            });
            ADD_FAILURE() << "no exception with " << workers << " workers";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "40") << workers << " workers";
        }
    }
}

// The content search at the system's thread limit: the workers that started and the caller
// run every job once.
TEST(ParallelScanTest, ThreadsThatCannotStartLeaveTheJobsToTheCaller)
{
    for (const int first : {1, 3}) {
        // Refused() below shows that at least one thread start was actually turned down, so the
        // leftover jobs went to the caller.
        const ThreadStartRefusal refused(first);
        std::vector<std::atomic<int>> runs(200);
        ParallelScan::Run(runs.size(), 8, [&](std::size_t i) { ++runs[i]; });
        EXPECT_GT(refused.Refused(), 0) << first;
        for (std::size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].load(), 1) << "from start " << first << ", index " << i;
    }
}

TEST(ParallelScanTest, WorkersComeFromTheEnvironment)
{
    qputenv("TOLVANE_SEARCH_WORKERS", "3");
    EXPECT_EQ(ParallelScan::DefaultWorkers(), 3);
    // Zero, negative, non-numeric and empty values all still give at least one worker.
    for (const char* unusable : {"0", "-2", "many", ""}) {
        qputenv("TOLVANE_SEARCH_WORKERS", unusable);
        EXPECT_GE(ParallelScan::DefaultWorkers(), 1) << unusable;
    }
    qunsetenv("TOLVANE_SEARCH_WORKERS");
}

// A project folder of worksheets, written the way the worksheet window saves them, and the
// tree's nodes in order. Cell (1, 1 + k) of sheet s holds sheets[s][k].
class ParallelSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        work = dir.path() + QStringLiteral("/work/");
        lib = dir.path() + QStringLiteral("/lib/");
        ASSERT_TRUE(QDir().mkpath(work) && QDir().mkpath(lib));
        const QList<FieldDef> fields = {{QStringLiteral("Pt"), FieldType::Float},
                                        {QStringLiteral("FileName"), FieldType::Text, 40}};
        // Both tables share the same layout, with a unique key on Pt.
        for (const QString& folder : {work, lib})
            Table::CreateTable(folder, QStringLiteral("NODES.DB"), fields,
                               {{QString(), {QStringLiteral("Pt")}, true, true}});
        project = std::make_unique<Table>(work, QStringLiteral("NODES.DB"));
        library = std::make_unique<Table>(lib, QStringLiteral("NODES.DB"));
        project->Open();
        library->Open();

        worksheet(QStringLiteral("两页合格"),
                  {{QStringLiteral("钢筋 合格")}, {QStringLiteral("合格")}});
        worksheet(QStringLiteral("只在批注"), {{QStringLiteral("x")}}, QStringLiteral("钢筋备注"));
        worksheet(QStringLiteral("一页三处"),
                  {{QStringLiteral("合格"), QStringLiteral("合格"), QStringLiteral("不合格")},
                   {QStringLiteral("y")}});
        // The worksheet's file is overwritten with bytes that are not a worksheet, so the search
        // has to skip it.
        const double damaged = worksheet(QStringLiteral("损坏"), {{QStringLiteral("合格")}}).pt;
        QFile file(work + fileName(damaged) + QStringLiteral(".cll"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a worksheet at all");
        file.close();
        const double missing = worksheet(QStringLiteral("文件丢失"), {{QStringLiteral("合格")}}).pt;
        QFile::remove(work + fileName(missing) + QStringLiteral(".cll"));
        // A node with Pt 900, which has no record in the project table.
        nodes.push_back({900, 0, 0, false, QStringLiteral("没有记录")});
        worksheet(QStringLiteral("已删除"), {{QStringLiteral("合格")}}).deleted = true;
        worksheet(QStringLiteral("公式"), {{QStringLiteral("=6*7")}});
        // Open in a window with changes not saved yet.
        const double open = worksheet(QStringLiteral("窗口"), {{QStringLiteral("旧文字")}}).pt;
        // The window's document is keyed by Pt. Only its in-memory copy gets 新文字 合格, while the
        // file on disk keeps 旧文字.
        openDocs[open] = std::make_unique<CellDocument>();
        openDocs[open]->OpenFile(work + fileName(open) + QStringLiteral(".cll"), QString());
        openDocs[open]->SetCellString(1, 1, 0, QStringLiteral("新文字 合格"));
        templateNode(QStringLiteral("钢筋模板"), {{QStringLiteral("模板钢筋 合格")}});
        // Enough plain worksheets to keep every worker busy.
        for (int i = 0; i < 60; ++i) {
            std::vector<QStringList> sheets;
            // Filler i has i % 3 + 1 sheets, and sheet s holds 合格 when s is i % 5. For example, F1
            // has two sheets with 合格 in sheet 1, and F4 has two sheets but would need a fifth.
            for (int s = 0; s <= i % 3; ++s)
                sheets.push_back({QStringLiteral("检验批%1-%2").arg(i).arg(s),
                                  i % 5 == s ? QStringLiteral("合格") : QString()});
            worksheet(QStringLiteral("F%1").arg(i), sheets);
        }
    }

    QString fileName(double pt) const { return QStringLiteral("W%1").arg(qint64(pt)); }

    WorksheetSearch::Node& worksheet(const QString& title, const std::vector<QStringList>& sheets,
                                     const QString& note = {})
    {
        // Pt is the node's position plus one, so keys rise in tree order. The node with Pt 900
        // still counts towards later positions.
        const double pt = double(nodes.size() + 1);
        writeCll(*project, work, pt, sheets, note);
        nodes.push_back({pt, 0, 0, false, title});
        return nodes.back();
    }

    void templateNode(const QString& title, const std::vector<QStringList>& sheets)
    {
        const double pt = double(nodes.size() + 1);
        // The template's file lives in the library under key 500 + pt, and the node records that
        // key alongside its own pt.
        writeCll(*library, lib, 500 + pt, sheets, {});
        nodes.push_back({pt, 500 + pt, 2, false, title});
    }

    void writeCll(Table& table, const QString& folder, double pt,
                  const std::vector<QStringList>& sheets, const QString& note)
    {
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(pt);
        table.FieldByName(QStringLiteral("FileName")).SetString(fileName(pt));
        table.Post();
        CellDocument doc;
        doc.InsertSheet(1, int(sheets.size()) - 1);
        for (int s = 0; s < int(sheets.size()); ++s) {
            for (int k = 0; k < sheets[s].size(); ++k)
                doc.SetCellString(1, 1 + k, s, sheets[s][k]);
        }
        if (!note.isEmpty())
            doc.SetCellNote(2, 2, 0, note);
        // Computes formulas before saving, so "=6*7" is stored with its value 42.
        doc.CalculateAll();
        ASSERT_EQ(doc.SaveFile(folder + fileName(pt) + QStringLiteral(".cll"), 0), 1);
    }

    QStringList run(const WorksheetSearch::Request& request, int workers)
    {
        WorksheetSearch search;
        search.projectTable = project.get();
        search.workDir = work;
        search.library = library.get();
        search.libraryDir = lib;
        // Gives the search the in-memory document for a Pt that is open in a window, or nullptr
        // when none is.
        search.openDocument = [this](double pt) -> const CellDocument* {
            const auto it = openDocs.find(pt);
            return it == openDocs.end() ? nullptr : it->second.get();
        };
        search.workers = workers;
        QStringList titles;
        for (const WorksheetSearch::Hit& hit : search.Run(nodes, request)) {
            const auto node = std::find_if(nodes.begin(), nodes.end(),
                                           [&](const auto& n) { return n.pt == hit.pt; });
            // Each hit's title must belong to the node whose pt it reports.
            EXPECT_TRUE(node != nodes.end() && node->title == hit.title);
            titles << hit.title;
        }
        return titles;
    }

    QTemporaryDir dir;
    QString work;
    QString lib;
    std::unique_ptr<Table> project;
    std::unique_ptr<Table> library;
    std::vector<WorksheetSearch::Node> nodes;
    std::map<double, std::unique_ptr<CellDocument>> openDocs;
};

// Titles of the fillers for which sheetOf(i) is not negative, in tree order.
QStringList fillers(int sheetOf(int i))
{
    QStringList out;
    for (int i = 0; i < 60; ++i) {
        if (sheetOf(i) >= 0)
            out << QStringLiteral("F%1").arg(i);
    }
    return out;
}

TEST_F(ParallelSearchTest, WorkersFindTheSameHitsInTheSameOrderAsOneThread)
{
    // Fillers with 合格: sheet i % 5 exists when it is within the i % 3 + 1 sheets.
    const QStringList passed = fillers([](int i) { return i % 5 <= i % 3 ? 0 : -1; });
    struct Case
    {
        const char* value;
        int oper;
        bool worksheetsOnly;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        // Each matching worksheet once; the damaged, missing, unrecorded and deleted are
        // skipped; the open window is searched with its unsaved text.
        {"合格", WorksheetSearch::Contains, true,
         QStringList{QStringLiteral("两页合格"), QStringLiteral("一页三处"),
                     QStringLiteral("窗口")} +
             passed},
        {"合格", WorksheetSearch::Equal, true,
         QStringList{QStringLiteral("两页合格"), QStringLiteral("一页三处")} + passed},
        // Notes are not searched; templates only when asked for.
        {"钢筋", WorksheetSearch::Contains, true, {QStringLiteral("两页合格")}},
        {"钢筋",
         WorksheetSearch::Contains,
         false,
         {QStringLiteral("两页合格"), QStringLiteral("钢筋模板")}},
        {"钢筋备注", WorksheetSearch::Contains, false, {}},
        // A formula by its value.
        {"42", WorksheetSearch::Equal, true, {QStringLiteral("公式")}},
        {"新文字", WorksheetSearch::Contains, true, {QStringLiteral("窗口")}},
        {"旧文字", WorksheetSearch::Contains, true, {}},
        {"检验批7-", WorksheetSearch::Contains, true, {QStringLiteral("F7")}},
        {"没有这段文字", WorksheetSearch::Contains, false, {}},
    };
    for (const Case& c : cases) {
        WorksheetSearch::Request request;
        request.condition = WorksheetSearch::ByContent;
        request.oper = c.oper;
        request.value = QString::fromUtf8(c.value);
        request.worksheetsOnly = c.worksheetsOnly;
        // The single-thread result is both checked against the expectation and used as the
        // reference for 2 and 8 workers.
        const QStringList serial = run(request, 1);
        EXPECT_EQ(serial, c.expected) << c.value << " oper " << c.oper;
        for (const int workers : {2, 8})
            EXPECT_EQ(run(request, workers), serial) << c.value << ", " << workers << " workers";
    }
    // One hit per filler, in tree order.
    WorksheetSearch::Request every;
    every.condition = WorksheetSearch::ByContent;
    every.value = QStringLiteral("检验批");
    const QStringList all = run(every, 8);
    // Every filler holds 检验批 in at least one sheet, so each of the 60 appears once, however many
    // sheets match.
    EXPECT_EQ(all.size(), 60);
    EXPECT_EQ(all, run(every, 1));
}

} // namespace
