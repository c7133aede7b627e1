// Times the program's start: tolvane started with a generated project of N worksheets (and
// without one) up to the first idle turn of its event loop after the main window is painted
// with its tree, against the floor of a bare Qt window with a tree of as many items
// (startup_floor). Both sides report their main thread's CPU time through the start probe
// (TOLVANE_STARTUP_PROBE); the rounds alternate between them and the medians are printed.
//
//   bench_startup [worksheets [rounds]]        default 300 9

#include "BenchProject.h"
#include "BenchPrompt.h"

#include "core/ProjectFile.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"
#include "platform/table/Table.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr double goalMs = 500;

struct Start
{
    double cpuMs = 0;
    double wallMs = 0;
};

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A project made as 新建工程 makes one, with count worksheets of the given contents.
bool generate(const QString& target, int count)
{
    BenchPrompt prompt(target);
    Prompt::install(&prompt);
    std::vector<QByteArray> contents;
    CellDocument doc;
    for (int i = 0; i < 16; ++i) {
        BenchProject::FillWorksheet(doc, i, 2);
        contents.push_back(doc.saveData());
    }
    auto project = std::make_unique<ProjectFile>(nullptr, nullptr);
    project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("基准"));
    // Every discipline ticked, as the new-project dialog leaves them.
    project->SetSysProperty(QStringLiteral("CheckStatus"), QString::number((1 << 18) - 1));
    bool done = project->CreateNew() == 1;
    int written = 0;
    if (done) {
        const std::vector<BenchProject::Record> records = BenchProject::Tree(count);
        project->table->Open();
        BenchProject::Append(*project->table, records);
        for (const BenchProject::Record& record : records) {
            if (record.type != 0)
                continue;
            QFile file(project->GetWorkDir() + record.fileName + QStringLiteral(".cll"));
            const QByteArray& bytes = contents[size_t(written++ % contents.size())];
            done = done && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        }
        project->SetModified(true);
        done = done && project->Save(false) == 1;
    }
    // Leaves no recovery entry for the program to offer.
    project->UnregisterOpenProject();
    QFile::remove(project->GetWorkingCopy());
    project.reset();
    Prompt::install(nullptr);
    return done;
}

// One start of program with arguments; its probe's figures.
Start run(const QString& program, const QStringList& arguments, const QString& probeFile)
{
    QFile::remove(probeFile);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLVANE_STARTUP_PROBE"), probeFile);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const double spawnMs = monotonicMs();
    process.start(program, arguments);
    QFile probe(probeFile);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        !probe.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s gave no figures\n", qPrintable(program));
        std::exit(1);
    }
    const QList<QByteArray> figures = probe.readAll().trimmed().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toDouble() - spawnMs};
}

double loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').value(0).toDouble() : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's settings and recovery entries go to a home of the bench's own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);

    const QString project = home.filePath(QStringLiteral("基准.kpj"));
    if (!generate(project, count)) {
        std::fprintf(stderr, "the project could not be made\n");
        return 1;
    }
    const int nodes = int(BenchProject::Tree(count).size());
    const QString tolvane = GetAppDir() + QStringLiteral("tolvane");
    const QString floor = GetAppDir() + QStringLiteral("startup_floor");
    const QString probe = home.filePath(QStringLiteral("probe"));

    // The first start of each fills the system's caches and the user's settings folder.
    run(tolvane, {project}, probe);
    run(floor, {QString::number(nodes)}, probe);
    std::vector<double> withCpu, withWall, bareCpu, bareWall, floorCpu, floorWall, emptyCpu;
    for (int round = 0; round < rounds; ++round) {
        Start start = run(tolvane, {project}, probe);
        withCpu.push_back(start.cpuMs);
        withWall.push_back(start.wallMs);
        start = run(floor, {QString::number(nodes)}, probe);
        floorCpu.push_back(start.cpuMs);
        floorWall.push_back(start.wallMs);
        start = run(tolvane, {}, probe);
        bareCpu.push_back(start.cpuMs);
        bareWall.push_back(start.wallMs);
        emptyCpu.push_back(run(floor, {}, probe).cpuMs);
    }

    std::printf("load average %.2f; medians of %d rounds, main-thread CPU (wall)\n", loadAverage(),
                rounds);
    std::printf("  tolvane with %d worksheets (%d nodes): %6.0f ms (%6.0f ms)   goal <= %.0f ms\n",
                count, nodes, median(withCpu), median(withWall), goalMs);
    std::printf("  floor, a bare window with that tree:    %6.0f ms (%6.0f ms)   ratio %.2f\n",
                median(floorCpu), median(floorWall), median(withCpu) / median(floorCpu));
    std::printf("  tolvane without a project:             %6.0f ms (%6.0f ms)\n", median(bareCpu),
                median(bareWall));
    std::printf("  floor, a bare empty window:             %6.0f ms              ratio %.2f\n",
                median(emptyCpu), median(bareCpu) / median(emptyCpu));
    return 0;
}
