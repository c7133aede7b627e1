#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellGeometry.h"
#include "platform/cellprint/CellPageEngine.h"
#include "platform/cellprint/CellPainter.h"
#include "platform/picture/WmfWriter.h"
#include "support/DarkPixels.h"
#include "support/PdfTools.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Columns are 72 and rows 22 pixels by default.
QImage paint(const CellDocument& document, CellPainter::Options options, double scale = 1)
{
    const CellSheet& sheet = *document.sheet(0);
    CellGeometry geometry(sheet, scale);
    const QRectF all = geometry.rangeRect(CellRange{0, 0, sheet.cols - 1, sheet.rows - 1});
    QImage image(all.size().toSize() + QSize(1, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    CellPainter painter(document);
    painter.setOptions(options);
    painter.paint(p, 0, CellRange{0, 0, sheet.cols - 1, sheet.rows - 1}, geometry);
    p.end();
    return image;
}

} // namespace

TEST(CellPainter, BackgroundsBordersAndMergedCells)
{
    CellDocument doc;
    doc.SetCellBackColor(1, 1, 0, doc.FindColorIndex(qRgb(255, 0, 0), 1));
    for (int side = 0; side < 4; ++side)
        doc.SetCellBorder(1, 1, 0, side, 1);
    // B4:D5 merged, thick outline given on the anchor only.
    doc.MergeCells(1, 3, 3, 4, 0);
    doc.SetCellBackColor(1, 3, 0, doc.FindColorIndex(qRgb(0, 0, 255), 1));
    doc.SetCellBorder(1, 3, 0, 3, 3);
    const QImage image = paint(doc, {});

    EXPECT_EQ(image.pixelColor(72 + 36, 22 + 11), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(72, 22 + 11), QColor(Qt::black));  // left border of B2
    EXPECT_EQ(image.pixelColor(144, 22 + 11), QColor(Qt::black)); // right border
    EXPECT_EQ(image.pixelColor(72 + 36, 44), QColor(Qt::black));  // bottom border
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));       // no grid by default
    // The merged area is one blue block, with the anchor's bottom line all along it.
    EXPECT_EQ(image.pixelColor(72 + 100, 66 + 22), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(72 * 3 + 30, 66 + 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(72 * 3 + 30, 110), QColor(Qt::black));
}

TEST(CellPainter, ReadOnlyColourAndPrintHiddenCells)
{
    CellDocument doc;
    doc.SetCellInput(0, 0, 0, 5);
    doc.SetCellString(0, 0, 0, QStringLiteral("单位工程名称"));
    doc.SetProperty(CellBook::RdonlyCellColor, 0xEEEEEE);
    doc.SetCellString(2, 0, 0, QStringLiteral("hidden"));
    doc.SetCellPrintHide(2, 0, 0, 1);
    for (int side = 0; side < 4; ++side)
        doc.SetCellBorder(2, 0, 0, side, 1);

    const QImage screen = paint(doc, {});
    EXPECT_EQ(screen.pixelColor(70, 2), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_GT(DarkPixels(screen, QRect(144, 0, 72, 22)), 10);

    CellPainter::Options print;
    print.forPrint = true;
    doc.SetProperty(CellBook::RdonlyCellColor, 0xFFFFFF);
    const QImage paper = paint(doc, print);
    EXPECT_EQ(paper.pixelColor(70, 2), QColor(Qt::white));
    EXPECT_GT(DarkPixels(paper, QRect(0, 0, 72, 22)), 10);  // the text still prints
    EXPECT_EQ(DarkPixels(paper, QRect(144, 0, 73, 23)), 0); // hidden: no text, no borders
}

TEST(CellPainter, CheckBoxesPicturesAndScale)
{
    CellDocument doc;
    doc.SetCellType(0, 0, 0, 4);
    doc.SetCellString(0, 0, 0, QStringLiteral("1"));
    doc.SetCellType(1, 0, 0, 4);

    WmfWriter wmf(QSize(20, 20));
    wmf.setPen(Qt::red);
    wmf.setBrush(Qt::red);
    wmf.drawRect(QRect(0, 0, 20, 20));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mark.wmf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wmf.finish());
    file.close();
    const int index = doc.AddImage(path);
    ASSERT_GE(index, 0);
    doc.SetCellImage(2, 0, 0, index, 0, 3, 2); // natural size, right, middle
    doc.SetCellImage(3, 0, 0, index, 1, 1, 1); // stretched over the cell

    const QImage image = paint(doc, {}, 2);
    // Ticked box vs. empty box.
    EXPECT_GT(DarkPixels(image, QRect(60, 14, 24, 16)), DarkPixels(image, QRect(204, 14, 24, 16)));
    // Picture at 2 x: 40 pixels square at the right of C1, vertically centred.
    EXPECT_EQ(image.pixelColor(432 - 20, 22), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(432 - 50, 22), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(432 + 10, 4), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(432 + 140, 40), QColor(255, 0, 0));
}

