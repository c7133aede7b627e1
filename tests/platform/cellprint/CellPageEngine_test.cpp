/*
 * Checks CellPageEngine layout and painting, and CellPrinter's PDF output and page-setup
 * conversion. fillForm builds a small bordered form on sheet 0 with merged, read-only,
 * print-hidden, check-box and picture cells. renderPage lays it out on A4 at 96 dpi and paints one
 * page into a white image. pdfPages counts page objects in a written PDF. The tests check pixels
 * at positions derived from the margins, column widths and row heights, and page ranges under
 * scale, breaks and sheet scopes. They also check centring, PDF page counts, and paper,
 * orientation and margins carried to a QPrinter and back.
 */
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPageEngine.h"
#include "platform/cellprint/CellPrinter.h"
#include "platform/picture/WmfWriter.h"
#include "support/DarkPixels.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A4 at 96 dpi.
const QSizeF kA4(794, 1123);

// Gives every cell of the inclusive rectangle all four borders (sides 0 to 3) in line style 1.
void frame(CellDocument& doc, int col1, int row1, int col2, int row2, int sheet = 0)
{
    for (int col = col1; col <= col2; ++col)
        for (int row = row1; row <= row2; ++row)
            for (int side = 0; side < 4; ++side)
                doc.SetCellBorder(col, row, sheet, side, 1);
}

// A small acceptance form: a merged title, read-only captions, filled-in values, one
// cell hidden from print and an evaluation mark picture.
void fillForm(CellDocument& doc)
{
    // The first test reads this grey back on screen, then sets the colour to white for paper.
    doc.SetProperty(CellBook::RdonlyCellColor, 0xEEEEEE);
    // Columns A to C 150 pixels, D 72; the title row 40, the others 22.
    for (int col = 0; col < 3; ++col)
        doc.SetColWidth(1, 150, col, 0);
    // Columns 0 to 3 of row 0 become one merged title cell.
    doc.MergeCells(0, 0, 3, 0, 0);
    doc.SetRowHeight(1, 40, 0, 0);
    doc.SetCellString(0, 0, 0, QStringLiteral("检验批质量验收记录"));
    doc.SetCellFont(0, 0, 0, doc.FindFontIndex(QStringLiteral("黑体"), 1));
    doc.SetCellFontSize(0, 0, 0, 16);
    doc.SetCellAlign(0, 0, 0, 4 + 32);
    frame(doc, 0, 1, 3, 3);
    const QStringList captions{QStringLiteral("单位工程名称"), QStringLiteral("施工单位"),
                               QStringLiteral("项目经理")};
    for (int row = 1; row <= 3; ++row) {
        doc.SetCellString(0, row, 0, captions[row - 1]);
        // Input mode 5 is what makes a cell take RdonlyCellColor in the painter tests, so the
        // captions count as read-only.
        doc.SetCellInput(0, row, 0, 5);
        doc.SetCellFont(0, row, 0, doc.FindFontIndex(QStringLiteral("宋体"), 1));
        doc.SetCellAlign(0, row, 0, 4 + 32);
    }
    doc.SetCellString(1, 1, 0, QStringLiteral("岱衡大厦"));
    doc.SetCellString(1, 2, 0, QStringLiteral("第三建筑公司"));
    doc.SetCellString(2, 1, 0, QStringLiteral("内部编号"));
    // C2 is hidden from print; the first test expects neither its text nor its borders on paper.
    doc.SetCellPrintHide(2, 1, 0, 1);
    doc.SetCellString(1, 3, 0, QStringLiteral("12.5"));
    doc.SetCellAlign(1, 3, 0, 2 + 32);
    doc.DrawGridLine(3, 3, 3, 3, 7, 1, -1);
    // Type 4 holding "1" is a ticked check box, as in the painter tests.
    doc.SetCellType(2, 3, 0, 4);
    doc.SetCellString(2, 3, 0, QStringLiteral("1"));

    // A 20 by 20 WMF with a red ring, stored in the document and placed in C3 at natural size,
    // vertically in the middle.
    WmfWriter mark(QSize(20, 20));
    mark.setPen(Qt::red, 2);
    mark.setBrush(QColor());
    mark.drawEllipse(QRect(2, 2, 16, 16));
    const int picture = doc.addImageData(mark.finish(), QStringLiteral("wmf"));
    doc.SetCellImage(2, 2, 0, picture, 0, 2, 2);
    // 10 mm margins, which is 37.8 pixels at 96 dpi.
    doc.PrintSetMargin(100, 100, 100, 100);
}

