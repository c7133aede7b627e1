/*
 * Converts a CellBook to bytes and back, and reads or writes those bytes as a file. On write,
 * writeBody turns the book into tagged sections through ByteWriter, deflateBody compresses them
 * with zlib, and write puts the fixed header in front and, when a password is given, encrypts the
 * compressed bytes with CellFileCipher. On read, read checks the header fields against the data
 * size and limits, decrypts when flagged, and inflates with libdeflate into exactly the recorded
 * body size. readBody then parses the sections with a bounds-checked ByteReader into a fresh
 * CellBook, which replaces the caller's book only if every step succeeds. BodyReader keeps the
 * style table and string pool shared across sections and checks palette, picture and sheet
 * references once all sections are read.
 */
#include "platform/cell/CellFile.h"

#include "platform/cell/CellBook.h"
#include "platform/cell/CellFileCipher.h"
#include "platform/cell/CellStringPool.h"
#include "platform/paths/WholeFileWriter.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <libdeflate.h>
#include <zlib.h>

#include <bit>
#include <cstring>
#include <limits>
#include <memory>

// Layout, all numbers little-endian:
//   header  "TOLVCLL" 0x1A, u16 format version, u16 flags (1 encrypted), u32 key-derivation
//           rounds (0 when plain), u64 body size, u64 stored size;
//   when encrypted: salt, nonce, password check, GCM tag;
//   then the stored bytes: the zlib-compressed body, encrypted when flag 1 is set (the
//   header is authenticated with it).
// The body is a list of sections (u8 tag, varint length, content); a reader skips tags it
// does not know, so later versions can add sections.
namespace {

// The first 8 bytes of every file; read compares them before looking at any other field.
constexpr char kMagic[8] = {'T', 'O', 'L', 'V', 'C', 'L', 'L', 0x1A};
// Magic 8 + version 2 + flags 2 + rounds 4 + body size 8 + stored size 8 = 32 bytes; read takes
// each field at these offsets.
constexpr int kFixedHeader = 32;
// Bytes that follow the fixed header when flag 1 is set, in this order. The last kTagSize of them
// are the GCM tag, and every header byte before the tag is authenticated data.
constexpr int kCryptoHeader = CellFileCipher::kSaltSize + CellFileCipher::kNonceSize +
                              CellFileCipher::kCheckSize + CellFileCipher::kTagSize;
constexpr quint16 kFlagEncrypted = 1;
// zlib never compresses better than about 1032:1; a larger claim is a damaged header.
constexpr qint64 kMaxInflateRatio = 1032;

// Section tags. readBody rejects any tag from 1 to 6 that appears after the first SheetSection, so
// writeBody emits sheets last.
enum Section : quint8 {
    BookSection = 1,
    PrintSection = 2,
    FontSection = 3,
    ColorSection = 4,
    PictureSection = 5,
    StyleSection = 6,
    SheetSection = 7,
};

// Which optional parts a cell record holds.
constexpr quint32 HasText = 1;
constexpr quint32 HasValue = 2;
constexpr quint32 HasNote = 4;
constexpr quint32 HasDropItems = 8;
constexpr quint32 HasImage = 16;
// All five bits above (1 + 2 + 4 + 8 + 16); readSheet rejects a record with any other bit set.
constexpr quint32 KnownCellFields = 31;

// Upper bounds on how many merges and diagonals one sheet may declare; readSheet also bounds each
// count by the bytes left.
constexpr int kMaxMergesPerSheet = 65536;
constexpr int kMaxDiagonalsPerSheet = 65536;

// Maps signed to unsigned so small magnitudes stay small as varints: 0→0, -1→1, 1→2, -2→3. For
// negatives the arithmetic shift gives all ones, which flips every bit.
quint32 zigzag(int v)
{
    return (quint32(v) << 1) ^ quint32(v >> 31);
}

// Inverse of zigzag, where the low bit selects the sign; 3 gives 1 ^ -1 = -2.
int unzigzag(quint32 v)
{
    return int(v >> 1) ^ -int(v & 1);
}

class ByteWriter
{
public:
    void u8(quint8 v) { out.append(char(v)); }
    // Seven bits per byte, least significant first, with the high bit set on every byte but the
    // last; 300 becomes 0xAC 0x02. A quint64 takes at most 10 bytes.
    void varint(quint64 v)
    {
        while (v >= 0x80) {
            out.append(char(quint8(v) | 0x80));
            v >>= 7;
        }
        out.append(char(v));
    }
    // Signed values go through zigzag, so -1 costs one byte instead of five.
    void sint(int v) { varint(zigzag(v)); }
    void f64(double v)
    {
        const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(v));
        out.append(reinterpret_cast<const char*>(&bits), 8);
    }
    void u32(quint32 v)
    {
        const quint32 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 4);
    }
    // A varint count of UTF-16 code units, then two little-endian bytes per unit. On little-endian
    // hosts the QString buffer already has that layout and is copied as is.
    void string(const QString& s)
    {
        varint(quint64(s.size()));
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            out.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        } else {
            for (QChar c : s) {
                const quint16 le = qToLittleEndian(c.unicode());
                out.append(reinterpret_cast<const char*>(&le), 2);
            }
        }
    }
    void bytes(const QByteArray& b)
    {
        varint(quint64(b.size()));
        out.append(b);
    }
    // Writes a section: the content built by fn, preceded by its tag and length.
    template <typename Fn>
    void section(quint8 tag, Fn&& fn)
    {
        // The content is built in its own buffer first because its length has to be written before
        // it.
        ByteWriter inner;
        fn(inner);
        u8(tag);
        varint(quint64(inner.out.size()));
        out.append(inner.out);
    }

    QByteArray out;
};

