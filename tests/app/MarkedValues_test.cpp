// A value judged outside its limits keeps every stroke of its text over the triangle that marks
// it: a clerk types -12, 3.5 and 301.5 (too wide for its cell at the cell's size) into PJ5 with
// the installed settings (the sign on a line of its own), and on screen, on paper (a PDF) and
// in the Excel export as LibreOffice prints it, the text's pixels are the same with and without
// the marks, and the marks keep about as much of their ink as on screen. The export writes the
// values as numbers, which LibreOffice shows whole.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/CellNoteProps.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/formula/CellLabel.h"
#include "support/LibreOffice.h"
#include "support/PdfTools.h"
#include "support/ScriptedPrompt.h"
#include "support/WorkbookCells.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

const QString finishes = QStringLiteral("PJ5_装饰装修工程实测实量评价表");

// The cell number nth (from 0) with a note in the row labelled label.
std::optional<Spot> measured(CellDocument& doc, const QString& label, int nth = 0)
{
    for (int row = 0; row < doc.GetRows(0); ++row) {
        if (doc.GetCellString(0, row, 0) != label)
            continue;
        for (int col = 1; col < doc.GetCols(0); ++col)
            if (!doc.GetCellNote(col, row, 0).isEmpty() && nth-- == 0)
                return Spot{col, row};
    }
    ADD_FAILURE() << "no measured cell in " << label.toStdString();
    return std::nullopt;
}

// The lines of ink (pixels not white) inside area: rows with ink that follow each other make
// one line, and its box spans the ink's columns.
std::vector<QRect> inkLines(const QImage& image, const QRect& area)
{
    std::vector<QRect> lines;
    QRect line;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRect row;
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                row |= QRect(x, y, 1, 1);
        if (row.isEmpty() && !line.isEmpty()) {
            lines.push_back(line);
            line = QRect();
        }
        line |= row;
    }
    if (!line.isEmpty())
        lines.push_back(line);
    return lines;
}

// The pixels of the boxes, each with a pixel round it, that differ between a and b.
int differing(const QImage& a, const QImage& b, const std::vector<QRect>& boxes)
{
    int count = 0;
    for (const QRect& box : boxes) {
        const QRect around = box.adjusted(-1, -1, 1, 1).intersected(a.rect());
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

// A word of the values in page 1: the sign on a line of its own, or, in a reader that ignores
// that line break, in front.
bool isValueWord(const PdfTools::Word& word)
{
    return word.page == 0 &&
           QStringList{"-", "12", "+", "3.5", "301.5", "-12", "+3.5", "+301.5"}.contains(word.text);
}

// Round the values' words in page 1 of a PDF, in points: each word's box with room for its
// cell's mark, boxes that meet made one, so one area holds a value's sign, digits and mark.
std::vector<QRectF> valueAreas(const std::vector<PdfTools::Word>& words)
{
    constexpr double room = 24;
    std::vector<QRectF> areas;
    QStringList found;
    for (const PdfTools::Word& word : words) {
        if (!isValueWord(word))
            continue;
        found << word.text;
        QRectF area = word.box.adjusted(-room, -room, room, room);
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = areas.begin(); it != areas.end() && !merged; ++it) {
                if (it->intersects(area)) {
                    area |= *it;
                    areas.erase(it);
                    merged = true;
                }
            }
        }
        areas.push_back(area);
    }
    const QString all = found.join(QLatin1Char(' '));
    EXPECT_TRUE(all.contains(QStringLiteral("12")) && all.contains(QStringLiteral("3.5")) &&
                all.contains(QStringLiteral("301.5")))
        << all.toStdString();
    return areas;
}

// Pixels at dpi of an area in points.
QRect inPixels(const QRectF& area, int dpi)
{
    const double k = dpi / 72.0;
    return QRectF(area.topLeft() * k, area.bottomRight() * k).toAlignedRect();
}

