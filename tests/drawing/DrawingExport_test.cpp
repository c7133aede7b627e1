/*
 * Checks metafile and bitmap export of a drawing that holds every shape kind. loadEveryKind builds
 * the shapes on a separate 300 x 200 surface, saves them to a drawing file, loads that file into
 * the canvas under test and adds one hidden rectangle. The metafile test walks the raw EMF
 * records, then plays the file with MetafilePlayer into an image. The bitmap test reads the BMP
 * back through QImage. Both images go through checkPixels, which samples known points with
 * tolerance and counts red text pixels against the text's hit box.
 */
#include "drawing/DrawingSurface.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/TOpenGLPanel.h"
#include "platform/picture/MetafilePlayer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// TColor holds red in its low byte and blue in its high byte, so these constants read as 0xBBGGRR.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kMagenta = 0xFF00FF;

// Reads four bytes at a byte offset in host order, and memcpy avoids an unaligned load. The caller
// must leave four bytes from at inside the array.
uint32_t u32At(const QByteArray& bytes, qsizetype at)
{
    uint32_t v;
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
}

// Every kind in each fill mode, saved to a drawing file and read back.
void loadEveryKind(TOpenGLPanel& canvas, const QString& path)
{
    DrawingSurface source(QSize(300, 200));
    TOpenGLPanel& c = source.Canvas();
    // Every shape is built with the source canvas's context. The copies that the test checks are
    // the ones loaded into the target canvas.
    const ShapeContext& k = c.Context();
    c.InsertBelowPinned(std::make_unique<OGLRectangle>(k, QPoint(10, 10), QPoint(60, 50), fmOutline,
                                                       kRed, kYellow, 3));
    c.InsertBelowPinned(std::make_unique<OGLRectangle>(k, QPoint(70, 10), QPoint(120, 50), fmFilled,
                                                       kBlue, kYellow, 2));
    c.InsertBelowPinned(std::make_unique<OGLRectangle>(k, QPoint(130, 10), QPoint(180, 50), fmSolid,
                                                       kBlue, kGreen, 2));
    c.InsertBelowPinned(std::make_unique<OGLEllipse>(k, QPoint(10, 60), QPoint(80, 120), fmOutline,
                                                     kRed, kYellow, 2));
    c.InsertBelowPinned(std::make_unique<OGLEllipse>(k, QPoint(160, 120), QPoint(90, 60), fmFilled,
                                                     kBlue, kYellow, 2));
    c.InsertBelowPinned(std::make_unique<OGLEllipse>(k, QPoint(170, 60), QPoint(240, 120), fmSolid,
                                                     kBlue, kGreen, 2));
    c.InsertBelowPinned(std::make_unique<OGLSemiEllipse>(k, QPoint(10, 180), QPoint(70, 180),
                                                         fmOutline, kRed, kYellow, 2));
    c.InsertBelowPinned(std::make_unique<OGLSemiEllipse>(k, QPoint(80, 180), QPoint(140, 180),
                                                         fmFilled, kBlue, kYellow, 2));
    c.InsertBelowPinned(std::make_unique<OGLSemiEllipse>(k, QPoint(150, 180), QPoint(210, 180),
                                                         fmSolid, kBlue, kGreen, 2));
    c.InsertBelowPinned(std::make_unique<OGLLine>(k, QPoint(250, 10), QPoint(250, 190), 0, 4));
    // The text is the eleventh shape added, which textBox later reads as Shapes[10].
    c.InsertBelowPinned(std::make_unique<OGLTexture>(k, QStringLiteral("图A"), 215, 140, 134, kRed,
                                                     -16, "arial", 12, 0));
    // Saving and reloading means the exports see the shapes as the file reader rebuilds them.
    ASSERT_TRUE(c.SaveToFile(path));
    QString error;
    ASSERT_TRUE(canvas.LoadFromFile(path, &error)) << error.toStdString();
    // A deleted shape, which no export shows.
    auto hidden = std::make_unique<OGLRectangle>(canvas.Context(), QPoint(260, 130),
                                                 QPoint(290, 190), fmSolid, 0, kMagenta, 1);
    hidden->Hidden = true;
    canvas.InsertBelowPinned(std::move(hidden));
}

// The hit box of the drawing's text at zoom 1.
QRect textBox(const TOpenGLPanel& canvas)
{
    // Shapes[10] is the text because it is added eleventh and the hidden rectangle comes after it.
    // The box runs from the text's point with its text width and a height equal to minus the font
    // height, so -16 gives 16.
    const auto* text = static_cast<const OGLTexture*>(canvas.Shapes[10].get());
    return QRect(QPoint(text->GetX(), text->GetY()),
                 QSize(text->GetTextWidth(), -text->GetFontHeight()));
}

