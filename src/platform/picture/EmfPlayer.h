#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <optional>

class QPainter;
class QRectF;

// Plays an enhanced metafile (EMF) onto a QPainter: the drawing records that libEMF writes
// and that simple pictures use. Every record size and count is checked first; a damaged
// file draws nothing.
class EmfPlayer
{
public:
    struct Header
    {
        QRect bounds;      // device pixels, inclusive
        QRect frame;       // 0.01 mm, inclusive
        QSize device;      // reference device in pixels
        QSize millimetres; // reference device in millimetres
        int handles = 0;
        qsizetype headerSize = 0;
    };

    static std::optional<Header> readHeader(const QByteArray& data);
    // True when every record lies inside the data and the file ends with its EOF record.
    static bool isWellFormed(const QByteArray& data);
    // Size at 96 dpi from the header's frame.
    static QSizeF naturalSize(const QByteArray& data);
    static bool play(const QByteArray& data, QPainter& painter, const QRectF& target);
};
