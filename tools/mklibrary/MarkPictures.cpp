/*
 * Draws the circle and triangle evaluation marks as WMF bytes on a kSize square with a 2-unit pen
 * in the depth's colour. save writes such bytes to a file and throws SourceError if the file
 * cannot be opened or the write is short.
 */
#include "mklibrary/MarkPictures.h"

#include "mklibrary/SourceError.h"
#include "platform/picture/WmfWriter.h"

#include <QFile>
#include <QPolygon>

QColor MarkPictures::color(int depth)
{
    static const QRgb depths[kDepths] = {0xFF9999, 0xFF6666, 0xFF0000, 0xCC0000, 0x990000};
    // Depths outside 1..kDepths are clamped, so 0 gives the lightest colour and 9 the darkest.
    return QColor(depths[std::clamp(depth, 1, kDepths) - 1]);
}

QByteArray MarkPictures::circle(int depth)
{
    WmfWriter wmf(QSize(kSize, kSize));
    wmf.setPen(color(depth), 2);
    wmf.setBrush(QColor());
    wmf.drawEllipse(QRect(2, 2, kSize - 4, kSize - 4));
    return wmf.finish();
}

QByteArray MarkPictures::triangle(int depth)
{
    WmfWriter wmf(QSize(kSize, kSize));
    wmf.setPen(color(depth), 2);
    wmf.setBrush(QColor());
    wmf.drawPolygon(
        QPolygon({QPoint(kSize / 2, 3), QPoint(kSize - 3, kSize - 4), QPoint(3, kSize - 4)}));
    return wmf.finish();
}

void MarkPictures::save(const QByteArray& bytes, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw SourceError(QStringLiteral("%1 cannot be written").arg(path));
}
