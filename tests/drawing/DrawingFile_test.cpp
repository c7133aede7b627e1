/*
 * Fixes the binary drawing format written by SaveToBytes and SaveToFile and read by LoadFromFile.
 * An empty 400 x 300 canvas writes 58 bytes: a header with the shape count at offset 50, then from
 * offset 54 one kind byte and one body per written shape, then a trailing 4-byte pinned count. The
 * tests check golden sizes and offsets, round-trip each kind, and cover zoom, hidden shapes,
 * groups, text truncation, damaged input and failed saves. Each test writes with one surface and
 * reads with a fresh one of another size.
 */
#include "drawing/DrawingSurface.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/TOpenGLPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QByteArray bytesAt(const QByteArray& bytes, int from, int count)
{
    return bytes.mid(from, count);
}

// Copies four bytes at a byte offset in host order, and memcpy avoids an unaligned load.
int32_t i32At(const QByteArray& bytes, int at)
{
    int32_t v;
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
}

// Copies eight bytes the same way to read a double.
double f64At(const QByteArray& bytes, int at)
{
    double v;
    std::memcpy(&v, bytes.constData() + at, 8);
    return v;
}

// A file that cannot be opened yields an empty array rather than an error.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void addSomeLine(TOpenGLPanel& canvas)
{
    canvas.InsertBelowPinned(
        std::make_unique<OGLLine>(canvas.Context(), QPoint(10, 20), QPoint(110, 70), 0, 1.0f));
}

void addSomeText(TOpenGLPanel& canvas)
{
    canvas.InsertBelowPinned(std::make_unique<OGLTexture>(
        canvas.Context(), QStringLiteral("基础 A1"), 30, 40, 134, 0x0000FF, -13, "arial", 10, 0));
}

void addRectangle(TOpenGLPanel& canvas)
{
    // The corners are given as (50, 10) and (10, 40). The reread check further down expects them
    // stored as (10, 10) and (50, 40).
    canvas.InsertBelowPinned(std::make_unique<OGLRectangle>(
        canvas.Context(), QPoint(50, 10), QPoint(10, 40), fmFilled, 0, 0x00FF00, 2.0f));
}

void addEllipse(TOpenGLPanel& canvas)
{
    canvas.InsertBelowPinned(std::make_unique<OGLEllipse>(
        canvas.Context(), QPoint(100, 80), QPoint(20, 20), fmOutline, 0xFF0000, 0xFFFFFF, 3.0f));
}

void addSemicircle(TOpenGLPanel& canvas)
{
    canvas.InsertBelowPinned(std::make_unique<OGLSemiEllipse>(
        canvas.Context(), QPoint(200, 200), QPoint(300, 200), fmSolid, 0, 0x808080, 5.0f));
}

// Holds a name used for the trace and the file, the function that adds one shape, and the byte
// size of a 400 x 300 canvas holding only that shape.
struct Golden
{
    const char* name;
    void (*add)(TOpenGLPanel&);
    int size;
};

} // namespace

