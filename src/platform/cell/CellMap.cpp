#include "platform/cell/CellMap.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Bare blocks left by maps of this thread. Per thread, so no lock; bounded so that an idle
// thread keeps a few megabytes at most.
class BlockStock
{
public:
    static constexpr std::size_t kMaxBlocks = 256;

    BlockStock() { blocks.reserve(kMaxBlocks); }
    ~BlockStock();

    CellMap::Block take(std::size_t size);
    void give(CellMap::Block b) noexcept;

private:
    std::vector<CellMap::Block> blocks;
};

thread_local BlockStock stock;
// Set once the thread's stock is gone: maps that outlive it free their blocks.
thread_local bool stockGone = false;

BlockStock::~BlockStock()
{
    stockGone = true;
}

CellMap::Block BlockStock::take(std::size_t size)
{
    if (blocks.empty())
        return std::make_unique_for_overwrite<CellMap::CellSlot[]>(size);
    CellMap::Block b = std::move(blocks.back());
    blocks.pop_back();
    return b;
}

void BlockStock::give(CellMap::Block b) noexcept
{
    if (blocks.size() < kMaxBlocks)
        blocks.push_back(std::move(b));
}

CellMap::Block takeBlock(std::size_t size)
{
    return stockGone ? std::make_unique_for_overwrite<CellMap::CellSlot[]>(size) : stock.take(size);
}

void giveBlock(CellMap::Block b) noexcept
{
    if (!stockGone)
        stock.give(std::move(b));
}

} // namespace

CellMap::~CellMap()
{
    release();
}

CellMap::CellMap(CellMap&& o) noexcept
    : keys(std::move(o.keys)), cellIndex(std::move(o.cellIndex)), blocks(std::move(o.blocks)),
      storeSize(std::exchange(o.storeSize, 0)), storeKeys(std::move(o.storeKeys)),
      lastPosition(std::exchange(o.lastPosition, 0))
{
    o.keysChanged();
}

CellMap& CellMap::operator=(CellMap&& o) noexcept
{
    if (this != &o) {
        release();
        keys = std::move(o.keys);
        cellIndex = std::move(o.cellIndex);
        blocks = std::move(o.blocks);
        storeSize = std::exchange(o.storeSize, 0);
        storeKeys = std::move(o.storeKeys);
        lastPosition = std::exchange(o.lastPosition, 0);
        keysChanged();
        o.keysChanged();
    }
    return *this;
}

void CellMap::release() noexcept
{
    for (std::size_t j = 0; j < storeSize; ++j)
        std::destroy_at(&stored(j));
    for (Block& b : blocks)
        giveBlock(std::move(b));
    blocks.clear();
    storeSize = 0;
    keys.clear();
    cellIndex.clear();
    storeKeys.clear();
    lastPosition = 0;
    keysChanged();
}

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
        blocks.push_back(takeBlock(kBlockSize));
    CellSlot& slot = blocks[storeSize / kBlockSize][storeSize % kBlockSize];
    // Every member has its default, so default-initialising gives the empty cell without
    // clearing the slot first.
    Cell* cell = ::new (static_cast<void*>(&slot)) Cell;
    ++storeSize;
    return *cell;
}

void CellMap::popStored()
{
    std::destroy_at(&stored(--storeSize));
    // Keep one spare block so that a cell added and removed again does not churn.
    if (blocks.size() > storeSize / kBlockSize + 2) {
        giveBlock(std::move(blocks.back()));
        blocks.pop_back();
    }
}

std::size_t CellMap::position(Key key) const
{
    if (lastPosition < keys.size() && keys[lastPosition] == key)
        return lastPosition;
    if (rowStarts.empty() && keys.size() >= 64 && ++lookupsSinceChange > keys.size() / 8)
        buildRowIndex();
    if (!rowStarts.empty())
        return lastPosition = indexedPosition(key);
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

void CellMap::buildRowIndex() const
{
    const std::size_t rows = std::size_t(keys.back() >> 32) + 1;
    // A sheet with far more rows than cells keeps searching instead.
    if (rows > keys.size() * 4) {
        lookupsSinceChange = 0;
        return;
    }
    rowStarts.assign(rows + 1, std::uint32_t(keys.size()));
    for (std::size_t i = keys.size(); i-- > 0;)
        rowStarts[std::size_t(keys[i] >> 32)] = std::uint32_t(i);
    // Rows without keys start where the next row does.
    for (std::size_t r = rows; r-- > 0;)
        rowStarts[r] = std::min(rowStarts[r], rowStarts[r + 1]);
}

std::size_t CellMap::indexedPosition(Key key) const
{
    const std::size_t row = std::size_t(key >> 32);
    if (row + 1 >= rowStarts.size())
        return keys.size();
    const std::size_t first = rowStarts[row];
    const std::size_t last = rowStarts[row + 1];
    // A row holding every column up to col has the key at its column's place.
    const std::size_t col = std::size_t(std::uint32_t(key));
    if (col < last - first && keys[first + col] == key)
        return first + col;
    return std::size_t(std::lower_bound(keys.begin() + std::ptrdiff_t(first),
                                        keys.begin() + std::ptrdiff_t(last), key) -
                       keys.begin());
}

CellMap::const_iterator CellMap::find(Key key) const
{
    const std::size_t pos = position(key);
    return pos < keys.size() && keys[pos] == key ? const_iterator(this, pos) : end();
}

Cell& CellMap::getOrCreate(Key key)
{
    const std::size_t pos = position(key);
    if (pos < keys.size() && keys[pos] == key)
        return stored(cellIndex[pos]);
    keys.insert(keys.begin() + std::ptrdiff_t(pos), key);
    keysChanged();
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
    keysChanged();
    cellIndex.erase(cellIndex.begin() + std::ptrdiff_t(pos));
    dropSlots({slot});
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
    keysChanged();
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
