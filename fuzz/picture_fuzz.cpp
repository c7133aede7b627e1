// Pictures come from worksheet files and from files the user picks: every reader must
// survive any bytes.
#include "platform/picture/MetafilePlayer.h"
#include "platform/picture/Picture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    MetafilePlayer::play(bytes, painter, QRectF(0, 0, 64, 64));
    MetafilePlayer::naturalSize(bytes);
    const Picture picture(bytes);
    picture.draw(painter, QRectF(3, 3, 50, 40));
    return 0;
}