QImage renderPage(const CellDocument& doc, const CellPrintScope& scope, int page = 0)
{
    CellPageEngine engine(doc);
    engine.setScope(scope);
    // Layout must run before paintPage, at the paper size in pixels and 96 dpi.
    engine.layout(kA4, 96);
    QImage image(kA4.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    engine.paintPage(painter, page);
    painter.end();
    return image;
}

int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    // The lookahead skips "/Type /Pages", the page-tree node, so only page objects are counted.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(text.count(page));
}

} // namespace

TEST(CellPageEngine, PaintsAFormOnPaperWithReadOnlyCellsWhite)
{
    CellDocument doc;
    fillForm(doc);
    // 10 mm margins at 96 dpi: the form starts at (37.8, 37.8).
    const QImage screenColours = renderPage(doc, CellPrintScope::oneSheet(0));
    // x 45 lies in column A, and y 88 in row 1, which spans 77.8 to 99.8 below the 40-pixel title.
    EXPECT_EQ(screenColours.pixelColor(45, 38 + 40 + 10), QColor(0xEE, 0xEE, 0xEE));

    doc.SetProperty(CellBook::RdonlyCellColor, 0xFFFFFF);
    const QImage page = renderPage(doc, CellPrintScope::oneSheet(0));
    page.save(TestEnvironment::outputDir() + QStringLiteral("/cellprint-form-page.png"));
    // 38 is the pixel that holds the 37.8 edge.
    const int left = 38;
    const int top = 38;
    EXPECT_EQ(page.pixelColor(left + 5, top + 40 + 5), QColor(Qt::white)); // read-only caption
    // Lines fall on the pixel the edge (37.8 + n) lies in.
    EXPECT_EQ(DarkPixels(page, QRect(left + 30, top + 39, 1, 2)), 1);  // top border, row 2
    // A ends at 37.8 + 150 = 187.8, pixel 187 (left + 149); y 110 lies inside framed row 2.
    EXPECT_EQ(DarkPixels(page, QRect(left + 149, top + 72, 2, 1)), 1); // between A and B
    // The merged title is one cell: text centred across it.
    EXPECT_GT(DarkPixels(page, QRect(left + 150, top + 5, 150, 30)), 30);
    // The hidden cell C2 leaves out its text and its own borders.
    EXPECT_EQ(DarkPixels(page, QRect(left + 300 + 3, top + 40 + 3, 144, 16)), 0);
    // The mark picture is drawn in C3.
    bool red = false;
    // Scanning the whole width of C at the middle of row 2 finds the ring wherever its horizontal
    // alignment puts it.
    for (int x = left + 300; x < left + 450; ++x)
        red = red || (page.pixelColor(x, top + 62 + 11).red() > 200 &&
                      page.pixelColor(x, top + 62 + 11).green() < 80);
    EXPECT_TRUE(red);
}

TEST(CellPageEngine, SelectionPrintsOnlyItsCells)
{
    CellDocument doc;
    fillForm(doc);
    // {1, 2, 1, 2} is the range from column 1, row 2 to the same cell: B3 alone.
    const QImage page = renderPage(doc, CellPrintScope::selection(0, CellRange{1, 2, 1, 2}));
    // B3 alone, at the top left of the printable area.
    EXPECT_GT(DarkPixels(page, QRect(38 + 2, 38 + 2, 146, 18)), 10);
    // Nothing may appear right of B3's 150 pixels or below its row.
    EXPECT_EQ(DarkPixels(page, QRect(38 + 160, 38, 400, 400)), 0);
    EXPECT_EQ(DarkPixels(page, QRect(38, 38 + 26, 150, 400)), 0);
}

