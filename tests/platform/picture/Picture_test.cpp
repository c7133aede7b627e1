/*
 * Checks that Picture recognises pictures by their bytes and draws them, and that MetafilePlayer
 * plays the WMF and EMF that WmfWriter and EmfWriter produce. Each check renders onto a white
 * RGB32 image and compares chosen pixels with the colour expected there, within a tolerance.
 * Damaged and hostile metafiles made by truncating or overwriting bytes must fail or draw without
 * crashing.
 */
#include "platform/picture/EmfWriter.h"
#include "platform/picture/MetafilePlayer.h"
#include "platform/picture/Picture.h"
#include "platform/picture/SamplePictures.h"
#include "platform/picture/WmfWriter.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray markWmf()
{
    WmfWriter wmf(QSize(40, 40));
    wmf.setPen(Qt::blue, 2);
    wmf.setBrush(Qt::red);
    wmf.drawEllipse(QRect(2, 2, 36, 36));
    wmf.setPen(Qt::green, 2);
    wmf.setBrush(QColor()); // outline only
    wmf.drawPolygon(QPolygon({QPoint(20, 0), QPoint(39, 39), QPoint(0, 39)}));
    return wmf.finish();
}

QByteArray markEmf()
{
    EmfWriter emf(QSize(200, 100));
    emf.setPen(Qt::blue, 2);
    emf.setBrush(Qt::red);
    emf.drawEllipse(QRect(10, 10, 80, 80));
    emf.setBrush(Qt::green);
    emf.drawPolygon(QPolygon({QPoint(150, 10), QPoint(190, 90), QPoint(110, 90)}));
    emf.setPen(Qt::black, 0);
    emf.drawLine(QPoint(0, 95), QPoint(199, 95));
    return emf.finish();
}

