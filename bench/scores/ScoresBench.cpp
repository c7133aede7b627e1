// Works out the evaluation scores of a protected project with seven filled source worksheets,
// three of them open in windows, among a few hundred other records; beside it opens the same
// seven files with CellDocument::OpenFile.
//
//   bench_scores [rounds] [records]
#include "core/CellFilePassword.h"
#include "core/ProjectFile.h"
#include "core/TformWithButton.h"
#include "platform/cell/CellDocument.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableTransaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// A window that shows a worksheet, as the worksheet window does.
class OpenWorksheet : public TformWithButton
{
public:
    // OpenFile's result is not checked here.
    explicit OpenWorksheet(const QString& path, const QString& password)
    {
        doc.OpenFile(path, password);
    }
    // These two overrides are what mark the window as a worksheet and hand out its in-memory
    // document.
    bool IsWorksheet() const override { return true; }
    const CellDocument* WorksheetContent() const override { return &doc; }

private:
    CellDocument doc;
};

// Fpt values of the seven source records. They are appended in this order at keys 20000 to 20006,
// with files S0 to S6. openOnes picks which of them get windows.
const double sources[] = {3203, 3203.5, 3204, 3207, 3208, 3211.5, 3212};
const double openOnes[] = {3204, 3208, 3212};

// A filled worksheet like those of the evaluation: 20 columns, 45 rows, texts, marks,
// numbers, notes and borders.
void fill(CellDocument& doc, int seed)
{
    // n = seed·131 + r·20 + c, and n % 5 picks the content. For example, seed 0, row 0, column 2
    // gives n = 2, which stores the number (2 % 1000) / 10 = 0.2. Remainder 4 leaves the cell
    // empty. Every fourth n also gets a note, and every cell gets all four borders.
    doc.SetCols(20, 0);
    doc.SetRows(45, 0);
    for (int r = 0; r < 45; ++r) {
        for (int c = 0; c < 20; ++c) {
            const int n = seed * 131 + r * 20 + c;
            switch (n % 5) {
            case 0:
                doc.S(c, r, 0, QStringLiteral("检查项目%1").arg(n % 97));
                break;
            case 1:
                doc.S(c, r, 0, QStringLiteral("○"));
                break;
            case 2:
                doc.D(c, r, 0, (n % 1000) / 10.0);
                break;
            case 3:
                // A nonzero n % 3 picks the first text; multiples of 3 get the second.
                doc.S(c, r, 0, n % 3 ? QStringLiteral("合格") : QStringLiteral("不符合要求"));
                break;
            default:
                break;
            }
            if (n % 4 == 0)
                doc.SetCellNote(c, r, 0, QStringLiteral("max=[10]\r\nqualified=true\r\n"));
            for (int side = 0; side < 4; ++side)
                doc.SetCellBorder(c, r, 0, side, 1);
        }
    }
}

