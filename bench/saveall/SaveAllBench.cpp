// 保存所有工作表 with 20 modified worksheet windows of a project of 300 worksheets, through the
// main window's command, and one worksheet saved in its window (保存当前文档) beside it: the
// median of the rounds. Run it on a real disk: on tmpfs a sync costs nothing.
//
//   bench_saveall [folder] [rounds] [worksheets] [windows]
//
// Every timed step is marked for strace by a look-up of a name that does not exist
// ("saveall-begin" and "saveall-end" in the folder), so that
//   strace -f -e trace=fsync,fdatasync,access bench_saveall <folder> 1
// shows the syncs of exactly the timed steps between the marks.
#include "BenchFolder.h"
#include "BenchProject.h"
#include "BenchPrompt.h"

#include "app/mainwindow/TformMain.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "navigator/TformContent.h"
#include "navigator/TformOLEDoc.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Table.h"
#include "worksheet/TformDocument.h"
#include "worksheet/WorksheetSettingsCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

// A name strace shows as looked up; nothing is made.
void mark(const QString& folder, const char* name)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name));
    Q_UNUSED(::access(path.constData(), F_OK));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A project file of count worksheets: the first windows of them real worksheets of two
// sheets, the others bytes of a compressed worksheet's size.
QString makeProject(const QString& folder, int count, int windows)
{
    const QString target = folder + QStringLiteral("/基准.kpj");
    BenchPrompt prompt(target);
    Prompt* previous = Prompt::install(&prompt);
    auto project = std::make_unique<ProjectFile>(nullptr, nullptr);
    project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("基准"));
    check(project->CreateNew() == 1, "creating the project");
    project->table->Open();
    BenchProject::Append(*project->table, BenchProject::Flat(count));
    QRandomGenerator random(11);
    for (int i = 0; i < count; ++i) {
        const QString file = project->GetWorkDir() + QStringLiteral("W%1.cll").arg(i);
        if (i < windows) {
            CellDocument doc;
            BenchProject::FillWorksheet(doc, i, 2);
            check(doc.SaveFile(file, 1) == 1, "writing a worksheet");
        } else {
            QFile out(file);
            check(out.open(QIODevice::WriteOnly) &&
                      out.write(BenchProject::RandomFile(random, 30 * 1024)) == 30 * 1024,
                  "writing a worksheet");
        }
    }
    project->SetModified(true);
    check(project->Save(false) == 1, "saving the project");
    check(project->Close() == 1, "closing the project");
    Prompt::install(previous);
    return target;
}

// Types into every window: each is modified.
void modify(const std::vector<QPointer<TformDocument>>& windows, int round)
{
    for (size_t k = 0; k < windows.size(); ++k) {
        windows[k]->docCell->document()->S(int(k % 5), 3, 0, QStringLiteral("第%1轮").arg(round));
        windows[k]->SetModified(true);
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchFolder place(argc, argv);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 300;
    const int windowCount = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, count) : 20;
    const QString folder = QString::fromStdString(place.path.string());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's settings, recovery entries, working copies and work folders stay in the
    // bench's folder; the library is the one built beside the bench.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
        const QString sub = folder + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(sub);
        qputenv(name, QFile::encodeName(sub));
    }
    QApplication app(argc, argv);
    Settings().write(SettingKeys::ViewTipAtStart, false);
    TformDocument::RegisterDocumentFactory();
    TformOLEDoc::RegisterDocumentFactory();
    WorksheetSettingsCommands::Register();
    auto main = std::make_unique<TformMain>();
    auto* content = new TformContent(main.get());
    main->SetContent(content);
    main->resize(1200, 800);
    main->show();

    const QString file = makeProject(folder, count, windowCount);
    BenchPrompt prompt(file);
    Prompt::install(&prompt);
    check(content->OpenProject(file), "opening the project");
    ProjectFile* project = content->ActiveProject();
    check(project != nullptr, "opening the project");
    std::vector<QPointer<TformDocument>> windows;
    for (int i = 0; i < windowCount; ++i) {
        windows.emplace_back(
            qobject_cast<TformDocument*>(project->OpenDocument(i + 1, nullptr, 0)));
        check(windows.back() != nullptr, "opening a worksheet window");
    }

    // The working copy the opening makes is in place before the first round.
    check(!project->GetWorkingCopy().isEmpty(), "making the working copy");
    std::vector<double> all;
    std::vector<double> one;
    for (int round = 0; round < rounds; ++round) {
        modify(windows, round);
        mark(folder, "saveall-begin");
        QElapsedTimer timer;
        timer.start();
        main->mnuSaveAllDocClick();
        all.push_back(double(timer.nsecsElapsed()) / 1e6);
        mark(folder, "saveall-end");
        for (const auto& window : windows)
            check(window && !window->IsModified(), "saving every worksheet");

        modify({windows.front()}, round);
        mark(folder, "saveone-begin");
        timer.start();
        windows.front()->docSaveAction->trigger();
        one.push_back(double(timer.nsecsElapsed()) / 1e6);
        mark(folder, "saveone-end");
        check(!windows.front()->IsModified(), "saving the worksheet");
    }

    std::printf("project of %d worksheets, working copy %.1f MB, median of %d rounds\n", count,
                double(QFile(project->GetWorkingCopy()).size()) / 1048576.0, rounds);
    std::printf("  保存所有工作表, %d modified windows: %8.1f ms\n", windowCount, median(all));
    std::printf("  保存当前文档, one window:            %8.1f ms\n", median(one));
    for (const auto& window : windows)
        window->SetModified(false);
    project->SetModified(false);
    check(project->Close() == 1, "closing the project");
    Prompt::install(nullptr);
    return 0;
}
