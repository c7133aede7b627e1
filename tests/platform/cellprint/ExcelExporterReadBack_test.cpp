#include "platform/cell/CellDocument.h"
#include "platform/cellprint/ExcelExporter.h"
#include "platform/picture/WmfWriter.h"
#include "support/LibreOffice.h"
#include "support/PdfTools.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The workbook as openpyxl reads it (data/readback.py), one object per sheet.
QJsonArray readBack(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TOLVANE_TEST_DATA "/readback.py"), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

std::string text(const QJsonValue& value)
{
    return (value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
        .toStdString();
}

QByteArray mark()
{
    WmfWriter picture(QSize(20, 20));
    picture.setPen(Qt::red, 2);
    picture.drawEllipse(QRect(2, 2, 16, 16));
    return picture.finish();
}

class ExcelReadBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc.SetCols(12, 0);
        doc.SetRows(14, 0);
        // Check boxes.
        doc.SetCellType(0, 0, 0, 4);
        doc.SetCellString(0, 0, 0, QStringLiteral("1"));
        doc.SetCellType(1, 0, 0, 4);
        doc.SetCellString(1, 0, 0, QStringLiteral("0"));
        // Numbers as typed.
        doc.SetCellString(0, 1, 0, QStringLiteral("12.50"));
        doc.SetCellString(1, 1, 0, QStringLiteral("3.0"));
        doc.SetColWidth(1, 200, 2, 0);
        doc.SetCellString(2, 1, 0, QStringLiteral("123456789012345"));
        doc.SetColWidth(1, 16, 3, 0);
        doc.SetCellString(3, 1, 0, QStringLiteral("12.5"));
        doc.SetCellString(4, 1, 0, QStringLiteral("007"));
        // Narrow enough to print one page wide.
        for (int col = 4; col < 12; ++col)
            doc.SetColWidth(1, 40, col, 0);
        doc.SetCellString(0, 2, 0, QStringLiteral("2"));
        doc.SetCellString(5, 1, 0, QStringLiteral("=A3+1"));
        doc.SetCellString(0, 3, 0, QStringLiteral("1234567890123456"));
        // A drop-down cell.
        doc.SetCellType(6, 1, 0, 3);
        doc.SetDroplistCell(6, 1, 0, QStringLiteral("合格\r\n不合格"), 0);
        // Cells left out: hidden for printing, and by the caller.
        doc.SetCellString(7, 1, 0, QStringLiteral("打印隐藏"));
        doc.SetCellPrintHide(7, 1, 0, 1);
        doc.SetCellString(8, 1, 0, QStringLiteral("状态2"));
        // Diagonals: a single cell (medium), a merged area, two cells without a merge.
        doc.SetCurSheet(0);
        doc.DrawGridLine(0, 4, 0, 4, 6, 3, -1);
        doc.MergeCells(1, 4, 2, 5, 0);
        doc.DrawGridLine(1, 4, 2, 5, 7, 1, -1);
        doc.DrawGridLine(3, 4, 4, 5, 6, 1, -1);
        // Pictures in default rows and in a higher row.
        const int picture = doc.addImageData(mark(), QStringLiteral("wmf"));
        doc.SetCellImage(1, 8, 0, picture, 0, 2, 2);
        doc.SetRowHeight(1, 40, 10, 0);
        doc.SetCellImage(2, 10, 0, picture, 0, 2, 2);
        doc.SetCellString(0, 12, 0, QStringLiteral("末行"));

        // A second sheet wider than the page, without grid lines.
        doc.InsertSheet(1, 1);
        doc.SetCols(30, 1);
        for (int col = 0; col < 30; ++col) {
            doc.SetColWidth(1, 100, col, 1);
            doc.SetCellString(col, 0, 1, QStringLiteral("宽"));
        }
        doc.ShowGridLine(0, 1);
        doc.PrintSetScale(0.9);
    }

    QJsonArray exportAndRead()
    {
        const QString path = dir.filePath(QStringLiteral("readback.xlsx"));
        ExcelExportOptions options;
        options.hiddenCell = [](int sheet, int col, int row) {
            return sheet == 0 && col == 8 && row == 1;
        };
        QString error;
        const mode_t old = ::umask(022);
        const int done = ExcelExporter::ExportExcelFile(doc, path, &error, options);
        ::umask(old);
        EXPECT_EQ(done, 1) << error.toStdString();
        EXPECT_EQ(QFileInfo(path).permissions() & 0x7777,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther)
            << "mode 0644 under umask 022";
        return readBack(path);
    }

    QTemporaryDir dir;
    CellDocument doc;
};

} // namespace

