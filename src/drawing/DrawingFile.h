#pragma once

#include "drawing/DrawingData.h"

#include <QByteArray>
#include <QString>

struct ShapeContext;

// The native drawing file: a header with the canvas geometry, the shape records and the
// count of shapes pinned on top. Written field by field, little-endian.
class DrawingFile
{
public:
    // The bytes of a drawing: `shapes` from bottom to top, all shown and at zoom 1.
    static QByteArray Write(const DrawingHeader& header, const std::vector<const OGLShape*>& shapes,
                            int32_t pinnedTopCount);
    // Reads a whole file. Shapes are built through their constructors for `context`;
    // hidden records are left out. False with a reason in Chinese when the bytes are
    // damaged; `out` is then unchanged.
    static bool Read(const QByteArray& bytes, const ShapeContext& context, DrawingData& out,
                     QString& reason);

    static constexpr int kHeaderSize = 50;
    // Limits of what a sound file holds.
    static constexpr int kMaxCoordinate = 1000000;
    static constexpr int kMaxCanvasSide = 32767;
    static constexpr float kMinPenWidth = 1.0f;
    static constexpr float kMaxPenWidth = 100.0f;
    static int ImageSize(uint8_t kind);
};
