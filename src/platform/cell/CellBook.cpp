/*
 * Builds and edits the plain data of a book: the default one-sheet book, lookups in the colour and
 * font palettes, and the copying of sheets from another book. appendCount settles how many sheets
 * a copy takes before anything changes. appendSheetsFrom then copies those sheets and renumbers
 * every font, colour and picture index in their cells and diagonals from the other book's
 * numbering into this one. It appends palette entries and pictures here as needed.
 */
#include "platform/cell/CellBook.h"

#include <algorithm>

CellBook::CellBook()
{
    sheets.emplace_back(10, 20, QStringLiteral("第1页"));
    // Properties not set here stay 0, from the value-initialised array.
    properties[Border] = 1;
    properties[AllowDragdrop] = 1;
    properties[NumCellColor] = 0x000000;
    properties[FormulaCellColor] = 0x000080;
    properties[RdonlyCellColor] = 0xF0F0F0;
}

int CellBook::findColorIndex(QRgb color, bool add)
{
    // Alpha is masked off on both sides, so two colours that differ only in alpha find the same
    // entry.
    const QRgb wanted = color & RGB_MASK;
    for (int i = 0; i < colors.size(); ++i)
        if ((colors[i] & RGB_MASK) == wanted)
            return i;
    // A full palette gives -1 even with add, and callers receive -1 as the index.
    if (!add || colors.size() >= kMaxPaletteEntries)
        return -1;
    // qRgb stores the new entry fully opaque, whatever alpha the argument had.
    colors.append(qRgb(qRed(color), qGreen(color), qBlue(color)));
    return int(colors.size()) - 1;
}

int CellBook::findFontIndex(const QString& name, bool add)
{
    // Names compare case-insensitively and the first match wins, so "Arial" and "arial" share one
    // index.
    for (int i = 0; i < fonts.size(); ++i)
        if (fonts[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // An empty name is never appended.
    if (!add || name.isEmpty() || fonts.size() >= kMaxPaletteEntries)
        return -1;
    fonts.append(name);
    return int(fonts.size()) - 1;
}

int CellBook::appendCount(const CellBook& other, int first, int count) const
{
    const int total = int(other.sheets.size());
    if (first < 0 || first >= total)
        return 0;
    // count -1 or too large means the rest of other, e.g. 5 sheets from first 3 gives 2.
    if (count < 0 || count > total - first)
        count = total - first;
    // Then capped by the room left under kMaxSheets: with 255 sheets here only 1 fits.
    return std::max(0, std::min(count, kMaxSheets - int(sheets.size())));
}

int CellBook::appendSheetsFrom(const CellBook& other, int first, int count)
{
    // The count is settled before anything is appended, so a count of 0 leaves the book untouched.
    count = appendCount(other, first, count);
    if (count <= 0)
        return 0;

    // Palette and picture indexes of other, as they are numbered here.
    auto mapColor = [&](int index) {
        // Any index outside other's palette, including -1 for no colour, stays -1.
        if (index < 0 || index >= other.colors.size())
            return -1;
        return findColorIndex(other.colors[index], true);
    };
    auto mapFont = [&](int index) {
        if (index < 0 || index >= other.fonts.size())
            return -1;
        return findFontIndex(other.fonts[index], true);
    };
    // Each picture of other is copied at most once, and only when a copied cell refers to it;
    // later references reuse the first new index.
    std::vector<int> pictureMap(other.pictures.size(), -1);
    auto mapPicture = [&](int index) {
        if (index < 0 || index >= int(other.pictures.size()))
            return -1;
        if (pictureMap[index] < 0) {
            pictures.push_back(other.pictures[index]);
            pictureMap[index] = int(pictures.size()) - 1;
        }
        return pictureMap[index];
    };

    for (int s = first; s < first + count; ++s) {
        // The copy keeps the sheet's layout and cells; only the indexes of its stored cells and
        // its diagonals are rewritten below.
        CellSheet copy = other.sheets[s];
        for (const auto& [key, source] : other.sheets[s].cells()) {
            const int col = CellSheet::colOf(key);
            const int row = CellSheet::rowOf(key);
            Cell& cell = copy.at(col, row);
            CellStyle& st = cell.style;
            st.font = mapFont(st.font);
            st.textColor = mapColor(st.textColor);
            st.backColor = mapColor(st.backColor);
            for (CellBorderLine& line : st.borders)
                line.color = mapColor(line.color);
            cell.image.index = mapPicture(cell.image.index);
        }
        for (CellDiagonal& d : copy.diagonals)
            d.color = mapColor(d.color);
        sheets.push_back(std::move(copy));
    }
    return count;
}