// Draws the picture stretched over the whole image, so a point of the picture's own size scales by
// image size over natural size.
QImage render(const Picture& picture, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

// Compares each channel separately; the default tolerance of 40 allows for antialiased edges and
// scaling.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(Picture, RecognisesEveryFormatByContentAndDrawsIt)
{
    // The samples are red all over; the EMF of this test has white space around its marks.
    std::vector<std::pair<samples::Sample, QPoint>> cases;
    for (const samples::Sample& sample : samples::allFormats())
        if (sample.format != PictureFormat::Emf)
            cases.push_back({sample, QPoint(30, 30)});
    // Rendered at 60 by 60, the 200 by 100 EMF scales by 0.3 across and 0.6 down, so (15,30) maps
    // back to (50,50), the centre of its red ellipse.
    cases.push_back({samples::Sample{markEmf(), PictureFormat::Emf}, QPoint(15, 30)});
    QTemporaryDir dir;
    for (const auto& [sample, red] : cases) {
        // A misleading extension: the content decides.
        const QString path = dir.filePath(QStringLiteral("picture.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sample.data);
        file.close();
        QString error;
        const Picture picture = Picture::fromFile(path, &error);
        SCOPED_TRACE(picture.suffix().toStdString());
        EXPECT_EQ(picture.format(), sample.format);
        ASSERT_FALSE(picture.isNull()) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        const QImage image = render(picture, QSize(60, 60));
        EXPECT_TRUE(near(image.pixelColor(red), Qt::red));
    }
}

TEST(Picture, UnknownOrMissingFilesAreNullWithAMessage)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(Picture::fromFile(dir.filePath(QStringLiteral("none.png")), &error).isNull());
    EXPECT_FALSE(error.isEmpty());

    const QString text = dir.filePath(QStringLiteral("a.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    error.clear();
    EXPECT_TRUE(Picture::fromFile(text, &error).isNull());
    EXPECT_FALSE(error.isEmpty());

    // A PNG signature with nothing behind it.
    const Picture broken(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\0", 12));
    // The well-known eight-byte PNG signature is enough for the format, but with no image data
    // behind it the picture is null.
    EXPECT_EQ(broken.format(), PictureFormat::Png);
    EXPECT_TRUE(broken.isNull());
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Drawing a null picture reports failure through its return value.
    EXPECT_FALSE(broken.draw(painter, QRectF(0, 0, 10, 10)));
}

TEST(MetafilePlayer, PlaysTheWmfWriterMarks)
{
    const QByteArray wmf = markWmf();
    EXPECT_TRUE(MetafilePlayer::isWellFormed(wmf));
    // The natural size is the size given to WmfWriter, so the 80 by 80 render below doubles every
    // coordinate.
    EXPECT_EQ(MetafilePlayer::naturalSize(wmf), QSizeF(40, 40));

    const QImage image = render(Picture(wmf), QSize(80, 80));
    // The circle's centre (20,20) doubles to (40,40); its edge at x 2 lands near x 4, and the
    // doubled pen makes (5,40) blue.
    EXPECT_TRUE(near(image.pixelColor(40, 40), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(5, 40), Qt::blue, 90)); // the pen of the circle
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    // The outline triangle's bottom edge lies along the bottom; its inside is unfilled.
    EXPECT_TRUE(near(image.pixelColor(40, 78), Qt::green, 60));
    EXPECT_TRUE(near(image.pixelColor(40, 40), Qt::red));
}

TEST(MetafilePlayer, PlaysLibEmfPictures)
{
    const QByteArray emf = markEmf();
    ASSERT_FALSE(emf.isEmpty());
    EXPECT_TRUE(MetafilePlayer::isWellFormed(emf));
    const QSizeF size = MetafilePlayer::naturalSize(emf);
    EXPECT_NEAR(size.width(), 200, 1);
    EXPECT_NEAR(size.height(), 100, 1);

    const QImage image = render(Picture(emf), QSize(400, 200));
    // At double scale, the ellipse centre (50,50) becomes (100,100) and the point (150,70) inside
    // the green triangle becomes (300,140).
    EXPECT_TRUE(near(image.pixelColor(100, 100), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(300, 140), Qt::green));
    // (100,10) in the EMF lies between the ellipse and the triangle, where nothing is drawn.
    EXPECT_EQ(image.pixelColor(200, 20), QColor(Qt::white));
    // The zero-width pen draws a thin line at y 95, so at y 190 the colour may be blended; hence
    // the wide tolerance.
    EXPECT_TRUE(near(image.pixelColor(200, 190), Qt::black, 120));
}

TEST(MetafilePlayer, DrawsText)
{
    WmfWriter wmf(QSize(100, 40));
    wmf.setFont(QStringLiteral("宋体"), 30);
    wmf.setTextColor(Qt::black);
    wmf.drawText(QPoint(2, 2), QStringLiteral("合格"));
    EmfWriter emf(QSize(100, 40));
    emf.setFont(QStringLiteral("黑体"), 30);
    emf.setTextColor(Qt::black);
    emf.drawText(QPoint(2, 2), QStringLiteral("合格"));
    for (const QByteArray& data : {wmf.finish(), emf.finish()}) {
        const QImage image = render(Picture(data), QSize(100, 40));
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        // More than 50 pixels darker than gray 100 shows that text was drawn; an untouched white
        // image has none.
        EXPECT_GT(dark, 50);
    }
}

TEST(MetafilePlayer, DamagedMetafilesDrawNothingAndNeverCrash)
{
    for (const QByteArray& good : {markWmf(), markEmf()}) {
        // Every truncation.
        for (qsizetype n = 0; n < good.size(); ++n) {
            QImage image(20, 20, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            // Every prefix, the empty one included, must make play return false rather than draw
            // part of the picture.
            EXPECT_FALSE(MetafilePlayer::play(good.left(n), painter, QRectF(0, 0, 20, 20)));
        }
        // Single corrupted bytes anywhere: whatever they mean, the player stays inside.
        for (qsizetype i = 0; i < good.size(); ++i) {
            for (const char value : {'\x00', '\xFF', '\x7F', '\x80'}) {
                QByteArray bad = good;
                bad[i] = value;
                QImage image(20, 20, QImage::Format_RGB32);
                QPainter painter(&image);
                // The results are ignored: the test asks only that play and naturalSize return for
                // every corrupted byte.
                MetafilePlayer::play(bad, painter, QRectF(0, 0, 20, 20));
                MetafilePlayer::naturalSize(bad);
            }
        }
    }
}

TEST(MetafilePlayer, HostileCountsAreRefused)
{
    // A WMF polygon that claims 30000 points in a record of a few bytes, then a record whose
    // size runs past the end.
    QByteArray wmf = markWmf();
    // ASSERT_GT also rules out -1, so the two bytes after the match lie inside the data.
    const qsizetype polygon = wmf.indexOf(QByteArray("\x24\x03", 2));
    ASSERT_GT(polygon, 0);
    wmf[polygon + 2] = char(0x30);
    wmf[polygon + 3] = char(0x75);
    QImage image(20, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    // Play still returns true with the altered count, so refusing one record does not fail the
    // rest of the picture.
    EXPECT_TRUE(MetafilePlayer::play(wmf, painter, QRectF(0, 0, 20, 20)));

    QByteArray longRecord = markWmf();
    // The two bytes six from the end are overwritten so that, as the comment above says, the last
    // record claims more bytes than remain.
    const qsizetype last = longRecord.size() - 6;
    longRecord[last] = char(0xFF);
    longRecord[last + 1] = char(0xFF);
    EXPECT_FALSE(MetafilePlayer::isWellFormed(longRecord));
    EXPECT_FALSE(MetafilePlayer::play(longRecord, painter, QRectF(0, 0, 20, 20)));
}
