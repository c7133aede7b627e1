#pragma once

#include <cstdint>

// Colours as the drawing file keeps them: 0x00BBGGRR.
using TColor = uint32_t;
// Pointer shapes the hit tests answer with; the canvas turns them into Qt cursors.
using TCursor = int;

constexpr TCursor crSizeAll = -22;
constexpr TCursor crDrag = -12;
constexpr TCursor crCross = -3;
constexpr TCursor crNo = -18;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeWE = -9;

// ShapeFillMode: 0 outline only, 1 filled with outline, 2 filled without outline.
using ShapeFillMode = uint8_t;
constexpr ShapeFillMode fmOutline = 0;
constexpr ShapeFillMode fmFilled = 1;
constexpr ShapeFillMode fmSolid = 2;

// DrawTool of the canvas.
using DrawTool = uint8_t;
constexpr DrawTool dtSelect = 0;
constexpr DrawTool dtText = 1;
constexpr DrawTool dtLine = 2;
constexpr DrawTool dtRectangle = 3;
constexpr DrawTool dtEllipse = 4;
constexpr DrawTool dtSemiEllipse = 5;
constexpr DrawTool dtCrop = 6;
constexpr DrawTool dtZoom = 7;

// Record kinds of the drawing file.
enum class ShapeKind : uint8_t { Text = 1, Line = 2, Rectangle = 3, Ellipse = 4, SemiEllipse = 5 };

// Font style bits of a text.
constexpr uint8_t fsBold = 1;
constexpr uint8_t fsItalic = 2;
constexpr uint8_t fsUnderline = 4;
constexpr uint8_t fsStrikeOut = 8;
