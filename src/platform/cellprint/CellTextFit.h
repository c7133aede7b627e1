#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

class QPaintDevice;

// Fits a cell's text into the room its cell gives it without losing a character: a text
// that fits keeps its font; one too wide or too tall for the room (a word longer than a
// wrapped cell is wide included) gets the largest smaller size of its font that shows it
// whole. Measured for the device it is painted on, so screen and paper decide alike.
class CellTextFit
{
public:
    // flags: the drawText flags (alignment, Qt::TextWordWrap); device: null measures for
    // the screen.
    static QFont fit(const QFont& font, const QString& text, int flags, const QSizeF& room,
                     QPaintDevice* device = nullptr);
    static bool fits(const QFont& font, const QString& text, int flags, const QSizeF& room,
                     QPaintDevice* device = nullptr);
    // The size text needs in font, laid out with flags inside the width of room.
    static QSizeF needed(const QFont& font, const QString& text, int flags, const QSizeF& room,
                         QPaintDevice* device = nullptr);
};