// A fresh 400 x 300 canvas writes the header it stands at; each kind adds its record.
TEST(DrawingFile, GoldenBytesOfEachKindReadBackTheSame)
{
    {
        DrawingSurface surface(QSize(400, 300));
        const QByteArray empty = surface.Canvas().SaveToBytes();
        // 58 bytes: the origin 0, 0 and the size 400 x 300 as ints at 1 to 13, the same again as
        // doubles at 17 to 41, the shape count at 50 and the pinned count at 54.
        ASSERT_EQ(empty.size(), 58);
        EXPECT_EQ(empty[0], 0);
        EXPECT_EQ(i32At(empty, 1), 0);
        EXPECT_EQ(i32At(empty, 5), 0);
        EXPECT_EQ(i32At(empty, 9), 400);
        EXPECT_EQ(i32At(empty, 13), 300);
        EXPECT_EQ(f64At(empty, 17), 0.0);
        EXPECT_EQ(f64At(empty, 25), 0.0);
        EXPECT_EQ(f64At(empty, 33), 400.0);
        EXPECT_EQ(f64At(empty, 41), 300.0);
        EXPECT_EQ(empty[49], 0);
        EXPECT_EQ(i32At(empty, 50), 0);
        EXPECT_EQ(i32At(empty, 54), 0);
    }
    {
        DrawingSurface surface(QSize(400, 300));
        addSomeLine(surface.Canvas());
        const QByteArray line = surface.Canvas().SaveToBytes();
        // One line adds 101 bytes: kind byte 2 at 54, then a body from 55 whose first 12 bytes are
        // zero, with GroupId at 67, P1 at 75 and the pen width at 95.
        ASSERT_EQ(line.size(), 159);
        EXPECT_EQ(i32At(line, 50), 1);
        EXPECT_EQ(line[54], 2);
        EXPECT_EQ(bytesAt(line, 75, 8), QByteArray::fromHex("0a00000014000000"));
        EXPECT_EQ(bytesAt(line, 95, 4), QByteArray::fromHex("0000803f"));
        EXPECT_EQ(i32At(line, 55 + 12), -1); // GroupId
        EXPECT_EQ(bytesAt(line, 55, 12), QByteArray(12, '\0'));
    }
    // Each size is 58 plus that kind's record: text 385, rectangle 157, ellipse 217 and semicircle
    // 153 bytes.
    const Golden kinds[] = {{"text", addSomeText, 443},
                            {"rectangle", addRectangle, 215},
                            {"ellipse", addEllipse, 275},
                            {"semicircle", addSemicircle, 211}};
    QTemporaryDir dir;
    for (const Golden& kind : kinds) {
        SCOPED_TRACE(kind.name);
        DrawingSurface surface(QSize(400, 300));
        kind.add(surface.Canvas());
        const QByteArray written = surface.Canvas().SaveToBytes();
        EXPECT_EQ(written.size(), kind.size);
        const QString path = dir.filePath(QString::fromLatin1(kind.name));
        ASSERT_TRUE(surface.Canvas().SaveToFile(path));
        DrawingSurface reread(QSize(100, 100));
        QString error;
        ASSERT_TRUE(reread.Canvas().LoadFromFile(path, &error)) << error.toStdString();
        // The reread canvas is 100 x 100 yet must write the same bytes, so the loaded file, not
        // the host, sets the header's size.
        EXPECT_EQ(reread.Canvas().SaveToBytes(), written);
    }

    DrawingSurface all(QSize(400, 300));
    for (const Golden& kind : kinds)
        kind.add(all.Canvas());
    addSomeLine(all.Canvas());
    const QByteArray written = all.Canvas().SaveToBytes();
    // 1071 = 58 + 385 + 157 + 217 + 153 + 101.
    EXPECT_EQ(written.size(), 1071);
    const QString path = dir.filePath(QStringLiteral("all"));
    ASSERT_TRUE(all.Canvas().SaveToFile(path));
    DrawingSurface reread(QSize(10, 10));
    ASSERT_TRUE(reread.Canvas().LoadFromFile(path));
    // Shapes come back in insertion order, with the text first and the line last.
    ASSERT_EQ(reread.Canvas().Shapes.size(), 5u);
    const auto* text = dynamic_cast<OGLTexture*>(reread.Canvas().Shapes[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), QStringLiteral("基础 A1"));
    EXPECT_EQ(text->GetFontSize(), 10);
    EXPECT_EQ(text->GetTextColor(), 0x0000FFu);
    const auto* rectangle = dynamic_cast<OGLRectangle*>(reread.Canvas().Shapes[1].get());
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->GetP1(), QPoint(10, 10));
    EXPECT_EQ(rectangle->GetP2(), QPoint(50, 40));
    EXPECT_EQ(rectangle->GetFillMode(), fmFilled);
    EXPECT_EQ(rectangle->GetPenWidth(), 2.0f);
    const auto* ellipse = dynamic_cast<OGLEllipse*>(reread.Canvas().Shapes[2].get());
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->GetP1(), QPoint(100, 80));
    const auto* semi = dynamic_cast<OGLSemiEllipse*>(reread.Canvas().Shapes[3].get());
    ASSERT_NE(semi, nullptr);
    EXPECT_EQ(semi->GetPenWidth(), 1.0f); // mode 2 keeps width 1
    // The loaded line becomes LastLine, and loading leaves Modified false.
    EXPECT_EQ(reread.Canvas().LastLine, reread.Canvas().Shapes[4].get());
    EXPECT_EQ(reread.Canvas().SaveToBytes(), written);
    EXPECT_FALSE(reread.Canvas().Modified);
}

TEST(DrawingFile, SavingAtZoomTwoWritesZoomOneAndReturnsToTheView)
{
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    addSomeLine(canvas);
    canvas.SetZoom(2.0);
    canvas.Shapes[0]->Selected = true;
    canvas.Shapes[0]->MoveBy(0, 0, 10, 0);
    const QRect before = canvas.geometry();
    const QByteArray bytes = canvas.SaveToBytes();
    EXPECT_EQ(canvas.GetShapeZoom(), 2.0);
    EXPECT_EQ(canvas.geometry(), before);
    EXPECT_FALSE(canvas.HasSelection());
    // The header keeps the zoom-1 width 400 while the canvas is at zoom 2.
    EXPECT_EQ(i32At(bytes, 9), 400);
    // P1 (20, 40) at zoom 2, moved by 10: zoom-1 (15, 20).
    EXPECT_EQ(i32At(bytes, 75), 15);
    EXPECT_EQ(i32At(bytes, 79), 20);
    const auto* line = static_cast<OGLLine*>(canvas.Shapes[0].get());
    // After the save the canvas still holds the zoom-2 point (30, 40).
    EXPECT_EQ(line->GetP1(), QPoint(30, 40));
}