// The part of page number (from 1) of a PDF at dpi inside pixels, as poppler draws it.
QImage pagePart(const QString& pdf, int number, const QRect& pixels, int dpi)
{
    const QString root =
        pdf + QStringLiteral(".%1.%2.%3").arg(number).arg(pixels.x()).arg(pixels.y());
    PdfTools::run(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                   QString::number(number), QStringLiteral("-l"), QString::number(number),
                   QStringLiteral("-x"), QString::number(pixels.x()), QStringLiteral("-y"),
                   QString::number(pixels.y()), QStringLiteral("-W"),
                   QString::number(pixels.width()), QStringLiteral("-H"),
                   QString::number(pixels.height()), QStringLiteral("-singlefile"),
                   QStringLiteral("-png"), pdf, root});
    return QImage(root + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The share of the marks' ink left over the values in areas: what the marks add to the values
// (marked against plain), against what they add to the cells alone (alone against blank).
double inkKept(const QImage& marked, const QImage& plain, const QImage& alone, const QImage& blank,
               const std::vector<QRect>& areas)
{
    const int whole = differing(alone, blank, areas);
    EXPECT_GT(whole, 0) << "no mark drawn";
    return whole > 0 ? double(differing(marked, plain, areas)) / whole : 0;
}

// The values' text keeps its pixels over the marks: drawn by poppler at dpi round the values
// of plain's first page, the ink of their words is the same in marked. The last pages hold the
// cells without the values, marked (alone) and plain (blank): the share of the marks' ink kept
// over the values, round them.
double sameInkOverMarks(const QString& marked, const QString& plain, const char* where)
{
    constexpr int dpi = 288;
    const std::vector<PdfTools::Word> words = PdfTools::words(plain);
    const int last = PdfTools::pages(plain);
    EXPECT_EQ(PdfTools::pages(marked), last) << where;
    int kept = 0;
    int whole = 0;
    for (const QRectF& area : valueAreas(words)) {
        const QRect pixels = inPixels(area, dpi);
        const QImage markedPart = pagePart(marked, 1, pixels, dpi);
        const QImage plainPart = pagePart(plain, 1, pixels, dpi);
        std::vector<QRect> ink;
        for (const PdfTools::Word& word : words) {
            if (!isValueWord(word) || !area.contains(word.box))
                continue;
            const QRect box = inPixels(word.box, dpi).translated(-pixels.topLeft());
            for (const QRect& line : inkLines(plainPart, box.intersected(plainPart.rect())))
                ink.push_back(line);
        }
        EXPECT_EQ(differing(markedPart, plainPart, ink), 0) << where;
        kept += differing(markedPart, plainPart, {markedPart.rect()});
        const QImage alonePart = pagePart(marked, last, pixels, dpi);
        whole += differing(alonePart, pagePart(plain, last, pixels, dpi), {alonePart.rect()});
    }
    EXPECT_GT(whole, 0) << where << ": no mark drawn";
    return whole > 0 ? double(kept) / whole : 0;
}

class MarkedValues : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_NE(newProject(*program, tj), nullptr);
        window = addFromTemplate(*program, finishes);
        ASSERT_NE(window, nullptr);
        CellDocument& doc = docOf(*window);
        // 护栏高度 ≥0 and 门窗框正、侧面垂直度 ≤3: both values lie outside.
        const std::optional<Spot> rail = measured(doc, QStringLiteral("护栏高度"));
        const std::optional<Spot> frame = measured(doc, QStringLiteral("门窗框正、侧面垂直度"));
        const std::optional<Spot> wide = measured(doc, QStringLiteral("门窗框正、侧面垂直度"), 1);
        ASSERT_TRUE(rail && frame && wide);
        cells = {*rail, *frame, *wide};
        type(*window, rail->col, rail->row, QStringLiteral("-12"));
        type(*window, frame->col, frame->row, QStringLiteral("3.5"));
        {
            // The clerk confirms a value so far above the maximum.
            ScriptedPrompt prompt;
            answerQuestion(prompt, QStringLiteral("超过最大值"), QStringLiteral("是(&Y)"));
            type(*window, wide->col, wide->row, QStringLiteral("301.5"));
        }
        ASSERT_EQ(doc.GetCellString(rail->col, rail->row, 0), QStringLiteral("-\r\n12"));
        ASSERT_EQ(doc.GetCellString(frame->col, frame->row, 0), QStringLiteral("+\r\n3.5"));
        ASSERT_EQ(doc.GetCellString(wide->col, wide->row, 0), QStringLiteral("+\r\n301.5"));
        for (const Spot& cell : cells) {
            ASSERT_EQ(CellNoteProps::GetCellNoteValue(doc, 0, cell.col, cell.row,
                                                      QStringLiteral("qualified")),
                      QStringLiteral("false"));
            ASSERT_GE(doc.GetCellImageIndex(cell.col, cell.row, 0), 0) << "the triangle";
        }
        // No selection frame over the values.
        window->docCell->MoveToCell(0, 0);
    }
    // A second page, a clone of the first with the values cleared: the marks alone.
    void addMarksAlone()
    {
        window->docCellMenuCommand(1045);
        CellDocument& doc = docOf(*window);
        ASSERT_EQ(doc.GetTotalSheets(), 2);
        for (const Spot& cell : cells) {
            doc.SetCellString(cell.col, cell.row, 1, QString());
            ASSERT_GE(doc.GetCellImageIndex(cell.col, cell.row, 1), 0);
        }
    }

    void removeMarks()
    {
        CellDocument& doc = docOf(*window);
        for (int sheet = 0; sheet < doc.GetTotalSheets(); ++sheet)
            for (const Spot& cell : cells)
                doc.SetCellImage(cell.col, cell.row, sheet, -1, 1, 1, 1);
    }

    QImage screen(int sheet = 0) const
    {
        docOf(*window).SetCurSheet(sheet);
        window->docCell->viewport()->repaint();
        return window->docCell->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QRect onScreen(const Spot& cell) const
    {
        const QRect rect = window->docCell->cellRect(cell.col, cell.row);
        return QRect(window->docCell->viewport()->mapFrom(window->docCell, rect.topLeft()),
                     rect.size())
            .adjusted(2, 2, -2, -2);
    }

    QString print(const QString& pdf) const
    {
        ScriptedPrompt prompt;
        prompt.answerPrinter(pdf);
        window->docPrintAction->trigger();
        return pdf;
    }

    QString exportTo(const QString& target) const
    {
        EXPECT_TRUE(exportWorkbook(*window, target));
        return target;
    }

    TformDocument* window = nullptr;
    std::vector<Spot> cells;
};

} // namespace