// Reads the body; every failure sets ok to false and from then on reads give zero.
class ByteReader
{
public:
    ByteReader(const char* data, qsizetype size) : p(data), end(data + size) {}

    bool ok = true;
    qsizetype remaining() const { return end - p; }
    bool atEnd() const { return p >= end; }

    // Moving p to end makes every later read hit the end check, so reads after a failure return
    // zero without extra tests.
    void fail() { ok = false, p = end; }
    quint8 u8()
    {
        if (p >= end)
            return fail(), 0;
        return quint8(*p++);
    }
    // Reads at most ten bytes (shifts 0 to 63). Running out of data, or a tenth byte that still
    // has the continuation bit, fails.
    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p >= end)
                return fail(), 0;
            const quint8 b = quint8(*p++);
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        return fail(), 0;
    }
    // A count or size that must fit below limit.
    int count(qint64 limit)
    {
        // A negative limit always fails, so count(size - 1) on an empty table rejects every index.
        // If varint already failed, ok is false and this fails too.
        const quint64 v = varint();
        if (!ok || limit < 0 || v > quint64(limit))
            return fail(), 0;
        return int(v);
    }
    int sint()
    {
        // Values wider than 32 bits fail instead of being narrowed before unzigzag.
        const quint64 v = varint();
        if (v > std::numeric_limits<quint32>::max())
            return fail(), 0;
        return unzigzag(quint32(v));
    }
    // An int in [low, high].
    int ranged(int low, int high)
    {
        // A failed sint returns 0, which may lie inside the range, but ok is already false, so the
        // caller still sees the failure.
        const int v = sint();
        if (v < low || v > high)
            return fail(), 0;
        return v;
    }
    double f64()
    {
        if (remaining() < 8)
            return fail(), 0;
        quint64 bits;
        std::memcpy(&bits, p, 8);
        p += 8;
        return std::bit_cast<double>(qFromLittleEndian(bits));
    }
    quint32 u32()
    {
        if (remaining() < 4)
            return fail(), 0;
        quint32 v;
        std::memcpy(&v, p, 4);
        p += 4;
        return qFromLittleEndian(v);
    }
    QString string() { return units(nullptr); }
    // A string that may share its copy with an equal one read before.
    QString string(CellStringPool& pool) { return units(&pool); }
    QByteArray bytes()
    {
        // count(remaining()) keeps n within the bytes left, so the copy cannot run past end; after
        // a failure n is 0.
        const int n = count(remaining());
        QByteArray b(p, n);
        p += n;
        return b;
    }
    // A reader over the next n bytes, which this reader skips.
    ByteReader sub(qsizetype n)
    {
        // A bad length fails this reader and returns an empty one, so any read on the result fails
        // at once.
        if (n < 0 || n > remaining()) {
            fail();
            return ByteReader(end, 0);
        }
        ByteReader r(p, n);
        p += n;
        return r;
    }

private:
    QString units(CellStringPool* pool)
    {
        // Each code unit takes two bytes, so remaining() / 2 caps the count. With a pool, equal
        // strings can share one copy; without one, a new QString is decoded.
        const int n = count(remaining() / 2);
        const char* at = p;
        p += qsizetype(n) * 2;
        return pool ? pool->take(at, n) : CellStringPool::decode(at, n);
    }

    const char* p;
    const char* end;
};

// --- Body writer ---

void writeStyle(ByteWriter& w, const CellStyle& st)
{
    // Field order defines the style record and must match readStyle. StyleTable also uses these
    // same bytes as its lookup key.
    w.sint(st.input);
    w.sint(st.type);
    w.sint(st.font);
    w.f64(st.fontSize);
    w.sint(st.fontStyle);
    w.sint(st.textColor);
    w.sint(st.backColor);
    w.sint(st.align);
    w.sint(st.textStyle);
    w.sint(st.orientation);
    for (const CellBorderLine& line : st.borders) {
        w.sint(line.style);
        w.sint(line.color);
    }
    w.u8(st.printHide ? 1 : 0);
}

