/*
 * Copies a rectangle of one sheet into a self-contained block and rebuilds cells from it in
 * another document. take() copies the cells, the merges lying wholly inside the range, the whole
 * font and colour palettes, and only the pictures the cells use, renumbered to the block's own
 * list. toBytes and fromBytes stream the block in one fixed order behind a magic number and a
 * version. fromBytes rejects counts and ranges beyond the sheet limits before allocating. On
 * paste, cellFor maps each cell's palette and picture indexes into the target, caching the picture
 * mapping per target document.
 */
#include "platform/cellview/CellBlock.h"

#include "platform/cell/CellDocument.h"
#include "platform/cell/CellSheet.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint32 kMagic = 0x544c4342; // "TLCB"
constexpr quint32 kVersion = 1;
// A block larger than this is not copied: it would not fit any sheet.
constexpr qint64 kMaxCells = qint64(CellSheet::kMaxCols) * 4096;

// The field order here must match readStyle exactly: the flat fields come first, then one style
// and colour pair per border line.
void writeStyle(QDataStream& out, const CellStyle& s)
{
    out << qint32(s.input) << qint32(s.type) << qint32(s.font) << s.fontSize << qint32(s.fontStyle)
        << qint32(s.textColor) << qint32(s.backColor) << qint32(s.align) << qint32(s.textStyle)
        << qint32(s.orientation) << s.printHide;
    for (const CellBorderLine& line : s.borders)
        out << qint32(line.style) << qint32(line.color);
}

void readStyle(QDataStream& in, CellStyle& s)
{
    // Zeroed so that no value is read from uninitialised memory; fromBytes checks the stream
    // status once the whole cell has been read.
    qint32 v[10];
    for (qint32& x : v)
        x = 0;
    in >> v[0] >> v[1] >> v[2] >> s.fontSize >> v[3] >> v[4] >> v[5] >> v[6] >> v[7] >> v[8] >>
        s.printHide;
    s.input = v[0];
    s.type = v[1];
    s.font = v[2];
    s.fontStyle = v[3];
    s.textColor = v[4];
    s.backColor = v[5];
    s.align = v[6];
    s.textStyle = v[7];
    s.orientation = v[8];
    for (CellBorderLine& line : s.borders) {
        qint32 style = 0;
        qint32 color = -1;
        in >> style >> color;
        line.style = style;
        line.color = color;
    }
}

} // namespace

QString CellBlock::mimeType()
{
    return QStringLiteral("application/x-tolvane-cells");
}

CellBlock CellBlock::take(const CellDocument& doc, int sheet, const CellRange& range)
{
    CellBlock block;
    // The range is normalised, so a range dragged from bottom right to top left copies the same
    // block; a range reaching past the sheet, or holding more than kMaxCells, yields an empty 0 ×
    // 0 block.
    const CellRange r = range.normalized();
    const CellSheet* s = doc.sheet(sheet);
    if (!s || r.col1 < 0 || r.row1 < 0 || r.col2 >= s->cols || r.row2 >= s->rows)
        return block;
    if (qint64(r.col2 - r.col1 + 1) * (r.row2 - r.row1 + 1) > kMaxCells)
        return block;
    block.width = r.col2 - r.col1 + 1;
    block.height = r.row2 - r.row1 + 1;
    // Places with no stored cell stay default cells in the block.
    block.cells.resize(size_t(block.width) * size_t(block.height));
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col)
            if (const Cell* c = s->find(col, row))
                block.cells[size_t(row - r.row1) * block.width + (col - r.col1)] = *c;
    // Only merges lying wholly inside the range are taken, shifted to the block's origin; a merge
    // crossing the edge is dropped. For example, with the range starting at column 2, row 3, a
    // merge from (4,3) to (5,6) becomes (2,0) to (3,3).
    for (const CellRange& m : s->merges())
        if (m.col1 >= r.col1 && m.row1 >= r.row1 && m.col2 <= r.col2 && m.row2 <= r.row2)
            block.mergeList.push_back(
                {m.col1 - r.col1, m.row1 - r.row1, m.col2 - r.col1, m.row2 - r.row1});
    const CellBook& book = doc.book();
    // The whole palettes travel, so the font and colour indexes inside the block stay valid
    // without renumbering.
    block.fonts = book.fonts;
    block.colors = book.colors;
    // Only the pictures the block shows travel with it.
    QList<int> used;
    // For example, cells showing book pictures 7, 2 and 7 get block indexes 0, 1 and 0, and the
    // block holds pictures 7 and 2 in that order; an index outside the book's list becomes -1.
    for (Cell& c : block.cells) {
        const int index = c.image.index;
        if (index < 0 || index >= int(book.pictures.size())) {
            c.image.index = -1;
            continue;
        }
        int local = int(used.indexOf(index));
        if (local < 0) {
            local = int(used.size());
            used << index;
            block.pictures.push_back(book.pictures[size_t(index)]);
        }
        c.image.index = local;
    }
    return block;
}

