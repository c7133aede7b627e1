#include "platform/cell/CellMap.h"

#include <algorithm>

std::size_t CellMap::position(Key key) const
{
    if (lastPosition < keys.size() && keys[lastPosition] == key)
        return lastPosition;
    lastPosition = std::size_t(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
    return lastPosition;
}

CellMap::const_iterator CellMap::find(Key key) const
{
    const std::size_t pos = position(key);
    return pos < keys.size() && keys[pos] == key ? const_iterator(this, pos) : end();
}

const Cell* CellMap::get(Key key) const
{
    const std::size_t pos = position(key);
    return pos < keys.size() && keys[pos] == key ? &store[cellIndex[pos]] : nullptr;
}

Cell& CellMap::getOrCreate(Key key)
{
    const std::size_t pos = position(key);
    if (pos < keys.size() && keys[pos] == key)
        return store[cellIndex[pos]];
    keys.insert(keys.begin() + std::ptrdiff_t(pos), key);
    cellIndex.insert(cellIndex.begin() + std::ptrdiff_t(pos), std::uint32_t(store.size()));
    storeKeys.push_back(key);
    return store.emplace_back();
}

void CellMap::erase(Key key)
{
    const std::size_t pos = position(key);
    if (pos >= keys.size() || keys[pos] != key)
        return;
    const std::uint32_t slot = cellIndex[pos];
    keys.erase(keys.begin() + std::ptrdiff_t(pos));
    cellIndex.erase(cellIndex.begin() + std::ptrdiff_t(pos));
    // Fill the hole with the last stored cell.
    const std::uint32_t last = std::uint32_t(store.size() - 1);
    if (slot != last) {
        store[slot] = std::move(store[last]);
        storeKeys[slot] = storeKeys[last];
        cellIndex[position(storeKeys[slot])] = slot;
    }
    store.pop_back();
    storeKeys.pop_back();
}

void CellMap::reserve(std::size_t count)
{
    keys.reserve(count);
    cellIndex.reserve(count);
    store.reserve(count);
    storeKeys.reserve(count);
}

bool CellMap::appendInOrder(Key key, Cell&& cell)
{
    if (!keys.empty() && key <= keys.back())
        return false;
    keys.push_back(key);
    cellIndex.push_back(std::uint32_t(store.size()));
    storeKeys.push_back(key);
    store.push_back(std::move(cell));
    return true;
}

void CellMap::compact()
{
    // Store the kept cells in key order again; dropped ones go.
    std::vector<Cell> kept;
    kept.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        kept.push_back(std::move(store[cellIndex[i]]));
        cellIndex[i] = std::uint32_t(i);
    }
    store = std::move(kept);
    storeKeys = keys;
}

bool CellMap::operator==(const CellMap& o) const
{
    if (keys != o.keys)
        return false;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!(store[cellIndex[i]] == o.store[o.cellIndex[i]]))
            return false;
    return true;
}
