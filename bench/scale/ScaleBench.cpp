// Scale table: projects of 1,000, 5,000 and 10,000 worksheets are opened, their tree built,
// searched by content and saved, each size in fresh child processes so that peaks of memory
// do not mix. Prints each cost's growth exponent (the log-log slope between sizes; linear is
// 1.0) and the memory a search adds on top of the open project.
//
//   bench_scale [sizes...]

#include "BenchProject.h"
#include "BenchPrompt.h"

#include "core/CellFilePassword.h"
#include "core/ProjectFile.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "navigator/WorksheetSearch.h"
#include "platform/cell/CellDocument.h"
#include "platform/table/Table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Distinct worksheet contents; the files repeat them round robin.
constexpr int distinctWorksheets = 64;
// measure's search step fails the whole child run unless at least one worksheet contains this
// text, since its timed lambda returns hits > 0.
const QString rareText = QStringLiteral("检验批996");

// Finds the first line of /proc/self/status that starts with key, takes the first space-separated
// token after it, and divides by 1024, turning the kernel's kB into MB. For example, "VmRSS:
// 204800 kB" gives 200. It returns 0 if the file can't be read, the key is absent or the token
// isn't a number. Keys carry their colon so that one key can't match a longer one that shares its
// prefix.
double statusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Current resident memory, in MB.
double rssMb()
{
    return statusMb("VmRSS:");
}
// High-water mark of resident memory since the process started or since the last resetPeak.
double peakMb()
{
    return statusMb("VmHWM:");
}

// Starts a new peak at the present size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the file can't be opened for writing, nothing is reset, and each later peakMb also covers
    // every earlier step of measure.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Wall time of step in ms. A false return ends the whole process with exit code 1, which the