void writeRange(ByteWriter& w, const CellRange& r)
{
    // Coordinates are written as unsigned varints; readRange reads them back with count, which
    // checks them against the sheet size.
    w.varint(quint32(r.col1));
    w.varint(quint32(r.row1));
    w.varint(quint32(r.col2));
    w.varint(quint32(r.row2));
}

void writeIntMap(ByteWriter& w, const std::map<int, int>& map)
{
    w.varint(map.size());
    for (const auto& [k, v] : map) {
        w.varint(quint32(k));
        w.varint(quint32(v));
    }
}

void writeIntSet(ByteWriter& w, const std::set<int>& set)
{
    w.varint(set.size());
    for (int v : set)
        w.varint(quint32(v));
}

// Styles are interned: each distinct style is written once and cells refer to it.
struct StyleTable
{
    // Distinct styles in first-use order. A cell's style number is its index here and in the
    // written StyleSection.
    std::vector<CellStyle> styles;
    // Maps a style's writeStyle bytes to its index, so two styles are the same entry exactly when
    // their serialized bytes are equal.
    QHash<QByteArray, int> index;
    // Index returned by the previous intern call; -1 before the first call.
    int last = -1;

    // Tries the previous result first using CellStyle equality, and builds the byte key only when
    // that misses.
    int intern(const CellStyle& st)
    {
        // Neighbouring cells mostly share their style.
        if (last >= 0 && styles[size_t(last)] == st)
            return last;
        last = lookup(st);
        return last;
    }

    // Serializes st and looks up the bytes. A new style is appended and recorded, so indexes start
    // at 0 and grow by one.
    int lookup(const CellStyle& st)
    {
        ByteWriter key;
        writeStyle(key, st);
        auto it = index.constFind(key.out);
        if (it != index.constEnd())
            return *it;
        styles.push_back(st);
        index.insert(key.out, int(styles.size()) - 1);
        return int(styles.size()) - 1;
    }
};

// Writes one sheet record, with field order matching readSheet. Cells go out in the order
// s.cells() yields them, and readSheet requires their keys to strictly increase.
void writeSheet(ByteWriter& w, const CellSheet& s, StyleTable& styles)
{
    w.string(s.label);
    w.varint(quint32(s.cols));
    w.varint(quint32(s.rows));
    // View flags packed in one byte: 1 top labels, 2 side labels, 4 sheet label, 8 grid lines.
    w.u8(quint8((s.showTopLabel ? 1 : 0) | (s.showSideLabel ? 2 : 0) | (s.showSheetLabel ? 4 : 0) |
                (s.showGridLine ? 8 : 0)));
    w.f64(s.screenScale);
    writeIntMap(w, s.colWidths());
    writeIntMap(w, s.rowHeights());
    writeIntSet(w, s.rowBreaks);
    writeIntSet(w, s.colBreaks);
    w.varint(s.merges().size());
    for (const CellRange& m : s.merges())
        writeRange(w, m);
    w.varint(s.diagonals.size());
    for (const CellDiagonal& d : s.diagonals) {
        writeRange(w, d.range);
        w.sint(d.kind);
        w.sint(d.style);
        w.sint(d.color);
    }
    w.varint(s.cells().size());
    for (const auto& [key, cell] : s.cells()) {
        w.varint(quint32(CellSheet::rowOf(key)));
        w.varint(quint32(CellSheet::colOf(key)));
        // Only non-empty parts are flagged and written. A cell with text and a note but no value
        // gets fields 1 | 4 = 5.
        const quint32 fields =
            (cell.text.isEmpty() ? 0u : HasText) | (cell.value.isEmpty() ? 0u : HasValue) |
            (cell.note.isEmpty() ? 0u : HasNote) | (cell.dropItems.isEmpty() ? 0u : HasDropItems) |
            (cell.image.index < 0 ? 0u : HasImage);
        w.varint(fields);
        // Every cell carries a style index, so a sheet with cells always adds at least one entry
        // to the style table.
        w.varint(quint32(styles.intern(cell.style)));
        if (fields & HasText)
            w.string(cell.text);
        if (fields & HasValue)
            w.string(cell.value);
        if (fields & HasNote)
            w.string(cell.note);
        if (fields & HasDropItems)
            w.string(cell.dropItems);
        if (fields & HasImage) {
            w.varint(quint32(cell.image.index));
            w.sint(cell.image.style);
            w.sint(cell.image.horizontal);
            w.sint(cell.image.vertical);
        }
    }
}

