// Times the tree's selection print: N worksheets made from the library's forms, filled with
// values, printed as one job into one PDF (QPrinter, high resolution), against the floor of
// the same pages painted by CellPageEngine onto one reused A4 image at 96 dpi. Both sides
// open the worksheet files. Prints the open / prepare / paint split and the peak memory.
//
//   bench_print [count ...]        default 300 1000

#include "core/CellFilePassword.h"
#include "core/HeapTuning.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "navigator/PrintPreparation.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPageEngine.h"
#include "platform/cellprint/CellPrintJob.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// CPU time of all the process's threads: on a busy machine it moves less than the clock.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Worksheets from the library forms: every writable cell of sheet 0 gets a value.
QStringList makeWorksheets(const QString& folder, int count)
{
    const QDir lib(GetAppDir() + templateLibDir);
    QStringList forms;
    for (const QString& name : lib.entryList({QStringLiteral("*.cll")}, QDir::Files)) {
        CellDocument doc;
        if (name != QLatin1String("ContentList.cll") &&
            doc.OpenFile(lib.filePath(name), GetBuiltInCellPassword()) == 1)
            forms << lib.filePath(name);
    }
    QStringList files;
    for (int k = 0; k < count && !forms.isEmpty(); ++k) {
        CellDocument doc;
        doc.OpenFile(forms[k % forms.size()], GetBuiltInCellPassword());
        for (int c = 0; c < doc.GetCols(0); ++c) {
            for (int r = 0; r < doc.GetRows(0); ++r) {
                if (doc.GetCellString(c, r, 0).isEmpty() && doc.GetCellBackColor(c, r, 0) < 0 &&
                    doc.GetCellInput(c, r, 0) != 5)
                    doc.S(c, r, 0, QStringLiteral("值%1").arg((c * 7 + r + k) % 97));
            }
        }
        doc.SetFilePassword(QString());
        const QString file = QDir(folder).filePath(QStringLiteral("W%1.cll").arg(k));
        doc.SaveFile(file, 1);
        files << file;
    }
    return files;
}

void run(int count)
{
    QTemporaryDir dir;
    const QStringList files = makeWorksheets(dir.path(), count);
    const auto property = [](const QString& name) { return name; };

    qint64 openNs = 0, prepareNs = 0;
    QElapsedTimer timer;
    QElapsedTimer part;
    const double jobCpuStart = cpuMs();
    timer.start();
    CellPrintJob job(int(files.size()), [&](int k) -> std::optional<CellPrintJob::Document> {
        auto doc = std::make_shared<CellDocument>();
        part.start();
        if (doc->OpenFile(files[k], QString()) != 1)
            return std::nullopt;
        openNs += part.nsecsElapsed();
        part.start();
        PrintPreparation::PrepareForPrint(*doc, property);
        prepareNs += part.nsecsElapsed();
        CellPrintJob::Document document =
            CellPrintJob::documentOf(doc, CellPrintScope::allSheets());
        document.options.readOnlyColor = Qt::white;
        document.setup.sheetOptions = 3;
        return document;
    });
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("job.pdf")));
    job.print(printer);
    const qint64 jobNs = timer.nsecsElapsed();
    const double jobCpu = cpuMs() - jobCpuStart;
    const long jobPeak = peakMegabytes();
    const int pages = int(job.pages().size());

    // The floor: the same documents opened and their pages painted at 96 dpi.
    QImage page(794, 1123, QImage::Format_RGB32);
    qint64 refOpenNs = 0;
    int refPages = 0;
    const double refCpuStart = cpuMs();
    timer.start();
    for (const QString& file : files) {
        CellDocument doc;
        part.start();
        doc.OpenFile(file, QString());
        refOpenNs += part.nsecsElapsed();
        CellPageEngine engine(doc);
        engine.setScope(CellPrintScope::allSheets());
        engine.layout(QSizeF(page.width(), page.height()), 96);
        for (int p = 0; p < engine.pageCount(); ++p) {
            page.fill(Qt::white);
            QPainter painter(&page);
            engine.paintPage(painter, p);
            ++refPages;
        }
    }
    const qint64 refNs = timer.nsecsElapsed();
    const double refCpu = cpuMs() - refCpuStart;

    std::printf("%5d worksheets  job: %7.0f ms (%d pages; open %.0f, prepare %.0f, paint %.0f)\n",
                count, ms(jobNs), pages, ms(openNs), ms(prepareNs), ms(jobNs - openNs - prepareNs));
    std::printf("                 paintPage on one A4 image: %7.0f ms (%d pages; open %.0f)\n",
                ms(refNs), refPages, ms(refOpenNs));
    std::printf("                 ratio %.2f (goal <= 1.5)   peak memory after job %ld MB\n",
                double(jobNs) / double(std::max<qint64>(refNs, 1)), jobPeak);
    std::printf("                 CPU time: job %.0f ms, painting %.0f ms, ratio %.2f\n", jobCpu,
                refCpu, jobCpu / std::max(refCpu, 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    // The heap as the program keeps it.
    HeapTuning::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {300, 1000};
    for (const int count : counts)
        run(count);
    return 0;
}
