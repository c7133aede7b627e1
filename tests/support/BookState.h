/*
 * Turns a CellBook into comparable text for tests. bookState writes one line per saved part, sheet
 * by sheet and then per picture. sameState compares two such lists and reports the first lines
 * where they part. sameBook checks the same fields directly without building strings, but compares
 * pictures byte for byte. Notes can be compared as sets of lines (noteLineSet), so reordering or
 * blank lines inside a note do not count as a change.
 */
#pragma once

#include "platform/cell/CellBook.h"
#include "platform/cell/CellSheet.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The lines of a note in order, for comparing notes read by name.
inline QStringList noteLineSet(const QString& note)
{
    // A run of CR and LF counts as one break and empty pieces are dropped. "b\r\n\r\na" and "a\nb"
    // both give {a, b} after sorting, so line order and blank lines do not matter.
    QStringList lines =
        note.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

// Everything a document shows and saves of its sheets, one line per part, to compare
// exactly and to show where two states differ: sizes, merges, breaks, diagonals, labels,
// view options (unless left out) and every stored cell with all of its parts. The palette
// only grows and is left out; cells refer to it by index. With lineSets, a note counts as
// the set of its lines, read by name in any order.
inline QStringList bookState(const CellBook& book, bool withView = true, bool lineSets = false)
{
    const auto noteOf = [lineSets](const QString& note) {
        // The sorted lines are joined by the literal characters backslash, r, backslash, n, not by
        // real line breaks, so each cell still fits on one line of the state.
        return lineSets ? noteLineSet(note).join(QStringLiteral("\\r\\n")) : note;
    };
    QStringList lines;
    // Uses 12 significant digits in 'g' form, so 1.0 prints "1" and 0.1+0.2 prints "0.3". Floating
    // noise past the 12th digit does not make two states differ.
    const auto number = [](double v) { return QString::number(v, 'g', 12); };
    for (size_t s = 0; s < book.sheets.size(); ++s) {
        const CellSheet& sheet = book.sheets[s];
        // Every line of a sheet starts with its index and a bar, for example "0|". Identical parts
        // on different sheets stay distinct, and a difference shows which sheet it is in.
        const QString at = QStringLiteral("%1|").arg(s);
        lines << at + QStringLiteral("sheet %1 %2x%3")
                          .arg(sheet.label)
                          .arg(sheet.cols)
                          .arg(sheet.rows);
        // The four label and grid flags are written back to back with no separator, followed by
        // the scale.
        if (withView)
            lines << at + QStringLiteral("view %1%2%3%4 %5")
                              .arg(sheet.showTopLabel)
                              .arg(sheet.showSideLabel)
                              .arg(sheet.showSheetLabel)
                              .arg(sheet.showGridLine)
                              .arg(number(sheet.screenScale));
        // Widths and heights come out in the order the sheet returns them. A difference in that
        // order shows up as a difference in the state.
        for (const auto& [col, width] : sheet.colWidths())
            lines << at + QStringLiteral("width %1 %2").arg(col).arg(width);
        for (const auto& [row, height] : sheet.rowHeights())
            lines << at + QStringLiteral("height %1 %2").arg(row).arg(height);
        for (int row : sheet.rowBreaks)
            lines << at + QStringLiteral("rowbreak %1").arg(row);
        for (int col : sheet.colBreaks)
            lines << at + QStringLiteral("colbreak %1").arg(col);
        for (const CellRange& m : sheet.merges())
            lines << at + QStringLiteral("merge %1,%2-%3,%4")
                              .arg(m.col1)
                              .arg(m.row1)
                              .arg(m.col2)
                              .arg(m.row2);
        for (const CellDiagonal& d : sheet.diagonals)
            lines << at + QStringLiteral("diagonal %1,%2-%3,%4 %5 %6 %7")
                              .arg(d.range.col1)
                              .arg(d.range.row1)
                              .arg(d.range.col2)
                              .arg(d.range.row2)
                              .arg(d.kind)
                              .arg(d.style)
                              .arg(d.color);
        // Cells come in the order cells() walks them. The key is split by colOf and rowOf into the
        // column and row that head the line.
        for (const auto& entry : sheet.cells()) {
            const Cell& c = entry.second;
            const CellStyle& st = c.style;
            QString borders;
            // Each border adds "style/color," with a trailing comma, so the string keeps one slot
            // per border in the order the style holds them.
            for (const CellBorderLine& b : st.borders)
                borders += QStringLiteral("%1/%2,").arg(b.style).arg(b.color);
            // The three strings fill %3, %4 and %5 in one call. The placeholders run past %9, up
            // to %21.
            lines << at + QStringLiteral("cell %1,%2 text[%3] note[%4] drop[%5] style %6 %7 %8 %9 "
                                         "%10 %11 %12 %13 %14 %15 %16 %17 image %18 %19 %20 %21")
                              .arg(CellSheet::colOf(entry.first))
                              .arg(CellSheet::rowOf(entry.first))
                              .arg(c.text, noteOf(c.note), c.dropItems)
                              .arg(st.input)
                              .arg(st.type)
                              .arg(st.font)
                              .arg(number(st.fontSize))
                              .arg(st.fontStyle)
                              .arg(st.textColor)
                              .arg(st.backColor)
                              .arg(st.align)
                              .arg(st.textStyle)
                              .arg(st.orientation)
                              .arg(borders)
                              .arg(st.printHide)
                              .arg(c.image.index)
                              .arg(c.image.style)
                              .arg(c.image.horizontal)
                              .arg(c.image.vertical);
        }
    }
    // Pictures belong to the book, so their lines carry no sheet prefix. Bytes are shown by size
    // and qHash only, to keep lines short, so two pictures with equal size and hash read as the
    // same here.
    for (size_t p = 0; p < book.pictures.size(); ++p)
        lines << QStringLiteral("picture %1 %2 %3 %4")
                     .arg(p)
                     .arg(book.pictures[p].suffix)
                     .arg(book.pictures[p].data.size())
                     .arg(qHash(book.pictures[p].data));
    return lines;
}

// Whether two states hold the same as bookState(a, true, true) == bookState(b, true, true)
// tells, without writing them out.
inline bool sameBook(const CellBook& a, const CellBook& b)
{
    // Pictures are compared whole with ==, which is stricter than the size and hash that bookState
    // writes.
    if (a.sheets.size() != b.sheets.size() || a.pictures != b.pictures)
        return false;
    // Exact note equality short-circuits first. Only notes that differ are split and compared as
    // sorted line sets.
    const auto sameCell = [](const Cell& x, const Cell& y) {
        return x.text == y.text && x.dropItems == y.dropItems && x.style == y.style &&
               x.image == y.image &&
               (x.note == y.note || noteLineSet(x.note) == noteLineSet(y.note));
    };
    for (size_t s = 0; s < a.sheets.size(); ++s) {
        const CellSheet& x = a.sheets[s];
        const CellSheet& y = b.sheets[s];
        // The cell count is checked here because the loop below advances j only as far as x's
        // cells go. Without it, extra cells in y would go unseen.
        if (x.label != y.label || x.cols != y.cols || x.rows != y.rows ||
            x.showTopLabel != y.showTopLabel || x.showSideLabel != y.showSideLabel ||
            x.showSheetLabel != y.showSheetLabel || x.showGridLine != y.showGridLine ||
            x.screenScale != y.screenScale || x.colWidths() != y.colWidths() ||
            x.rowHeights() != y.rowHeights() || x.rowBreaks != y.rowBreaks ||
            x.colBreaks != y.colBreaks || x.merges() != y.merges() || x.diagonals != y.diagonals ||
            x.cells().size() != y.cells().size())
            return false;
        // The two maps are walked in step, which relies on both yielding keys in the same order.
        // Equal keys must then pair up position by position.
        for (auto i = x.cells().begin(), j = y.cells().begin(); i != x.cells().end(); ++i, ++j)
            if (i->first != j->first || !sameCell(i->second, j->second))
                return false;
    }
    return true;
}

// Equal, or the first lines where the two differ.
inline testing::AssertionResult sameState(const QStringList& actual, const QStringList& expected)
{
    // On a mismatch, i stops at the first differing index. With 10 actual lines equal to the first
    // 10 of 11 expected ones, i is 10.
    if (actual == expected)
        return testing::AssertionSuccess();
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    auto failure = testing::AssertionFailure();
    failure << actual.size() << " lines, expected " << expected.size();
    // Four rows from the first difference are shown. A side that has run out prints "(end)", so a
    // missing or extra tail is visible.
    for (qsizetype k = i; k < i + 4; ++k) {
        failure << "\n  actual:   " << (k < actual.size() ? actual[k].toStdString() : "(end)");
        failure << "\n  expected: " << (k < expected.size() ? expected[k].toStdString() : "(end)");
    }
    return failure;
}
