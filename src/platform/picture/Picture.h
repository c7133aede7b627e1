#pragma once

#include "platform/picture/PictureFormat.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <memory>

class QPainter;

// One picture as the document keeps it: the file's bytes, drawn on demand. Raster pictures
// (PNG, JPEG, GIF, BMP) go through Qt's readers, SVG through QtSvg, EMF and WMF through the
// metafile player. A damaged picture is null and draws nothing.
class Picture
{
public:
    Picture() = default;
    explicit Picture(QByteArray data);

    // Reads a file; a missing, unreadable or unknown file gives a null picture and `error`.
    static Picture fromFile(const QString& path, QString* error = nullptr);

    bool isNull() const;
    PictureFormat format() const { return m_format; }
    const QByteArray& data() const { return m_data; }
    QString suffix() const { return pictureFormatSuffix(m_format); }
    // Size in pixels at 96 dpi; empty when the picture cannot be decoded.
    QSizeF size() const;

    // Draws the whole picture scaled into `target`; false when nothing could be drawn.
    bool draw(QPainter& painter, const QRectF& target) const;
    // The picture rendered at `size` (its own size when empty); null when damaged.
    QImage toImage(QSize size = {}, QColor background = Qt::transparent) const;

private:
    struct Decoded;
    const Decoded& decoded() const;

    QByteArray m_data;
    PictureFormat m_format = PictureFormat::Unknown;
    // Decoding is done once and shared by copies; pictures are used on the GUI thread.
    mutable std::shared_ptr<Decoded> m_decoded;
};