TEST_F(ExcelReadBack, CellsKeepTheirLookAndValues)
{
    doc.CalculateAll();
    const QJsonArray book = exportAndRead();
    ASSERT_EQ(book.size(), 2);
    const QJsonObject cells = book[0].toObject()[QStringLiteral("cells")].toObject();
    struct Expected
    {
        const char* cell;
        QJsonValue value;
        const char* type;
        const char* format;
    };
    const Expected expected[] = {
        {"A1", QStringLiteral("☑"), "s", "General"},
        {"B1", QStringLiteral("☐"), "s", "General"},
        {"A2", 12.5, "n", "0.00"},
        {"B2", 3.0, "n", "0.0"},
        {"C2", 123456789012345.0, "n", "0"},
        {"D2", 12.5, "n", "0.0"}, // too narrow at its size: shown smaller
        {"E2", QStringLiteral("007"), "s", "General"},
        {"F2", QStringLiteral("=A3+1"), "f", "General"},
        {"A4", QStringLiteral("1234567890123456"), "s", "General"}, // beyond 15 digits
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.cell);
        const QJsonObject cell = cells[QString::fromLatin1(e.cell)].toObject();
        EXPECT_EQ(cell[QStringLiteral("value")], e.value);
        EXPECT_EQ(cell[QStringLiteral("type")].toString(), QString::fromLatin1(e.type));
        EXPECT_EQ(cell[QStringLiteral("format")].toString(), QString::fromLatin1(e.format));
    }
    EXPECT_EQ(cells[QStringLiteral("F2")].toObject()[QStringLiteral("cached")].toDouble(), 3.0)
        << "the formula carries its value";
    EXPECT_FALSE(cells.contains(QStringLiteral("H2"))) << "hidden for printing";
    EXPECT_FALSE(cells.contains(QStringLiteral("I2"))) << "left out by the caller";

    const QJsonArray validations = book[0].toObject()[QStringLiteral("validations")].toArray();
    ASSERT_EQ(validations.size(), 1);
    EXPECT_EQ(validations[0].toArray()[0].toString(), QStringLiteral("list"));
    EXPECT_EQ(validations[0].toArray()[1].toString(), QStringLiteral("\"合格,不合格\""));
    EXPECT_EQ(validations[0].toArray()[2].toString(), QStringLiteral("G2"));
}

TEST_F(ExcelReadBack, PrintSetupAndDiagonals)
{
    const QJsonArray book = exportAndRead();
    ASSERT_EQ(book.size(), 2);
    const QJsonObject narrow = book[0].toObject();
    EXPECT_TRUE(narrow[QStringLiteral("printGridLines")].toBool());
    EXPECT_TRUE(narrow[QStringLiteral("showGridLines")].toBool());
    EXPECT_TRUE(narrow[QStringLiteral("fitToPage")].toBool()) << "one page wide here";
    // An absent fitToWidth means one page.
    EXPECT_EQ(narrow[QStringLiteral("fitToWidth")].toInt(1), 1);
    EXPECT_EQ(narrow[QStringLiteral("fitToHeight")].toInt(), 0);
    const QJsonObject wide = book[1].toObject();
    EXPECT_FALSE(wide[QStringLiteral("printGridLines")].toBool());
    EXPECT_FALSE(wide[QStringLiteral("showGridLines")].toBool());
    EXPECT_FALSE(wide[QStringLiteral("fitToPage")].toBool());
    EXPECT_EQ(wide[QStringLiteral("scale")].toInt(), 90);

    const QJsonObject diagonals = narrow[QStringLiteral("diagonals")].toObject();
    EXPECT_EQ(text(diagonals[QStringLiteral("A5")]), R"(["medium",true,false])");
    EXPECT_EQ(text(diagonals[QStringLiteral("B5")]), R"(["thin",false,true])")
        << "on the merged cell";
    EXPECT_FALSE(diagonals.contains(QStringLiteral("D5"))) << "drawn as a picture instead";
}