QByteArray writeBody(const CellBook& book)
{
    // Sheets first, so the style table is complete; it is written before them.
    StyleTable styles;
    ByteWriter sheets;
    for (const CellSheet& s : book.sheets)
        sheets.section(SheetSection, [&](ByteWriter& w) { writeSheet(w, s, styles); });

    ByteWriter w;
    // Leaves about 1 KB for the smaller sections written ahead of the sheets.
    w.out.reserve(sheets.out.size() + 1024);
    w.section(BookSection, [&](ByteWriter& b) {
        b.varint(quint32(book.currentSheet));
        b.u8(book.showPageBreaks ? 1 : 0);
        // Written with its count; readSection keeps at most kPropertyCount values and reads past
        // the rest.
        b.varint(book.properties.size());
        for (int v : book.properties)
            b.sint(v);
    });
    w.section(PrintSection, [&](ByteWriter& b) {
        const CellPrintSetup& p = book.print;
        // Margins are a fixed run with no count, so the reader must expect the same number of
        // margins.
        for (int m : p.margins)
            b.sint(m);
        b.sint(p.paper);
        b.sint(p.orientation);
        b.sint(p.copies);
        b.f64(p.scale);
        b.u8(quint8((p.centerHorizontally ? 1 : 0) | (p.centerVertically ? 2 : 0) |
                    (p.usePageBreaks ? 4 : 0)));
        b.sint(p.sheetOptions);
    });
    w.section(FontSection, [&](ByteWriter& b) {
        b.varint(quint64(book.fonts.size()));
        for (const QString& f : book.fonts)
            b.string(f);
    });
    w.section(ColorSection, [&](ByteWriter& b) {
        b.varint(quint64(book.colors.size()));
        for (QRgb c : book.colors)
            b.u32(c);
    });
    w.section(PictureSection, [&](ByteWriter& b) {
        b.varint(book.pictures.size());
        for (const CellPicture& p : book.pictures) {
            b.string(p.suffix);
            b.bytes(p.data);
        }
    });
    w.section(StyleSection, [&](ByteWriter& b) {
        // The sheets were already serialized, so every interned style is in the table by this
        // point.
        b.varint(styles.styles.size());
        for (const CellStyle& st : styles.styles)
            writeStyle(b, st);
    });
    // Sheets go last, after palettes, pictures and styles, because readBody rejects those sections
    // once a sheet has been seen.
    w.out.append(sheets.out);
    return w.out;
}

// --- Body reader ---

struct BodyReader
{
    // Target book; sections fill it directly as they are read.
    CellBook& book;
    // Style table from StyleSection. Cells copy their style from it by index, so it must be read
    // before any sheet.
    std::vector<CellStyle> styles;
    // Largest picture index any cell refers to; consistent() checks it against the picture count.
    int maxImageIndex = -1;
    // Shared by all sheets so that equal cell strings can share storage.
    CellStringPool strings;

    // Palette indexes are only bounded to [-1, kMaxPaletteEntries - 1] here because the font and
    // color sections may come after StyleSection; consistent() compares them with the real sizes.
    // Font size must be in [0, 4096], and NaN fails that test.
    bool readStyle(ByteReader& r, CellStyle& st)
    {
        st.input = r.sint();
        st.type = r.sint();
        st.font = r.ranged(-1, CellBook::kMaxPaletteEntries - 1);
        st.fontSize = r.f64();
        st.fontStyle = r.sint();
        st.textColor = r.ranged(-1, CellBook::kMaxPaletteEntries - 1);
        st.backColor = r.ranged(-1, CellBook::kMaxPaletteEntries - 1);
        st.align = r.sint();
        st.textStyle = r.sint();
        st.orientation = r.sint();
        for (CellBorderLine& line : st.borders) {
            line.style = r.sint();
            line.color = r.ranged(-1, CellBook::kMaxPaletteEntries - 1);
        }
        st.printHide = r.u8() != 0;
        return r.ok && st.fontSize >= 0 && st.fontSize <= 4096;
    }

    // Each corner must lie inside the sheet, because count(cols - 1) rejects anything past the
    // last column. The first corner may not be right of or below the second.
    bool readRange(ByteReader& r, const CellSheet& s, CellRange& range)
    {
        range.col1 = r.count(s.cols - 1);
        range.row1 = r.count(s.rows - 1);
        range.col2 = r.count(s.cols - 1);
        range.row2 = r.count(s.rows - 1);
        return r.ok && range.col1 <= range.col2 && range.row1 <= range.row2;
    }

    // widths picks column widths or row heights. The entry count is bounded by both the bytes left
    // and keyLimit; each key must be below keyLimit and each size at most 10000.
    bool readIntMap(ByteReader& r, int keyLimit, CellSheet& s, bool widths)
    {
        const int n = r.count(std::min<qint64>(r.remaining(), keyLimit));
        for (int i = 0; i < n && r.ok; ++i) {
            const int k = r.count(keyLimit - 1);
            const int v = r.count(10000);
            if (widths)
                s.setColWidth(k, v);
            else
                s.setRowHeight(k, v);
        }
        return r.ok;
    }

