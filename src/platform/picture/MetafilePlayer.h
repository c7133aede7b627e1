#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

class QPainter;

// Draws EMF and WMF pictures with QPainter, on screen, in print and for export.
class MetafilePlayer
{
public:
    // False (and nothing drawn) when the data is no metafile or is damaged.
    static bool play(const QByteArray& data, QPainter& painter, const QRectF& target);
    // Size at 96 dpi; empty when the data is no metafile or is damaged.
    static QSizeF naturalSize(const QByteArray& data);
    static bool isWellFormed(const QByteArray& data);
};
