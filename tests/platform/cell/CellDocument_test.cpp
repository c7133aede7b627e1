/*
 * Checks the CellDocument model: saving and reopening .cll files, password protection, refusal of
 * damaged or hand-made hostile input, and the in-memory work on cells, merges, sheets, palettes,
 * labels and formulas. fill builds a document that touches every stored kind of content, so a save
 * and reopen can be compared field by field and by whole cell maps. Failed opens are checked to
 * leave the document's earlier content in place, with the cause in lastError and a message in
 * lastErrorText. BodyBuilder assembles a body of tagged sections by hand, compresses it and wraps
 * it in a header, so the reader can be fed input the writer never produces.
 */
#include "platform/cell/CellDocument.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray pngBytes()
{
    // Any bytes do: the model keeps pictures as they are.
    return QByteArray("\x89PNG\r\n\x1a\n-picture-", 18);
}

// A document with every kind of content and format the model keeps.
void fill(CellDocument& doc)
{
    // Adds a second sheet; the later writes with sheet index 1 and the current-sheet switches
    // depend on it.
    doc.InsertSheet(1, 1);
    doc.SetSheetLabel(0, QStringLiteral("封面"));
    doc.SetSheetLabel(1, QStringLiteral("第2页"));
    doc.SetCols(12, 0);
    doc.SetRows(30, 0);
    // The saved current sheet is 1, which RoundTripKeepsEverything reads back with GetCurSheet.
    doc.SetCurSheet(1);

    doc.SetCellString(0, 0, 0, QStringLiteral("工程名称"));
    doc.SetCellString(1, 0, 0, QStringLiteral("2"));
    // B1 is column 1, row 0, holding 2, so the formula evaluates to 2 * 3 = 6.
    doc.SetCellString(2, 0, 0, QStringLiteral("=B1*3"));
    doc.SetCellNote(0, 0, 0, QStringLiteral("Type=工程名称\r\nLocked=true\r\nx\n"));
    doc.SetCellInput(0, 1, 0, 5);
    // A drop-list cell; reading it back gives cell type 3.
    doc.SetDroplistCell(1, 1, 0, QStringLiteral("合格\r\n不合格"), 0xffff);
    doc.SetCellType(2, 1, 0, 4);
    const int font = doc.FindFontIndex(QStringLiteral("黑体"), 1);
    doc.SetCellFont(3, 1, 0, font);
    doc.SetCellFontSize(3, 1, 0, 14.5);
    // Style flags add up: 2 + 8 reads back as 10, and the align flags 4 + 32 below read back as
    // 36.
    doc.SetCellFontStyle(3, 1, 0, 2 + 8);
    const int red = doc.FindColorIndex(qRgb(255, 0, 0), 1);
    const int blue = doc.FindColorIndex(qRgb(0, 0, 255), 1);
    doc.SetCellTextColor(3, 1, 0, red);
    doc.SetCellBackColor(4, 1, 0, blue);
    doc.SetCellAlign(4, 1, 0, 4 + 32);
    doc.SetCellTextStyle(4, 1, 0, 2);
    doc.SetCellTextOrientation(5, 1, 0, 2);
    doc.SetCellBorder(5, 2, 0, 0, 1);
    doc.SetCellBorder(5, 2, 0, 3, 3);
    doc.SetCellBorderColor(5, 2, 0, 3, red);
    doc.SetCellPrintHide(6, 2, 0, 1);
    doc.MergeCells(0, 5, 3, 6, 0);
    // DrawGridLine takes no sheet argument, so the current sheet switches to 0 for the diagonal
    // and back to 1 afterwards.
    doc.SetCurSheet(0);
    doc.DrawGridLine(0, 8, 2, 9, 6, 1, red);
    doc.SetCurSheet(1);
    // The first picture added gets index 0, which the cell's image reference and the read-back of
    // book().pictures both use.
    const int picture = doc.addImageData(pngBytes(), QStringLiteral("png"));
    doc.SetCellImage(7, 3, 0, picture, 2, 1, 3);
    doc.SetColWidth(1, 120, 2, 0);
    doc.SetRowHeight(1, 40, 3, 0);
    doc.SetRowPageBreak(15, 1, 0);
    doc.SetColPageBreak(6, 1, 0);
    // The show flag comes first and the sheet second: ShowGridLine(0, 1) hides grid lines on sheet
    // 1, matching IsGridLineShown(1) == 0.
    doc.ShowTopLabel(0, 0);
    doc.ShowGridLine(0, 1);
    doc.ShowPageBreak(1);
    doc.SetScreenScale(1, 1.5);
    doc.SetCellString(0, 0, 1, QStringLiteral("second"));
    doc.SetProperty(CellBook::RdonlyCellColor, 0xFFFFFF);
    doc.SetProperty(CellBook::WorkbookReadonly, 1);
    doc.SetProperty(CellBook::CurCellMoveDir, 2);
    // The margins are set in an order that differs from PrintGetMargin's indexes; see the
    // read-back checks.
    doc.PrintSetMargin(100, 150, 120, 50);
    doc.PrintSetPaper(8);
    doc.PrintSetPrintCopies(3);
    doc.PrintSetScale(0.8);
    doc.PrintSetAlign(1, 0);
    doc.PrintSetSheetOpt(3);
    doc.PrintPageBreak(1);
    doc.CalculateAll();
}

