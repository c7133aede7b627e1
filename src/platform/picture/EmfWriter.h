#pragma once

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

// Writes an enhanced metafile (EMF) through libEMF. Coordinates are pixels of a picture
// of the given size at 96 dpi; the file records that size as its physical frame.
//
//   EmfWriter emf(QSize(200, 100));
//   emf.setPen(Qt::red, 2);
//   emf.setBrush(Qt::yellow);
//   emf.drawEllipse(QRect(10, 10, 80, 80));
//   QByteArray bytes = emf.finish();
class EmfWriter
{
public:
    explicit EmfWriter(QSize size);
    ~EmfWriter();
    EmfWriter(const EmfWriter&) = delete;
    EmfWriter& operator=(const EmfWriter&) = delete;

    // False when libEMF could not start the file.
    bool isValid() const;

    // Width 0 is a one-pixel line; Qt::NoPen draws no outline.
    void setPen(QColor color, int width = 0, Qt::PenStyle style = Qt::SolidLine);
    // A geometric pen (ExtCreatePen) of `width` logical units with round ends and joins:
    // players that drop the width of a plain pen keep this one.
    void setGeometricPen(QColor color, int width, Qt::PenStyle style = Qt::SolidLine);
    // An invalid colour selects no fill.
    void setBrush(QColor color);
    void setTextColor(QColor color);
    void setFont(const QString& family, int pixelHeight, bool bold = false, bool italic = false,
                 bool underline = false, bool strikeOut = false);

    void drawLine(QPoint from, QPoint to);
    void drawPolyline(const QPolygon& points);
    void drawPolygon(const QPolygon& points);
    void drawRect(const QRect& rect);
    void drawEllipse(const QRect& rect);
    // The part of the ellipse in `rect` counter-clockwise from the ray through `start` to
    // the ray through `end`: an open arc, or closed as a chord or a pie.
    void drawArc(const QRect& rect, QPoint start, QPoint end);
    void drawChord(const QRect& rect, QPoint start, QPoint end);
    void drawPie(const QRect& rect, QPoint start, QPoint end);
    // `topLeft` is the top left of the text.
    void drawText(QPoint topLeft, const QString& text);

    // Ends the file and returns its bytes; empty when writing failed. Only once.
    QByteArray finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