    // Each element lies in [0, limit], which includes one past the last row or column, and there
    // are at most limit + 1 of them. Duplicates collapse in the set.
    bool readIntSet(ByteReader& r, int limit, std::set<int>& set)
    {
        const int n = r.count(std::min<qint64>(r.remaining(), limit + 1));
        for (int i = 0; i < n && r.ok; ++i)
            set.insert(r.count(limit));
        return r.ok;
    }

    bool readSheet(ByteReader& r)
    {
        // Reaching kMaxSheets rejects the whole file rather than dropping the extra sheet.
        if (book.sheets.size() >= size_t(CellBook::kMaxSheets))
            return false;
        CellSheet s;
        s.label = r.string();
        s.cols = r.count(CellSheet::kMaxCols);
        s.rows = r.count(CellSheet::kMaxRows);
        // A sheet needs at least one column and one row; these sizes then bound every coordinate
        // read for the sheet.
        if (!r.ok || s.cols < 1 || s.rows < 1)
            return false;
        const quint8 view = r.u8();
        s.showTopLabel = view & 1;
        s.showSideLabel = view & 2;
        s.showSheetLabel = view & 4;
        s.showGridLine = view & 8;
        s.screenScale = r.f64();
        // The test is negated so that NaN fails as well as values outside [0.1, 10].
        if (!(s.screenScale >= 0.1 && s.screenScale <= 10.0))
            return false;
        if (!readIntMap(r, s.cols, s, true) || !readIntMap(r, s.rows, s, false) ||
            !readIntSet(r, s.rows, s.rowBreaks) || !readIntSet(r, s.cols, s.colBreaks))
            return false;
        const int merges = r.count(std::min<qint64>(r.remaining(), kMaxMergesPerSheet));
        for (int i = 0; i < merges; ++i) {
            CellRange m;
            // readRange checks the bounds, and a merge covering only one cell is rejected.
            if (!readRange(r, s, m) || m.isSingleCell())
                return false;
            s.appendLoadedMerge(m);
        }
        const int diagonals = r.count(std::min<qint64>(r.remaining(), kMaxDiagonalsPerSheet));
        for (int i = 0; i < diagonals; ++i) {
            CellDiagonal d;
            if (!readRange(r, s, d.range))
                return false;
            d.kind = r.sint();
            d.style = r.sint();
            // Sheets come after ColorSection, so the color count is final here and the index must
            // be in [-1, colors - 1].
            d.color = r.ranged(-1, int(book.colors.size()) - 1);
            if (!r.ok || (d.kind != CellDiagonal::Slash && d.kind != CellDiagonal::Backslash))
                return false;
            s.diagonals.push_back(d);
        }
        // A cell record takes at least 4 bytes; memory grows with what is really read.
        const int cells = r.count(std::min<qint64>(r.remaining() / 4, qint64(s.cols) * s.rows));
        // With 1 MB left and a 100 x 100 sheet, the count limit is min(262144, 10000) = 10000.
        // Reservation never exceeds 65536, whatever the count.
        s.reserveCells(size_t(std::min(cells, 65536)));
        CellSheet::Key last = 0;
        for (int i = 0; i < cells && r.ok; ++i) {
            const int row = r.count(s.rows - 1);
            const int col = r.count(s.cols - 1);
            const CellSheet::Key key = CellSheet::key(col, row);
            // Keys must strictly increase, which rules out two records for the same cell.
            if (!r.ok || (i > 0 && key <= last))
                return false;
            last = key;
            const quint64 fields = r.varint();
            // The index must name an entry of the style table read so far. With no StyleSection
            // the limit is -1, so any cell fails.
            const int style = r.count(qint64(styles.size()) - 1);
            if (!r.ok || (fields & ~quint64(KnownCellFields)))
                return false;
            // A null result from appendLoaded aborts the whole load.
            Cell* loaded = s.appendLoaded(col, row);
            if (!loaded)
                return false;
            Cell& cell = *loaded;
            cell.style = styles[style];
            if (fields & HasText)
                cell.text = r.string(strings);
            if (fields & HasValue)
                cell.value = r.string(strings);
            if (fields & HasNote)
                cell.note = r.string(strings);
            if (fields & HasDropItems)
                cell.dropItems = r.string(strings);
            if (fields & HasImage) {
                cell.image.index = r.count(std::numeric_limits<int>::max());
                cell.image.style = r.sint();
                cell.image.horizontal = r.sint();
                cell.image.vertical = r.sint();
                maxImageIndex = std::max(maxImageIndex, cell.image.index);
            }
            if (cell.isFormula())
                s.noteTextChanged(col, row, true);
        }
        if (!r.ok)
            return false;
        book.sheets.push_back(std::move(s));
        return true;
    }

