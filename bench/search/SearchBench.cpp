// Content search over a generated project of worksheets at one worker and at one worker
// per core, side by side, with only opening the same worksheets hidden on one thread.
//
//   bench_search [count]

#include "BenchProject.h"

#include "core/NodeTableFields.h"
#include "navigator/WorksheetSearch.h"
#include "platform/cell/CellDocument.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The better of two runs.
double timeSearch(WorksheetSearch& search, int workers,
                  const std::vector<WorksheetSearch::Node>& nodes, const QString& value,
                  std::size_t& hits)
{
    WorksheetSearch::Request request;
    request.condition = WorksheetSearch::ByContent;
    request.oper = WorksheetSearch::Contains;
    request.value = value;
    // The worker count is written into the shared search object on each call. That way the
    // all-cores call does not inherit the single-worker setting.
    search.workers = workers;
    double best = 0;
    // Two runs are made and the faster is kept. The first run may also warm the file cache. hits
    // keeps the count from the second run.
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer timer;
        timer.start();
        hits = search.Run(nodes, request).size();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The first run seeds best. best starts at 0, so taking min against it directly would
        // always report 0.
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // count defaults to 1000. A non-numeric or non-positive argument makes atoi give 0 or less,
    // which is clamped to 1.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString work = dir.path() + QLatin1Char('/');

    std::printf("generating %d worksheets (10 sheets of 60 rows x 20 columns)...\n", count);
    Table::CreateTable(work, QStringLiteral("PROJECT.DB"), NodeTableFields(),
                       {{QString(), {QStringLiteral("Pt")}, true, true}});
    Table table(work, QStringLiteral("PROJECT.DB"));
    // The index field is set before Open, so the table opens ordered by "Pt".
    table.SetIndexFieldNames(QStringLiteral("Pt"));
    table.Open();
    std::vector<WorksheetSearch::Node> nodes;
    QStringList files;
    CellDocument doc;
    for (int i = 0; i < count; ++i) {
        // Names are "W" plus the index zero-padded to five digits; i = 42 gives "W00042".
        const QString name = QStringLiteral("W%1").arg(i, 5, 10, QLatin1Char('0'));
        // One document is refilled for every worksheet, with seed i varying its contents. The
        // default is 10 sheets.
        BenchProject::FillWorksheet(doc, i);
        // A save returning anything but 1 aborts the whole benchmark with exit code 1.
        if (doc.SaveFile(work + name + QStringLiteral(".cll"), 0) != 1)
            return 1;
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(i + 1);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(0);
        table.FieldByName(QStringLiteral("Title")).SetString(name);
        table.FieldByName(QStringLiteral("FileName")).SetString(name);
        table.FieldByName(QStringLiteral("Type")).SetInteger(0);
        table.FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
        table.Post();
        // Each node carries the same key (i+1) and file name as the table row just posted, so the
        // search can resolve it.
        nodes.push_back({double(i + 1), 0, 0, false, name});
        files << work + name + QStringLiteral(".cll");
    }

    // Reference: only open the same worksheets hidden, one document for all; the better of
    // two runs, the first of which also warms the file cache.
    double openMs = 0;
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer timer;
        timer.start();
        CellDocument hidden;
        for (const QString& file : files) {
            if (hidden.OpenFile(file, QString()) != 1)
                return 1;
            // The file is closed before the next one opens, so a single hidden document serves
            // every file.
            hidden.closefile();
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        openMs = run == 0 ? ms : std::min(openMs, ms);
    }

    WorksheetSearch search;
    search.projectTable = &table;
    search.workDir = work;
    // hardware_concurrency may return 0 when unknown, so the core count is clamped to at least 1.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // Other work on the machine takes cores from the workers: the load says how much.
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load =
        loadavg.open(QIODevice::ReadOnly) ? loadavg.readLine().trimmed() : QByteArray("?");
    std::printf("cores: %d  (load average %s)\n", cores, load.constData());
    std::printf("open only, 1 thread  %9.1f ms  (%d worksheets)\n", openMs, count);
    std::printf("%-20s %10s %10s %7s %10s  %s\n", "", "1 worker", "all cores", "ratio", "vs open",
                "hits");
    const struct
    {
        const char* label;
        QString value;
    } searches[] = {{"search, no hit", QStringLiteral("没有这段文字")},
                    {"search, rare text", QStringLiteral("检验批996")},
                    {"search, every sheet", QStringLiteral("合格")}};
    double worst = 0;
    for (const auto& row : searches) {
        std::size_t serialHits = 0;
        std::size_t parallelHits = 0;
        const double serialMs = timeSearch(search, 1, nodes, row.value, serialHits);
        const double parallelMs = timeSearch(search, cores, nodes, row.value, parallelHits);
        // Both worker counts must find the same number of hits. A mismatch exits with 1 before any
        // ratio is printed.
        if (serialHits != parallelHits) {
            std::printf("%s: %zu hits at 1 worker, %zu at all cores\n", row.label, serialHits,
                        parallelHits);
            return 1;
        }
        // A ratio below 1 means the parallel run was faster. For example, 400 ms serial and 100 ms
        // parallel give 0.25x, inside the 0.35x target.
        const double ratio = parallelMs / serialMs;
        worst = std::max(worst, ratio);
        std::printf("%-20s %7.1f ms %7.1f ms %6.2fx %+8.1f %%  %zu\n", row.label, serialMs,
                    parallelMs, ratio, (serialMs / openMs - 1) * 100, serialHits);
    }
    // worst is the largest ratio over the three searches. The exit code stays 0 whether or not it
    // meets the target.
    std::printf("all cores / 1 worker, worst: %.2fx  (target: at most 0.35x)\n", worst);
    return 0;
}