TEST(CellPainter, ScrolledViewPaintsMergedAreasStartingOffScreen)
{
    CellDocument doc;
    doc.MergeCells(0, 0, 3, 1, 0);
    doc.SetCellBackColor(0, 0, 0, doc.FindColorIndex(qRgb(0, 128, 0), 1));
    // Scrolled so that C1 is at the top left: the merged area starts two columns before.
    const CellSheet& sheet = *doc.sheet(0);
    CellGeometry geometry(sheet, 1, 2, 0, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(geometry.colX(0), -144);
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    CellPainter(doc).paint(p, 0, CellRange{2, 0, 4, 2}, geometry);
    p.end();
    EXPECT_EQ(image.pixelColor(10, 30), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(140, 30), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(150, 30), QColor(Qt::white)); // E1 is not part of it
}

TEST(CellPainter, WrapsAndTurnsTexts)
{
    CellDocument doc;
    doc.SetColWidth(1, 60, 0, 0);
    doc.SetRowHeight(1, 120, 0, 0);
    const QString text = QStringLiteral("检验批质量验收记录");
    doc.SetCellString(0, 0, 0, text);
    doc.SetCellAlign(0, 0, 0, 1 + 8); // left, top
    doc.SetCellString(1, 0, 0, text);
    doc.SetCellAlign(1, 0, 0, 1 + 8);
    doc.SetCellTextStyle(1, 0, 0, 2); // wrapped
    doc.SetCellString(2, 0, 0, text);
    doc.SetCellTextOrientation(2, 0, 0, 2); // upwards
    const QImage image = paint(doc, {});
    auto rowsWithInk = [&](int x0, int width) {
        int rows = 0;
        for (int y = 0; y < 120; ++y)
            rows += DarkPixels(image, QRect(x0, y, width, 1)) > 0;
        return rows;
    };
    // One line, several lines, and a text running up the cell.
    EXPECT_LT(rowsWithInk(0, 60), 18);
    EXPECT_GT(rowsWithInk(60, 72), 20);
    EXPECT_GT(rowsWithInk(132, 72), 60);
}

TEST(CellPainter, LongTextsRunIntoEmptyNeighboursOnly)
{
    CellDocument doc;
    const QString text = QStringLiteral("单位工程名称及部位");
    doc.SetCellString(0, 0, 0, text); // B1 empty: runs on
    doc.SetCellBackColor(1, 0, 0, doc.FindColorIndex(qRgb(0xFF, 0xFF, 0xCC), 1));
    doc.SetCellString(0, 1, 0, text); // B2 filled: cut at the cell's edge
    doc.SetCellString(1, 1, 0, QStringLiteral(" "));
    doc.SetCellString(3, 2, 0, text); // right-aligned: runs on to the left
    doc.SetCellAlign(3, 2, 0, 2);
    const QImage image = paint(doc, {});
    EXPECT_GT(DarkPixels(image, QRect(74, 0, 60, 22)), 10);
    EXPECT_EQ(DarkPixels(image, QRect(74, 22, 70, 22)), 0);
    EXPECT_GT(DarkPixels(image, QRect(150, 44, 60, 22)), 10);
}

TEST(CellPainter, LineCodesOfTheBorderToolBar)
{
    // The bottom line of B2 (y = 44) over the middle of the cell: thickness in pixels and
    // whether it is broken.
    struct Case
    {
        int style;
        int thickness;
        bool broken;
    } cases[] = {{1, 1, false}, {2, 1, false}, {3, 2, false}, {4, 3, false},
                 {5, 1, true},  {6, 1, true},  {7, 1, true},  {8, 1, true}};
    for (const Case& c : cases) {
        CellDocument doc;
        doc.SetCellBorder(1, 1, 0, 3, c.style);
        const QImage image = paint(doc, {});
        int rows = 0;
        for (int y = 38; y <= 50; ++y)
            rows += DarkPixels(image, QRect(90, y, 1, 1));
        EXPECT_EQ(rows, c.thickness) << "style " << c.style;
        const int dark = DarkPixels(image, QRect(80, 44, 56, 1));
        EXPECT_EQ(dark < 56, c.broken) << "style " << c.style << ": " << dark;
    }
}

// Values of the 24-pixel measurement columns of the acceptance forms: every character of a
// cell lies inside that cell (read back by pdftotext), at the font sizes of the screen and
// of paper alike.
TEST(CellPainter, NarrowCellsShowEveryCharacterOnScreenAndPaper)
{
    struct Case
    {
        int col, row;
        QString text;
        int textStyle;
    };
    const Case cases[] = {
        {1, 0, QStringLiteral("-9.40"), 0},  {2, 0, QStringLiteral("-20.00"), 0},
        {3, 0, QStringLiteral("96.30"), 0},  {4, 0, QStringLiteral("64.0"), 0},
        {1, 2, QStringLiteral("-20.00"), 0}, {1, 3, QStringLiteral("+\r\n12.50"), 2},
        {3, 3, QStringLiteral("-9.40"), 2},  {5, 3, QStringLiteral("单位工程名称"), 2},
        {5, 0, QStringLiteral("合格率"), 0}};
    CellDocument doc;
    doc.SetCols(7, 0);
    doc.SetRows(5, 0);
    for (int col = 0; col < 7; ++col)
        doc.SetColWidth(1, 24, col, 0);
    doc.SetRowHeight(1, 34, 3, 0);
    doc.SetCellString(6, 0, 0, QStringLiteral("x")); // the label's right neighbour is taken
    for (const Case& c : cases) {
        doc.SetCellString(c.col, c.row, 0, c.text);
        doc.SetCellAlign(c.col, c.row, 0, 4 + 32);
        doc.SetCellTextStyle(c.col, c.row, 0, c.textStyle);
        for (int side = 0; side < 4; ++side)
            doc.SetCellBorder(c.col, c.row, 0, side, 1);
    }
    const CellSheet& sheet = *doc.sheet(0);
    const auto cellRect = [&](const Case& c, double scale) {
        return CellGeometry(sheet, scale).cellRect(c.col, c.row);
    };

    // A4 without margins, the sheet at the top left; points are 0.75 pixels. At 96 dots per
    // inch the fonts take the sizes they have on screen at 100 %, at 600 those of paper.
    doc.PrintSetMargin(0, 0, 0, 0);
    doc.PrintSetAlign(0, 0);
    QTemporaryDir dir;
    for (const int dpi : {96, 600}) {
        SCOPED_TRACE(dpi);
        const QString pdf = dir.filePath(QStringLiteral("narrow%1.pdf").arg(dpi));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(dpi);
            CellPageEngine engine(doc);
            ASSERT_EQ(engine.print(writer), 1);
        }
        const std::vector<PdfTools::Word> words = PdfTools::words(pdf);
        for (const Case& c : cases) {
            const QRectF cell = cellRect(c, 0.75);
            QString found;
            for (const PdfTools::Word& word : words) {
                if (!cell.contains(word.box.center()))
                    continue;
                found += word.text;
                EXPECT_GE(word.box.left(), cell.left()) << word.text.toStdString();
                EXPECT_LE(word.box.right(), cell.right()) << word.text.toStdString();
                EXPECT_GE(word.box.top(), cell.top() - 1) << word.text.toStdString();
                EXPECT_LE(word.box.bottom(), cell.bottom() + 1) << word.text.toStdString();
            }
            EXPECT_EQ(found, QString(c.text).remove(QStringLiteral("\r\n")));
        }
    }
}
