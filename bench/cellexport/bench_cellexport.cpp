// Times the Excel export of a worksheet of 10 sheets of 60 rows by 20 columns with 200
// evaluation marks, with the pictures rendered at print resolution (300 dpi) and, as the
// reference in the same run, at screen resolution (96 dpi). Goal: at most twice the time.
//
//   bench_cellexport [runs]

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/ExcelExporter.h"
#include "platform/picture/WmfWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void fill(CellDocument& doc)
{
    WmfWriter circle(QSize(20, 20));
    circle.setPen(Qt::red, 2);
    circle.drawEllipse(QRect(2, 2, 16, 16));
    const int mark = doc.addImageData(circle.finish(), QStringLiteral("wmf"));
    doc.InsertSheet(1, 9);
    int marks = 0;
    for (int sheet = 0; sheet < 10; ++sheet) {
        doc.SetCols(20, sheet);
        doc.SetRows(60, sheet);
        doc.SetSheetLabel(sheet, QStringLiteral("第%1页").arg(sheet + 1));
        for (int row = 0; row < 60; ++row) {
            for (int col = 0; col < 20; ++col) {
                for (int side = 0; side < 4; ++side)
                    doc.SetCellBorder(col, row, sheet, side, 1);
                doc.SetCellString(col, row, sheet,
                                  col % 2 ? QString::number(row * 0.5 + col, 'f', 1)
                                          : QStringLiteral("项目%1").arg(col));
            }
        }
        for (int i = 0; i < 20; ++i, ++marks)
            doc.SetCellImage(1 + (i % 10) * 2, 5 + i * 2, sheet, mark, 0, 2, 2);
    }
    std::printf("%d sheets, %d marks\n", doc.GetTotalSheets(), marks);
}

double exportTime(const CellDocument& doc, const QString& path, double dpi, int runs)
{
    ExcelExportOptions options;
    options.pictureDpi = dpi;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        QString error;
        if (!ExcelExporter::ExportExcelFile(doc, path, &error, options)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
    }
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    CellDocument doc;
    fill(doc);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    // One untimed run loads the fonts and the picture decoder.
    exportTime(doc, path, 96, 1);
    const double screen = exportTime(doc, path, 96, runs);
    const double print = exportTime(doc, path, 300, runs);
    std::printf("export at  96 dpi: %8.1f ms\n", screen);
    std::printf("export at 300 dpi: %8.1f ms\n", print);
    std::printf("ratio: %.2f (goal <= 2.00) %s\n", print / screen,
                print <= 2 * screen ? "met" : "MISSED");
    return 0;
}
