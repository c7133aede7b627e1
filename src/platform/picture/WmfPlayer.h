#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

// Plays a Windows metafile (WMF, with or without the placeable header) onto a QPainter.
// The picture's frame (the placeable bounding box, else the first window set) is mapped
// onto the target. Every record size and count is checked first; a damaged file draws
// nothing.
class WmfPlayer
{
public:
    struct Header
    {
        qsizetype recordsAt = 0;
        int objects = 0;
        QRectF frame;         // logical units
        int unitsPerInch = 0; // 0 without a placeable header
    };

    static std::optional<Header> readHeader(const QByteArray& data);
    static bool isWellFormed(const QByteArray& data);
    static QSizeF naturalSize(const QByteArray& data);
    static bool play(const QByteArray& data, QPainter& painter, const QRectF& target);
};
