#pragma once

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

// Writes a placeable Windows metafile (WMF) with the records MetafilePlayer reads. Used
// for generated pictures such as the evaluation marks. Coordinates are pixels of a picture
// of the given size at 96 dpi, limited to the 16-bit range of the format.
//
//   WmfWriter wmf(QSize(32, 32));
//   wmf.setPen(Qt::red, 2);
//   wmf.setBrush(QColor()); // no fill
//   wmf.drawEllipse(QRect(2, 2, 28, 28));
//   QByteArray bytes = wmf.finish();
class WmfWriter
{
public:
    explicit WmfWriter(QSize size);

    // Width 0 is a one-pixel line; Qt::NoPen draws no outline.
    void setPen(QColor color, int width = 0, Qt::PenStyle style = Qt::SolidLine);
    // An invalid colour selects no fill.
    void setBrush(QColor color);
    void setTextColor(QColor color);
    void setFont(const QString& family, int pixelHeight, bool bold = false);

    void drawLine(QPoint from, QPoint to);
    void drawPolyline(const QPolygon& points);
    void drawPolygon(const QPolygon& points);
    void drawRect(const QRect& rect);
    void drawEllipse(const QRect& rect);
    void drawText(QPoint topLeft, const QString& text);

    // The whole file: placeable header, metafile header, records and the end record.
    QByteArray finish() const;

private:
    void record(uint16_t function, const std::vector<int16_t>& params,
                const QByteArray& bytes = {});
    void appendU16(QByteArray& out, uint16_t v) const;
    void appendU32(QByteArray& out, uint32_t v) const;
    int createObject(uint16_t function, const std::vector<int16_t>& params,
                     const QByteArray& bytes = {});
    void replace(int& slot, int object);

    QSize m_size;
    QByteArray m_records;
    uint32_t m_maxRecordWords = 3;
    std::vector<bool> m_slots;
    int m_pen = -1;
    int m_brush = -1;
    int m_font = -1;
    int m_charset = 0;
};
