#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The darkest pixel around p (lines may fall on either side of a cell edge).
int darkest(const QImage& image, QPoint p, int radius = 1)
{
    int result = 255;
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dy = -radius; dy <= radius; ++dy)
            result = std::min(result, qGray(image.pixel(p + QPoint(dx, dy))));
    return result;
}

int darkPixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++count;
    return count;
}

QByteArray redSquare()
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A worksheet as the templates make them: a merged title, a bordered table, Chinese texts,
// read-only cells, a picture, a check box and a drop-down cell.
void fillTemplate(CellDocument& doc)
{
    doc.SetCols(6, 0);
    doc.SetRows(14, 0);
    doc.SetProperty(CellBook::RdonlyCellColor, 0xFFE0C0);
    doc.MergeCells(0, 0, 5, 0, 0);
    doc.SetRowHeight(0, 40, 0, 0);
    doc.SetCellString(0, 0, 0, QStringLiteral("钢筋隐蔽工程检查记录"));
    doc.SetCellFont(0, 0, 0, doc.FindFontIndex(QStringLiteral("黑体"), 1));
    doc.SetCellFontSize(0, 0, 0, 16);
    doc.SetCellAlign(0, 0, 0, 4 + 32);
    doc.DrawGridLine(0, 1, 5, 6, 0, 1, -1);
    const QStringList heads = {QStringLiteral("项目"), QStringLiteral("规格"),
                               QStringLiteral("数量"), QStringLiteral("检查"),
                               QStringLiteral("结论"), QStringLiteral("图")};
    for (int c = 0; c < heads.size(); ++c) {
        doc.SetCellString(c, 1, 0, heads[c]);
        doc.SetCellInput(c, 1, 0, 5);
        doc.SetCellAlign(c, 1, 0, 4 + 32);
    }
    doc.MergeCells(0, 2, 2, 2, 0);
    doc.SetCellString(0, 2, 0, QStringLiteral("主筋 HRB400 Φ20，间距150mm"));
    doc.SetCellTextStyle(0, 2, 0, 2);
    doc.SetCellType(3, 2, 0, 4);
    doc.SetCellString(3, 2, 0, QStringLiteral("1"));
    doc.SetDroplistCell(4, 2, 0, QStringLiteral("合格\r\n不合格"), 0xffff);
    doc.SetCellString(4, 2, 0, QStringLiteral("合格"));
    const int picture = doc.addImageData(redSquare(), QStringLiteral("png"));
    doc.SetCellImage(5, 2, 0, picture, 0, 2, 2);
    doc.MergeCells(0, 8, 2, 9, 0);
}

TEST(TCellScreenshot, TemplateSheetShowsMergesBordersTextAndPictures)
{
    TCell cell;
    cell.resize(640, 420);
    fillTemplate(*cell.document());
    cell.show();
    const QImage image = cell.grab().toImage();
    const QString path = QDir(TestEnvironment::outputDir()).filePath("TCell_template.png");
    ASSERT_TRUE(image.save(path));

    // Title: one merged area with its centred text; no grid line inside it.
    const QRect title = cell.cellRect(0, 0);
    EXPECT_EQ(title.width(), 6 * cell.document()->GetColWidth(0, 0, 0));
    EXPECT_GT(darkPixels(image, title.adjusted(2, 2, -2, -2)), 100);
    const QRect titleMiddle = title.adjusted(title.width() / 3, 2, -title.width() / 3, -2);
    EXPECT_GT(darkPixels(image, titleMiddle), 50);

    // A merged area without text: where the grid line between its columns would be, white.
    const QRect empty = cell.cellRect(0, 8);
    const QRect emptyFirst(empty.topLeft(), QSize(cell.document()->GetColWidth(0, 0, 0), 1));
    EXPECT_EQ(image.pixel(emptyFirst.right() + 1, empty.center().y()), qRgb(255, 255, 255));
    // An unmerged row below has the grid line there.
    const QRect plain = cell.cellRect(1, 11);
    EXPECT_LT(darkest(image, QPoint(plain.left(), plain.center().y()), 0), 250);

    // Borders of the table are drawn dark.
    const QRect head = cell.cellRect(1, 1);
    EXPECT_LT(darkest(image, QPoint(head.center().x(), head.top())), 80);
    EXPECT_LT(darkest(image, QPoint(head.left(), head.center().y())), 80);

    // Read-only cells show the read-only colour; their text is drawn.
    const QRect readOnly = cell.cellRect(2, 1);
    EXPECT_EQ(image.pixel(readOnly.left() + 3, readOnly.top() + 3) & 0xffffff, 0xFFE0C0u);
    EXPECT_GT(darkPixels(image, readOnly), 10);

    // The picture is in its cell.
    const QRect pictureCell = cell.cellRect(5, 2);
    EXPECT_EQ(image.pixel(pictureCell.center()) & 0xffffff, 0xFF0000u);

    // The check box and the drop-down button are drawn.
    EXPECT_GT(darkPixels(image, cell.cellRect(3, 2)), 10);
    const QRect drop = cell.cellRect(4, 2);
    EXPECT_GT(darkPixels(image, QRect(drop.right() - 14, drop.top(), 14, drop.height())), 3);
}

