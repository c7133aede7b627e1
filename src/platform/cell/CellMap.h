#pragma once

#include "platform/cell/Cell.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

// The stored cells of a sheet, ordered by key (row, then column). Keys live in flat arrays
// and cells in blocks of kBlockSize: a worksheet of thousands of cells is a few
// allocations, lookups are a binary search over contiguous keys, and a file's cells, which
// arrive in order, are appended without searching. A block holds cells only in its slots
// in use; a map that goes away destroys its cells and hands the bare blocks to the next map
// made on the same thread (up to a bound): one worksheet after another then reuses the same
// memory instead of faulting fresh pages in for each.
// Iteration looks like a std::map's: it->first is the key, it->second the cell.
class CellMap
{
public:
    using Key = std::uint64_t;

    struct Entry
    {
        Key first;
        const Cell& second;
    };

    class const_iterator
    {
    public:
        struct Arrow
        {
            Entry entry;
            const Entry* operator->() const { return &entry; }
        };

        const_iterator() = default;
        const_iterator(const CellMap* map, std::size_t pos) : map(map), pos(pos) {}
        Entry operator*() const { return {map->keys[pos], map->stored(map->cellIndex[pos])}; }
        Arrow operator->() const { return {**this}; }
        const_iterator& operator++()
        {
            ++pos;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++pos;
            return before;
        }
        const_iterator& operator--()
        {
            --pos;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return pos == o.pos; }

    private:
        const CellMap* map = nullptr;
        std::size_t pos = 0;
    };

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, keys.size()}; }
    // The first entry whose key is not less than key.
    const_iterator lower_bound(Key key) const { return {this, position(key)}; }
    const_iterator find(Key key) const;
    std::size_t size() const { return keys.size(); }
    bool empty() const { return keys.empty(); }

    const Cell* get(Key key) const
    {
        // Callers read several values of one cell in a row: the last position first.
        const std::size_t pos =
            lastPosition < keys.size() && keys[lastPosition] == key ? lastPosition : position(key);
        return pos < keys.size() && keys[pos] == key ? &stored(cellIndex[pos]) : nullptr;
    }
    // The cell of key, created empty when missing. The reference lasts until the next
    // insertion or erasure.
    Cell& getOrCreate(Key key);
    void erase(Key key);
    void reserve(std::size_t count);
    // Appends an empty cell whose key is greater than every key held; nullptr otherwise.
    Cell* appendInOrder(Key key);
    // Gives every cell the key fn(key) returns, dropping those for which fn gives false.
    // fn must keep the order of the keys it keeps.
    template <typename Fn>
    void rekey(Fn&& fn);

    bool operator==(const CellMap& o) const;

    CellMap() = default;
    ~CellMap();
    CellMap(const CellMap& o);
    CellMap& operator=(const CellMap& o);
    CellMap(CellMap&& o) noexcept;
    CellMap& operator=(CellMap&& o) noexcept;

    // Storage for one cell; a cell lives in it only while its slot is in use.
    struct alignas(Cell) CellSlot
    {
        std::byte bytes[sizeof(Cell)];
    };
    using Block = std::unique_ptr<CellSlot[]>;

private:
    static constexpr std::size_t kBlockSize = 128;

    Cell& stored(std::size_t j)
    {
        return *std::launder(reinterpret_cast<Cell*>(&blocks[j / kBlockSize][j % kBlockSize]));
    }
    const Cell& stored(std::size_t j) const
    {
        return *std::launder(
            reinterpret_cast<const Cell*>(&blocks[j / kBlockSize][j % kBlockSize]));
    }
    Cell& pushStored();
    void popStored();
    std::size_t position(Key key) const;
    // The start of each row's keys, built once a map that stopped changing is read often.
    std::size_t indexedPosition(Key key) const;
    void buildRowIndex() const;
    void keysChanged()
    {
        rowStarts.clear();
        lookupsSinceChange = 0;
    }
    // Frees the storage slots of cells whose keys are gone.
    void dropSlots(std::vector<std::uint32_t> freed);
    // Empties the map, handing its blocks back for reuse.
    void release() noexcept;

    std::vector<Key> keys;                // sorted
    std::vector<std::uint32_t> cellIndex; // keys[i]'s cell is stored(cellIndex[i])
    std::vector<Block> blocks;            // cells in no particular order
    std::size_t storeSize = 0;            // slots in use, each holding a cell
    std::vector<Key> storeKeys;           // the key of store[j]
    // Lookups update the caches below, so a map is read by one thread at a time.
    // The position of the last lookup: callers read several values of one cell in a row.
    mutable std::size_t lastPosition = 0;
    // rowStarts[r] is the position of the first key of row r or after (the row is the high
    // half of a key), up to the row after the last; empty while not built.
    mutable std::vector<std::uint32_t> rowStarts;
    mutable std::size_t lookupsSinceChange = 0;
};

template <typename Fn>
void CellMap::rekey(Fn&& fn)
{
    // Cells stay where they are stored; only their keys change.
    std::vector<Key> newKeys;
    std::vector<std::uint32_t> newCellIndex;
    std::vector<std::uint32_t> dropped;
    newKeys.reserve(keys.size());
    newCellIndex.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Key moved;
        if (fn(keys[i], moved)) {
            newKeys.push_back(moved);
            newCellIndex.push_back(cellIndex[i]);
            storeKeys[cellIndex[i]] = moved;
        } else {
            dropped.push_back(cellIndex[i]);
        }
    }
    keys = std::move(newKeys);
    cellIndex = std::move(newCellIndex);
    lastPosition = 0;
    keysChanged();
    if (!dropped.empty())
        dropSlots(std::move(dropped));
}
