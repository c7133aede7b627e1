#pragma once

// Small red pictures of every format a cell can show, made in memory.

#include "platform/picture/EmfWriter.h"
#include "platform/picture/PictureFormat.h"
#include "platform/picture/WmfWriter.h"

#include <QBuffer>
#include <QImage>

#include <vector>

namespace samples {

inline QByteArray raster(const char* format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Qt reads GIF but does not write it: a 1 x 1 picture whose only colour is red.
inline QByteArray gif()
{
    static const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01,
                                          0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                          0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline QByteArray svg()
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" "
           "height=\"10\"><rect width=\"20\" height=\"10\" fill=\"#ff0000\"/></svg>";
}

inline QByteArray redWmf()
{
    WmfWriter wmf(QSize(20, 20));
    wmf.setPen(Qt::red);
    wmf.setBrush(Qt::red);
    wmf.drawRect(QRect(0, 0, 20, 20));
    return wmf.finish();
}

inline QByteArray redEmf()
{
    EmfWriter emf(QSize(20, 20));
    emf.setPen(Qt::red);
    emf.setBrush(Qt::red);
    emf.drawRect(QRect(0, 0, 20, 20));
    return emf.finish();
}

struct Sample
{
    QByteArray data;
    PictureFormat format;
};

// Each format once; every picture is red all over.
inline std::vector<Sample> allFormats()
{
    return {{raster("png"), PictureFormat::Png}, {raster("jpeg"), PictureFormat::Jpeg},
            {raster("bmp"), PictureFormat::Bmp}, {gif(), PictureFormat::Gif},
            {svg(), PictureFormat::Svg},         {redWmf(), PictureFormat::Wmf},
            {redEmf(), PictureFormat::Emf}};
}

} // namespace samples