TEST(TCellScreenshot, ScaledSheetAndSelectionPaint)
{
    TCell cell;
    cell.resize(640, 420);
    fillTemplate(*cell.document());
    cell.SetScreenScale(0, 1.5);
    cell.selectRange(0, 2, 2, 4);
    cell.show();
    const QImage image = cell.grab().toImage();
    ASSERT_TRUE(image.save(QDir(TestEnvironment::outputDir()).filePath("TCell_template_150.png")));
    const QRect title = cell.cellRect(0, 0);
    EXPECT_EQ(title.height(), 60);
    // The selection frame lies on the range's outline.
    const QRect range = cell.cellRect(0, 2).united(cell.cellRect(0, 4));
    const QColor frame = cell.palette().color(QPalette::Highlight);
    const QRgb left = image.pixel(range.left(), range.center().y() + 20);
    EXPECT_EQ(QColor(left).name(), frame.name());
}

} // namespace

namespace {

// What scrolling leaves on screen (moved pixels plus repainted strips) equals a full paint.
TEST(TCellScreenshot, ScrolledPixelsMatchAFullPaint)
{
    TCell cell;
    cell.resize(500, 300);
    CellDocument& doc = *cell.document();
    doc.SetCols(30, 0);
    doc.SetRows(200, 0);
    for (int r = 0; r < 200; r += 3)
        for (int c = 0; c < 30; c += 2)
            doc.SetCellString(c, r, 0, QStringLiteral("格%1").arg(r * 30 + c));
    doc.MergeCells(2, 10, 4, 14, 0);
    doc.DrawGridLine(1, 5, 6, 30, 0, 1, -1);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    cell.selectRange(1, 8, 3, 12);
    for (int i = 1; i <= 12; ++i) {
        cell.verticalScrollBar()->setValue(i * 17);
        QApplication::processEvents();
    }
    for (int i = 1; i <= 5; ++i) {
        cell.horizontalScrollBar()->setValue(i * 23);
        QApplication::processEvents();
    }
    const QImage onScreen = cell.screen()->grabWindow(cell.winId()).toImage();
    const QImage painted = cell.grab().toImage();
    ASSERT_FALSE(onScreen.isNull());
    const QRect view = cell.viewport()->geometry();
    const QImage a = onScreen.copy(view).convertToFormat(QImage::Format_RGB32);
    const QImage b = painted.copy(view).convertToFormat(QImage::Format_RGB32);
    if (a != b) {
        a.save(QDir(TestEnvironment::outputDir()).filePath("TCell_scrolled_screen.png"));
        b.save(QDir(TestEnvironment::outputDir()).filePath("TCell_scrolled_painted.png"));
    }
    QRect diff;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                diff |= QRect(x, y, 1, 1);
    EXPECT_TRUE(diff.isEmpty()) << "differs in " << diff.x() << "," << diff.y() << " "
                                << diff.width() << "x" << diff.height();
}

} // namespace
