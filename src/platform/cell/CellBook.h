#pragma once

#include "platform/cell/CellPicture.h"
#include "platform/cell/CellPrintSetup.h"
#include "platform/cell/CellSheet.h"

#include <QList>
#include <QRgb>
#include <QStringList>

#include <array>
#include <vector>

// The whole content of a document as plain data: what a .cll file holds.
class CellBook
{
public:
    static constexpr int kMaxSheets = 256;
    static constexpr int kMaxPaletteEntries = 4096;
    static constexpr int kPropertyCount = 16;

    // Property indexes.
    enum Property {
        Border = 1,
        AllowDragdrop = 2,
        WorkbookReadonly = 3,
        NumCellColor = 6,
        FormulaCellColor = 8,
        RdonlyCellColor = 9,
        CurCellMoveDir = 14,
    };

    // One sheet of 10 columns and 20 rows labelled "第1页".
    CellBook();

    // Palette lookups; with add a missing entry is appended. -1 when not found (or full).
    // Colours compare without alpha.
    int findColorIndex(QRgb color, bool add);
    int findFontIndex(const QString& name, bool add);

    // Appends count sheets of other from first (count -1: all), taking their fonts,
    // colours and pictures along. Returns the number of sheets appended.
    int appendSheetsFrom(const CellBook& other, int first, int count);
    // The number of sheets appendSheetsFrom would append.
    int appendCount(const CellBook& other, int first, int count) const;

    std::vector<CellSheet> sheets;
    QList<QRgb> colors;
    QStringList fonts;
    std::vector<CellPicture> pictures;
    // Values by property index; colours as 0xRRGGBB.
    std::array<int, kPropertyCount> properties{};
    CellPrintSetup print;
    int currentSheet = 0;
    bool showPageBreaks = false;
};
