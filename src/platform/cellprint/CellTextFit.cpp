#include "platform/cellprint/CellTextFit.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRectF>

#include <algorithm>

namespace {

// Rounding of the layout: a text that needs a hair more than its room still fits.
constexpr double kSlack = 0.01;

QFont sized(const QFont& font, int pixels)
{
    QFont result = font;
    result.setPixelSize(pixels);
    return result;
}

} // namespace

QSizeF CellTextFit::needed(const QFont& font, const QString& text, int flags, const QSizeF& room,
                           QPaintDevice* device)
{
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    if (!(flags & Qt::TextWordWrap) && !text.contains(QLatin1Char('\n')))
        return {metrics.horizontalAdvance(text), metrics.height()};
    return metrics.boundingRect(QRectF(QPointF(0, 0), room), flags, text).size();
}

bool CellTextFit::fits(const QFont& font, const QString& text, int flags, const QSizeF& room,
                       QPaintDevice* device)
{
    const QSizeF size = needed(font, text, flags, room, device);
    return size.width() <= room.width() * (1 + kSlack) &&
           size.height() <= room.height() * (1 + kSlack);
}

QFont CellTextFit::fit(const QFont& font, const QString& text, int flags, const QSizeF& room,
                       QPaintDevice* device)
{
    if (text.isEmpty() || room.isEmpty() || fits(font, text, flags, room, device))
        return font;
    // The largest pixel size below the font's that shows the whole text; the smallest
    // size when none does.
    int low = 1;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    int high = std::max(1, pixels - 1);
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(sized(font, middle), text, flags, room, device))
            low = middle;
        else
            high = middle - 1;
    }
    return sized(font, low);
}