// parent's child() then reports as a failed run.
double timeMs(const std::function<bool()>& step)
{
    QElapsedTimer timer;
    timer.start();
    if (!step()) {
        std::fprintf(stderr, "step failed\n");
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// These key=value lines on stdout are the protocol that child() parses in the parent, so other
// printed text must not contain '=' after its first character.
void report(const char* key, double value)
{
    std::printf("%s=%.3f\n", key, value);
}

// The program folder with the library's empty project table.
void makeProgramFolder()
{
    // The folder is made with mkpath before CreateTable, so the library's project table has a
    // place to go.
    const QString lib = GetAppDir() + templateLibDir;
    QDir().mkpath(lib);
    BenchProject::CreateTable(lib, projectTableTemplateName);
}

// Called at the end of both generate and measure before the project is dropped, so the
// open-project registration and the working copy do not outlive the run.
void forget(ProjectFile& project)
{
    project.UnregisterOpenProject();
    if (!project.GetWorkingCopy().isEmpty())
        QFile::remove(project.GetWorkingCopy());
}

// Child mode --generate. It serializes 64 distinct worksheets once, then writes their raw bytes
// round robin as the file of every type-0 record. For example, the 65th file written reuses
// contents[0]. Records of other types get no file. Returns 1 on any failure; that becomes the
// process exit code.
int generate(int count, const QString& target)
{
    makeProgramFolder();
    BenchPrompt prompt(target);
    Prompt::install(&prompt);
    std::vector<QByteArray> contents;
    CellDocument doc;
    for (int i = 0; i < distinctWorksheets; ++i) {
        BenchProject::FillWorksheet(doc, i);
        contents.push_back(doc.saveData());
    }
    auto project = std::make_unique<ProjectFile>(nullptr, nullptr);
    project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("基准"));
    if (project->CreateNew() != 1)
        return 1;
    const std::vector<BenchProject::Record> records = BenchProject::Tree(count);
    project->table->Open();
    BenchProject::Append(*project->table, records);
    int written = 0;
    for (const BenchProject::Record& record : records) {
        if (record.type != 0)
            continue;
        QFile file(project->GetWorkDir() + record.fileName + QStringLiteral(".cll"));
        // written counts only the files actually written, so it also serves as the worksheets
        // figure reported below.
        const QByteArray& bytes = contents[size_t(written++ % distinctWorksheets)];
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    project->SetModified(true);
    if (project->Save(false) != 1)
        return 1;
    report("worksheets", written);
    report("records", double(records.size()));
    // Size in MB (1048576 bytes) of the archive that Save wrote at target.
    report("archive_mb", double(QFileInfo(target).size()) / 1048576.0);
    forget(*project);
    project.reset();
    Prompt::install(nullptr);
    return 0;
}

// Child mode --measure. It runs open, tree, search and save in that order. The peak is reset
// before each step, so every *_peak_mb is the high-water mark from that reset onward. base_mb is
// the resident size just after QApplication starts.
int measure(const QString& target)
{
    BenchPrompt prompt(target);
    Prompt::install(&prompt);
    resetPeak();
    report("base_mb", rssMb());

    QTreeWidget tree;
    // The tree widget is handed to the project so that BuildTree fills this widget.
    auto project = std::make_unique<ProjectFile>(nullptr, &tree);
    project->SetFileName(target);
    report("open_ms", timeMs([&] { return project->Open() == 1; }));
    report("open_peak_mb", peakMb());

    // The best of three builds: the first also pays for loading icons and fonts.
    resetPeak();
    double treeMs = 0;
    for (int run = 0; run < 3; ++run) {
        const double ms = timeMs([&] {
            project->BuildTree();
            return tree.topLevelItemCount() > 0;
        });
        // The first run seeds treeMs; later runs only lower it.
        treeMs = run == 0 ? ms : std::min(treeMs, ms);
    }
    report("tree_ms", treeMs);
    report("tree_peak_mb", peakMb());
    int nodes = 0;
    // The iterator visits items at every depth, not only top-level ones.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++nodes;
    report("nodes", nodes);

    // A rare text: every sheet of every worksheet is opened and scanned.
    WorksheetSearch search;
    search.projectTable = project->table.get();
    search.workDir = project->GetWorkDir();
    search.password = GetCellFilePassword(project.get());
    WorksheetSearch::Request request;
    request.condition = WorksheetSearch::ByContent;
    request.oper = WorksheetSearch::Contains;
    request.value = rareText;
    // The node list is taken before the peak reset, so collecting it is not counted in the
    // search's added memory.
    const std::vector<WorksheetSearch::Node> searched = WorksheetSearch::Nodes(tree);
    resetPeak();
    // RSS right after the reset; table() subtracts it from search_peak_mb to get the memory the
    // search adds.
    report("search_before_mb", rssMb());
    std::size_t hits = 0;
    report("search_ms", timeMs([&] {
               hits = search.Run(searched, request).size();
               return hits > 0;
           }));
    report("search_hits", double(hits));
    report("search_peak_mb", peakMb());

    resetPeak();
    // The project is unchanged since opening; it is only marked modified before the timed Save.
    project->SetModified(true);
    report("save_ms", timeMs([&] { return project->Save(false) == 1; }));
    report("save_peak_mb", peakMb());

    forget(*project);
    project.reset();
    Prompt::install(nullptr);
    return 0;
}

// Runs this program with args in env; the key=value lines it printed.
QMap<QString, double> child(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Child stderr goes straight to the parent's stderr; stdout is kept for parsing.
    // waitForFinished(-1) waits without a time limit.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Re-runs this same executable, with --generate or --measure as the first argument.
    process.start(QCoreApplication::applicationFilePath(), args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(args.join(QLatin1Char(' '))));
        std::exit(1);
    }
    QMap<QString, double> values;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        // eq > 0 skips lines with no '=' or a leading one. A repeated key keeps its last value,
        // and a value that isn't a number becomes 0.
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    return values;
}

// The least-squares slope of log(value) over log(size).
double exponent(const std::vector<double>& sizes, const std::vector<double>& values)
{
    // slope = (n·Σxy − Σx·Σy) / (n·Σxx − (Σx)²). Values are floored at 1e-9 so that a zero cost
    // gives a finite log. With one size the denominator is 0, so table only calls this when there
    // are at least two sizes. For example, sizes 1000 and 10000 with costs 100 and 1000 ms give
    // 1.0.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const double x = std::log(sizes[i]);
        const double y = std::log(std::max(values[i], 1e-9));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

double loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    // First field of /proc/loadavg, the one-minute load average, or 0 if the file is unreadable.
    return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').value(0).toDouble() : 0;
}

int table(const std::vector<int>& sizes)
{
    // QTemporaryDir deletes itself, and anything left in it, when table returns.
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    std::printf("cores: %u, load average %.2f\n", std::thread::hardware_concurrency(),
                loadAverage());
    std::printf("%8s %9s %9s %9s %9s %9s %10s %10s %10s\n", "sheets", "MB", "open ms", "tree ms",
                "search ms", "save ms", "peak MB", "search +MB", "ms/sheet");
    std::vector<double> xs;
    // Rows 0 to 3 hold the four costKeys times in order; row 4 holds the memory the search adds.
    std::vector<std::vector<double>> costs(5);
    const char* costKeys[] = {"open_ms", "tree_ms", "search_ms", "save_ms"};
    for (int size : sizes) {
        const QString folder = root.filePath(QString::number(size));
        QDir().mkpath(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each size gets its own program, config and temp folders, passed through the environment
        // to both of its child runs.
        env.insert(QStringLiteral("TOLVANE_HOME"), folder + QStringLiteral("/program"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        env.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("/tmp"));
        QDir().mkpath(folder + QStringLiteral("/tmp"));
        const QString target = folder + QStringLiteral("/scale.kpj");
        const QMap<QString, double> made =
            child({QStringLiteral("--generate"), QString::number(size), target}, env);
        const QMap<QString, double> m = child({QStringLiteral("--measure"), target}, env);
        // Each size's files are removed before the next size starts, so disk use does not build up
        // across sizes.
        QDir(folder).removeRecursively();

        const double peak =
            std::max({m[QStringLiteral("open_peak_mb")], m[QStringLiteral("tree_peak_mb")],
                      m[QStringLiteral("search_peak_mb")], m[QStringLiteral("save_peak_mb")]});
        // This is the growth over the RSS at the search's reset. It is floored at 0.1 below, so
        // the ratio in the log stays positive.
        const double searchAdds =
            m[QStringLiteral("search_peak_mb")] - m[QStringLiteral("search_before_mb")];
        // Summed time of the four steps. For example, 5000 ms at 1000 sheets prints 5.000
        // ms/sheet.
        const double total = m[QStringLiteral("open_ms")] + m[QStringLiteral("tree_ms")] +
                             m[QStringLiteral("search_ms")] + m[QStringLiteral("save_ms")];
        std::printf("%8d %9.1f %9.1f %9.1f %9.1f %9.1f %10.1f %10.1f %10.3f\n", size,
                    made[QStringLiteral("archive_mb")], m[QStringLiteral("open_ms")],
                    m[QStringLiteral("tree_ms")], m[QStringLiteral("search_ms")],
                    m[QStringLiteral("save_ms")], peak, searchAdds, total / size);
        // The row is flushed so it shows as soon as its size finishes, not when the program ends.
        std::fflush(stdout);
        xs.push_back(size);
        for (int k = 0; k < 4; ++k)
            costs[size_t(k)].push_back(m[QLatin1String(costKeys[k])]);
        costs[4].push_back(std::max(searchAdds, 0.1));
    }
    if (xs.size() < 2)
        return 0;
    std::printf("growth exponent (log-log slope; linear = 1.0, flat = 0.0):\n");
    const char* names[] = {"open", "tree", "search", "save", "search +MB"};
    for (int k = 0; k < 5; ++k) {
        std::printf("  %-10s", names[k]);
        // Pairwise slope ln(c_i/c_{i−1}) / ln(x_i/x_{i−1}). For example, an open going from 200 to
        // 1100 ms while sizes go from 1000 to 5000 gives ln 5.5 / ln 5 ≈ 1.06.
        for (size_t i = 1; i < xs.size(); ++i)
            std::printf("  %g->%g %5.2f", xs[i - 1], xs[i],
                        std::log(costs[size_t(k)][i] / costs[size_t(k)][i - 1]) /
                            std::log(xs[i] / xs[i - 1]));
        // The fit uses every size at once, not just neighbouring pairs.
        std::printf("  fit %5.2f\n", exponent(xs, costs[size_t(k)]));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is set before QApplication is built, so the app needs no display. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // A mode flag counts only with its exact argument count. "--generate 1000" with no path falls
    // through to table mode, where "--generate" parses as 0 and is dropped, so 1000 becomes a
    // size.
    if (args.value(0) == QLatin1String("--generate") && args.size() == 3)
        return generate(args[1].toInt(), args[2]);
    if (args.value(0) == QLatin1String("--measure") && args.size() == 2)
        return measure(args[1]);
    std::vector<int> sizes;
    for (const QString& arg : args) {
        if (arg.toInt() > 0)
            sizes.push_back(arg.toInt());
    }
    // Arguments that are zero, negative or not numbers are ignored; if none remain, the default
    // three sizes are used.
    if (sizes.empty())
        sizes = {1000, 5000, 10000};
    return table(sizes);
}
