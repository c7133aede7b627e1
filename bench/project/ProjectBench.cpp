// Opens and saves a generated project of 1,000 worksheets (about 30 MB) beside Info-ZIP's
// unzip and zip -1 on the same files, with one archive worker and with one per core, and
// measures the longest stall of the event loop while an auto-save runs. Each round times
// both sides in turn; the figures are the medians of the rounds (the stall: the longest).
// CPU time is the process's own, all its threads. Goals: a save at most 0.3 of zip -1, an
// open at most 0.25 of unzip. Then saves the same project with and without one large entry
// of another program in its file (768 MiB of zeros), which a save copies as stored.
#include "BenchProject.h"
#include "BenchPrompt.h"

#include "archive/TFlexCompress.h"

#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableTransaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int worksheetCount = 1000;
constexpr int worksheetSize = 30 * 1024;

double run(const QString& program, const QStringList& args, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    process.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return ms;
}

// 0: as many archive workers as the machine has cores.
void setWorkers(int workers)
{
    if (workers > 0)
        qputenv("TOLVANE_ARCHIVE_WORKERS", QByteArray::number(workers));
    else
        qunsetenv("TOLVANE_ARCHIVE_WORKERS");
}

struct Figures
{
    double openMs = 0;
    double saveMs = 0;
    double openCpuMs = 0;
    double saveCpuMs = 0;
    // The longest time the event loop did not run while an auto-save was under way.
    double stallMs = 0;
    // From the auto-save's start to its end on the worker.
    double autoSaveMs = 0;
};

double cpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Starts an auto-save from the event loop and serves a 1 ms timer until it has ended.
void measureAutoSave(ProjectFile& project, Figures& figures)
{
    project.SetModified(true);
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    bool started = false;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (started && !project.IsAutoSaving())
            loop.quit();
    });
    QTimer::singleShot(0, [&] {
        if (project.StartAutoSave() != 1)
            std::fprintf(stderr, "auto-save did not start\n");
        started = true;
    });
    clock.start();
    tick.start();
    loop.exec();
    figures.stallMs = double(longest) / 1e6;
    figures.autoSaveMs = double(clock.nsecsElapsed()) / 1e6;
}

bool measure(ProjectFile& project, const QString& target, Figures& figures)
{
    QElapsedTimer timer;
    project.SetModified(true);
    double cpu = cpuMs();
    timer.start();
    if (project.Save(false) != 1)
        return false;
    figures.saveMs = double(timer.nsecsElapsed()) / 1e6;
    figures.saveCpuMs = cpuMs() - cpu;
    auto reopened = std::make_unique<ProjectFile>(nullptr, nullptr);
    reopened->SetFileName(target);
    cpu = cpuMs();
    timer.restart();
    if (reopened->Open() != 1)
        return false;
    figures.openMs = double(timer.nsecsElapsed()) / 1e6;
    figures.openCpuMs = cpuMs() - cpu;
    reopened.reset();
    measureAutoSave(project, figures);
    return true;
}

constexpr int rounds = 7;

// The medians of the rounds, and the longest stall of any.
Figures medians(const std::vector<Figures>& all)
{
    const auto of = [&all](double Figures::*field) {
        std::vector<double> values;
        for (const Figures& f : all)
            values.push_back(f.*field);
        return median(values);
    };
    Figures out;
    out.openMs = of(&Figures::openMs);
    out.saveMs = of(&Figures::saveMs);
    out.openCpuMs = of(&Figures::openCpuMs);
    out.saveCpuMs = of(&Figures::saveCpuMs);
    out.autoSaveMs = of(&Figures::autoSaveMs);
    for (const Figures& f : all)
        out.stallMs = std::max(out.stallMs, f.stallMs);
    return out;
}

constexpr qint64 foreignSize = qint64(768) << 20;

// Adds to the project file an entry that the program does not know: foreignSize zeros.
bool addForeignEntry(const QString& file, const QString& folder)
{
    QDir().mkpath(folder);
    QFile zeros(folder + QStringLiteral("/zeros.bin"));
    if (!zeros.open(QIODevice::WriteOnly) || !zeros.resize(foreignSize))
        return false;
    zeros.close();
    TFlexCompress archive;
    archive.FileName = file.toStdString();
    archive.BaseDir = folder.toStdString();
    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    const bool added = archive.AddFiles("zeros.bin") == TFXCOutcome::Completed;
    archive.CloseArchive();
    zeros.remove();
    return added;
}