// Each channel must be within 59 of the target, which lets blended edge pixels pass.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
           std::abs(a.blue() - b.blue()) < 60;
}

// The colour is found within a pixel of the point.
bool colourAround(const QImage& image, QPoint p, QColor colour)
{
    // Searching the 3 x 3 neighbourhood absorbs a one-pixel offset between the exporter and the
    // player.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.rect().contains(p + QPoint(dx, dy)) &&
                near(image.pixelColor(p + QPoint(dx, dy)), colour))
                return true;
        }
    }
    return false;
}

// Sums the channel differences, giving a value from 0 to 765.
int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// A thin stroke that a player may blend into its surroundings: some pixel around the
// point leans clearly toward the stroke's colour.
bool tintAround(const QImage& image, QPoint p, QColor colour, QColor surround)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            // The pixel must be more than 150 closer to the stroke colour than the surround is.
            // Red on white is 510 apart, so a pixel within 359 of red passes.
            if (image.rect().contains(q) &&
                distance(image.pixelColor(q), colour) < distance(surround, colour) - 150)
                return true;
        }
    }
    return false;
}

struct PixelCase
{
    const char* what;
    QPoint at;
    QColor colour;
    QColor surround = QColor(); // set for one-pixel strokes
};

void checkPixels(const QImage& image, const QRect& textBox)
{
    // (275, 160) lies inside the hidden magenta rectangle, so white there shows the hidden shape
    // was left out.
    const PixelCase cases[] = {
        {"background", {290, 5}, Qt::white},
        {"outline rectangle edge", {10, 30}, Qt::red},
        {"outline rectangle inside", {35, 30}, Qt::white},
        {"filled rectangle edge", {70, 30}, Qt::blue},
        {"filled rectangle inside", {95, 30}, Qt::yellow},
        {"solid rectangle", {155, 30}, Qt::green},
        {"outline ellipse edge", {10, 90}, Qt::red},
        {"outline ellipse inside", {25, 90}, Qt::white},
        {"outline ellipse cross", {41, 90}, Qt::red, Qt::white},
        {"outline ellipse cross", {45, 86}, Qt::red, Qt::white},
        {"filled ellipse inside", {105, 90}, Qt::yellow},
        {"filled ellipse cross", {125, 93}, Qt::blue, Qt::yellow},
        {"solid ellipse inside", {190, 90}, Qt::green},
        {"solid ellipse cross", {205, 87}, Qt::magenta, Qt::green},
        {"arc top", {40, 150}, Qt::red},
        {"inside the arc", {40, 170}, Qt::white},
        {"filled half disc", {110, 170}, Qt::yellow},
        {"filled half disc outline", {110, 150}, Qt::blue},
        {"solid half disc", {180, 170}, Qt::green},
        {"line", {250, 100}, Qt::black},
        {"no hidden shape", {275, 160}, Qt::white},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A valid surround switches the check to tintAround for thin strokes, and otherwise
        // colourAround is used.
        EXPECT_TRUE(c.surround.isValid() ? tintAround(image, c.at, c.colour, c.surround)
                                         : colourAround(image, c.at, c.colour))
            << "at " << c.at.x() << "," << c.at.y() << " found "
            << image.pixelColor(c.at).name().toStdString();
    }
    // Near-red pixels within 6 pixels of the box are tallied. The text must put more than 15
    // inside the box and none in the margin, which shows it is drawn where the hit box says.
    int inside = 0, outside = 0;
    for (int y = textBox.top() - 6; y <= textBox.bottom() + 6; ++y) {
        for (int x = textBox.left() - 6; x <= textBox.right() + 6; ++x) {
            if (!image.rect().contains(x, y) || !near(image.pixelColor(x, y), Qt::red))
                continue;
            (textBox.contains(x, y) ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 15) << "text pixels in the box";
    EXPECT_EQ(outside, 0) << "text pixels around the box";
}

} // namespace

TEST(DrawingExport, MetafileRecordsAndPicture)
{
    QTemporaryDir dir;
    DrawingSurface surface(QSize(300, 200));
    TOpenGLPanel& canvas = surface.Canvas();
    loadEveryKind(canvas, dir.filePath(QStringLiteral("cell")));
    // The selection and zoom 2 let the test show that the save clears the selection and still
    // leaves the zoom at 2.
    canvas.Shapes[0]->Selected = true;
    canvas.SetZoom(2.0);
    const QString path = dir.filePath(QStringLiteral("cell.emf"));
    ASSERT_TRUE(canvas.SaveToMetafile(path));
    EXPECT_EQ(canvas.GetShapeZoom(), 2.0);
    EXPECT_FALSE(canvas.HasSelection());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray emf = file.readAll();
    ASSERT_GE(emf.size(), 108);
    // Checks the EMF header: record type 1, the signature at offset 40, and nBytes at 48, which
    // must equal the file size.
    EXPECT_EQ(u32At(emf, 0), 1u);                  // EMR_HEADER
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF")); // signature
    EXPECT_EQ(u32At(emf, 48), uint32_t(emf.size()));
    EXPECT_EQ(int32_t(u32At(emf, 24)), 0); // rclFrame in 0.01 mm: 300 x 200 px at 96 dpi
    // 300 * 2540 / 96 is 7937.5 hundredths of a millimetre, and the tolerance of 2 allows for
    // rounding. The 300 x 200 frame shows the metafile is written at zoom 1.
    EXPECT_NEAR(int32_t(u32At(emf, 32)), 300 * 2540 / 96, 2);
    EXPECT_NEAR(int32_t(u32At(emf, 36)), 200 * 2540 / 96, 2);
    // szlDevice, 1024 x 768 pixels, and szlMillimeters, 320 x 240, are the reference device
    // written into the header.
    EXPECT_EQ(u32At(emf, 72), 1024u);
    EXPECT_EQ(u32At(emf, 76), 768u);
    EXPECT_EQ(u32At(emf, 80), 320u);
    EXPECT_EQ(u32At(emf, 84), 240u);

    std::map<uint32_t, int> records;
    std::map<uint32_t, int> geometricWidths;
    uint32_t last = 0;
    // Each record has its type at its start and its byte size four bytes later, and the loop steps
    // by that size. The size check stops a zero size from looping forever.
    for (qsizetype at = 0; at + 8 <= emf.size();) {
        const uint32_t type = u32At(emf, at);
        const uint32_t size = u32At(emf, at + 4);
        ASSERT_GE(size, 8u);
        ++records[type];
        if (type == 95) { // EXTCREATEPEN
            // In EXTCREATEPEN, elpPenStyle is at offset 28 and elpWidth at 32. Widths are tallied
            // so that the shapes' pen widths 3, 4 and 2 can each be found.
            EXPECT_TRUE(u32At(emf, at + 28) & 0x10000) << "PS_GEOMETRIC";
            ++geometricWidths[u32At(emf, at + 32)];
        }
        last = type;
        at += size;
    }
    EXPECT_EQ(last, 14u); // EOF
    EXPECT_EQ(records[38], 0) << "no plain CREATEPEN";
    EXPECT_GT(geometricWidths[3], 0);
    EXPECT_GT(geometricWidths[4], 0);
    EXPECT_GT(geometricWidths[2], 0);
    // The text is written as one wide-character text record and no single-byte one.
    EXPECT_EQ(records[84], 1) << "EXTTEXTOUTW";
    EXPECT_EQ(records[83], 0) << "EXTTEXTOUTA";

    EXPECT_EQ(MetafilePlayer::naturalSize(emf).toSize(), QSize(300, 200));
    QImage played(300, 200, QImage::Format_RGB32);
    // The grey fill exposes any area the metafile leaves unpainted, because the background check
    // expects white.
    played.fill(Qt::gray);
    QPainter painter(&played);
    ASSERT_TRUE(MetafilePlayer::play(emf, painter, QRectF(0, 0, 300, 200)));
    painter.end();
    played.save(
        QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("drawing-metafile.png")));
    // textBox reads the text's coordinates, so the canvas goes back to zoom 1 to match the 300 x
    // 200 playback.
    canvas.SetZoom(1.0);
    checkPixels(played, textBox(canvas));
}

TEST(DrawingExport, BitmapPixels)
{
    QTemporaryDir dir;
    DrawingSurface surface(QSize(300, 200));
    TOpenGLPanel& canvas = surface.Canvas();
    loadEveryKind(canvas, dir.filePath(QStringLiteral("cell")));
    const QString path = dir.filePath(QStringLiteral("cell.bmp"));
    ASSERT_TRUE(canvas.SaveToBitmap(path));
    const QImage bitmap(path, "BMP");
    ASSERT_EQ(bitmap.size(), QSize(300, 200));
    checkPixels(bitmap, textBox(canvas));
    // The screen shows the drawing as the bitmap holds it, apart from the frame.
    const QImage screen = surface.Render();
    // A 5-pixel border is cut off because the screen has the frame there, and the 290 x 190
    // interiors must match pixel for pixel.
    EXPECT_EQ(screen.copy(5, 5, 290, 190), bitmap.copy(5, 5, 290, 190));
}
