#pragma once

#include "platform/cell/Cell.h"
#include "platform/cell/CellPicture.h"
#include "platform/cell/CellRange.h"

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QStringList>

#include <optional>
#include <vector>

class CellDocument;

// A block of cells with their formats, merges and pictures, lifted out of one document so
// it can be pasted into another: palette indexes are carried as font names, colours and
// picture bytes and mapped again on paste. Its bytes travel on the clipboard under
// mimeType().
class CellBlock
{
public:
    static QString mimeType();
    static CellBlock take(const CellDocument& doc, int sheet, const CellRange& range);

    QByteArray toBytes() const;
    // Checks every count; nullopt for bytes that are not a block.
    static std::optional<CellBlock> fromBytes(const QByteArray& bytes);

    int cols() const { return width; }
    int rows() const { return height; }
    // The cell at (col, row) of the block with its indexes mapped into target (fonts,
    // colours and pictures are added to target as needed).
    Cell cellFor(int col, int row, CellDocument& target);
    // Merged areas inside the block, relative to its top left.
    const std::vector<CellRange>& merges() const { return mergeList; }

private:
    int mapFont(int index, CellDocument& target) const;
    int mapColor(int index, CellDocument& target) const;
    int mapPicture(int index, CellDocument& target);

    int width = 0;
    int height = 0;
    // Row by row, width * height cells.
    std::vector<Cell> cells;
    std::vector<CellRange> mergeList;
    QStringList fonts;
    QList<QRgb> colors;
    std::vector<CellPicture> pictures;
    // Picture index in the block -> index in the target of the last paste.
    QList<int> pictureMap;
    const CellDocument* mappedInto = nullptr;
};
