// Content search over a generated project of worksheets, side by side with only opening
// the same worksheets hidden.
//
//   bench_search [count]

#include "BenchProject.h"

#include "navigator/WorksheetSearch.h"
#include "platform/cell/CellDocument.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QList<FieldDef> nodeFields()
{
    return {{QStringLiteral("Pt"), FieldType::Float},
            {QStringLiteral("Fpt"), FieldType::Float},
            {QStringLiteral("OriginPt"), FieldType::Float},
            {QStringLiteral("Title"), FieldType::Text, 120},
            {QStringLiteral("FileName"), FieldType::Text, 40},
            {QStringLiteral("Type"), FieldType::Integer},
            {QStringLiteral("Jj"), FieldType::Boolean},
            {QStringLiteral("Deleted"), FieldType::Boolean}};
}

double timeSearch(const WorksheetSearch& search, const std::vector<WorksheetSearch::Node>& nodes,
                  const QString& value, std::size_t& hits)
{
    WorksheetSearch::Request request;
    request.condition = WorksheetSearch::ByContent;
    request.oper = WorksheetSearch::Contains;
    request.value = value;
    QElapsedTimer timer;
    timer.start();
    hits = search.Run(nodes, request).size();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString work = dir.path() + QLatin1Char('/');

    std::printf("generating %d worksheets (10 sheets of 60 rows x 20 columns)...\n", count);
    Table::CreateTable(work, QStringLiteral("PROJECT.DB"), nodeFields(),
                       {{QString(), {QStringLiteral("Pt")}, true, true}});
    Table table(work, QStringLiteral("PROJECT.DB"));
    table.SetIndexFieldNames(QStringLiteral("Pt"));
    table.Open();
    std::vector<WorksheetSearch::Node> nodes;
    QStringList files;
    CellDocument doc;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("W%1").arg(i, 5, 10, QLatin1Char('0'));
        BenchProject::FillWorksheet(doc, i);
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
            hidden.closefile();
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        openMs = run == 0 ? ms : std::min(openMs, ms);
    }

    WorksheetSearch search;
    search.projectTable = &table;
    search.workDir = work;
    std::size_t missHits = 0;
    std::size_t rareHits = 0;
    std::size_t commonHits = 0;
    const double missMs = timeSearch(search, nodes, QStringLiteral("没有这段文字"), missHits);
    const double rareMs = timeSearch(search, nodes, QStringLiteral("检验批996"), rareHits);
    const double commonMs = timeSearch(search, nodes, QStringLiteral("合格"), commonHits);

    std::printf("open only          %9.1f ms  (%d worksheets)\n", openMs, count);
    std::printf("search, no hit     %9.1f ms  %+6.1f %% over opening  (%zu hits)\n", missMs,
                (missMs / openMs - 1) * 100, missHits);
    std::printf("search, rare text  %9.1f ms  %+6.1f %% over opening  (%zu hits)\n", rareMs,
                (rareMs / openMs - 1) * 100, rareHits);
    std::printf("search, every sheet%9.1f ms  %+6.1f %% over opening  (%zu hits)\n", commonMs,
                (commonMs / openMs - 1) * 100, commonHits);
    std::printf("target: at most +50 %% over opening\n");
    return 0;
}
