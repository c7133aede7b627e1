// Drawing files lie beside the worksheets of a project and arrive with it: the reader
// must survive any bytes, and what it accepts must paint, zoom and write again.
#include "drawing/DrawingFile.h"
#include "drawing/PainterCanvas.h"
#include "drawing/ShapeContext.h"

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
    ShapeContext context;
    DrawingData drawing;
    QString reason;
    if (!DrawingFile::Read(bytes, context, drawing, reason))
        return 0;
    QImage image(64, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    std::vector<const OGLShape*> shapes;
    for (const auto& shape : drawing.Shapes) {
        shape->Draw(canvas);
        shape->DrawSelected(canvas);
        shape->Contains(10, 10);
        shape->IntersectsRect(0, 0, 20, 20);
        shape->SnapPoint(5, 5);
        shape->ApplyZoom(1.7);
        shape->ApplyZoom(1.0);
        shapes.push_back(shape.get());
    }
    DrawingFile::Write(drawing.Header, shapes, drawing.PinnedTopCount);
    return 0;
}
