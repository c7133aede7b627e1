// Opens 1,000 generated worksheets hidden and reads every cell, side by side with raw zlib
// inflating the same bodies; also times saving one worksheet.
//
//   bench_cll [count] [--seeds folder]
// With --seeds, a few small worksheets are written to folder (a corpus for the fuzzer).

#include "platform/cell/CellDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>

#include <malloc.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

const QString kPassword = QStringLiteral("bench-password");

void generate(CellDocument& doc, int seed, int sheets, int rows, int cols)
{
    doc.ResetContent();
    doc.InsertSheet(1, sheets - 1);
    const int song = doc.FindFontIndex(QStringLiteral("宋体"), 1);
    const int hei = doc.FindFontIndex(QStringLiteral("黑体"), 1);
    const int grey = doc.FindColorIndex(qRgb(230, 230, 230), 1);
    const int red = doc.FindColorIndex(qRgb(255, 0, 0), 1);
    for (int s = 0; s < sheets; ++s) {
        doc.SetCols(cols, s);
        doc.SetRows(rows, s);
        doc.SetSheetLabel(s, QStringLiteral("第%1页").arg(s + 1));
        doc.MergeCells(0, 0, cols - 1, 1, s);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const int n = seed * 7919 + s * 131 + r * 31 + c;
                switch (n % 4) {
                case 0:
                    doc.S(c, r, s, QStringLiteral("检验批%1").arg(n % 997));
                    break;
                case 1:
                    doc.D(c, r, s, (n % 1000) / 10.0);
                    break;
                case 2:
                    doc.S(c, r, s, QStringLiteral("合格"));
                    break;
                default:
                    break;
                }
                if (n % 3 == 0)
                    doc.SetCellNote(c, r, s,
                                    QStringLiteral("Type=工程名称\r\nmax=%1\r\nmin=%2\r\n")
                                        .arg(n % 50)
                                        .arg(n % 7));
                doc.SetCellFont(c, r, s, (r == 0) ? hei : song);
                doc.SetCellFontSize(c, r, s, r == 0 ? 16 : 10.5);
                for (int side = 0; side < 4; ++side)
                    doc.SetCellBorder(c, r, s, side, 1);
                if (c == 0) {
                    doc.SetCellInput(c, r, s, 5);
                    doc.SetCellBackColor(c, r, s, grey);
                }
                if (n % 11 == 0)
                    doc.SetCellTextColor(c, r, s, red);
                doc.SetCellAlign(c, r, s, c == 0 ? 4 + 32 : 1 + 32);
            }
        }
    }
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads what the header says and inflates the stored bytes of an unprotected file.
qint64 inflatePlain(const QByteArray& file, QByteArray& out)
{
    const quint64 raw = qFromLittleEndian<quint64>(file.constData() + 16);
    out.resize(qsizetype(raw));
    uLongf size = uLongf(raw);
    uLong in = uLong(file.size() - 32);
    if (uncompress2(reinterpret_cast<Bytef*>(out.data()), &size,
                    reinterpret_cast<const Bytef*>(file.constData() + 32), &in) != Z_OK)
        return -1;
    return qint64(size);
}

// Processor time of this process: on a loaded machine it keeps what the wall clock loses to
// other programs out of the figures.
double cpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figures
{
    double rawMs = 0;
    double openOnlyMs = 0;
    double openMs = 0;
    double textMs = 0;
    double rawCpuMs = 0;
    double openCpuMs = 0;
    qint64 cells = 0;
    qint64 chars = 0;
    qint64 inflated = 0;
};

// Opens every worksheet hidden and reads the text of every cell (with all, also its note,
// input type and cell type), in the callers' loop order: sheets, columns, rows.
double openAndRead(const QTemporaryDir& dir, int count, bool all, Figures& f)
{
    QElapsedTimer t;
    t.start();
    f.cells = 0;
    for (int i = 0; i < count; ++i) {
        CellDocument hidden;
        if (!hidden.OpenFile(dir.filePath(QStringLiteral("%1.cll").arg(i)),
                             i % 2 ? kPassword : QString())) {
            std::printf("open failed: %s\n", qPrintable(hidden.lastErrorText()));
            std::exit(1);
        }
        for (int s = 0; s < hidden.GetTotalSheets(); ++s) {
            const int cols = hidden.GetCols(s);
            const int rows = hidden.GetRows(s);
            for (int c = 0; c < cols; ++c) {
                for (int r = 0; r < rows; ++r) {
                    f.chars += hidden.GetCellString(c, r, s).size();
                    if (all) {
                        f.chars += hidden.GetCellNote(c, r, s).size();
                        f.chars += hidden.GetCellInput(c, r, s) + hidden.GetCellType(c, r, s);
                    }
                    ++f.cells;
                }
            }
        }
    }
    return t.nsecsElapsed() / 1e6;
}