TEST(CellPageEngine, PagesFollowPaperScaleBreaksAndSheets)
{
    CellDocument doc;
    // 100 rows of the default 22 pixels.
    doc.SetRows(100, 0);
    for (int row = 0; row < 100; ++row)
        doc.SetCellString(0, row, 0, QString::number(row));
    doc.PrintSetMargin(250, 200, 250, 200);

    CellPageEngine engine(doc);
    engine.setScope(CellPrintScope::oneSheet(0));
    // (1123 - 2 x 94.5) / 22 = 42 rows to a page.
    engine.layout(kA4, 96);
    // At 42 rows a page, 100 rows make 42 + 42 + 16: three pages, and the first ends at row 41.
    ASSERT_EQ(engine.pageCount(), 3);
    EXPECT_EQ(engine.pages()[0].range.row2, 41);
    EXPECT_EQ(engine.pages()[1].range.row1, 42);

    // At half scale rows take 11 pixels, so about 84 fit and 100 rows need 2 pages.
    doc.PrintSetScale(0.5);
    engine.layout(kA4, 96);
    EXPECT_EQ(engine.pageCount(), 2);

    doc.PrintSetScale(1);
    // A break at row 10 ends the first page at row 9. The other 90 rows take 42 + 42 + 6, so the
    // total is 4.
    doc.SetRowPageBreak(10, 1, 0);
    doc.PrintPageBreak(1);
    engine.layout(kA4, 96);
    EXPECT_EQ(engine.pageCount(), 4);
    EXPECT_EQ(engine.pages()[0].range.row2, 9);

    // A second sheet with one cell adds one page; an empty third sheet adds none.
    doc.InsertSheet(1, 2);
    // F6 on sheet 1 adds one page, giving 5, and the last page belongs to sheet 1.
    doc.SetCellString(5, 5, 1, QStringLiteral("x"));
    engine.setScope(CellPrintScope::allSheets());
    engine.layout(kA4, 96);
    EXPECT_EQ(engine.pageCount(), 5);
    EXPECT_EQ(engine.pages().back().sheet, 1);

    engine.setScope(CellPrintScope::oneSheet(2));
    engine.layout(kA4, 96);
    EXPECT_EQ(engine.pageCount(), 0);
}

TEST(CellPageEngine, CentresThePrintout)
{
    CellDocument doc;
    doc.SetCellString(0, 0, 0, QStringLiteral("x"));
    doc.PrintSetMargin(0, 0, 0, 0);
    // Centred both ways, a single 72 by 22 cell on a 200 by 100 page without margins starts at
    // (64, 39).
    doc.PrintSetAlign(1, 1);
    CellPageEngine engine(doc);
    engine.layout(QSizeF(200, 100), 96);
    ASSERT_EQ(engine.pageCount(), 1);
    EXPECT_DOUBLE_EQ(engine.pages()[0].origin.x(), (200 - 72) / 2.0);
    EXPECT_DOUBLE_EQ(engine.pages()[0].origin.y(), (100 - 22) / 2.0);
}

TEST(CellPrinter, PrintsToPdfWithTheExpectedPages)
{
    CellDocument doc;
    fillForm(doc);
    doc.SetRows(120, 0);
    doc.SetCellString(0, 119, 0, QStringLiteral("末行"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Rows 0 to 119 of mostly 22 pixels on A4 with 10 mm margins: 3 pages.
    EXPECT_EQ(CellPrinter::printTo(doc, CellPrintScope::oneSheet(0), printer), 3);
    EXPECT_EQ(pdfPages(path), 3);

    QPrinter selection(QPrinter::HighResolution);
    const QString one = dir.filePath(QStringLiteral("one.pdf"));
    selection.setOutputFormat(QPrinter::PdfFormat);
    selection.setOutputFileName(one);
    // The range A1:D4 fits on one page.
    EXPECT_EQ(CellPrinter::printTo(doc, CellPrintScope::selection(0, {0, 0, 3, 3}), selection), 1);
    EXPECT_EQ(pdfPages(one), 1);
}

TEST(CellPrinter, PageSetupRoundTripsThroughAPrinter)
{
    CellDocument doc;
    // Paper code 8 maps to A3 and orientation 1 to landscape, as the expectations below show.
    doc.PrintSetPaper(8);
    doc.PrintSetOrient(1);
    doc.PrintSetMargin(150, 300, 120, 90);
    QPrinter printer;
    CellPrinter::applySetup(doc.printSetup(), printer);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A3);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    CellDocument other;
    // PrintSetMargin's arguments come back under different indexes: the first as margin 1, the
    // second as 0, the third as 3 and the fourth as 2.
    CellPrinter::takeSetup(other, printer);
    EXPECT_EQ(other.PrintGetPaper(), 8);
    EXPECT_EQ(other.PrintGetOrient(), 1);
    EXPECT_EQ(other.PrintGetMargin(0), 300);
    EXPECT_EQ(other.PrintGetMargin(1), 150);
    EXPECT_EQ(other.PrintGetMargin(2), 90);
    EXPECT_EQ(other.PrintGetMargin(3), 120);
}
