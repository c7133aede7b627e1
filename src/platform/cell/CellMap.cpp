#include "platform/cell/CellMap.h"

#include <algorithm>
#include <functional>

CellMap::CellMap(const CellMap& o) : keys(o.keys), cellIndex(o.cellIndex), storeKeys(o.storeKeys)
{
    for (std::size_t j = 0; j < o.storeSize; ++j)
        pushStored() = o.stored(j);
}

CellMap& CellMap::operator=(const CellMap& o)
{
    if (this != &o) {
        CellMap copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Cell& CellMap::pushStored()
{
    if (storeSize == blocks.size() * kBlockSize)
        blocks.push_back(std::make_unique<Cell[]>(kBlockSize));
    return stored(storeSize++);
}

void CellMap::popStored()
{
    stored(--storeSize) = Cell();
    // Keep one spare block so that a cell added and removed again does not churn.
    if (blocks.size() > storeSize / kBlockSize + 2)
        blocks.pop_back();
}

std::size_t CellMap::position(Key key) const
{
    if (lastPosition < keys.size() && keys[lastPosition] == key)
        return lastPosition;
    // Branch-free lower bound: the keys are small and hot, so the search is bound by
    // mispredicted branches, not memory.
    const Key* base = keys.data();
    std::size_t n = keys.size();
    if (n == 0)
        return lastPosition = 0;
    while (n > 1) {
        const std::size_t half = n / 2;
        base = base[half] < key ? base + half : base;
        n -= half;
    }
    lastPosition = std::size_t(base - keys.data()) + (*base < key ? 1 : 0);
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
    return pos < keys.size() && keys[pos] == key ? &stored(cellIndex[pos]) : nullptr;
}

Cell& CellMap::getOrCreate(Key key)
{
    const std::size_t pos = position(key);
    if (pos < keys.size() && keys[pos] == key)
        return stored(cellIndex[pos]);
    keys.insert(keys.begin() + std::ptrdiff_t(pos), key);
    cellIndex.insert(cellIndex.begin() + std::ptrdiff_t(pos), std::uint32_t(storeSize));
    storeKeys.push_back(key);
    return pushStored();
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
    const std::uint32_t last = std::uint32_t(storeSize - 1);
    if (slot != last) {
        stored(slot) = std::move(stored(last));
        storeKeys[slot] = storeKeys[last];
        cellIndex[position(storeKeys[slot])] = slot;
    }
    popStored();
    storeKeys.pop_back();
}

void CellMap::reserve(std::size_t count)
{
    keys.reserve(count);
    cellIndex.reserve(count);
    storeKeys.reserve(count);
    blocks.reserve((count + kBlockSize - 1) / kBlockSize);
}

Cell* CellMap::appendInOrder(Key key)
{
    if (!keys.empty() && key <= keys.back())
        return nullptr;
    keys.push_back(key);
    cellIndex.push_back(std::uint32_t(storeSize));
    storeKeys.push_back(key);
    return &pushStored();
}

void CellMap::dropSlots(std::vector<std::uint32_t> freed)
{
    // Highest first: the last stored cell is then never one still to be dropped.
    std::sort(freed.begin(), freed.end(), std::greater<>());
    for (const std::uint32_t slot : freed) {
        const std::uint32_t last = std::uint32_t(storeSize - 1);
        if (slot != last) {
            stored(slot) = std::move(stored(last));
            storeKeys[slot] = storeKeys[last];
            cellIndex[position(storeKeys[slot])] = slot;
        }
        popStored();
        storeKeys.pop_back();
    }
}

bool CellMap::operator==(const CellMap& o) const
{
    if (keys != o.keys)
        return false;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!(stored(cellIndex[i]) == o.stored(o.cellIndex[i])))
            return false;
    return true;
}
