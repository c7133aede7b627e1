// Builds the tree of a generated 20,000-node library into a QTreeWidget and compares the
// time with a plain sqlite3 shell query of the same rows.

#include "BenchProject.h"

#include "core/NodeTree.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableTransaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;

void makeLibrary(const QString& folder)
{
    // The table file is also read directly by the sqlite3 shell below, as table "data".
    BenchProject::CreateTable(folder, QStringLiteral("tolvane.DB"));
    Table t(folder, QStringLiteral("tolvane.DB"));
    t.Open();
    // 18 disciplines, 10 folders each, 11 templates per folder, 9 worksheets per template.
    BenchProject::Append(t, BenchProject::Tree(18 * 10 * 11 * 9));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The median takes the upper middle element; with kRuns = 7 that is index 3. values must not
    // be empty.
    return values[values.size() / 2];
}

double timeMs(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Generation is timed once and printed, but it takes no part in the ratio.
    const double makeMs = timeMs([&] { makeLibrary(dir.path()); });
    const QString file = dir.filePath(QStringLiteral("tolvane.DB"));

    QTreeWidget tree;
    int nodes = 0;
    std::vector<double> builds;
    std::vector<double> opens;
    for (int i = 0; i < kRuns; ++i) {
        builds.push_back(timeMs([&] {
            // A fresh Table is created each run, so every build includes opening it and reading
            // all rows. It is destroyed inside the timed lambda.
            Table table(dir.path(), QStringLiteral("tolvane.DB"));
            table.SetIndexFieldNames(QStringLiteral("Pt"));
            // The open time is nested inside the build time, so builds includes opens.
            opens.push_back(timeMs([&] { table.Open(); }));
            BuildDbTree(&tree, table, QStringLiteral("Title"), 0);
        }));
        // Nodes are recounted after every build, and the count from the last run is printed.
        nodes = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            ++nodes;
    }

    const QString query =
        QStringLiteral("SELECT Pt,Fpt,OriginPt,Title,Type,Jj,Deleted FROM data ORDER BY Pt;");
    std::vector<double> queries;
    for (int i = 0; i < kRuns; ++i) {
        queries.push_back(timeMs([&] {
            QProcess shell;
            // Output is discarded. The timed span is process start plus the query, not printing.
            shell.setStandardOutputFile(QProcess::nullDevice());
            shell.start(QStringLiteral("sqlite3"), {file, query});
            // If the query runs over 60 s or exits non-zero, the benchmark exits with 1.
            if (!shell.waitForFinished(60000) || shell.exitCode() != 0) {
                std::fprintf(stderr, "sqlite3 failed\n");
                std::exit(1);
            }
        }));
    }

    const double build = median(builds);
    const double bare = median(queries);
    std::printf("library: %d nodes in the tree (generated in %.0f ms)\n", nodes, makeMs);
    std::printf("BuildDbTree (open + build into QTreeWidget), median of %d: %8.2f ms\n", kRuns,
                build);
    std::printf("  of which opening the table (reading all rows):        %8.2f ms\n",
                median(opens));
    std::printf("sqlite3 shell query of the same rows, median of %d:      %8.2f ms\n", kRuns, bare);
    // For example, a 50 ms build against a 10 ms query prints 5.00x.
    std::printf("ratio: %.2fx (target: within 10x)\n", build / bare);
    return 0;
}