// CPU time of this thread: the machine's load does not count in it.
double cpuMs()
{
    // Seconds become ms by ×1000, and nanoseconds by ÷1e6.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Takes the upper middle for an even count. v must not be empty, so rounds must be at least 1.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int records = argc > 2 ? std::atoi(argv[2]) : 500;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    Table::CreateTable(dir.path(), "PROJ",
                       {{"Pt", FieldType::Float},
                        {"Fpt", FieldType::Float},
                        {"OriginPt", FieldType::Float},
                        {"Title", FieldType::Text, 120},
                        {"FileName", FieldType::Text, 60},
                        {"Type", FieldType::Integer},
                        {"Jj", FieldType::Boolean},
                        {"Deleted", FieldType::Boolean}},
                       {{"Pt", {"Pt"}, true, true}});
    ProjectFile project(nullptr, nullptr);
    // The property is set before the password is fetched. The same password goes to
    // SetFilePassword when saving and to OpenFile when loading.
    project.SetSysProperty("HasPassword", "y");
    const QString password = GetCellFilePassword(&project);
    project.table->SetDatabaseName(dir.path() + '/');
    project.table->SetTableName("PROJ");
    project.table->SetIndexFieldNames("Pt");
    project.table->Open();

    QStringList files;
    {
        Table& table = *project.table;
        // The appends go through one transaction that is committed at the end. A failed save
        // returns from inside the block before Commit.
        TableTransaction transaction(table);
        const auto append = [&table](double pt, double fpt, const QString& file) {
            table.Append();
            table.FieldByName("Pt").SetFloat(pt);
            table.FieldByName("Fpt").SetFloat(fpt);
            table.FieldByName("OriginPt").SetFloat(fpt);
            table.FieldByName("Title").SetString(QStringLiteral("检验批质量验收记录 %1").arg(pt));
            table.FieldByName("FileName").SetString(file);
            table.FieldByName("Type").SetInteger(0);
            table.FieldByName("Jj").SetBoolean(true);
            table.FieldByName("Deleted").SetBoolean(false);
            table.Post();
        };
        // Filler records use keys 10000 and up, with Fpt cycling through 3010 to 3049. Their X
        // files are never written.
        for (int i = 0; i < records; ++i)
            append(10000 + i, 3010 + i % 40, QStringLiteral("X%1").arg(i));
        int n = 0;
        for (double parent : sources) {
            const QString file = QStringLiteral("S%1").arg(n);
            CellDocument doc;
            fill(doc, n);
            doc.SetFilePassword(password);
            if (doc.SaveFile(dir.filePath(file + ".cll"), 0) != 1)
                return 1;
            files << dir.filePath(file + ".cll");
            append(20000 + n, parent, file);
            ++n;
        }
        transaction.Commit();
    }

    // The factory maps a key back to its file: key 20002 opens files[2]. It captures files and
    // password by reference, so it is reset before they go out of scope.
    ProjectFile::SetDocumentFactory(
        [&](ProjectFile&, double key, QTreeWidgetItem*, qint16) -> TformWithButton* {
            return new OpenWorksheet(files[int(key - 20000)], password);
        });
    std::vector<std::unique_ptr<TformWithButton>> windows;
    for (int i = 0; i < 7; ++i) {
        // Indexes 2, 4 and 6 match openOnes, so windows open for keys 20002, 20004 and 20006.
        if (std::find(std::begin(openOnes), std::end(openOnes), sources[i]) != std::end(openOnes))
            windows.emplace_back(project.OpenDocument(20000 + i, nullptr, 0));
    }

    std::vector<double> scores, opens, tables, scoresCpu, opensCpu;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Each step records both wall time and this thread's CPU time.
        double cpu = cpuMs();
        if (!project.EvaluateScores())
            return 1;
        scores.push_back(timer.nsecsElapsed() / 1e6);
        scoresCpu.push_back(cpuMs() - cpu);

        timer.restart();
        cpu = cpuMs();
        // The baseline opens all seven files again each round, into fresh documents.
        for (const QString& file : files) {
            CellDocument doc;
            if (doc.OpenFile(file, password) != 1)
                return 1;
        }
        opens.push_back(timer.nsecsElapsed() / 1e6);
        opensCpu.push_back(cpuMs() - cpu);

        timer.restart();
        // A separate cursor on the same table is opened and closed, timed by wall clock only.
        Table cursor(project.table->DatabaseName(), project.table->TableName());
        cursor.SetIndexFieldNames("Pt");
        cursor.Open();
        cursor.Close();
        tables.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double s = median(scores);
    const double o = median(opens);
    const double sc = median(scoresCpu);
    const double oc = median(opensCpu);
    // The printed count includes the seven source records.
    std::printf("records %d, rounds %d; medians, wall and CPU\n", records + 7, rounds);
    std::printf("EvaluateScores (7 sources, 3 open)    %8.3f ms  %8.3f ms\n", s, sc);
    std::printf("CellDocument::OpenFile of the 7 files %8.3f ms  %8.3f ms\n", o, oc);
    std::printf("Table::Open of the project table      %8.3f ms\n", median(tables));
    std::printf("ratio wall %.2f, CPU %.2f (goal <= 1.5)\n", s / o, sc / oc);
    std::printf("scores: %s\n", qPrintable(project.Properties().join(", ")));
    // The windows are destroyed before the factory is cleared and before project and dir go out of
    // scope.
    windows.clear();
    ProjectFile::SetDocumentFactory({});
    return 0;
}
