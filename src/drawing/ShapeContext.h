#pragma once

#include "drawing/ShapeTypes.h"

// What the shapes of one canvas share: the zoom in force, the background they compare
// their colour with, and the handle size. Each canvas owns one, so canvases side by side
// never see each other's zoom.
struct ShapeContext
{
    double ShapeZoom = 1.0;
    TColor ShapeBackColor = 0;
    int HandleHalfSize = 3;
    static constexpr int SnapDistance = 20;
};