TEST_F(ExcelReadBack, PicturesSitOnTheirCellsAtPrintResolution)
{
    const QJsonArray book = exportAndRead();
    ASSERT_EQ(book.size(), 2);
    const QJsonArray pictures = book[0].toObject()[QStringLiteral("pictures")].toArray();
    ASSERT_EQ(pictures.size(), 3);
    // Each covers its cell (or the diagonal's two cells) exactly: from its top left to the
    // top left of the next cell, in default rows and in the 40-pixel row alike.
    const std::pair<QJsonArray, QJsonArray> expected[] = {
        {{1, 0, 8, 0}, {2, 0, 9, 0}},
        {{2, 0, 10, 0}, {3, 0, 11, 0}},
        {{3, 0, 4, 0}, {5, 0, 6, 0}},
    };
    for (const auto& [from, to] : expected) {
        bool found = false;
        for (const QJsonValue& value : pictures) {
            const QJsonObject picture = value.toObject();
            if (picture[QStringLiteral("from")].toArray() != from)
                continue;
            found = true;
            EXPECT_EQ(text(picture[QStringLiteral("to")]), text(to)) << text(picture);
            EXPECT_GE(picture[QStringLiteral("dpi")].toDouble(), 299.0);
            // Pixels per displayed pixel (9525 EMU each).
            const double density = picture[QStringLiteral("png")].toArray()[0].toDouble() /
                                   (picture[QStringLiteral("cx")].toDouble() / 9525);
            EXPECT_GE(density, 3.0);
        }
        EXPECT_TRUE(found) << text(from) << " in " << text(pictures);
    }
}

// A formula keeps its formula while everything it reads is in the workbook; one that reads a
// left-out cell goes as its value here, so that a spreadsheet recalculating the workbook
// (LibreOffice, headless) shows what the program shows.
TEST_F(ExcelReadBack, FormulasOverLeftOutCellsGoAsTheirValues)
{
    doc.SetCellString(0, 13, 0, QStringLiteral("10"));
    doc.SetCellPrintHide(0, 13, 0, 1);
    doc.SetCellString(1, 13, 0, QStringLiteral("5"));
    doc.SetCellString(2, 13, 0, QStringLiteral("=100-SUM(A14:B14)"));
    doc.SetCellString(3, 13, 0, QStringLiteral("=B14*2"));
    doc.SetCellString(4, 13, 0, QStringLiteral("=C14+A14"));
    doc.CalculateAll();
    const QJsonArray book = exportAndRead();
    ASSERT_EQ(book.size(), 2);
    const QJsonObject cells = book[0].toObject()[QStringLiteral("cells")].toObject();
    EXPECT_FALSE(cells.contains(QStringLiteral("A14")));
    EXPECT_EQ(text(cells[QStringLiteral("C14")]),
              R"({"cached":85,"format":"0","type":"n","value":85})");
    EXPECT_EQ(cells[QStringLiteral("D14")].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("=B14*2"));
    EXPECT_EQ(cells[QStringLiteral("E14")].toObject()[QStringLiteral("value")].toDouble(), 95);

    const QJsonArray formulas =
        LibreOffice::recalculate({dir.filePath(QStringLiteral("readback.xlsx"))})[0]
            .toObject()[QStringLiteral("formulas")]
            .toArray();
    ASSERT_FALSE(formulas.isEmpty());
    for (const QJsonValue& value : formulas) {
        const QJsonObject formula = value.toObject();
        EXPECT_EQ(formula[QStringLiteral("recalculated")], formula[QStringLiteral("stored")])
            << text(formula);
    }
}

