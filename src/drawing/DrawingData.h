#pragma once

#include "drawing/OGLShape.h"

#include <memory>
#include <vector>

// The canvas geometry a drawing file records, at zoom 1.
struct DrawingHeader
{
    uint8_t Align = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    double BaseLeft = 0;
    double BaseTop = 0;
    double BaseWidth = 0;
    double BaseHeight = 0;
    bool Cropped = false;
};

// A drawing as read from its file.
struct DrawingData
{
    DrawingHeader Header;
    std::vector<std::unique_ptr<OGLShape>> Shapes;
    int32_t PinnedTopCount = 0;
};
