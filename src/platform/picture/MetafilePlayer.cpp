/*
 * Detects whether the bytes hold an EMF or WMF file and passes each request to the matching
 * player; anything else fails or gives an empty size. naturalSize checks that the file is well
 * formed before measuring it, so damaged data reports an empty size instead of a size read from a
 * bad header.
 */
#include "platform/picture/MetafilePlayer.h"

#include "platform/picture/EmfPlayer.h"
#include "platform/picture/PictureFormat.h"
#include "platform/picture/WmfPlayer.h"

bool MetafilePlayer::play(const QByteArray& data, QPainter& painter, const QRectF& target)
{
    switch (detectPictureFormat(data)) {
    case PictureFormat::Emf:
        return EmfPlayer::play(data, painter, target);
    case PictureFormat::Wmf:
        return WmfPlayer::play(data, painter, target);
    // Raster, SVG and unknown data are not metafiles, so nothing is drawn.
    default:
        return false;
    }
}

QSizeF MetafilePlayer::naturalSize(const QByteArray& data)
{
    switch (detectPictureFormat(data)) {
    case PictureFormat::Emf:
        return EmfPlayer::isWellFormed(data) ? EmfPlayer::naturalSize(data) : QSizeF();
    case PictureFormat::Wmf:
        return WmfPlayer::isWellFormed(data) ? WmfPlayer::naturalSize(data) : QSizeF();
    default:
        return {};
    }
}

bool MetafilePlayer::isWellFormed(const QByteArray& data)
{
    switch (detectPictureFormat(data)) {
    case PictureFormat::Emf:
        return EmfPlayer::isWellFormed(data);
    case PictureFormat::Wmf:
        return WmfPlayer::isWellFormed(data);
    default:
        return false;
    }
}