// A drawing lies over its cell in a workbook: its white paper is transparent there, so the
// cell's text and lines show through, and its strokes stay opaque (this one runs above the
// text, which a picture stretched over its cell leaves clear).
TEST(ExcelExporterDrawings, LetTheirCellShowThrough)
{
    WmfWriter drawing(QSize(40, 20));
    drawing.setPen(Qt::white);
    drawing.setBrush(Qt::white);
    drawing.drawRect(QRect(0, 0, 40, 20));
    drawing.setPen(Qt::black, 2);
    drawing.drawLine(QPoint(0, 3), QPoint(40, 3));
    CellDocument doc;
    doc.SetCellString(1, 1, 0, QStringLiteral("底下的文字"));
    const int picture = doc.addImageData(drawing.finish(), QStringLiteral("wmf"));
    doc.SetCellImage(1, 1, 0, picture, 1, 1, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.xlsx"));
    ASSERT_EQ(ExcelExporter::ExportExcelFile(doc, path), 1);

    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("xl/media/image1.png")});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QImage image = QImage::fromData(unzip.readAllStandardOutput(), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0) << "the paper";
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3).alpha(), 0);
    const QColor stroke = image.pixelColor(image.width() / 2, image.height() * 3 / 20);
    EXPECT_EQ(stroke.alpha(), 255);
    EXPECT_LT(stroke.lightness(), 60);
}

// A signed number as the worksheet writes it ("+", a line break, "10") goes as its number
// shown with its sign, so that a spreadsheet's formula reading it gets the number, also where
// it does not fit its cell at its size. Under a mark stretched over its cell the sign goes in
// front: readers that break the line and those that do not then set it alike, and the mark is
// cut round it. No text carries a carriage return.
TEST_F(ExcelReadBack, SignedNumbersGoAsNumbersShownWithTheirSign)
{
    struct Case
    {
        int col;
        const char* typed;
        bool marked;
        QJsonValue value;
        const char* format;
    };
    const Case cases[] = {
        {0, "+\r\n10", false, 10, "\"+\"\n0;\"-\"\n0"},
        {1, "-\r\n9.50", false, -9.5, "\"+\"\n0.00;\"-\"\n0.00"},
        {2, "+2.5", false, 2.5, "\"+\"0.0;\"-\"0.0"},
        {4, "-\r\n9.50", true, -9.5, "\"+\"0.00;\"-\"0.00"},
        // Too wide for their cells at the cell's size.
        {5, "+\r\n301", true, 301, "\"+\"0;\"-\"0"},
        {6, "+\r\n301", false, 301, "\"+\"\n0;\"-\"\n0"},
        {7, "+\r\n1.1", false, 1.1, "\"+\"\n0.0;\"-\"\n0.0"},
        {8, "-\r\n1.1", true, -1.1, "\"+\"0.0;\"-\"0.0"},
    };
    const int triangle = doc.addImageData(mark(), QStringLiteral("wmf"));
    for (const Case& c : cases) {
        doc.SetCellString(c.col, 13, 0, QString::fromLatin1(c.typed));
        if (c.marked)
            doc.SetCellImage(c.col, 13, 0, triangle, 1, 1, 1);
        if (c.col >= 5)
            doc.SetColWidth(1, 24, c.col, 0);
    }
    doc.SetCellString(3, 13, 0, QStringLiteral("=A14*2+B14+C14"));
    doc.SetCellString(9, 13, 0, QStringLiteral("=SUM(A14:I14)"));
    doc.SetCellString(10, 13, 0, QStringLiteral("合格\r\n不合格"));
    doc.CalculateAll();
    ASSERT_EQ(doc.GetCellString(3, 13, 0), QStringLiteral("13"));
    ASSERT_EQ(doc.GetCellString(9, 13, 0), QStringLiteral("608.5"));
    const QJsonArray book = exportAndRead();
    ASSERT_EQ(book.size(), 2);
    const QJsonObject cells = book[0].toObject()[QStringLiteral("cells")].toObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QJsonObject cell = cells[QChar(u'A' + c.col) + QStringLiteral("14")].toObject();
        EXPECT_EQ(cell[QStringLiteral("type")].toString(), QStringLiteral("n")) << text(cell);
        EXPECT_EQ(cell[QStringLiteral("value")], c.value) << text(cell);
        EXPECT_EQ(cell[QStringLiteral("format")].toString(), QString::fromLatin1(c.format));
    }
    EXPECT_EQ(cells[QStringLiteral("K14")].toObject()[QStringLiteral("value")].toString(),
              QStringLiteral("合格\n不合格"));

    const QJsonObject recalculated =
        LibreOffice::recalculate({dir.filePath(QStringLiteral("readback.xlsx"))})[0].toObject();
    EXPECT_EQ(text(recalculated[QStringLiteral("carriageReturns")]), "[]");
    const QJsonArray formulas = recalculated[QStringLiteral("formulas")].toArray();
    QStringList read;
    for (const QJsonValue& value : formulas) {
        const QJsonObject formula = value.toObject();
        EXPECT_EQ(formula[QStringLiteral("recalculated")], formula[QStringLiteral("stored")])
            << text(formula);
        read << formula[QStringLiteral("cell")].toString();
    }
    EXPECT_TRUE(read.contains(QStringLiteral("D14")) && read.contains(QStringLiteral("J14")))
        << text(formulas);
}

