// Import of ticked worksheets from a closed project, side by side with unzip of the same
// files and cp of the worksheets into another folder.
//
//   QT_QPA_PLATFORM=offscreen bench_import [count]

#include "BenchProject.h"

#include "archive/TFlexCompress.h"
#include "core/ProjectFile.h"
#include "navigator/ProjectImporter.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Number of template nodes; worksheets are spread over them in turn.
constexpr int templateCount = 40;
// Each worksheet file is 40 KiB.
constexpr int fileBytes = 40 * 1024;

// Appends and posts one node row; OriginPt takes fpt for type 0 rows, the ones main collects as
// worksheets, and pt for the others.
void append(Table& table, double pt, double fpt, const QString& title, int type,
            const QString& file, const QString& dirCode)
{
    table.Append();
    table.FieldByName(QStringLiteral("Pt")).SetFloat(pt);
    table.FieldByName(QStringLiteral("Fpt")).SetFloat(fpt);
    table.FieldByName(QStringLiteral("OriginPt")).SetFloat(type == 0 ? fpt : pt);
    table.FieldByName(QStringLiteral("Title")).SetString(title);
    table.FieldByName(QStringLiteral("FileName")).SetString(file);
    table.FieldByName(QStringLiteral("Type")).SetInteger(type);
    table.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
    table.FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
    table.FieldByName(QStringLiteral("DirCode")).SetString(dirCode);
    table.Post();
}

// A project folder: one folder, the template nodes and count worksheets spread over them.
void makeProject(const QString& folder, int count)
{
    const QString name = QStringLiteral("BENCHTBL.DB");
    BenchProject::CreateTable(folder, name);
    Table table(folder, name);
    // The index is set before Open.
    table.SetIndexFieldNames(QStringLiteral("Pt"));
    table.Open();
    // The single type 1 row sits at Pt 1 with Fpt 0.
    append(table, 1, 0, QStringLiteral("土建"), 1, {}, {});
    for (int t = 0; t < templateCount; ++t)
        append(table, 10 + t, 1, QStringLiteral("模板%1").arg(t), 2, {},
               QStringLiteral("C%1").arg(t));
    QByteArray bytes(fileBytes, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const int t = i % templateCount;
        const QString file = QStringLiteral("W%1").arg(i);
        // A worksheet's Pt is its template's Pt plus a thousandth per pass over the templates: i =
        // 85 gives t = 5 and Pt = 15 + 3 * 0.001 = 15.003, with Fpt 15.
        append(table, 10 + t + (i / templateCount + 1) * 0.001, 10 + t,
               QStringLiteral("工作表%1").arg(i), 0, file, {});
        // Seeding with i gives each file different but repeatable bytes, filled one 32-bit word at
        // a time.
        QRandomGenerator(uint(i)).fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                            bytes.size() / 4);
        // Half random, half text-like, as worksheets compress.
        bytes.replace(fileBytes / 2, fileBytes / 2, QByteArray(fileBytes / 2, 'a' + i % 26));
        // folder must end with '/', as the paths from main do.
        QFile out(folder + file + QStringLiteral(".cll"));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    table.Close();
}

void pack(const QString& folder, const QString& target)
{
    TFlexCompress archive;
    archive.FileName = target.toStdString();
    archive.BaseDir = folder.toStdString();
    archive.OpenArchive(TFlexCompress::fmCreate);
    archive.BeginUpdate();
    archive.AddFiles("*.*");
    std::istringstream props("工程名称=bench\r\n");
    std::istringstream sys("version=2\r\n");
    archive.AddFromStream("properties", props);
    archive.AddFromStream("sysProp", sys);
    archive.EndUpdate();
    archive.CloseArchive();
}

double run(const QString& program, const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // No lower bound: the success check below compares imported against exactly this count.
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    QDir().mkpath(base + QStringLiteral("src"));
    QDir().mkpath(base + QStringLiteral("dst"));
    makeProject(base + QStringLiteral("src/"), count);
    // The target gets the same root and template rows but no worksheets.
    makeProject(base + QStringLiteral("dst/"), 0);
    pack(base + QStringLiteral("src/"), base + QStringLiteral("source.kpj"));
    pack(base + QStringLiteral("dst/"), base + QStringLiteral("target.kpj"));
    // The reference reads a standard zip of the same files.
    run(QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("cd '%1src' && zip -q -1 -r ../ref.zip .").arg(base)});

    // The target is opened before the timer starts; only opening the source, collecting the
    // worksheets and importing are timed.
    ProjectFile target(nullptr, nullptr);
    target.SetFileName(base + QStringLiteral("target.kpj"));
    if (!target.OpenForReading()) {
        std::fprintf(stderr, "target: %s\n", qPrintable(target.ErrorText()));
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    ProjectFile source(nullptr, nullptr);
    source.SetFileName(base + QStringLiteral("source.kpj"));
    if (!source.OpenForReading()) {
        std::fprintf(stderr, "source: %s\n", qPrintable(source.ErrorText()));
        return 1;
    }
    Table& table = *source.table;
    std::vector<NodeRec> sheets;
    // Collects Pt and Fpt of the type 0 rows only, the worksheets makeProject wrote.
    for (table.First(); !table.Eof(); table.Next()) {
        if (table.FieldByName(QStringLiteral("Type")).AsInteger() != 0)
            continue;
        NodeRec rec;
        rec.Pt = table.FieldByName(QStringLiteral("Pt")).AsFloat();
        rec.Fpt = table.FieldByName(QStringLiteral("Fpt")).AsFloat();
        sheets.push_back(rec);
    }
    ProjectImporter importer(target, {});
    const ProjectImporter::Result result = importer.Import(table, source.GetWorkDir(), sheets);
    const double ours = double(timer.nsecsElapsed()) / 1e6;
    // The timing counts only when every worksheet was imported; otherwise the importer's summary
    // is printed and the run fails.
    if (result.imported != count) {
        std::fprintf(stderr, "%s\n", qPrintable(ProjectImporter::Summary(result)));
        return 1;
    }

    const QString out = base + QStringLiteral("unz");
    // The reference times unzip plus copying the .cll files into one folder, shell start-up
    // included.
    const double reference =
        run(QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "unzip -q '%1ref.zip' -d '%2' && mkdir '%2/copy' && cp '%2'/*.cll '%2/copy/'")
                 .arg(base, out)});
    // A ratio above 1 means the import is slower than unzip plus cp.
    std::printf("import of %d worksheets: %.1f ms; unzip + cp: %.1f ms; ratio %.2f (goal <= 2)\n",
                count, ours, reference, ours / reference);
    return 0;
}
