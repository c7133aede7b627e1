// Times what a clerk waits for: repainting a full screen of a worksheet, printing a
// worksheet of several pages to PDF and exporting it to Excel. The reference beside the
// screen repaint is the same viewport filled and gridded with plain QPainter calls, the
// floor any cell painter stands on.
//
//   bench_cellpaint [repaints]

#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellGeometry.h"
#include "platform/cellprint/CellPainter.h"
#include "platform/cellprint/CellPrinter.h"
#include "platform/cellprint/ExcelExporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// A form of 12 columns and 300 rows: captions read-only and grey, values, borders
// everywhere, a merged title every 40 rows.
void fill(CellDocument& doc)
{
    // One sheet, sheet 0: 12 columns by 300 rows.
    doc.SetCols(12, 0);
    doc.SetRows(300, 0);
    doc.SetProperty(CellBook::RdonlyCellColor, 0xEEEEEE);
    // The font index is looked up once and set on every non-title cell.
    const int song = doc.FindFontIndex(QStringLiteral("宋体"), 1);
    for (int row = 0; row < 300; ++row) {
        // Rows 0, 40, …, 280, eight in all, become one merged title across columns 0 to 11. These
        // rows get no borders or per-column cells.
        if (row % 40 == 0) {
            doc.MergeCells(0, row, 11, row, 0);
            doc.SetCellString(0, row, 0, QStringLiteral("检验批质量验收记录 %1").arg(row / 40 + 1));
            doc.SetCellAlign(0, row, 0, 4 + 32);
            continue;
        }
        for (int col = 0; col < 12; ++col) {
            for (int side = 0; side < 4; ++side)
                doc.SetCellBorder(col, row, 0, side, 1);
            doc.SetCellFont(col, row, 0, song);
            // Even columns carry the captions, which the read-only colour set above paints grey;
            // odd columns carry numbers.
            if (col % 2 == 0) {
                doc.SetCellInput(col, row, 0, 5);
                doc.SetCellString(col, row, 0, QStringLiteral("项目%1").arg(col));
            } else {
                doc.SetCellString(col, row, 0, QString::number(row * 0.5 + col));
            }
        }
    }
}

// Milliseconds per run since the timer's last start. The caller must restart it before each
// measured section.
double perRun(QElapsedTimer& timer, int runs)
{
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}

} // namespace

int main(int argc, char** argv)
{
    // Forces the offscreen platform whatever the environment says, so the bench needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    CellDocument doc;
    fill(doc);
    const CellSheet& sheet = *doc.sheet(0);

    // A 1280 x 900 viewport scrolled to row 100.
    QImage screen(1280, 900, QImage::Format_RGB32);
    CellPainter painter(doc);
    CellPainter::Options options;
    options.gridLines = true;
    painter.setOptions(options);
    const CellGeometry geometry(sheet, 1.0, 0, 100);
    // Row 100 down to as many default-height rows as fit in 900 pixels.
    const CellRange visible{0, 100, 11, 100 + 900 / CellSheet::kDefaultRowHeight};
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repaints; ++i) {
        // Each pass starts from white. The QPainter ends at the close of the loop body, so the
        // image is never filled while a painter is active on it.
        screen.fill(Qt::white);
        QPainter p(&screen);
        painter.paint(p, 0, visible, geometry);
    }
    const double cellsMs = perRun(timer, repaints);

    timer.restart();
    for (int i = 0; i < repaints; ++i) {
        screen.fill(Qt::white);
        QPainter p(&screen);
        // The floor paints what a cell painter must at least paint: a grey fill on even columns, a
        // frame and one text per cell.
        for (int row = visible.row1; row <= visible.row2; ++row)
            for (int col = 0; col < 12; ++col) {
                const QRectF r = geometry.cellRect(col, row);
                if (col % 2 == 0)
                    p.fillRect(r, QColor(0xEE, 0xEE, 0xEE));
                p.drawRect(r);
                p.drawText(r, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("项目"));
            }
    }
    const double floorMs = perRun(timer, repaints);
    std::printf("screen repaint (%d cells): %.2f ms, plain QPainter floor %.2f ms, ratio %.2f\n",
                (visible.row2 - visible.row1 + 1) * 12, cellsMs, floorMs, cellsMs / floorMs);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
    timer.restart();
    // printTo returns the page count; std::max keeps the per-page figure from dividing by zero.
    const int pages = CellPrinter::printTo(doc, CellPrintScope::oneSheet(0), printer);
    std::printf("print to PDF: %d pages in %.1f ms (%.1f ms a page)\n", pages, perRun(timer, 1),
                perRun(timer, std::max(pages, 1)));

    timer.restart();
    QString error;
    const int ok =
        ExcelExporter::ExportExcelFile(doc, dir.filePath(QStringLiteral("b.xlsx")), &error);
    // The 300 × 12 count includes the merged title rows, which hold one text each.
    std::printf("Excel export of %d cells: %s in %.1f ms\n", 300 * 12, ok ? "done" : "failed",
                perRun(timer, 1));
    return ok ? 0 : 1;
}