// A signed value the worksheet fits into a narrow cell by showing it smaller keeps every
// character in another reader: LibreOffice prints the sign and all digits (on one line: it
// sets a format's line break so), each word whole and no wider than the cell.
TEST(ExcelExporterFit, ANarrowSignedValueKeepsEveryCharacter)
{
    QTemporaryDir dir;
    CellDocument doc;
    doc.SetCols(3, 0);
    doc.SetRows(2, 0);
    constexpr int width = 24;
    doc.SetColWidth(1, width, 1, 0);
    doc.SetCellTextStyle(1, 0, 0, 2);
    doc.SetCellString(1, 0, 0, QStringLiteral("-\r\n2.00"));
    const QString path = dir.filePath(QStringLiteral("narrow.xlsx"));
    QString error;
    ASSERT_EQ(ExcelExporter::ExportExcelFile(doc, path, &error), 1) << error.toStdString();
    const QStringList pdf = LibreOffice::toPdf({path}, dir.path());
    ASSERT_EQ(pdf.size(), 1);
    QStringList texts;
    for (const PdfTools::Word& word : PdfTools::words(pdf[0])) {
        texts << word.text;
        EXPECT_LE(word.box.width(), width * 72.0 / 96) << word.text.toStdString();
    }
    EXPECT_EQ(texts.join(QString()), QStringLiteral("-2.00")) << texts.join(u' ').toStdString();
}

// A number too wide for its cell is set no smaller than a size that can be read, 6 pt (or the
// cell's own size where that is smaller), on one line with its sign in front and unwrapped,
// so that the reader's shrink to fit makes it fit.
TEST_F(ExcelReadBack, NumbersTooWideStayReadable)
{
    struct Case
    {
        int col;
        const char* typed;
        double ownSize; // 0: the default size
        bool wraps;
        double size;
        const char* format;
    };
    const Case cases[] = {
        {0, "123456789012345", 0, false, 6, "0"},
        {1, "-\r\n1234.5", 0, true, 6, "\"+\"0.0;\"-\"0.0"},
        {2, "123456", 5, false, 5, "0"},
    };
    for (const Case& c : cases) {
        doc.SetColWidth(1, 16, c.col, 0);
        doc.SetCellString(c.col, 13, 0, QString::fromLatin1(c.typed));
        if (c.ownSize > 0)
            doc.SetCellFontSize(c.col, 13, 0, c.ownSize);
        if (c.wraps)
            doc.SetCellTextStyle(c.col, 13, 0, 2);
    }
    const QJsonArray book = exportAndRead();
    ASSERT_EQ(book.size(), 2);
    const QJsonObject cells = book[0].toObject()[QStringLiteral("cells")].toObject();
    const QJsonObject fonts = book[0].toObject()[QStringLiteral("fonts")].toObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString name = QChar(u'A' + c.col) + QStringLiteral("14");
        const QJsonObject cell = cells[name].toObject();
        EXPECT_EQ(cell[QStringLiteral("type")].toString(), QStringLiteral("n")) << text(cell);
        EXPECT_EQ(cell[QStringLiteral("format")].toString(), QString::fromLatin1(c.format));
        const QJsonObject font = fonts[name].toObject();
        EXPECT_EQ(font[QStringLiteral("size")].toDouble(), c.size) << text(font);
        EXPECT_TRUE(font[QStringLiteral("shrink")].toBool()) << text(font);
        EXPECT_FALSE(font[QStringLiteral("wrap")].toBool()) << text(font);
    }
}
