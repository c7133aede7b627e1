/*
 * Rewrites the cell references inside a formula's text without building a tree. scanReferences()
 * finds each label or label:label pair outside quoted texts. rewrite() copies the text between
 * them and writes each reference back through Label, while shift(), translate() and bounds()
 * decide what happens to each one. Label keeps where the "$" markers stood so that write() can
 * restore them; the markers are only kept and never stop a reference from moving. shiftSpan()
 * applies one insertion or deletion to a span of indexes, and shiftKey() applies the same rule to
 * a packed cell key.
 */
#include "platform/formula/FormulaReferences.h"

#include "platform/formula/CellLabel.h"

#include <optional>

namespace {

// One label as written: where its "$" markers stand, so they survive the rewrite.
struct Label
{
    int col = 0;
    int row = 0;
    bool absCol = false;
    bool absRow = false;

    static std::optional<Label> read(QStringView text)
    {
        Label label;
        if (!CellLabel::fromLabel(text, &label.col, &label.row))
            return std::nullopt;
        // Example: $B$3 sets both flags, B$3 only absRow and $B3 only absCol. The search for the
        // row marker starts after the first character, so a column marker is not counted twice.
        label.absCol = text.startsWith(QLatin1Char('$'));
        label.absRow = text.indexOf(QLatin1Char('$'), 1) > 0;
        return label;
    }
    // Writes the label back as column letters and a 1-based row number, each "$" where it stood;
    // one marker, 8 letters, one marker and 12 digits fit in buffer.
    void write(QString& out) const
    {
        char16_t buffer[24];
        int n = 0;
        if (absCol)
            buffer[n++] = u'$';
        char16_t letters[8];
        int count = 0;
        // Columns are bijective base 26: col 0 is A and col 25 is Z, while col 27 (v 28) yields B,
        // then A, reversed below to AB.
        for (int v = col + 1; v > 0 && count < 8; v = (v - 1) / 26)
            letters[count++] = char16_t(u'A' + (v - 1) % 26);
        while (count > 0)
            buffer[n++] = letters[--count];
        if (absRow)
            buffer[n++] = u'$';
        char16_t digits[12];
        int width = 0;
        // Row 0 is written as 1; these digits also come out last first and are reversed below.
        for (unsigned v = unsigned(row) + 1; v > 0 && width < 12; v /= 10)
            digits[width++] = char16_t(u'0' + v % 10);
        while (width > 0)
            buffer[n++] = digits[--width];
        out.append(QStringView(buffer, n));
    }
    // Lets shift() move rows or columns through one code path.
    int& index(FormulaReferences::Axis axis)
    {
        return axis == FormulaReferences::Axis::Rows ? row : col;
    }
};

// Moves the span [a, b] for the change; false when none of its cells is left.
bool shiftSpan(int& a, int& b, int pos, int count)
{
    // Insertion: each end at or after pos moves, so inserting at a range's first index moves the
    // whole range and inserting inside it grows it. Example: [2, 5] with 3 inserted at 4 becomes
    // [2, 8].
    if (count > 0) {
        if (a >= pos)
            a += count;
        if (b >= pos)
            b += count;
        return true;
    }
    // Deletion of [pos, end): an end inside the deleted block snaps to the nearest surviving
    // index, the start to pos (the first cell after the block) and the end to pos - 1 (the last
    // cell before it). Example: [2, 6] losing 2 at 3 becomes [2, 4], while [3, 4] losing 2 at 3
    // gives na 3 and nb 2 and is gone.
    const int removed = -count;
    const int end = pos + removed;
    const int na = a < pos ? a : (a >= end ? a - removed : pos);
    const int nb = b < pos ? b : (b >= end ? b - removed : pos - 1);
    if (nb < na)
        return false;
    a = na;
    b = nb;
    return true;
}

// False when a label can no longer name the index (it then reads as a name).
bool nameable(int index, FormulaReferences::Axis axis)
{
    return index <
           (axis == FormulaReferences::Axis::Rows ? CellLabel::kMaxRows : CellLabel::kMaxColumns);
}

// Calls visit(start, end, first, second) for each reference of a formula's text: the span
// [start, end) it takes, its first label and, for a range, its second. Texts in quotes,
// numbers and function names are no references.
template <typename Visit>
void scanReferences(QStringView formula, Visit&& visit)
{
    qsizetype i = 0;
    const qsizetype n = formula.size();
    while (i < n) {
        const QChar c = formula[i];
        if (c == QLatin1Char('"')) {
            // A text in quotes, "" standing for one quote.
            ++i;
            // An unterminated quote runs to the end of the text.
            while (i < n) {
                if (formula[i] == QLatin1Char('"')) {
                    if (i + 1 < n && formula[i + 1] == QLatin1Char('"')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        // Operators, spaces, parentheses and other characters outside words are passed one at a
        // time.
        if (!CellLabel::isWordChar(c)) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && CellLabel::isWordChar(formula[i]))
            ++i;
        qsizetype look = i;
        // Spaces between a word and a following "(" or ":" are looked past, as the parser does.
        while (look < n && formula[look].isSpace())
            ++look;
        const std::optional<Label> first = Label::read(formula.sliced(start, i - start));
        // A number such as 1.5 or a function name followed by "(" is no reference.
        if (!first || (look < n && formula[look] == QLatin1Char('(')))
            continue;
        std::optional<Label> second;
        // A second label is taken only when it reads as one; otherwise the first label is visited
        // alone and i stays right after it.
        if (look < n && formula[look] == QLatin1Char(':')) {
            qsizetype s2 = look + 1;
            while (s2 < n && formula[s2].isSpace())
                ++s2;
            qsizetype e2 = s2;
            while (e2 < n && CellLabel::isWordChar(formula[e2]))
                ++e2;
            second = Label::read(formula.sliced(s2, e2 - s2));
            if (second)
                i = e2;
        }
        visit(start, i, *first, second);
    }
}

// Rewrites each reference with move(first, second), which moves the labels in place and
// gives false for a reference that is gone. The text is returned unchanged when no
// reference moved.
template <typename Move>
QString rewrite(QStringView formula, Move&& move)
{
    QString out;
    bool changed = false;
    qsizetype copied = 0;
    scanReferences(
        formula, [&](qsizetype start, qsizetype end, Label first, std::optional<Label> second) {
            // out stays null until the first reference, so a text without references is only
            // copied once by toString().
            if (out.isNull())
                out.reserve(formula.size() + 8);
            // copied marks the end of the last reference consumed; the text between references
            // goes over as written.
            out += formula.sliced(copied, start - copied);
            copied = end;
            const Label oldFirst = first;
            const std::optional<Label> oldSecond = second;
            // A lost reference is replaced by #REF! as a whole, both labels of a range included.
            if (!move(first, second)) {
                out += FormulaReferences::lostReference();
                changed = true;
                return;
            }
            // Any moved coordinate marks the text changed; "$" markers and the order of the
            // corners are kept.
            changed = changed || first.col != oldFirst.col || first.row != oldFirst.row ||
                      (second && (second->col != oldSecond->col || second->row != oldSecond->row));
            // Each reference is written anew, even one that did not move, so once anything
            // changes, spaces around ":" inside a reference are dropped.
            first.write(out);
            if (second) {
                out += QLatin1Char(':');
                second->write(out);
            }
        });
    // When nothing moved, the original text is given back as written and the partly built out is
    // dropped.
    if (!changed)
        return formula.toString();
    out += formula.sliced(copied);
    return out;
}

} // namespace

bool FormulaReferences::shiftKey(quint64& key, bool rowsAxis, int pos, int count)
{
    // Unpacks the key as FormulaEvaluator::key() packs it: column in the low 32 bits, row in the
    // high 32.
    int col = int(quint32(key));
    int row = int(quint32(key >> 32));
    int& at = rowsAxis ? row : col;
    // Example: deleting 2 rows at 5 removes rows 5 and 6 and moves row 7 to 5; an insertion moves
    // every index at or after pos.
    if (at >= pos) {
        if (count < 0 && at < pos - count)
            return false;
        at += count;
    }
    key = (quint64(quint32(row)) << 32) | quint32(col);
    return true;
}

QString FormulaReferences::shift(QStringView formula, Axis axis, int pos, int count, bool* reshaped)
{
    if (reshaped)
        *reshaped = false;
    if (count == 0)
        return formula.toString();
    bool lost = false;
    QString out = rewrite(formula, [&](Label& first, std::optional<Label>& second) {
        // A single reference is a span of one: it survives unless its own index was deleted, and
        // it still counts as reshaped when it moves past what a label can name.
        if (!second) {
            int a = first.index(axis);
            int b = a;
            if (!shiftSpan(a, b, pos, count)) {
                lost = true;
                return false;
            }
            if (!nameable(a, axis))
                lost = true;
            first.index(axis) = a;
            return true;
        }
        // A range: its corners may be written in any order.
        const bool swapped = second->index(axis) < first.index(axis);
        Label& low = swapped ? *second : first;
        Label& high = swapped ? first : *second;
        int a = low.index(axis);
        int b = high.index(axis);
        if (!shiftSpan(a, b, pos, count)) {
            lost = true;
            return false;
        }
        // Example: A2:A5 (rows 1 to 4) with 2 rows inserted at 3 becomes rows 1 to 6, written
        // A2:A7, and changes length, so it is reshaped.
        if (b - a != high.index(axis) - low.index(axis) || !nameable(b, axis))
            lost = true;
        low.index(axis) = a;
        high.index(axis) = b;
        return true;
    });
    if (reshaped)
        *reshaped = lost;
    return out;
}

QString FormulaReferences::translate(QStringView formula, int cols, int rows)
{
    if (cols == 0 && rows == 0)
        return formula.toString();
    // Every reference moves, "$" markers included, and none is ever lost, so no #REF! is written.
    return rewrite(formula, [&](Label& first, std::optional<Label>& second) {
        first.col += cols;
        first.row += rows;
        if (second) {
            second->col += cols;
            second->row += rows;
        }
        return true;
    });
}

FormulaReferences::Bounds FormulaReferences::bounds(QStringView formula)
{
    Bounds b;
    // Corners are added as written, in either order; Bounds::add keeps the minimum and maximum.
    scanReferences(
        formula, [&](qsizetype, qsizetype, const Label& first, const std::optional<Label>& second) {
            b.add(first.col, first.row);
            if (second)
                b.add(second->col, second->row);
        });
    return b;
}

int FormulaReferences::nameLimit(bool rowsAxis)
{
    return rowsAxis ? CellLabel::kMaxRows : CellLabel::kMaxColumns;
}
