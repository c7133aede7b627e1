/*
 * Types values into a loaded worksheet, grabs the cell view as an image, and checks the judging
 * marks and colours by counting pixels inside each cell's rectangle. countPixels clips the
 * rectangle to the image and counts the pixels that pass a colour predicate. Each predicate uses
 * fixed channel thresholds, so anti-aliased edges still count. The cell image and the whole window
 * are also saved for a person to look at.
 */
#include "worksheet/TformDocument.h"

#include "WorksheetFixture.h"
#include "platform/cellview/TCell.h"

#include <QImage>
#include <QSplitter>
#include <QTest>

namespace {

// Pixels in rect whose colour passes test.
template <typename Test>
int countPixels(const QImage& image, const QRect& rect, Test test)
{
    int count = 0;
    // Clipping keeps image.pixel from reading outside the image when a cell rectangle extends past
    // the grabbed area.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (test(QColor(image.pixel(x, y))))
                ++count;
    return count;
}

bool isRed(const QColor& c)
{
    // A pixel needs one channel above 160 and the other two below 90, so blended pixels between
    // those bounds count as neither colour.
    return c.red() > 160 && c.green() < 90 && c.blue() < 90;
}

bool isBlue(const QColor& c)
{
    return c.blue() > 160 && c.red() < 90 && c.green() < 90;
}

bool isDark(const QColor& c)
{
    return c.red() < 90 && c.green() < 90 && c.blue() < 90;
}

class TformDocumentScreenshot : public WorksheetFixture
{
};

} // namespace

TEST_F(TformDocumentScreenshot, JudgedValuesShowMarksAndColours)
{
    TformDocument window(nullptr, 1, worksheetPt, project.get());
    ASSERT_TRUE(window.LoadDocument());
    window.resize(720, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // On the maximum: circle, red; above it: triangle, red; inside: black, no mark.
    const struct
    {
        int col;
        int row;
        const char* value;
    } entries[] = {{3, 4, "10"}, {4, 4, "12"}, {5, 4, "7"}, {3, 5, "6"}, {4, 5, "4"}};
    // Each value is typed and committed with Return, so the same judging as interactive entry
    // runs.
    for (const auto& e : entries) {
        window.docCell->MoveToCell(e.col, e.row);
        window.docCell->setFocus();
        QTest::keyClicks(window.docCell, QString::fromLatin1(e.value));
        QTest::keyClick(window.docCell, Qt::Key_Return);
    }
    window.docCell->MoveToCell(0, 8);
    // Jj is false because some typed values fall outside their limits.
    EXPECT_FALSE(window.Jj());

    // grab() renders the cell widget itself, so rectangles from cellRect index the image directly.
    const QImage image = window.docCell->grab().toImage();
    ASSERT_TRUE(image.save(
        QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("TformDocument_judged.png"))));

    // The tips pane is 100 pixels high and its bottom edge meets the splitter's bottom edge.
    EXPECT_EQ(window.pnlBottom->height(), 100);
    EXPECT_EQ(window.pnlBottom->geometry().bottom(), window.spl1->geometry().bottom());
    // The whole window with its tips pane, for a person to look at.
    EXPECT_TRUE(window.grab().save(
        QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("TformDocument_window.png"))));

    const QRect onLimit = window.docCell->cellRect(3, 4);
    const QRect outside = window.docCell->cellRect(4, 4);
    const QRect inside = window.docCell->cellRect(5, 4);
    const QRect below = window.docCell->cellRect(4, 5);
    const QRect fine = window.docCell->cellRect(3, 5);
    EXPECT_GT(countPixels(image, onLimit, isRed), 20) << "circle and red number";
    EXPECT_GT(countPixels(image, outside, isBlue), 10) << "triangle";
    EXPECT_GT(countPixels(image, outside, isRed), 5) << "red number";
    EXPECT_GT(countPixels(image, below, isBlue), 10) << "triangle below the minimum";
    // Rectangles are shrunk by 2 pixels on each side, so grid lines and neighbouring cells do not
    // count.
    EXPECT_EQ(countPixels(image, inside.adjusted(2, 2, -2, -2), isRed), 0);
    // The worksheet font's digits are thin: a few dark pixels make the number.
    EXPECT_GT(countPixels(image, inside.adjusted(2, 2, -2, -2), isDark), 1) << "black number";
    EXPECT_EQ(countPixels(image, fine.adjusted(2, 2, -2, -2), isBlue), 0);
    // Cleared so close() shows no save prompt.
    window.SetModified(false);
    window.close();
}