    // Reads one section from its own sub-reader; a false result rejects the file. Known tags fill
    // book or styles, and an unknown tag reads nothing because the parent has already moved past
    // its bytes.
    bool readSection(quint8 tag, ByteReader& r)
    {
        switch (tag) {
        case BookSection: {
            // Only bounded by kMaxSheets here; consistent() compares it with the number of sheets
            // actually loaded.
            book.currentSheet = r.count(CellBook::kMaxSheets - 1);
            book.showPageBreaks = r.u8() != 0;
            // At most 1024 values are accepted, and values past kPropertyCount are read and
            // dropped.
            const int n = r.count(std::min<qint64>(r.remaining(), 1024));
            for (int i = 0; i < n; ++i) {
                const int v = r.sint();
                if (i < CellBook::kPropertyCount)
                    book.properties[i] = v;
            }
            return r.ok;
        }
        case PrintSection: {
            CellPrintSetup& p = book.print;
            // Accepted ranges: margins 0 to 5000, orientation 0 or 1, copies 1 to 999, sheet
            // options 0 to 3, and scale 0.1 to 10, checked on return.
            for (int& m : p.margins)
                m = r.ranged(0, 5000);
            p.paper = r.sint();
            p.orientation = r.ranged(0, 1);
            p.copies = r.ranged(1, 999);
            p.scale = r.f64();
            const quint8 flags = r.u8();
            p.centerHorizontally = flags & 1;
            p.centerVertically = flags & 2;
            p.usePageBreaks = flags & 4;
            p.sheetOptions = r.ranged(0, 3);
            return r.ok && p.scale >= 0.1 && p.scale <= 10.0;
        }
        case FontSection: {
            // Each string takes at least one byte for its length, so the bytes left bound the
            // count.
            const int n = r.count(std::min<qint64>(r.remaining(), CellBook::kMaxPaletteEntries));
            book.fonts.reserve(n);
            for (int i = 0; i < n && r.ok; ++i)
                book.fonts.append(r.string());
            return r.ok;
        }
        case ColorSection: {
            // Each color is four bytes, so remaining() / 4 bounds the count.
            const int n =
                r.count(std::min<qint64>(r.remaining() / 4, CellBook::kMaxPaletteEntries));
            book.colors.reserve(n);
            for (int i = 0; i < n && r.ok; ++i)
                book.colors.append(r.u32());
            return r.ok;
        }
        case PictureSection: {
            // Each picture has two varint lengths, at least two bytes, hence remaining() / 2.
            const int n = r.count(r.remaining() / 2);
            book.pictures.reserve(size_t(n));
            for (int i = 0; i < n && r.ok; ++i) {
                CellPicture p;
                p.suffix = r.string();
                p.data = r.bytes();
                book.pictures.push_back(std::move(p));
            }
            return r.ok;
        }
        case StyleSection: {
            // Allows at most one style per 20 remaining bytes, so a damaged count cannot grow the
            // table past what the section size allows. A later StyleSection overwrites the table.
            const int n = r.count(r.remaining() / 20);
            styles.resize(size_t(n));
            for (CellStyle& st : styles)
                if (!readStyle(r, st))
                    return false;
            return true;
        }
        case SheetSection:
            return readSheet(r);
        default:
            return true; // a section of a later version
        }
    }

    // Palette indexes are checked once everything is read.
    bool consistent() const
    {
        const int fonts = int(book.fonts.size());
        const int colors = int(book.colors.size());
        // -1 passes these checks; only indexes at or past the loaded font or color count fail.
        for (const CellStyle& st : styles) {
            if (st.font >= fonts || st.textColor >= colors || st.backColor >= colors)
                return false;
            for (const CellBorderLine& line : st.borders)
                if (line.color >= colors)
                    return false;
        }
        // A body with no sheet is rejected, and currentSheet and every cell image index must refer
        // to loaded entries.
        return !book.sheets.empty() && maxImageIndex < int(book.pictures.size()) &&
               book.currentSheet < int(book.sheets.size());
    }
};

bool readBody(const QByteArray& body, CellBook& book)
{
    // Sheets start empty so that readSheet's kMaxSheets check counts only the sheets in this body.
    book.sheets.clear();
    // Aggregate initialization in field order: target book, empty styles, no image seen, empty
    // pool.
    BodyReader reader{book, {}, -1, {}};
    ByteReader r(body.constData(), body.size());
    bool sheetsSeen = false;
    while (!r.atEnd()) {
        const quint8 tag = r.u8();
        const quint64 size = r.varint();
        // The declared section length must fit in what is left of the body.
        if (!r.ok || size > quint64(r.remaining()))
            return false;
        // The parent reader skips the section's bytes here, so any bytes a section leaves unread
        // are ignored.
        ByteReader section = r.sub(qsizetype(size));
        // The palettes and styles come before the sheets that use them.
        if (tag == SheetSection)
            sheetsSeen = true;
        else if (sheetsSeen && tag >= BookSection && tag <= StyleSection)
            return false;
        // section.ok is checked too, so a sub-reader failure counts even if the section's code
        // returned true.
        if (!reader.readSection(tag, section) || !section.ok)
            return false;
    }
    return reader.consistent();
}