// Deleted shapes stay deleted, pinned counts follow what is written, groups survive.
TEST(DrawingFile, HiddenShapesAreLeftOutAndGroupsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cell"));
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    addSomeLine(canvas);
    addRectangle(canvas);
    addEllipse(canvas);
    addSemicircle(canvas);
    canvas.PinnedTopCount = 2;        // ellipse and semicircle stay on top
    canvas.Shapes[3]->Hidden = true;  // a deleted pinned shape
    canvas.Shapes[0]->Hidden = true;  // a deleted line
    canvas.Shapes[1]->Grouped = true; // the rectangle in group 7
    canvas.Shapes[1]->GroupId = 7;
    canvas.Shapes[2]->Grouped = true;
    canvas.Shapes[2]->GroupId = 7;
    // Only the rectangle and the ellipse are written, so the count is 2. Of the two pinned shapes
    // only the ellipse is written, so the trailing pinned count is 1.
    const QByteArray bytes = canvas.SaveToBytes();
    EXPECT_EQ(i32At(bytes, 50), 2);
    EXPECT_EQ(i32At(bytes, bytes.size() - 4), 1);
    ASSERT_TRUE(canvas.SaveToFile(path));

    DrawingSurface reread(QSize(10, 10));
    ASSERT_TRUE(reread.Canvas().LoadFromFile(path));
    ASSERT_EQ(reread.Canvas().Shapes.size(), 2u);
    EXPECT_EQ(reread.Canvas().PinnedTopCount, 1);
    for (const auto& shape : reread.Canvas().Shapes) {
        EXPECT_TRUE(shape->Grouped);
        EXPECT_EQ(shape->GroupId, 7);
    }
    // NextGroupId becomes one more than the largest GroupId read, which is 8.
    EXPECT_EQ(reread.Canvas().NextGroupId, 8);

    // A writer that kept hidden records: the reader skips them and lowers the pinned count.
    QByteArray withHidden = bytes;
    // Hidden is the sixth byte of each body. The ellipse's body starts 157 bytes later, after the
    // rectangle's record. With the pinned count set to 2 both records are pinned, and skipping the
    // rectangle leaves one shape and a pinned count of 1.
    withHidden[55 + 5] = 1; // the rectangle's Hidden byte
    withHidden[withHidden.size() - 4] = 2;
    withHidden[55 + 157 + 5] = 0;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(withHidden);
    file.close();
    ASSERT_TRUE(reread.Canvas().LoadFromFile(path));
    ASSERT_EQ(reread.Canvas().Shapes.size(), 1u);
    EXPECT_EQ(reread.Canvas().PinnedTopCount, 1);
}

// The shape edited alone is painted on top, and written in its place.
TEST(DrawingFile, TheShapeEditedAloneIsWritten)
{
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    addSomeLine(canvas);
    addRectangle(canvas);
    // The checked byte at 54 + 101 + 1 + 5 is the rectangle's Hidden byte, after the 101-byte line
    // record and the rectangle's own kind byte.
    canvas.PickShape(canvas.Shapes[1].get());
    const QByteArray bytes = canvas.SaveToBytes();
    EXPECT_EQ(i32At(bytes, 50), 2);
    EXPECT_EQ(bytes[54 + 101 + 1 + 5], 0); // written as shown
}