// The best time of saving the project file, opened once, after a change; -1 on failure.
double saveTime(const QString& file)
{
    auto project = std::make_unique<ProjectFile>(nullptr, nullptr);
    project->SetFileName(file);
    if (project->Open() != 1)
        return -1;
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        project->SetModified(true);
        QElapsedTimer timer;
        timer.start();
        if (project->Save(false) != 1)
            return -1;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        best = round == 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("TOLVANE_HOME", root.filePath(QStringLiteral("program")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    const QString lib = GetAppDir() + templateLibDir;
    QDir().mkpath(lib);
    BenchProject::CreateTable(lib, projectTableTemplateName);

    const QString target = root.filePath(QStringLiteral("bench.kpj"));
    BenchPrompt prompt(target);
    Prompt::install(&prompt);

    auto project = std::make_unique<ProjectFile>(nullptr, nullptr);
    project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("基准"));
    if (project->CreateNew() != 1)
        return 1;
    QRandomGenerator random(7);
    {
        Table& table = *project->table;
        table.Open();
        TableTransaction transaction(table);
        for (int i = 0; i < worksheetCount; ++i) {
            table.Append();
            table.FieldByName(QStringLiteral("Pt")).SetFloat(i + 1);
            table.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("表%1").arg(i));
            table.FieldByName(QStringLiteral("FileName")).SetString(QStringLiteral("W%1").arg(i));
            table.Post();
            QFile file(project->GetWorkDir() + QStringLiteral("W%1.cll").arg(i));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(BenchProject::RandomFile(random, worksheetSize)) != worksheetSize)
                return 1;
        }
        transaction.Commit();
    }
    project->SetModified(true);
    if (project->Save(false) != 1)
        return 1;
    const QString workDir = project->GetWorkDir();

    // The same files with Info-ZIP, in turn with ours in every round.
    const QString zipFile = root.filePath(QStringLiteral("bench.zip"));
    QStringList names = QDir(workDir).entryList(QDir::Files);
    const QString unzipDir = root.filePath(QStringLiteral("unzipped"));
    std::vector<double> zipTimes;
    std::vector<double> unzipTimes;
    std::vector<Figures> oneRounds;
    std::vector<Figures> allRounds;
    for (int round = 0; round < rounds; ++round) {
        // Each round makes a new archive and unpacks into an empty folder.
        QFile::remove(zipFile);
        QDir(unzipDir).removeRecursively();
        QDir().mkpath(unzipDir);
        zipTimes.push_back(
            run(QStringLiteral("zip"),
                QStringList{QStringLiteral("-q"), QStringLiteral("-1"), zipFile} + names, workDir));
        unzipTimes.push_back(run(QStringLiteral("unzip"),
                                 {QStringLiteral("-q"), zipFile, QStringLiteral("-d"), unzipDir},
                                 unzipDir));
        Figures f;
        setWorkers(1);
        if (!measure(*project, target, f))
            return 1;
        oneRounds.push_back(f);
        setWorkers(0);
        if (!measure(*project, target, f))
            return 1;
        allRounds.push_back(f);
    }
    const double zipMs = median(zipTimes);
    const double unzipMs = median(unzipTimes);
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const Figures one = medians(oneRounds);
    const Figures all = medians(allRounds);

    // The same project file with and without one large foreign entry, each opened anew.
    const QString plain = root.filePath(QStringLiteral("plain.kpj"));
    const QString foreign = root.filePath(QStringLiteral("foreign.kpj"));
    if (!QFile::copy(target, plain) || !QFile::copy(target, foreign) ||
        !addForeignEntry(foreign, root.filePath(QStringLiteral("zeros"))))
        return 1;
    const double foreignStored = double(QFileInfo(foreign).size() - QFileInfo(plain).size());
    const double plainMs = saveTime(plain);
    const double foreignMs = saveTime(foreign);
    if (plainMs < 0 || foreignMs < 0)
        return 1;

    std::printf("%d cores; project of %d worksheets, %.1f MB, archive %.1f MB\n", cores,
                worksheetCount, double(worksheetCount) * worksheetSize / 1048576.0,
                double(QFileInfo(target).size()) / 1048576.0);
    std::printf(
        "                 1 worker   %2d workers   Info-ZIP      ratio 1   ratio %d   goal\n",
        cores, cores);
    std::printf("open           %8.1f ms %8.1f ms   %8.1f ms   %7.2f  %8.2f   <= 0.25 (unzip)\n",
                one.openMs, all.openMs, unzipMs, one.openMs / unzipMs, all.openMs / unzipMs);
    std::printf("save           %8.1f ms %8.1f ms   %8.1f ms   %7.2f  %8.2f   <= 0.3 (zip -1)\n",
                one.saveMs, all.saveMs, zipMs, one.saveMs / zipMs, all.saveMs / zipMs);
    std::printf("open CPU       %8.1f ms %8.1f ms\n", one.openCpuMs, all.openCpuMs);
    std::printf("save CPU       %8.1f ms %8.1f ms\n", one.saveCpuMs, all.saveCpuMs);
    std::printf("auto-save stall%8.1f ms %8.1f ms                                  <= 50 ms\n",
                one.stallMs, all.stallMs);
    std::printf("auto-save      %8.1f ms %8.1f ms   (on its worker; the window's stall when "
                "it was written on the window's thread)\n",
                one.autoSaveMs, all.autoSaveMs);
    std::printf("save with a foreign entry of %lld MiB (%.1f MB stored), %d workers: %.1f ms, "
                "without: %.1f ms, ratio %.2f   goal <= 1.1\n",
                foreignSize >> 20, foreignStored / 1e6, cores, foreignMs, plainMs,
                foreignMs / plainMs);
    project.reset();
    Prompt::install(nullptr);
    return 0;
}