// --- Compression and header ---

bool deflateBody(const QByteArray& body, QByteArray& out)
{
    // compressBound gives zlib's worst-case output size, so one compress2 call at level 6 is
    // enough; the buffer is then cut to the real size.
    uLongf size = compressBound(uLong(body.size()));
    out.resize(qsizetype(size));
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 6) != Z_OK)
        return false;
    out.resize(qsizetype(size));
    return true;
}

// Deleter that lets unique_ptr free the libdeflate decompressor on every return path.
struct DecompressorFree
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The zlib stream must fill exactly rawSize bytes and end with the stored bytes.
bool inflateBody(const char* data, qsizetype size, qint64 rawSize, QByteArray& out)
{
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    // The output is sized from the header before decompressing; read has already bounded rawSize
    // by kMaxBodySize and by the inflate ratio.
    out.resize(qsizetype(rawSize));
    size_t inSize = 0;
    size_t outSize = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(
        decompressor.get(), data, size_t(size), out.data(), size_t(rawSize), &inSize, &outSize);
    // Success needs a complete zlib stream that fills exactly rawSize bytes and consumes every
    // stored byte, so extra or missing data is rejected.
    return rc == LIBDEFLATE_SUCCESS && qint64(outSize) == rawSize && qsizetype(inSize) == size;
}

// Appends v as sizeof(T) little-endian bytes, the encoding of every header field.
template <typename T>
void putLE(QByteArray& out, T v)
{
    const T le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), sizeof(T));
}

// Reads a little-endian T at p with no bounds check; read calls it only after confirming the 32
// header bytes are there.
template <typename T>
T getLE(const char* p)
{
    return qFromLittleEndian<T>(p);
}

} // namespace

CellFileError CellFile::read(const QByteArray& data, const QString& password, CellBook& book,
                             bool* protectedOut)
{
    // protectedOut is cleared first and later set from the flags before any password check, so a
    // caller learns that a file is protected even on PasswordRequired.
    if (protectedOut)
        *protectedOut = false;
    // Fewer than 32 bytes or different first 8 bytes give NotCellFile rather than Damaged.
    if (data.size() < kFixedHeader || !data.startsWith(QByteArrayView(kMagic, 8)))
        return CellFileError::NotCellFile;
    const char* h = data.constData();
    // Offsets follow the fixed header: version at 8, flags at 10, rounds at 12, body size at 16,
    // stored size at 24.
    const quint16 version = getLE<quint16>(h + 8);
    const quint16 flags = getLE<quint16>(h + 10);
    const quint32 rounds = getLE<quint32>(h + 12);
    const quint64 rawSize = getLE<quint64>(h + 16);
    const quint64 storedSize = getLE<quint64>(h + 24);
    if (version == 0)
        return CellFileError::Damaged;
    if (version > kFormatVersion)
        return CellFileError::NewerVersion;
    const bool encrypted = flags & kFlagEncrypted;
    if (protectedOut)
        *protectedOut = encrypted;
    const qsizetype header = kFixedHeader + (encrypted ? kCryptoHeader : 0);
    // Damaged if any flag besides encryption is set, if the stored size does not exactly match the
    // bytes after the header, or if the body size exceeds kMaxBodySize or the inflate ratio. All
    // of this is checked before anything is decrypted or allocated.
    if ((flags & ~kFlagEncrypted) || data.size() < header ||
        storedSize != quint64(data.size() - header) || rawSize > quint64(kMaxBodySize) ||
        rawSize > storedSize * kMaxInflateRatio + 64)
        return CellFileError::Damaged;

    const char* stored = h + header;
    QByteArray decrypted;
    if (encrypted) {
        // An empty password is never tried; the caller gets PasswordRequired instead.
        if (password.isEmpty())
            return CellFileError::PasswordRequired;
        // Rounds come from the file, so they are bounded before the key derivation runs.
        if (rounds < 1 || rounds > quint32(CellFileCipher::kMaxIterations))
            return CellFileError::Damaged;
        const char* c = h + kFixedHeader;
        const QByteArray salt(c, CellFileCipher::kSaltSize);
        const QByteArray nonce(c + CellFileCipher::kSaltSize, CellFileCipher::kNonceSize);
        const QByteArray check(c + CellFileCipher::kSaltSize + CellFileCipher::kNonceSize,
                               CellFileCipher::kCheckSize);
        const QByteArray tag(c + kCryptoHeader - CellFileCipher::kTagSize,
                             CellFileCipher::kTagSize);
        const CellFileCipher::Key key = CellFileCipher::derive(password, salt, int(rounds));
        if (key.key.isEmpty())
            return CellFileError::Damaged;
        // The stored check value separates a wrong password from a damaged body before decryption
        // is tried.
        if (key.check != check)
            return CellFileError::WrongPassword;
        // Authenticated data is the fixed header plus salt, nonce and check, the same bytes write
        // had in out when it called encrypt. Changing any header field makes decryption fail.
        const QByteArray aad(h, header - CellFileCipher::kTagSize);
        if (!CellFileCipher::decrypt(key, nonce, aad, stored, qsizetype(storedSize), tag,
                                     decrypted))
            return CellFileError::Damaged;
        stored = decrypted.constData();
    }
    QByteArray body;
    // For an encrypted file the plaintext has the same length as the stored ciphertext, so
    // storedSize applies to both.
    if (!inflateBody(stored, qsizetype(storedSize), qint64(rawSize), body))
        return CellFileError::Damaged;
    // Parsing goes into a separate book so the caller's book is untouched on failure; it is moved
    // in only after readBody and its consistency checks pass.
    CellBook loaded;
    if (!readBody(body, loaded))
        return CellFileError::Damaged;
    book = std::move(loaded);
    return CellFileError::None;
}

