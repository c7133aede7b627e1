/*
 * Builds a small two-sheet CellDocument with a merged title, a number, a code with leading zeros,
 * a note, a fill colour, a border and a drawn picture. It exports the document through
 * ExcelExporter::ExportExcelFile and reads parts of the resulting xlsx archive back with the
 * external unzip tool. The checks cover shared strings, the sheet XML, the sheet names in the
 * workbook, the styles and the archive's list of entries. A second test covers a target path that
 * cannot be written and the overwrite of an existing file.
 */
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/ExcelExporter.h"
#include "platform/picture/WmfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Prints one archive entry with unzip -p and returns its bytes. If the process has not finished
// within 10 seconds the result is empty, so every contains check on it then fails.
QByteArray unzipEntry(const QString& archive, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    if (!unzip.waitForFinished(10000))
        return {};
    return unzip.readAllStandardOutput();
}

// Returns the listing printed by unzip -l, whose lines carry each entry's path, so the test can
// see which parts the exporter wrote.
QByteArray entryList(const QString& archive)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), archive});
    unzip.waitForFinished(10000);
    return unzip.readAllStandardOutput();
}

} // namespace

TEST(ExcelExporter, WritesTextsNumbersMergesFormatsAndPicturesButNoNotes)
{
    CellDocument doc;
    doc.SetSheetLabel(0, QStringLiteral("验收记录"));
    // Columns 0 to 3 of row 0 become one merged area, which the sheet XML must show as A1:D1.
    doc.MergeCells(0, 0, 3, 0, 0);
    doc.SetCellString(0, 0, 0, QStringLiteral("检验批质量验收记录"));
    doc.SetCellFont(0, 0, 0, doc.FindFontIndex(QStringLiteral("黑体"), 1));
    doc.SetCellFontStyle(0, 0, 0, 2);
    // Text that reads as a number is written as a value, expected as <v>12.5</v>. The code 007
    // must stay a shared string so its leading zeros survive.
    doc.SetCellString(0, 1, 0, QStringLiteral("12.5"));
    doc.SetCellString(1, 1, 0, QStringLiteral("007"));
    // The note must reach no part of the file. This is checked by the missing comments entry and
    // by a byte search of the file for ProjectName.
    doc.SetCellNote(1, 1, 0, QStringLiteral("Type=ProjectName\r\nLocked=1"));
    doc.SetCellBackColor(2, 1, 0, doc.FindColorIndex(qRgb(0xFF, 0xFF, 0x00), 1));
    doc.SetCellBorder(2, 1, 0, 3, 2);
    doc.SetColWidth(1, 150, 0, 0);
    doc.InsertSheet(1, 1);
    // Characters a sheet name cannot hold are replaced, so this label is expected in workbook.xml
    // as a_b_c.
    doc.SetSheetLabel(1, QStringLiteral("a/b:c"));
    doc.SetCellString(0, 0, 1, QStringLiteral("第二页"));

    WmfWriter mark(QSize(20, 20));
    mark.setPen(Qt::red, 2);
    mark.drawEllipse(QRect(2, 2, 16, 16));
    // The picture is built as WMF data, but it must appear in the archive as xl/media/image1.png.
    doc.SetCellImage(3, 1, 0, doc.addImageData(mark.finish(), QStringLiteral("wmf")), 0, 2, 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
    QString error;
    // A return value of 1 means success; on failure the error text is streamed into the assertion
    // message.
    ASSERT_EQ(ExcelExporter::ExportExcelFile(doc, path, &error), 1) << error.toStdString();

    const QString strings =
        QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    EXPECT_TRUE(strings.contains(QStringLiteral("检验批质量验收记录")));
    EXPECT_TRUE(strings.contains(QStringLiteral("007"))); // a code stays a text
    EXPECT_TRUE(strings.contains(QStringLiteral("第二页")));
    const QString sheet1 =
        QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<mergeCell ref=\"A1:D1\"/>")));
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<v>12.5</v>")));
    const QString workbook = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/workbook.xml")));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"验收记录\"")));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"a_b_c\"")));
    const QString styles = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("黑体")));
    // The yellow background fill is expected in styles.xml as the ARGB text FFFFFF00.
    EXPECT_TRUE(styles.contains(QStringLiteral("FFFFFF00")));

    const QString entries = QString::fromUtf8(entryList(path));
    EXPECT_TRUE(entries.contains(QStringLiteral("xl/media/image1.png")));
    EXPECT_FALSE(entries.contains(QStringLiteral("comments")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("ProjectName"));
}

TEST(ExcelExporter, FailuresLeaveTheTargetAndSayWhy)
{
    CellDocument doc;
    doc.SetCellString(0, 0, 0, QStringLiteral("x"));
    QTemporaryDir dir;
    QString error;
    // The folder none does not exist under the temporary directory, so the export must return 0
    // and fill in an error text.
    EXPECT_EQ(
        ExcelExporter::ExportExcelFile(doc, dir.filePath(QStringLiteral("none/a.xlsx")), &error),
        0);
    EXPECT_FALSE(error.isEmpty());

    // Overwriting an existing file replaces it as a whole; no temporary file stays behind.
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The old three-byte file is replaced as a whole: the new file is larger than 1000 bytes. The
    // directory, hidden files included, must hold exactly one file, so no temporary copy is left
    // behind.
    EXPECT_EQ(ExcelExporter::ExportExcelFile(doc, path, &error), 1);
    EXPECT_GT(QFileInfo(path).size(), 1000);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