QByteArray CellBlock::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is fixed on both sides, so the writer and the reader agree on the
    // encoding.
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << qint32(width) << qint32(height);
    // Colours go as plain quint32 values behind their count, and fromBytes reads them back the
    // same way.
    out << fonts << qint32(colors.size());
    for (QRgb c : colors)
        out << quint32(c);
    out << qint32(pictures.size());
    for (const CellPicture& p : pictures)
        out << p.data << p.suffix;
    out << qint32(mergeList.size());
    for (const CellRange& m : mergeList)
        out << qint32(m.col1) << qint32(m.row1) << qint32(m.col2) << qint32(m.row2);
    for (const Cell& c : cells) {
        out << c.text << c.value << c.note << c.dropItems;
        writeStyle(out, c.style);
        out << qint32(c.image.index) << qint32(c.image.style) << qint32(c.image.horizontal)
            << qint32(c.image.vertical);
    }
    return bytes;
}

std::optional<CellBlock> CellBlock::fromBytes(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    qint32 w = 0;
    qint32 h = 0;
    in >> magic >> version >> w >> h;
    // The magic, version and dimensions are all checked before anything is sized by w and h.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || w <= 0 ||
        h <= 0 || w > CellSheet::kMaxCols || h > CellSheet::kMaxRows || qint64(w) * h > kMaxCells)
        return std::nullopt;
    CellBlock block;
    block.width = w;
    block.height = h;
    qint32 count = 0;
    in >> block.fonts >> count;
    // Both palettes are bounded by the book's palette limit; a block may not hold more pictures or
    // merges than it has cells.
    if (in.status() != QDataStream::Ok || block.fonts.size() > CellBook::kMaxPaletteEntries ||
        count < 0 || count > CellBook::kMaxPaletteEntries)
        return std::nullopt;
    for (qint32 i = 0; i < count; ++i) {
        quint32 c = 0;
        in >> c;
        block.colors << QRgb(c);
    }
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > qint64(w) * h)
        return std::nullopt;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        CellPicture p;
        in >> p.data >> p.suffix;
        block.pictures.push_back(std::move(p));
    }
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > qint64(w) * h)
        return std::nullopt;
    for (qint32 i = 0; i < count; ++i) {
        qint32 c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        in >> c1 >> r1 >> c2 >> r2;
        // Each merge must lie inside the block, with its corners in order.
        if (c1 < 0 || r1 < 0 || c2 >= w || r2 >= h || c1 > c2 || r1 > r2)
            return std::nullopt;
        block.mergeList.push_back({c1, r1, c2, r2});
    }
    block.cells.resize(size_t(w) * size_t(h));
    for (Cell& c : block.cells) {
        in >> c.text >> c.value >> c.note >> c.dropItems;
        readStyle(in, c.style);
        qint32 index = -1, style = 0, horizontal = 2, vertical = 2;
        in >> index >> style >> horizontal >> vertical;
        // One status check per cell stops at the first cell a truncated stream cuts short.
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        // A picture index outside the list read above becomes -1 rather than failing the whole
        // block.
        c.image.index = index >= 0 && index < int(block.pictures.size()) ? index : -1;
        c.image.style = style;
        c.image.horizontal = horizontal;
        c.image.vertical = vertical;
    }
    return block;
}

int CellBlock::mapFont(int index, CellDocument& target) const
{
    // An index outside the block's palette becomes -1; otherwise the font is looked up by name in
    // the target.
    if (index < 0 || index >= fonts.size())
        return -1;
    return target.FindFontIndex(fonts[index], 1);
}

int CellBlock::mapColor(int index, CellDocument& target) const
{
    if (index < 0 || index >= colors.size())
        return -1;
    return target.FindColorIndex(colors[index], 1);
}

int CellBlock::mapPicture(int index, CellDocument& target)
{
    if (index < 0 || index >= int(pictures.size()))
        return -1;
    // The cache is rebuilt whenever the target differs from the last one. The value -2 marks a
    // picture not yet added there, so repeated pastes into one document add each picture only
    // once.
    if (mappedInto != &target) {
        pictureMap = QList<int>(qsizetype(pictures.size()), -2);
        mappedInto = &target;
    }
    if (pictureMap[index] == -2)
        pictureMap[index] =
            target.addImageData(pictures[size_t(index)].data, pictures[size_t(index)].suffix);
    return pictureMap[index];
}

Cell CellBlock::cellFor(int col, int row, CellDocument& target)
{
    // Outside the block, a default cell is returned.
    if (col < 0 || row < 0 || col >= width || row >= height)
        return Cell();
    // This is a copy, so the block's own indexes stay block-relative for later pastes.
    Cell c = cells[size_t(row) * width + col];
    c.style.font = mapFont(c.style.font, target);
    c.style.textColor = mapColor(c.style.textColor, target);
    c.style.backColor = mapColor(c.style.backColor, target);
    for (CellBorderLine& line : c.style.borders)
        line.color = mapColor(line.color, target);
    c.image.index = mapPicture(c.image.index, target);
    return c;
}
