// Opens and saves a generated project of 1,000 worksheets (about 30 MB) and runs Info-ZIP's
// unzip and zip -1 on the same files beside it.
#include "BenchProject.h"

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
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

constexpr int worksheetCount = 1000;
constexpr int worksheetSize = 30 * 1024;

// Answers the first save's file dialog.
class BenchPrompt : public Prompt
{
public:
    explicit BenchPrompt(QString target) : target(std::move(target)) {}
    int exec(QDialog&) override { return 0; }
    QString openFileName(const FileRequest&) override { return {}; }
    QStringList openFileNames(const FileRequest&) override { return {}; }
    QString saveFileName(const FileRequest&) override { return target; }
    QString existingDirectory(const FileRequest&) override { return {}; }
    std::optional<QColor> color(const QColor&, QWidget*, const QString&) override { return {}; }
    std::optional<FontChoice> font(const FontChoice&, QWidget*, const QString&) override
    {
        return {};
    }
    bool choosePrinter(QPrinter&, QWidget*) override { return false; }

private:
    QString target;
};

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

    // Save: the complete archive, flushed, renamed, then copied to the working copy.
    QElapsedTimer timer;
    project->SetModified(true);
    timer.start();
    if (project->Save(false) != 1)
        return 1;
    const double saveMs = double(timer.nsecsElapsed()) / 1e6;
    project->SetModified(true);
    timer.restart();
    if (project->Save(true) != 1)
        return 1;
    const double autoSaveMs = double(timer.nsecsElapsed()) / 1e6;
    const QString workDir = project->GetWorkDir();

    // The same files with Info-ZIP.
    const QString zipFile = root.filePath(QStringLiteral("bench.zip"));
    QStringList names = QDir(workDir).entryList(QDir::Files);
    const double zipMs =
        run(QStringLiteral("zip"),
            QStringList{QStringLiteral("-q"), QStringLiteral("-1"), zipFile} + names, workDir);
    const QString unzipDir = root.filePath(QStringLiteral("unzipped"));
    QDir().mkpath(unzipDir);
    const double unzipMs =
        run(QStringLiteral("unzip"),
            {QStringLiteral("-q"), zipFile, QStringLiteral("-d"), unzipDir}, unzipDir);

    auto reopened = std::make_unique<ProjectFile>(nullptr, nullptr);
    reopened->SetFileName(target);
    timer.restart();
    if (reopened->Open() != 1)
        return 1;
    const double openMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("project of %d worksheets, %.1f MB, archive %.1f MB\n", worksheetCount,
                double(worksheetCount) * worksheetSize / 1048576.0,
                double(QFileInfo(target).size()) / 1048576.0);
    std::printf("open       %8.1f ms   unzip    %8.1f ms   ratio %.2f (target <= 1.5)\n", openMs,
                unzipMs, openMs / unzipMs);
    std::printf("save       %8.1f ms   zip -1   %8.1f ms   ratio %.2f (target <= 1.5)\n", saveMs,
                zipMs, saveMs / zipMs);
    std::printf("auto-save  %8.1f ms   zip -1   %8.1f ms   ratio %.2f\n", autoSaveMs, zipMs,
                autoSaveMs / zipMs);
    reopened.reset();
    project.reset();
    Prompt::install(nullptr);
    return 0;
}