TEST(DrawingFile, DamagedFilesAreRefusedAndTheCanvasKept)
{
    const QStringList damaged =
        QDir(QStringLiteral(TOLVANE_TEST_DATA)).entryList({QStringLiteral("*.drw")}, QDir::Files);
    // At least nine damaged files must be found in TOLVANE_TEST_DATA, so an empty data folder
    // fails rather than passing.
    ASSERT_GE(damaged.size(), 9);
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    // The canvas gets content and the Modified flag so the test can show that a refused load
    // changes neither.
    addRectangle(canvas);
    canvas.Modified = true;
    const QByteArray before = canvas.SaveToBytes();
    for (const QString& name : damaged) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        const QString path = QDir(QStringLiteral(TOLVANE_TEST_DATA)).filePath(name);
        EXPECT_FALSE(canvas.LoadFromFile(path, &error));
        // The error must hold a fixed phrase and the file's name.
        EXPECT_TRUE(error.contains(QStringLiteral("已损坏"))) << error.toStdString();
        EXPECT_TRUE(error.contains(name)) << error.toStdString();
        EXPECT_EQ(canvas.SaveToBytes(), before);
        EXPECT_TRUE(canvas.Modified);
    }
    QString error;
    // A path that cannot be opened gives a different fixed phrase.
    EXPECT_FALSE(canvas.LoadFromFile(QStringLiteral("/nonexistent/cell"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法打开"))) << error.toStdString();
}

// Texts keep at most 254 bytes and names 51, cut between characters; a field without
// its zero byte is read up to the last whole character.
TEST(DrawingFile, TextFieldsAreCutOnCharacterBoundaries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts"));
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    // Each of these characters takes two bytes in the file, so 127 of them fill exactly 254 bytes.
    const QString exact = QString(127, QChar(0x5DE5));  // 254 bytes
    const QString longer = QStringLiteral("a") + exact; // 255: the last 工 goes
    const QString name = QString(50, QLatin1Char('n')) + QStringLiteral("宋"); // 52 bytes
    canvas.InsertBelowPinned(
        std::make_unique<OGLTexture>(canvas.Context(), exact, 0, 0, 134, 0, -13, "arial", 10, 0));
    canvas.InsertBelowPinned(
        std::make_unique<OGLTexture>(canvas.Context(), longer, 0, 20, 134, 0, -13, name, 10, 0));
    ASSERT_TRUE(canvas.SaveToFile(path));
    DrawingSurface reread(QSize(10, 10));
    ASSERT_TRUE(reread.Canvas().LoadFromFile(path));
    const auto* first = static_cast<OGLTexture*>(reread.Canvas().Shapes[0].get());
    const auto* second = static_cast<OGLTexture*>(reread.Canvas().Shapes[1].get());
    EXPECT_EQ(first->GetText(), exact);
    // The 255-byte text loses its last character to fit in 254, keeping "a" and 126 of the
    // characters. The 52-byte name loses its two-byte last character.
    EXPECT_EQ(second->GetText(), longer.left(127));
    EXPECT_EQ(second->GetFontName(), QString(50, QLatin1Char('n')));

    // Fill the text field of the first record to its end with 工 and a lone lead byte.
    QByteArray bytes = fileBytes(path);
    QByteArray field;
    // 127 two-byte pairs and one lone lead byte fill all 255 bytes of the text field, which starts
    // 20 bytes into the first body, so no zero byte is left. The reader must drop the lone byte
    // and return the 127 whole characters.
    for (int i = 0; i < 127; ++i)
        field += QByteArray::fromHex("b9a4");
    field += char(0xB9);
    bytes.replace(55 + 20, 255, field);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(reread.Canvas().LoadFromFile(path));
    EXPECT_EQ(static_cast<OGLTexture*>(reread.Canvas().Shapes[0].get())->GetText(), exact);
}

TEST(DrawingFile, AFailedSaveReportsThePathAndKeepsTheView)
{
    QTemporaryDir dir;
    // A folder stands where the file should go, so no save can replace it.
    const QString path = dir.filePath(QStringLiteral("cell"));
    ASSERT_TRUE(QDir().mkpath(path));
    DrawingSurface surface(QSize(400, 300));
    TOpenGLPanel& canvas = surface.Canvas();
    addSomeLine(canvas);
    canvas.SetZoom(1.5);
    canvas.Shapes[0]->Selected = true;
    const QRect view = canvas.geometry();
    const QPoint shown = static_cast<OGLLine*>(canvas.Shapes[0].get())->GetP1();
    using Save = bool (TOpenGLPanel::*)(const QString&, QString*);
    // Each of the three save functions is tried on the blocked path through a member pointer. Each
    // must fail, name the path in native form and leave the folder, and the zoom, geometry and
    // shape points must be as they were before the save.
    for (const Save save : {Save(&TOpenGLPanel::SaveToFile), Save(&TOpenGLPanel::SaveToMetafile),
                            Save(&TOpenGLPanel::SaveToBitmap)}) {
        QString error;
        EXPECT_FALSE((canvas.*save)(path, &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
        EXPECT_TRUE(QFileInfo(path).isDir());
        EXPECT_EQ(canvas.GetShapeZoom(), 1.5);
        EXPECT_EQ(canvas.geometry(), view);
        EXPECT_EQ(static_cast<OGLLine*>(canvas.Shapes[0].get())->GetP1(), shown);
    }
}