QByteArray CellFile::write(const CellBook& book, const QString& password)
{
    // Returns an empty array on any failure, which writeFile reports as WriteFailed.
    const QByteArray body = writeBody(book);
    QByteArray compressed;
    if (!deflateBody(body, compressed))
        return QByteArray();
    // An empty password gives a plain file with flags 0 and rounds 0.
    const bool encrypted = !password.isEmpty();
    QByteArray out;
    out.reserve(kFixedHeader + kCryptoHeader + compressed.size());
    out.append(kMagic, 8);
    putLE<quint16>(out, kFormatVersion);
    putLE<quint16>(out, encrypted ? kFlagEncrypted : 0);
    // The iteration count is stored so read derives the key with the same number of rounds.
    putLE<quint32>(out, encrypted ? CellFileCipher::kIterations : 0);
    // The uncompressed length; inflateBody must fill exactly this many bytes on read.
    putLE<quint64>(out, quint64(body.size()));
    putLE<quint64>(out, quint64(compressed.size()));
    if (!encrypted) {
        out.append(compressed);
        return out;
    }
    const QByteArray salt = CellFileCipher::randomBytes(CellFileCipher::kSaltSize);
    const QByteArray nonce = CellFileCipher::randomBytes(CellFileCipher::kNonceSize);
    if (salt.isEmpty() || nonce.isEmpty())
        return QByteArray();
    const CellFileCipher::Key key =
        CellFileCipher::derive(password, salt, CellFileCipher::kIterations);
    if (key.key.isEmpty())
        return QByteArray();
    out.append(salt);
    out.append(nonce);
    // At this point out holds the fixed header, salt, nonce and check, and it is passed whole as
    // the authenticated data before the tag is added.
    out.append(key.check);
    QByteArray cipher, tag;
    if (!CellFileCipher::encrypt(key, nonce, out, compressed, cipher, tag))
        return QByteArray();
    // The tag goes right after the check, completing the fixed-size crypto header, and the
    // ciphertext follows it.
    out.append(tag);
    out.append(cipher);
    return out;
}

CellFileError CellFile::readFile(const QString& path, const QString& password, CellBook& book,
                                 bool* protectedOut)
{
    if (protectedOut)
        *protectedOut = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CellFileError::Unreadable;
    // The size is checked before readAll, so an oversized file is rejected without loading it. The
    // bound is the largest allowed body plus both headers.
    if (file.size() > kMaxBodySize + kFixedHeader + kCryptoHeader)
        return CellFileError::Damaged;
    const QByteArray data = file.readAll();
    // A read error after a successful open counts as Unreadable, not Damaged.
    if (file.error() != QFileDevice::NoError)
        return CellFileError::Unreadable;
    return read(data, password, book, protectedOut);
}

CellFileError CellFile::writeFile(const QString& path, const CellBook& book,
                                  const QString& password, int* systemError, WholeFileBatch* batch)
{
    // systemError stays 0 unless saving fails; then it takes the writer's error code.
    if (systemError)
        *systemError = 0;
    const QByteArray data = write(book, password);
    // An empty result means serialization, compression or encryption failed.
    if (data.isEmpty())
        return CellFileError::WriteFailed;
    WholeFileWriter file(path, batch);
    if (!file.Save(data)) {
        if (systemError)
            *systemError = file.Error();
        return CellFileError::WriteFailed;
    }
    return CellFileError::None;
}
