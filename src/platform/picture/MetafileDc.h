#pragma once

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <variant>
#include <vector>

class QPainter;
class QPainterPath;

// The graphic state of a Windows device context while a metafile plays: the object table,
// the selected pen, brush and font, colours, modes and the mapping from logical units to
// the target rectangle. Shared by the EMF and the WMF player; drawing goes to a QPainter.
class MetafileDc
{
public:
    struct Pen
    {
        int style = 0;    // PS_SOLID .. PS_INSIDEFRAME; PS_NULL draws no outline
        double width = 0; // logical units; 0 is one device pixel
        QColor color = Qt::black;
    };
    struct Brush
    {
        int style = 0; // BS_SOLID, BS_NULL, BS_HATCHED
        int hatch = 0;
        QColor color = Qt::white;
    };
    struct Font
    {
        double height = 0; // logical units; negative is the character height
        int weight = 400;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        int charset = 0;
        int escapement = 0; // tenths of a degree
        QString face;
    };
    // A slot taken by an object the player does not draw with (palettes, regions, ...).
    struct Other
    {
    };
    using Object = std::variant<std::monostate, Pen, Brush, Font, Other>;

    enum class Mapping { Emf, Wmf };

    MetafileDc(QPainter& painter, Mapping mapping, int objectSlots);

    // Emf: device pixels of the reference device -> target. Wmf: the picture frame in
    // logical units, mapped onto the target until the file sets its own window.
    void setDeviceToTarget(const QTransform& transform) { m_deviceToTarget = transform; }
    void setWmfFrame(const QRectF& logical, const QRectF& target);
    void setReferencePixelsPerMm(double x, double y);

    // Object table. EMF names the slot; WMF takes the lowest free one.
    bool setObject(uint32_t index, Object object);
    bool addObject(Object object);
    void deleteObject(uint32_t index);
    void selectObject(uint32_t index);
    void selectStockObject(uint32_t stock);

    void setMapMode(int mode) { m_state.mapMode = mode; }
    void setWindowOrg(QPointF org) { m_state.windowOrg = org; }
    void setWindowExt(QSizeF ext);
    void setViewportOrg(QPointF org) { m_state.viewportOrg = org; }
    void setViewportExt(QSizeF ext);
    void setWorldTransform(const QTransform& t) { m_state.world = t; }
    void modifyWorldTransform(const QTransform& t, int mode);
    void setTextColor(QColor c) { m_state.textColor = c; }
    void setBkColor(QColor c) { m_state.bkColor = c; }
    void setBkMode(int mode) { m_state.bkMode = mode; }
    void setTextAlign(uint32_t align) { m_state.textAlign = align; }
    void setPolyFillMode(int mode) { m_state.polyFillMode = mode; }
    void saveDc();
    void restoreDc(int relative);

    void moveTo(QPointF p) { m_state.position = p; }
    void lineTo(QPointF p);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polygon(const QPolygonF& points);
    void polyPolygon(const std::vector<QPolygonF>& polygons);
    void polyBezier(const QPolygonF& points, bool fromCurrent);
    void rectangle(const QRectF& box);
    void roundRect(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);
    // kind 0 arc, 1 chord, 2 pie; the curve runs counter-clockwise from start to end.
    void arc(const QRectF& box, QPointF start, QPointF end, int kind);
    void text(QPointF reference, const QString& text);

    QColor textColor() const { return m_state.textColor; }
    int fontCharset() const { return m_state.font.charset; }

    static QColor colorRef(uint32_t value);

private:
    struct State
    {
        Pen pen;
        Brush brush;
        Font font;
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        int bkMode = 2; // OPAQUE
        uint32_t textAlign = 0;
        int polyFillMode = 1; // ALTERNATE
        int mapMode = 1;      // MM_TEXT
        QPointF windowOrg;
        QSizeF windowExt{1, 1};
        QPointF viewportOrg;
        QSizeF viewportExt{1, 1};
        QTransform world;
        QPointF position;
    };

    QTransform logicalToTarget() const;
    QTransform windowToDevice() const;
    bool applyPen();
    bool applyBrush();
    void drawPath(const QPainterPath& path, bool fill);

    QPainter& m_painter;
    QTransform m_base;
    Mapping m_mapping;
    std::vector<Object> m_objects;
    State m_state;
    std::vector<State> m_saved;
    QTransform m_deviceToTarget;
    QRectF m_wmfTarget;
    double m_pixelsPerMmX = 96 / 25.4;
    double m_pixelsPerMmY = 96 / 25.4;
};
