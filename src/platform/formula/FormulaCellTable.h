#pragma once

#include "platform/formula/FormulaValue.h"

#include <QHash>

#include <cstddef>
#include <vector>

// What the formula engine keeps of each formula cell between calculations, by cell key
// (row << 32 | column): its value and the block of cells it reads. Keys are kept sorted in
// flat arrays, so rows or columns inserted or removed move every entry in one pass without
// rebuilding anything. Entries put during a calculation wait aside until settle().
class FormulaCellTable
{
public:
    // The cells a formula reads lie inside col1..col2, row1..row2 (empty when col2 < col1).
    struct Reads
    {
        int col1 = 0;
        int row1 = 0;
        int col2 = -1;
        int row2 = -1;
        bool meets(const Reads& o) const
        {
            return col2 >= col1 && o.col2 >= o.col1 && col1 <= o.col2 && o.col1 <= col2 &&
                   row1 <= o.row2 && o.row1 <= row2;
        }
        void add(int c1, int r1, int c2, int r2);
    };
    struct Entry
    {
        FormulaValue value;
        Reads reads;
    };

    // Entries held, those put since the last settle() included.
    std::size_t size() const { return liveCount; }
    bool contains(quint64 key) const { return value(key) != nullptr; }
    const FormulaValue* value(quint64 key) const;
    void put(quint64 key, const FormulaValue& value, const Reads& reads);
    void remove(quint64 key);
    void clear();
    // Removes the entries whose key keep() refuses.
    template <typename Keep>
    void keepIf(Keep keep)
    {
        settle();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (live[i] && !keep(keys[i])) {
                live[i] = 0;
                --liveCount;
            }
        }
    }
    // Takes in what put() set aside and drops removed entries.
    void settle();
    // The settled entries, in key order; removed ones are skipped by live().
    std::size_t settledSize() const { return keys.size(); }
    bool liveAt(std::size_t i) const { return live[i] != 0; }
    quint64 keyAt(std::size_t i) const { return keys[i]; }
    const Reads& readsAt(std::size_t i) const { return entries[i].reads; }

    // Rows (rowsAxis) or columns inserted (count > 0) or removed (count < 0) at pos: entries
    // move with their cells and those of removed cells go; what each reads moves along,
    // its ends clamped to what is left.
    void shift(bool rowsAxis, int pos, int count);

private:
    std::ptrdiff_t position(quint64 key) const;

    std::vector<quint64> keys;
    std::vector<Entry> entries;
    std::vector<char> live;
    QHash<quint64, Entry> staged;
    std::size_t liveCount = 0;
};