Figures measure(const QTemporaryDir& dir, int count)
{
    Figures f;
    // Raw zlib on the same bodies (unprotected copies), read from disk like the files.
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    for (int i = 0; i < count; ++i) {
        QByteArray body;
        f.inflated +=
            inflatePlain(readAll(dir.filePath(QStringLiteral("plain/%1.cll").arg(i))), body);
    }
    f.rawMs = t.nsecsElapsed() / 1e6;
    f.rawCpuMs = cpuMs() - cpu;

    // Open hidden only, then open and read every cell.
    t.restart();
    for (int i = 0; i < count; ++i) {
        CellDocument hidden;
        hidden.OpenFile(dir.filePath(QStringLiteral("%1.cll").arg(i)),
                        i % 2 ? kPassword : QString());
    }
    f.openOnlyMs = t.nsecsElapsed() / 1e6;
    f.textMs = openAndRead(dir, count, false, f);
    cpu = cpuMs();
    f.openMs = openAndRead(dir, count, true, f);
    f.openCpuMs = cpuMs() - cpu;
    return f;
}

// The best of three rounds of each figure: what other programs take of the machine during
// one round counts against neither side.
Figures best(const QTemporaryDir& dir, int count)
{
    Figures b = measure(dir, count);
    for (int round = 1; round < 3; ++round) {
        const Figures f = measure(dir, count);
        for (auto figure : {&Figures::rawMs, &Figures::openOnlyMs, &Figures::openMs,
                            &Figures::textMs, &Figures::rawCpuMs, &Figures::openCpuMs})
            b.*figure = std::min(b.*figure, f.*figure);
    }
    return b;
}

void print(const char* title, const Figures& f, int count)
{
    std::printf("%s:\n", title);
    std::printf("  raw zlib inflate of %d bodies (%lld bytes each): %8.1f ms\n", count,
                f.inflated / count, f.rawMs);
    std::printf("  open hidden only:                              %8.1f ms\n", f.openOnlyMs);
    std::printf("  open hidden + text of %lld cells:           %8.1f ms\n", f.cells, f.textMs);
    std::printf("  open hidden + text, note, input and type:      %8.1f ms\n", f.openMs);
    std::printf("  ratio to raw inflate: open only %.2f, open + text %.2f, open + all four %.2f\n",
                f.openOnlyMs / f.rawMs, f.textMs / f.rawMs, f.openMs / f.rawMs);
    std::printf("  by processor time: raw inflate %.1f ms, open + all four %.1f ms, ratio %.2f\n",
                f.rawCpuMs, f.openCpuMs, f.openCpuMs / f.rawCpuMs);
}

int writeSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    CellDocument doc;
    generate(doc, 1, 2, 4, 3);
    doc.SetCellString(1, 1, 0, QStringLiteral("=A1+B1"));
    doc.SetCellImage(2, 2, 0, doc.addImageData("GIF89a", QStringLiteral("gif")), 1, 2, 2);
    doc.DrawGridLine(0, 0, 1, 1, 6, 1, -1);
    doc.SetRowPageBreak(2, 1, 0);
    doc.SetColWidth(1, 90, 1, 0);
    doc.SetFilePassword(QString());
    doc.SaveFile(folder + QStringLiteral("/plain.cll"), 1);
    doc.SetFilePassword(QStringLiteral("pw"));
    doc.SaveFile(folder + QStringLiteral("/protected.cll"), 1);
    CellDocument empty;
    empty.SaveFile(folder + QStringLiteral("/empty.cll"), 1);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--seeds"))
        return writeSeeds(args[2]);
    const int count = args.size() > 1 ? args[1].toInt() : 1000;

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("plain")));
    CellDocument doc;
    std::printf("generating %d worksheets (10 sheets of 60 rows x 20 columns)...\n", count);
    double saveMs = 0;
    for (int i = 0; i < count; ++i) {
        generate(doc, i, 10, 60, 20);
        doc.SetFilePassword(QString());
        doc.SaveFile(dir.filePath(QStringLiteral("plain/%1.cll").arg(i)), 1);
        doc.SetFilePassword(i % 2 ? kPassword : QString());
        QElapsedTimer t;
        t.start();
        if (doc.SaveFile(dir.filePath(QStringLiteral("%1.cll").arg(i)), 1) != 1) {
            std::printf("save failed\n");
            return 1;
        }
        if (i == 0)
            saveMs = t.nsecsElapsed() / 1e6;
    }

    const Figures plain = best(dir, count);
    // The same with freed memory kept for reuse instead of going back to the system after
    // every worksheet (glibc's trim and mmap thresholds raised, as a program that opens
    // thousands of worksheets in a row would set them).
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    const Figures tuned = best(dir, count);

    const QByteArray sample = readAll(dir.filePath(QStringLiteral("0.cll")));
    std::printf("file size of one worksheet: %lld bytes\n", qint64(sample.size()));
    print("default allocator", plain, count);
    print("freed memory kept", tuned, count);
    std::printf("save of one worksheet:                %8.2f ms\n", saveMs);
    return 0;
}
