/*
 * Holds a picture's encoded bytes and the format detected from them, and decodes lazily on the
 * first call to size or draw. The result is cached in a Decoded record whose done flag ensures
 * decoding is tried once. PNG, JPEG, GIF and BMP become a QImage read under a memory limit, SVG
 * becomes a renderer, and EMF and WMF are only measured here and played from the raw bytes each
 * time they are drawn. A picture whose format is unknown or whose size comes out empty is null,
 * and null pictures draw nothing.
 */
#include "platform/picture/Picture.h"

#include "platform/picture/MetafilePlayer.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

// Pictures of worksheet cells are small; refuse files that would need more memory than this
// to decode, whatever their header claims.
constexpr int kMaxDecodeMegabytes = 256;
// Files over 64 MiB are refused before they are read.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// A failed or over-limit read gives a null image, which leaves the picture null.
QImage decodeRaster(const QByteArray& data, const char* format)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(kMaxDecodeMegabytes);
    // Applies the orientation stored in the file, such as JPEG EXIF rotation, so the size matches
    // what is drawn.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

struct Picture::Decoded
{
    // Marks that decoding has been tried, so a failed decode is not repeated.
    bool done = false;
    QImage image;
    std::unique_ptr<QSvgRenderer> svg;
    // Natural size for SVG and metafiles; replaced by the image size for raster formats.
    QSizeF size;
};

Picture::Picture(QByteArray data) : m_data(std::move(data)), m_format(detectPictureFormat(m_data))
{
}

// Each failure sets *error to a message naming the path, when error is given, and returns a
// default Picture.
Picture Picture::fromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取图片文件：%1").arg(path);
        return {};
    }
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("图片文件太大：%1").arg(path);
        return {};
    }
    Picture picture(file.readAll());
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("不能识别或已损坏的图片文件：%1").arg(path);
        return {};
    }
    return picture;
}

const Picture::Decoded& Picture::decoded() const
{
    if (!m_decoded)
        m_decoded = std::make_shared<Decoded>();
    Decoded& d = *m_decoded;
    if (d.done)
        return d;
    // Set before decoding, so a failure still counts as done.
    d.done = true;
    switch (m_format) {
    case PictureFormat::Png:
        d.image = decodeRaster(m_data, "png");
        break;
    case PictureFormat::Jpeg:
        d.image = decodeRaster(m_data, "jpeg");
        break;
    case PictureFormat::Gif:
        d.image = decodeRaster(m_data, "gif");
        break;
    case PictureFormat::Bmp:
        d.image = decodeRaster(m_data, "bmp");
        break;
    case PictureFormat::Svg: {
        auto renderer = std::make_unique<QSvgRenderer>(m_data);
        if (renderer->isValid()) {
            d.size = renderer->defaultSize();
            // An SVG without a width and height of its own falls back to its viewBox.
            if (d.size.isEmpty())
                d.size = renderer->viewBoxF().size();
            d.svg = std::move(renderer);
        }
        break;
    }
    case PictureFormat::Emf:
    case PictureFormat::Wmf:
        d.size = MetafilePlayer::naturalSize(m_data);
        break;
    case PictureFormat::Unknown:
        break;
    }
    if (!d.image.isNull())
        d.size = d.image.size();
    return d;
}

bool Picture::isNull() const
{
    // Calling size decodes the picture on first use.
    return m_format == PictureFormat::Unknown || size().isEmpty();
}

QSizeF Picture::size() const
{
    if (m_format == PictureFormat::Unknown)
        return {};
    return decoded().size;
}

bool Picture::draw(QPainter& painter, const QRectF& target) const
{
    // Invalid or empty targets are rejected before any decoding or drawing.
    if (isNull() || !target.isValid() || target.isEmpty())
        return false;
    const Decoded& d = decoded();
    if (!d.image.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, d.image);
        painter.restore();
        return true;
    }
    if (d.svg) {
        d.svg->render(&painter, target);
        return true;
    }
    // Metafiles are played from the raw bytes on every draw, since nothing rasterised is cached
    // for them.
    return MetafilePlayer::play(m_data, painter, target);
}

QImage Picture::toImage(QSize size, QColor background) const
{
    if (isNull())
        return {};
    // An empty size means the natural size, rounded and kept at least 1×1.
    if (size.isEmpty())
        size = this->size().toSize().expandedTo(QSize(1, 1));
    // More than 20000 pixels on either side is refused instead of allocating the image.
    if (size.width() > 20000 || size.height() > 20000)
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    const bool drawn = draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    // A failed draw returns a null image rather than one holding only the background.
    return drawn ? image : QImage();
}
