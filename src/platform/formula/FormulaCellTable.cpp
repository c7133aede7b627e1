/*
 * Keeps the value and read block of each formula cell. Keys are sorted in a vector with a parallel
 * entries vector and a live flag per slot. put() appends a key above the largest in place and
 * parks any other new key in staged, so it never inserts into the middle of the arrays. remove()
 * only clears a flag. settle() merges staged in and drops dead slots, and shift() works on settled
 * arrays only.
 */
#include "platform/formula/FormulaCellTable.h"

#include "platform/formula/FormulaReferences.h"

#include <algorithm>
#include <utility>

namespace {

// Moves an index for the change; false for a removed one.
bool shiftIndex(int& at, int pos, int count)
{
    // Removed span is pos..pos-count-1. With pos 3 and count -2, indices 3 and 4 go, and 5 becomes
    // 3.
    if (at < pos)
        return true;
    if (count < 0 && at < pos - count)
        return false;
    at += count;
    return true;
}

} // namespace

void FormulaCellTable::Reads::add(int c1, int r1, int c2, int r2)
{
    // An empty block is replaced rather than merged, or its default 0..-1 would stretch the result
    // to column and row 0.
    if (col2 < col1) {
        *this = {c1, r1, c2, r2};
        return;
    }
    col1 = std::min(col1, c1);
    row1 = std::min(row1, r1);
    col2 = std::max(col2, c2);
    row2 = std::max(row2, r2);
}

std::ptrdiff_t FormulaCellTable::position(quint64 key) const
{
    // Finds dead slots too, so callers check live themselves.
    const auto it = std::lower_bound(keys.begin(), keys.end(), key);
    return it != keys.end() && *it == key ? it - keys.begin() : -1;
}

const FormulaValue* FormulaCellTable::value(quint64 key) const
{
    // A dead settled slot falls through to staged.
    if (const std::ptrdiff_t i = position(key); i >= 0 && live[std::size_t(i)])
        return &entries[std::size_t(i)].value;
    const auto found = staged.constFind(key);
    return found == staged.constEnd() ? nullptr : &found->value;
}

void FormulaCellTable::put(quint64 key, const FormulaValue& value, const Reads& reads)
{
    // An existing slot is reused, even a removed one, which comes back to life and counts again.
    if (const std::ptrdiff_t i = position(key); i >= 0) {
        const auto at = std::size_t(i);
        entries[at] = {value, reads};
        if (!live[at]) {
            live[at] = 1;
            ++liveCount;
        }
        return;
    }
    // Appending past the largest key keeps the arrays sorted. A key that is not the largest waits
    // in staged, so a key is never in both places.
    if (keys.empty() || key > keys.back()) {
        keys.push_back(key);
        entries.push_back({value, reads});
        live.push_back(1);
        ++liveCount;
        return;
    }
    if (!staged.contains(key))
        ++liveCount;
    staged.insert(key, {value, reads});
}

void FormulaCellTable::remove(quint64 key)
{
    if (const std::ptrdiff_t i = position(key); i >= 0 && live[std::size_t(i)]) {
        live[std::size_t(i)] = 0;
        --liveCount;
    }
    if (staged.remove(key))
        --liveCount;
}

void FormulaCellTable::clear()
{
    keys.clear();
    entries.clear();
    live.clear();
    staged.clear();
    liveCount = 0;
}

void FormulaCellTable::settle()
{
    // Nothing staged and no dead slot means the arrays are already settled.
    if (staged.isEmpty() && liveCount == keys.size())
        return;
    std::vector<quint64> extra;
    extra.reserve(std::size_t(staged.size()));
    for (auto it = staged.cbegin(); it != staged.cend(); ++it)
        extra.push_back(it.key());
    std::sort(extra.begin(), extra.end());
    std::vector<quint64> mergedKeys;
    std::vector<Entry> merged;
    mergedKeys.reserve(liveCount);
    merged.reserve(liveCount);
    std::size_t i = 0;
    auto next = extra.begin();
    // Merges two sorted sequences, keys without their dead slots and the sorted staged keys, into
    // one.
    while (i < keys.size() || next != extra.end()) {
        if (i < keys.size() && !live[i]) {
            ++i;
            continue;
        }
        if (next == extra.end() || (i < keys.size() && keys[i] < *next)) {
            mergedKeys.push_back(keys[i]);
            merged.push_back(std::move(entries[i]));
            ++i;
        } else {
            mergedKeys.push_back(*next);
            merged.push_back(std::move(staged[*next]));
            ++next;
        }
    }
    keys = std::move(mergedKeys);
    entries = std::move(merged);
    live.assign(keys.size(), 1);
    staged.clear();
    liveCount = keys.size();
}

void FormulaCellTable::shift(bool rowsAxis, int pos, int count)
{
    if (count == 0)
        return;
    // Settling first leaves only live, sorted slots, so compaction walks keys alone.
    settle();
    // Keys keep their order: cells move together along one axis.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        quint64 key = keys[i];
        if (!FormulaReferences::shiftKey(key, rowsAxis, pos, count))
            continue;
        // A formula that keeps its value reads the same cells, moved: the ends of what it
        // reads lie outside a removed span (else it was rewritten as reshaped and is
        // calculated again).
        Reads& r = entries[i].reads;
        int& first = rowsAxis ? r.row1 : r.col1;
        int& last = rowsAxis ? r.row2 : r.col2;
        // An end inside the removed span is clamped to the nearest cell left. When rows 2..6 are
        // read and rows 5..7 are removed (pos 5, count -3), first stays 2 and last becomes 4.
        if (!shiftIndex(first, pos, count))
            first = pos;
        if (!shiftIndex(last, pos, count))
            last = pos - 1;
        // Compacts in place; surviving keys keep their relative order.
        keys[kept] = key;
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    keys.resize(kept);
    entries.resize(kept);
    // Every slot left is live.
    live.assign(kept, 1);
    liveCount = kept;
}