// Gives each file test a fresh temporary directory, so the listing in FailedSaveKeepsTheOldFile
// sees only that test's files.
class CellDocumentFile : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CellDocumentFile, RoundTripKeepsEverything)
{
    CellDocument doc;
    fill(doc);
    ASSERT_EQ(doc.GetCellString(2, 0, 0), QStringLiteral("6"));
    // With 0 as the second argument, the save also makes the path the document's file name; 1
    // writes a copy instead.
    ASSERT_EQ(doc.SaveFile(path("a.cll"), 0), 1);
    EXPECT_EQ(doc.GetFileName(), path("a.cll"));

    CellDocument back;
    ASSERT_EQ(back.OpenFile(path("a.cll"), QString()), 1) << back.lastErrorText().toStdString();
    EXPECT_EQ(back.GetFileName(), path("a.cll"));
    ASSERT_EQ(back.GetTotalSheets(), 2);
    EXPECT_EQ(back.GetSheetLabel(0), QStringLiteral("封面"));
    EXPECT_EQ(back.GetCurSheet(), 1);
    EXPECT_EQ(back.GetCols(0), 12);
    EXPECT_EQ(back.GetRows(0), 30);
    EXPECT_EQ(back.GetCellString(0, 0, 0), QStringLiteral("工程名称"));
    EXPECT_EQ(back.GetCellString(2, 0, 0), QStringLiteral("6"));
    EXPECT_EQ(back.GetCellFormula(2, 0, 0), QStringLiteral("=B1*3"));
    // The note's mixed CRLF and bare LF endings survive unchanged.
    EXPECT_EQ(back.GetCellNote(0, 0, 0), QStringLiteral("Type=工程名称\r\nLocked=true\r\nx\n"));
    EXPECT_EQ(back.GetCellInput(0, 1, 0), 5);
    EXPECT_EQ(back.GetCellType(1, 1, 0), 3);
    EXPECT_EQ(back.GetDroplistCellItemString(1, 1, 0), QStringLiteral("合格\r\n不合格"));
    EXPECT_EQ(back.GetCellType(2, 1, 0), 4);
    EXPECT_EQ(back.GetFontName(back.GetCellFont(3, 1, 0)), QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(back.GetCellFontSize(3, 1, 0), 14.5);
    EXPECT_EQ(back.GetCellFontStyle(3, 1, 0), 10);
    EXPECT_EQ(back.GetColor(back.GetCellTextColor(3, 1, 0)), qRgb(255, 0, 0));
    EXPECT_EQ(back.GetColor(back.GetCellBackColor(4, 1, 0)), qRgb(0, 0, 255));
    EXPECT_EQ(back.GetCellAlign(4, 1, 0), 36);
    EXPECT_EQ(back.GetCellTextStyle(4, 1, 0), 2);
    EXPECT_EQ(back.GetCellTextOrientation(5, 1, 0), 2);
    EXPECT_EQ(back.GetCellBorder(5, 2, 0, 0), 1);
    EXPECT_EQ(back.GetCellBorder(5, 2, 0, 3), 3);
    EXPECT_EQ(back.GetColor(back.GetCellBorderColor(5, 2, 0, 3)), qRgb(255, 0, 0));
    EXPECT_EQ(back.GetCellPrintHide(6, 2, 0), 1);
    int c1, r1, c2, r2;
    // Asking from (2, 6), inside the merge, returns the whole area.
    back.GetMergeRange(2, 6, 0, c1, r1, c2, r2);
    EXPECT_EQ(CellRange({c1, r1, c2, r2}), CellRange({0, 5, 3, 6}));
    // Diagonals are stored per sheet; the one drawn on sheet 0 keeps its range and kind 6.
    ASSERT_EQ(back.sheet(0)->diagonals.size(), 1u);
    EXPECT_EQ(back.sheet(0)->diagonals[0].range, CellRange({0, 8, 2, 9}));
    EXPECT_EQ(back.sheet(0)->diagonals[0].kind, 6);
    EXPECT_EQ(back.GetCellImageIndex(7, 3, 0), 0);
    EXPECT_EQ(back.cell(7, 3, 0).image, CellImageRef({0, 2, 1, 3}));
    EXPECT_EQ(back.book().pictures.at(0).data, pngBytes());
    EXPECT_EQ(back.GetColWidth(1, 2, 0), 120);
    EXPECT_EQ(back.GetRowHeight(1, 3, 0), 40);
    EXPECT_EQ(back.GetRowPageBreak(15, 0), 1);
    EXPECT_EQ(back.GetColPageBreak(6, 0), 1);
    EXPECT_EQ(back.IsTopLabelShown(0), 0);
    EXPECT_EQ(back.IsSideLabelShown(0), 1);
    EXPECT_EQ(back.IsGridLineShown(1), 0);
    EXPECT_EQ(back.IsPageBreakShown(), 1);
    EXPECT_DOUBLE_EQ(back.GetScreenScale(1), 1.5);
    EXPECT_EQ(back.GetCellString(0, 0, 1), QStringLiteral("second"));
    EXPECT_EQ(back.GetProperty(CellBook::RdonlyCellColor), 0xFFFFFF);
    EXPECT_EQ(back.GetProperty(CellBook::WorkbookReadonly), 1);
    EXPECT_EQ(back.GetProperty(CellBook::CurCellMoveDir), 2);
    // Worked from fill's PrintSetMargin(100, 150, 120, 50): index 0 gives the second argument, 1
    // the first, 2 the fourth and 3 the third.
    EXPECT_EQ(back.PrintGetMargin(0), 150);
    EXPECT_EQ(back.PrintGetMargin(1), 100);
    EXPECT_EQ(back.PrintGetMargin(2), 50);
    EXPECT_EQ(back.PrintGetMargin(3), 120);
    EXPECT_EQ(back.printSetup(), doc.printSetup());
    // Nothing lost or added anywhere.
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(back.sheet(s)->cells(), doc.sheet(s)->cells());
    EXPECT_EQ(back.book().fonts, doc.book().fonts);
    EXPECT_EQ(back.book().colors, doc.book().colors);
    // A freshly opened file starts unmodified.
    EXPECT_FALSE(back.IsModified());
}

TEST_F(CellDocumentFile, PasswordTable)
{
    CellDocument doc;
    fill(doc);
    doc.SetFilePassword(QStringLiteral("s3cret"));
    ASSERT_EQ(doc.SaveFile(path("p.cll"), 0), 1);
    // The password is cleared before the copy, so plain.cll is written without protection while
    // the document keeps p.cll as its file.
    doc.SetFilePassword(QString());
    ASSERT_EQ(doc.SaveFile(path("plain.cll"), 1), 1);
    EXPECT_EQ(doc.GetFileName(), path("p.cll")); // a copy does not change the file

    QFile protectedFile(path("p.cll"));
    ASSERT_TRUE(protectedFile.open(QIODevice::ReadOnly));
    QByteArray damaged = protectedFile.readAll();
    // The protected file does not hold the first cell's text as plain UTF-8.
    EXPECT_FALSE(damaged.contains(QStringLiteral("工程名称").toUtf8()));
    // Flips one bit of the fifth byte from the end, so opening with the right password must report
    // damage rather than a wrong password.
    damaged[damaged.size() - 5] = char(damaged[damaged.size() - 5] ^ 0x40);
    QFile out(path("damaged.cll"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(damaged);
    out.close();

    struct Case
    {
        const char* file;
        QString password;
        CellFileError expected;
    };
    // Passwords compare case-sensitively (S3cret fails), a password given for a plain file is
    // ignored, and a missing file is Unreadable rather than NotCellFile.
    const Case cases[] = {
        {"p.cll", QStringLiteral("s3cret"), CellFileError::None},
        {"p.cll", QStringLiteral("S3cret"), CellFileError::WrongPassword},
        {"p.cll", QString(), CellFileError::PasswordRequired},
        {"plain.cll", QString(), CellFileError::None},
        {"plain.cll", QStringLiteral("s3cret"), CellFileError::None},
        {"damaged.cll", QStringLiteral("s3cret"), CellFileError::Damaged},
        {"missing.cll", QString(), CellFileError::Unreadable},
    };
    for (const Case& c : cases) {
        CellDocument back;
        // Content set before the open must survive every failed open, which the else branch
        // checks.
        back.SetCellString(0, 0, 0, QStringLiteral("kept"));
        const int result = back.OpenFile(path(c.file), c.password);
        EXPECT_EQ(back.lastError(), c.expected) << c.file << " " << c.password.toStdString();
        EXPECT_EQ(result, c.expected == CellFileError::None ? 1 : 0) << c.file;
        if (c.expected == CellFileError::None) {
            EXPECT_EQ(back.GetCellString(0, 0, 0), QStringLiteral("工程名称"));
        } else {
            EXPECT_EQ(back.GetCellString(0, 0, 0), QStringLiteral("kept"));
            EXPECT_FALSE(back.lastErrorText().isEmpty());
        }
    }

    // The password of an opened file is the one the next save writes.
    CellDocument reopened;
    ASSERT_EQ(reopened.OpenFile(path("p.cll"), QStringLiteral("s3cret")), 1);
    ASSERT_EQ(reopened.SaveFile(path("p2.cll"), 0), 1);
    CellDocument again;
    // Opening the copy without a password fails, so the save reused s3cret.
    EXPECT_EQ(again.OpenFile(path("p2.cll"), QString()), 0);
    EXPECT_EQ(again.lastError(), CellFileError::PasswordRequired);
}

TEST_F(CellDocumentFile, DamagedFilesAreRefused)
{
    CellDocument doc;
    fill(doc);
    const QByteArray good = doc.saveData();
    ASSERT_FALSE(good.isEmpty());
    struct Case
    {
        const char* what;
        QByteArray bytes;
        CellFileError expected;
    };
    // Offsets follow the header that BodyBuilder::file writes: 8 signature bytes, 16-bit fields at
    // 8 and 10, a 32-bit field at 12, and 64-bit little-endian sizes at 16 and 24. Byte 8 is the
    // low byte of the first 16-bit field. Byte 23 is the top byte of the body size, so 0x7f there
    // declares a body of over 9e18 bytes.
    QByteArray newer = good;
    newer[8] = 99;
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);
    QByteArray hugeSize = good;
    hugeSize[23] = 0x7f;
    // Input too short to hold a header counts as NotCellFile; a whole header followed by a short
    // or altered body counts as Damaged.
    const Case cases[] = {
        {"empty", QByteArray(), CellFileError::NotCellFile},
        {"text", QByteArray("hello world, this is not a worksheet"), CellFileError::NotCellFile},
        {"truncated header", good.left(20), CellFileError::NotCellFile},
        {"truncated body", good.left(good.size() - 10), CellFileError::Damaged},
        {"newer version", newer, CellFileError::NewerVersion},
        {"flipped byte", flipped, CellFileError::Damaged},
        {"huge body size", hugeSize, CellFileError::Damaged},
    };
    for (const Case& c : cases) {
        CellDocument back;
        EXPECT_EQ(back.openData(c.bytes, QString()), 0) << c.what;
        EXPECT_EQ(back.lastError(), c.expected) << c.what;
        // A refused input leaves the fresh document's single sheet, not a partly read one.
        EXPECT_EQ(back.GetTotalSheets(), 1) << c.what;
    }
}

TEST_F(CellDocumentFile, FailedSaveKeepsTheOldFile)
{
    CellDocument doc;
    doc.SetCellString(0, 0, 0, QStringLiteral("old"));
    ASSERT_EQ(doc.SaveFile(path("keep.cll"), 0), 1);
    doc.SetCellString(0, 0, 0, QStringLiteral("new"));
    doc.SetModified(true);
    // The missing folder makes the write fail; the document stays modified and keeps keep.cll as
    // its name.
    EXPECT_EQ(doc.SaveFile(path("no-such-folder/keep.cll"), 0), 0);
    EXPECT_EQ(doc.lastError(), CellFileError::WriteFailed);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetFileName(), path("keep.cll"));
    // An empty path is refused as well.
    EXPECT_EQ(doc.SaveFile(QString(), 0), 0);

    CellDocument back;
    ASSERT_EQ(back.OpenFile(path("keep.cll"), QString()), 1);
    EXPECT_EQ(back.GetCellString(0, 0, 0), QStringLiteral("old"));
    // The directory holds only keep.cll, so the failed save left no partial or temporary file
    // beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.cll")});
}

TEST_F(CellDocumentFile, CloseFileKeepsContentAndNamesTheLastSavedFile)
{
    CellDocument doc;
    EXPECT_EQ(doc.GetFileName(), QString());
    doc.SetCellString(1, 1, 0, QStringLiteral("x"));
    ASSERT_EQ(doc.SaveFile(path("c.cll"), 0), 1);
    // Flag 1 writes a copy, so the file name stays c.cll.
    ASSERT_EQ(doc.SaveFile(path("copy.cll"), 1), 1);
    EXPECT_EQ(doc.GetFileName(), path("c.cll"));
    // After closefile the name reported is the last file written, copy.cll, and the cells stay in
    // memory.
    doc.closefile();
    EXPECT_EQ(doc.GetFileName(), path("copy.cll"));
    EXPECT_EQ(doc.GetCellString(1, 1, 0), QStringLiteral("x"));
    ASSERT_EQ(doc.OpenFile(path("copy.cll"), QString()), 1);
    EXPECT_EQ(doc.GetFileName(), path("copy.cll"));
}

TEST_F(CellDocumentFile, AppendSheetFromFileRemapsPalettesAndPictures)
{
    CellDocument source;
    fill(source);
    ASSERT_EQ(source.SaveFile(path("src.cll"), 0), 1);
    source.SetFilePassword(QStringLiteral("pw"));
    ASSERT_EQ(source.SaveFile(path("srcpw.cll"), 1), 1);

    CellDocument doc;
    // doc already has a green palette entry and a picture at index 0, so the appended sheets'
    // color and picture indexes must be remapped.
    const int green = doc.FindColorIndex(qRgb(0, 255, 0), 1);
    doc.addImageData(QByteArray("other"), QStringLiteral("bmp"));
    // The whole source comes in: 1 + 2 = 3 sheets, with source sheet 0 becoming index 1.
    ASSERT_EQ(doc.AppendSheetFromFile(path("src.cll"), 0, -1), 1);
    ASSERT_EQ(doc.GetTotalSheets(), 3);
    EXPECT_EQ(doc.GetSheetLabel(1), QStringLiteral("封面"));
    EXPECT_EQ(doc.GetColor(doc.GetCellBackColor(4, 1, 1)), qRgb(0, 0, 255));
    EXPECT_EQ(doc.GetColor(green), qRgb(0, 255, 0));
    // The source's picture 0 lands at index 1, after doc's own picture.
    EXPECT_EQ(doc.GetCellImageIndex(7, 3, 1), 1);
    EXPECT_EQ(doc.book().pictures.at(1).data, pngBytes());
    EXPECT_EQ(doc.GetFontName(doc.GetCellFont(3, 1, 1)), QStringLiteral("黑体"));

    // The protected source cannot be appended without its password. The Ex form takes the password
    // and adds one sheet, the source's second, whose A1 reads second.
    EXPECT_EQ(doc.AppendSheetFromFile(path("srcpw.cll"), 0, -1), 0);
    EXPECT_EQ(doc.lastError(), CellFileError::PasswordRequired);
    ASSERT_EQ(doc.AppendSheetFromFileEx(path("srcpw.cll"), QStringLiteral("pw"), 1, 1), 1);
    ASSERT_EQ(doc.GetTotalSheets(), 4);
    EXPECT_EQ(doc.GetCellString(0, 0, 3), QStringLiteral("second"));
}

TEST(CellDocument, ReadsOutsideGiveEmptyValues)
{
    CellDocument doc;
    // Negative indexes, sheet 5, column 10 and row 20 all lie outside a new document; row 20
    // agrees with the 20 default rows that MergesFollowRowsAndColumns grows to 22.
    for (auto [c, r, s] : {std::tuple{-1, 0, 0}, {0, -1, 0}, {0, 0, 5}, {10, 0, 0}, {0, 20, 0}}) {
        // Writes there are ignored, and reads return defaults: input 1, type 0, and -1 for back
        // color, font and image.
        doc.SetCellString(c, r, s, QStringLiteral("ignored"));
        doc.SetCellNote(c, r, s, QStringLiteral("ignored"));
        EXPECT_EQ(doc.GetCellString(c, r, s), QString());
        EXPECT_EQ(doc.GetCellNote(c, r, s), QString());
        EXPECT_EQ(doc.GetCellInput(c, r, s), 1);
        EXPECT_EQ(doc.GetCellType(c, r, s), 0);
        EXPECT_EQ(doc.GetCellBackColor(c, r, s), -1);
        EXPECT_EQ(doc.GetCellFont(c, r, s), -1);
        EXPECT_EQ(doc.GetCellImageIndex(c, r, s), -1);
    }
    EXPECT_EQ(doc.GetCols(3), 0);
    EXPECT_EQ(doc.GetRows(-1), 0);
    EXPECT_EQ(doc.GetSheetLabel(9), QString());
    // An unknown font index gives the default font name.
    EXPECT_EQ(doc.GetFontName(7), CellDocument::defaultFontName());
    EXPECT_TRUE(doc.sheet(0)->cells().empty());
}

TEST(CellDocument, NoteRoundTripsAndEmptyRemoves)
{
    CellDocument doc;
    const QString note = QStringLiteral("a=1\nb==2\r\n\r\nc");
    doc.SetCellNote(2, 3, 0, note);
    EXPECT_EQ(doc.GetCellNote(2, 3, 0), note);
    // An empty note removes the cell entry altogether, since the cell held nothing else.
    doc.SetCellNote(2, 3, 0, QString());
    EXPECT_EQ(doc.GetCellNote(2, 3, 0), QString());
    EXPECT_TRUE(doc.sheet(0)->cells().empty());
}

TEST(CellDocument, LabelConversions)
{
    CellDocument doc;
    struct Case
    {
        const char* label;
        int ok, col1, row1, col2, row2;
    };
    // Letters give the column from 0 (A = 0, Z = 25, AA = 26) and digits the row from 1, so G5 is
    // column 6, row 4. Case is ignored and spaces are trimmed. Ranges are reordered, so G10:E5
    // gives columns 4..6 and rows 4..9. Row 0, a missing row or a missing end fails.
    const Case cases[] = {
        {"A1", 1, 0, 0, 0, 0},        {"G5", 1, 6, 4, 6, 4},     {"g5", 1, 6, 4, 6, 4},
        {"AA10", 1, 26, 9, 26, 9},    {"G5:G10", 1, 6, 4, 6, 9}, {"G10:E5", 1, 4, 4, 6, 9},
        {" B2 : C3 ", 1, 1, 1, 2, 2}, {"", 0, 0, 0, 0, 0},       {"5G", 0, 0, 0, 0, 0},
        {"G0", 0, 0, 0, 0, 0},        {"G5:", 0, 0, 0, 0, 0},    {"G", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The outputs start at -7 and are checked only when the conversion succeeds.
        int c1 = -7, r1 = -7, c2 = -7, r2 = -7;
        EXPECT_EQ(doc.LabelToArea(QString::fromUtf8(c.label), c1, r1, c2, r2), c.ok) << c.label;
        if (c.ok) {
            EXPECT_EQ(CellRange({c1, r1, c2, r2}), CellRange({c.col1, c.row1, c.col2, c.row2}))
                << c.label;
        }
    }
    int col = -1, row = -1;
    EXPECT_EQ(doc.LabelToCell(QStringLiteral("G5"), col, row), 1);
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, 4);
    // LabelToCell accepts a single cell only, not a range.
    EXPECT_EQ(doc.LabelToCell(QStringLiteral("G5:G10"), col, row), 0);
    EXPECT_EQ(doc.CellToLabel(6, 4), QStringLiteral("G5"));
    // Worked back: column 27 comes after AA (26), so it is AB, and row index 99 shows as 100.
    EXPECT_EQ(doc.CellToLabel(27, 99), QStringLiteral("AB100"));
    EXPECT_EQ(doc.CellToLabel(-1, 0), QString());
}

TEST(CellDocument, MergesFollowRowsAndColumns)
{
    CellDocument doc;
    // Here MergeCells takes the two corners' columns and rows on the current sheet; a cell outside
    // any merge reports itself as a one-cell area.
    doc.MergeCells(1, 1, 2, 3);
    int c1, r1, c2, r2;
    doc.GetMergeRange(2, 2, c1, r1, c2, r2);
    EXPECT_EQ(CellRange({c1, r1, c2, r2}), CellRange({1, 1, 2, 3}));
    doc.GetMergeRange(5, 5, c1, r1, c2, r2);
    EXPECT_EQ(CellRange({c1, r1, c2, r2}), CellRange({5, 5, 5, 5}));

    doc.SetCellString(1, 5, 0, QStringLiteral("below"));
    // Inserting two rows at row 0 shifts everything down by 2. The row count grows from 20 to 22,
    // below moves from row 5 to 7, and the merge moves from rows 1..3 to 3..5.
    doc.InsertRow(0, 2, 0);
    EXPECT_EQ(doc.GetRows(0), 22);
    EXPECT_EQ(doc.GetCellString(1, 7, 0), QStringLiteral("below"));
    doc.GetMergeRange(1, 3, c1, r1, c2, r2);
    EXPECT_EQ(CellRange({c1, r1, c2, r2}), CellRange({1, 3, 2, 5}));

    // Deleting column 0 moves the merge from columns 1..2 to 0..1 and moves below to column 0.
    doc.DeleteCol(0, 1, 0);
    doc.GetMergeRange(0, 3, c1, r1, c2, r2);
    EXPECT_EQ(CellRange({c1, r1, c2, r2}), CellRange({0, 3, 1, 5}));
    EXPECT_EQ(doc.GetCellString(0, 7, 0), QStringLiteral("below"));

    // Deleting all but one row of the area ends the merge.
    doc.DeleteRow(4, 2, 0);
    // Rows 4 and 5 are removed, so the area keeps only row 3 across columns 0..1, and below moves
    // up from row 7 to 5.
    doc.GetMergeRange(0, 3, c1, r1, c2, r2);
    EXPECT_EQ(CellRange({c1, r1, c2, r2}), CellRange({0, 3, 1, 3}));
    EXPECT_EQ(doc.GetCellString(0, 5, 0), QStringLiteral("below"));

    // A merge that touches another absorbs it; unmerging splits every area touched.
    doc.MergeCells(0, 10, 1, 10);
    // The two areas share cell (1, 10), so the result is their bounding area (0, 10)-(3, 11).
    doc.MergeCells(1, 10, 3, 11);
    doc.GetMergeRange(0, 11, c1, r1, c2, r2);
    EXPECT_EQ(CellRange({c1, r1, c2, r2}), CellRange({0, 10, 3, 11}));
    // Unmerging one corner cell dissolves that whole area, leaving (0, 11) on its own.
    doc.UnmergeCells(3, 11, 3, 11);
    doc.GetMergeRange(0, 11, c1, r1, c2, r2);
    EXPECT_EQ(CellRange({c1, r1, c2, r2}), CellRange({0, 11, 0, 11}));
}

TEST(CellDocument, SheetsInsertCopyDelete)
{
    CellDocument doc;
    QSignalSpy structure(&doc, &CellDocument::structureChanged);
    doc.SetCellString(0, 0, 0, QStringLiteral("one"));
    // Inserting at the end makes the new sheet current.
    doc.InsertSheet(doc.GetTotalSheets(), 1);
    EXPECT_EQ(doc.GetTotalSheets(), 2);
    EXPECT_EQ(doc.GetCurSheet(), 1);
    // Copies sheet 0's content into sheet 1, the current one; sheet 0's default label is 第1页, as
    // the label check below shows.
    doc.CopySheet(doc.GetCurSheet(), 0);
    doc.SetSheetLabel(1, doc.GetSheetLabel(0) + QStringLiteral("克隆"));
    EXPECT_EQ(doc.GetCellString(0, 0, 1), QStringLiteral("one"));
    EXPECT_EQ(doc.GetSheetLabel(1), QStringLiteral("第1页克隆"));
    // Deleting sheet 0 shifts the copy down to index 0 and makes it current.
    doc.DeleteSheet(0, 1);
    EXPECT_EQ(doc.GetTotalSheets(), 1);
    EXPECT_EQ(doc.GetCurSheet(), 0);
    EXPECT_EQ(doc.GetSheetLabel(0), QStringLiteral("第1页克隆"));
    doc.DeleteSheet(0, 1); // the last sheet stays
    EXPECT_EQ(doc.GetTotalSheets(), 1);
    EXPECT_GE(structure.count(), 4);
}

TEST(CellDocument, PalettesFindOrAdd)
{
    CellDocument doc;
    // A second argument of 0 only searches and returns -1 when the entry is absent; 1 adds it.
    EXPECT_EQ(doc.FindColorIndex(qRgb(1, 2, 3), 0), -1);
    const int i = doc.FindColorIndex(qRgb(1, 2, 3), 1);
    // Color lookup ignores alpha, so a transparent 1, 2, 3 finds the same index; font lookup
    // likewise ignores case.
    EXPECT_EQ(doc.FindColorIndex(qRgba(1, 2, 3, 0), 0), i);
    EXPECT_EQ(doc.GetColor(i), qRgb(1, 2, 3));
    const int f = doc.FindFontIndex(QStringLiteral("Arial"), 1);
    EXPECT_EQ(doc.FindFontIndex(QStringLiteral("arial"), 0), f);
    EXPECT_EQ(doc.GetFontName(f), QStringLiteral("Arial"));
    doc.SetCellBackColor(0, 0, 0, 99); // unknown index: ignored
    EXPECT_EQ(doc.GetCellBackColor(0, 0, 0), -1);
    doc.SetCellBackColor(0, 0, 0, i);
    // Resetting to -1 drops the cell, since a cell with no content or format is not stored.
    doc.SetCellBackColor(0, 0, 0, -1);
    EXPECT_TRUE(doc.sheet(0)->cells().empty());
}

TEST(CellDocument, ChangeNoticesAndModifiedFlag)
{
    CellDocument doc;
    QSignalSpy cells(&doc, &CellDocument::cellsChanged);
    QSignalSpy modified(&doc, &CellDocument::modifiedChanged);
    doc.SetCellString(3, 4, 0, QStringLiteral("x"));
    ASSERT_EQ(cells.count(), 1);
    // The notice carries the sheet, then the changed area's first column and row and its last
    // column and row.
    EXPECT_EQ(cells.at(0), (QVariantList{0, 3, 4, 3, 4}));
    doc.SetCellString(3, 4, 0, QStringLiteral("x")); // unchanged: no notice
    EXPECT_EQ(cells.count(), 1);
    EXPECT_FALSE(doc.IsModified()); // program writes are no user changes
    doc.SetModified(true);
    // modifiedChanged fires only when the flag actually changes.
    doc.SetModified(true);
    EXPECT_EQ(modified.count(), 1);
}

TEST(CellDocument, FormulasAndPictures)
{
    CellDocument doc;
    doc.S(0, 0, 0, QStringLiteral("4"));
    doc.S(0, 1, 0, QStringLiteral("=A1+1"));
    EXPECT_EQ(doc.GetCellString(0, 1, 0), QStringLiteral("5"));
    // Setting A1 as a number recomputes the dependent cell: 2.5 + 1 = 3.5.
    doc.D(0, 0, 0, 2.5);
    EXPECT_EQ(doc.GetCellString(0, 1, 0), QStringLiteral("3.5"));
    EXPECT_DOUBLE_EQ(doc.GetCellDouble(0, 1, 0), 3.5);
    // A1 holds a plain value, so it has no formula text.
    EXPECT_EQ(doc.GetCellFormula(0, 0, 0), QString());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.emf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("first");
    f.close();
    EXPECT_EQ(doc.AddImage(dir.filePath(QStringLiteral("missing.png"))), -1);
    // Adding the same file twice stores two pictures, at indexes 0 and 1; a missing file gives -1.
    EXPECT_EQ(doc.AddImage(file), 0);
    EXPECT_EQ(doc.AddImage(file), 1);
    doc.SetCellImage(1, 1, 0, 1, 0, 2, 2);
    EXPECT_EQ(doc.GetCellImageIndex(1, 1, 0), 1);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("second");
    f.close();
    // UpdateImage rereads the file into an existing slot; slot 5 does not exist, so that call
    // returns 0.
    EXPECT_EQ(doc.UpdateImage(1, file), 1);
    EXPECT_EQ(doc.book().pictures[1].data, QByteArray("second"));
    EXPECT_EQ(doc.UpdateImage(5, file), 0);
    // Index -1 detaches the picture from the cell.
    doc.SetCellImage(1, 1, 0, -1, 0, 0, 0);
    EXPECT_EQ(doc.GetCellImageIndex(1, 1, 0), -1);
}

namespace {

// A hand-made body, to build hostile files the writer never makes.
class BodyBuilder
{
public:
    // Writes v seven bits at a time, low group first, with the top bit set while more groups
    // follow; 300 becomes 0xAC then 0x02.
    BodyBuilder& varint(quint64 v)
    {
        while (v >= 0x80) {
            out.append(char(quint8(v) | 0x80));
            v >>= 7;
        }
        out.append(char(v));
        return *this;
    }
    // Zigzag-maps a signed value so that small magnitudes stay short: 0 becomes 0, -1 becomes 1, 1
    // becomes 2 and -2 becomes 3.
    BodyBuilder& sint(int v) { return varint((quint32(v) << 1) ^ quint32(v >> 31)); }
    BodyBuilder& byte(quint8 v) { return out.append(char(v)), *this; }
    BodyBuilder& f64(double v)
    {
        // Appends the double's eight bytes in memory order.
        out.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    BodyBuilder& section(quint8 tag, const BodyBuilder& content)
    {
        // A section is its tag byte, then its content length as a varint, then the content. The
        // length lets the reader step over a tag it does not know, as the unknown-section case
        // expects.
        byte(tag).varint(quint64(content.out.size()));
        out.append(content.out);
        return *this;
    }
    // A sheet of cols x rows with no sizes, breaks, merges or diagonals; cells follow.
    static BodyBuilder sheet(int cols, int rows, int cellCount)
    {
        BodyBuilder b;
        // Writes 0, the column and row counts, a byte 15 and a double 1.0, then six zero counts
        // before the cell count; the caller appends the cell records.
        b.varint(0).varint(quint64(cols)).varint(quint64(rows)).byte(15).f64(1.0);
        b.varint(0).varint(0).varint(0).varint(0).varint(0).varint(0);
        return b.varint(quint64(cellCount));
    }
    // Each style is ten signed fields, four side pairs and a closing byte; font is the third
    // field, so styles(1, 3) points at font 3.
    static BodyBuilder styles(int count, int font = -1)
    {
        BodyBuilder b;
        b.varint(quint64(count));
        for (int i = 0; i < count; ++i) {
            b.sint(1).sint(0).sint(font).f64(0).sint(0).sint(-1).sint(-1).sint(0).sint(0).sint(0);
            for (int side = 0; side < 4; ++side)
                b.sint(0).sint(-1);
            b.byte(0);
        }
        return b;
    }
    // A plain .cll file around the body.
    QByteArray file() const
    {
        // qCompress puts the uncompressed size in four bytes before the zlib stream; mid(4) drops
        // them.
        QByteArray compressed = qCompress(out).mid(4); // zlib stream without Qt's size
        // The header is the signature, the 16-bit values 1 and 0, a 32-bit 0, then the body's
        // uncompressed and compressed sizes, all little-endian, followed by the compressed bytes.
        QByteArray f("TOLVCLL\x1a", 8);
        auto put = [&](auto v) {
            const auto le = qToLittleEndian(v);
            f.append(reinterpret_cast<const char*>(&le), sizeof(le));
        };
        put(quint16(1));
        put(quint16(0));
        put(quint32(0));
        put(quint64(out.size()));
        put(quint64(compressed.size()));
        return f + compressed;
    }

    QByteArray out;
};

} // namespace

TEST(CellDocument, HostileBodiesAreDamagedFiles)
{
    const BodyBuilder oneStyle = BodyBuilder::styles(1);
    struct Case
    {
        const char* what;
        BodyBuilder body;
        CellFileError expected;
    };
    // Tag 6 carries the style table and tag 7 a sheet. The good body has one style and a 2 x 2
    // sheet with one cell of four varints, the first two of which place the cell.
    BodyBuilder good;
    good.section(6, oneStyle)
        .section(7, BodyBuilder::sheet(2, 2, 1).varint(1).varint(1).varint(0).varint(0));
    BodyBuilder noSheets;
    noSheets.section(6, oneStyle);
    BodyBuilder noStyles;
    noStyles.section(7, BodyBuilder::sheet(2, 2, 1).varint(0).varint(0).varint(0).varint(0));
    // A first value of 2 in a 2 x 2 sheet puts the cell past the edge.
    BodyBuilder outside;
    outside.section(6, oneStyle)
        .section(7, BodyBuilder::sheet(2, 2, 1).varint(2).varint(0).varint(0).varint(0));
    // Two cells, (1, 1) written before (0, 0), break the required ordering.
    BodyBuilder unordered;
    unordered.section(6, oneStyle)
        .section(7, BodyBuilder::sheet(2, 2, 2)
                        .varint(1)
                        .varint(1)
                        .varint(0)
                        .varint(0)
                        .varint(0)
                        .varint(0)
                        .varint(0)
                        .varint(0));
    // The style names font 3, but the body has no font section at all.
    BodyBuilder badFont;
    badFont.section(6, BodyBuilder::styles(1, 3))
        .section(7, BodyBuilder::sheet(2, 2, 1).varint(0).varint(0).varint(0).varint(0));
    // 16777216 cells are declared but none follow, so the count outruns the remaining data.
    BodyBuilder hugeCount;
    hugeCount.section(6, oneStyle).section(7, BodyBuilder::sheet(256, 65536, 16777216));
    BodyBuilder tooManyCols;
    // 100000 columns is more than the reader accepts.
    tooManyCols.section(7, BodyBuilder::sheet(100000, 2, 0));
    // Section order matters: styles must come before the sheets that use them.
    BodyBuilder stylesAfterSheets;
    stylesAfterSheets.section(7, BodyBuilder::sheet(2, 2, 0)).section(6, oneStyle);
    // An unknown tag 200 after a good body is skipped by its length, and the file still opens.
    BodyBuilder unknownSection = good;
    unknownSection.section(200, BodyBuilder().varint(12345));
    const Case cases[] = {
        {"good", good, CellFileError::None},
        {"unknown section of a later version", unknownSection, CellFileError::None},
        {"no sheets", noSheets, CellFileError::Damaged},
        {"cell without style table", noStyles, CellFileError::Damaged},
        {"cell outside the sheet", outside, CellFileError::Damaged},
        {"cells out of order", unordered, CellFileError::Damaged},
        {"font index past the palette", badFont, CellFileError::Damaged},
        {"cell count past the data", hugeCount, CellFileError::Damaged},
        {"too many columns", tooManyCols, CellFileError::Damaged},
        {"styles after the sheets", stylesAfterSheets, CellFileError::Damaged},
    };
    for (const Case& c : cases) {
        CellDocument doc;
        // Only lastError is checked here; openData's return value is not.
        doc.openData(c.body.file(), QString());
        EXPECT_EQ(doc.lastError(), c.expected) << c.what;
    }
}