TEST_F(MarkedValues, TextKeepsItsPixelsOverItsMark)
{
    QTemporaryDir dir;
    addMarksAlone();
    const QImage aloneScreen = screen(1);
    const QImage markedScreen = screen();
    const QString markedPdf = print(dir.filePath(QStringLiteral("marked.pdf")));
    const QString markedBook = exportTo(dir.filePath(QStringLiteral("marked.xlsx")));
    removeMarks();
    const QImage blankScreen = screen(1);
    const QImage plainScreen = screen();
    const QString plainPdf = print(dir.filePath(QStringLiteral("plain.pdf")));
    const QString plainBook = exportTo(dir.filePath(QStringLiteral("plain.xlsx")));

    for (const Spot& cell : cells) {
        const QRect area = onScreen(cell);
        const std::vector<QRect> lines = inkLines(plainScreen, area);
        EXPECT_EQ(lines.size(), 2u) << "the sign and the digits";
        EXPECT_EQ(differing(markedScreen, plainScreen, lines), 0) << "screen";
    }
    const double screenInk =
        inkKept(markedScreen, plainScreen, aloneScreen, blankScreen, {markedScreen.rect()});
    // The wide value covers more of its mark.
    EXPECT_GT(inkKept(markedScreen, plainScreen, aloneScreen, blankScreen,
                      {onScreen(cells[0]), onScreen(cells[1])}),
              0.5);

    EXPECT_GT(sameInkOverMarks(markedPdf, plainPdf, "print"), 0.8 * screenInk) << "print";

    const QJsonObject book = workbookRead(markedBook);
    EXPECT_EQ(book[QStringLiteral("carriageReturns")].toArray().size(), 0);
    const QString sheet = docOf(*window).GetSheetLabel(0) + QLatin1Char('!');
    const double values[] = {-12, 3.5, 301.5};
    for (size_t k = 0; k < cells.size(); ++k) {
        const QJsonValue number = book[QStringLiteral("cells")].toObject().value(
            sheet + CellLabel::toLabel(cells[k].col, cells[k].row));
        EXPECT_TRUE(number.isDouble()) << values[k];
        EXPECT_EQ(number.toDouble(), values[k]);
    }

    const QStringList sheets =
        LibreOffice::toPdf({markedBook, plainBook}, dir.filePath(QStringLiteral("sheets")));
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_GT(sameInkOverMarks(sheets[0], sheets[1], "Excel"), 0.8 * screenInk) << "Excel";
    // Whole, each on one line with its sign in front.
    QStringList shown;
    for (const PdfTools::Word& word : PdfTools::words(sheets[0]))
        if (isValueWord(word))
            shown << word.text;
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"+3.5", "+301.5", "-12"})) << shown.join(u' ').toStdString();
}
