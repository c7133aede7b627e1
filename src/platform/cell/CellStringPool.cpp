#include "platform/cell/CellStringPool.h"

#include <QSysInfo>
#include <QtEndian>

#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kFirstSlots = 512;
constexpr std::size_t kMaxSlots = 16384;
// A lookup gives up after this many occupied table, so colliding strings in a hostile file
// cost a bounded search each; such a string is simply not shared.
constexpr std::size_t kMaxProbes = 16;

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ULL;
    h ^= h >> 32;
    return h;
}

} // namespace

QString CellStringPool::decode(const char* units, int n)
{
    if (n <= 0)
        return QString();
    QString s(n, Qt::Uninitialized);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(s.data(), units, std::size_t(n) * 2);
    } else {
        char16_t* out = reinterpret_cast<char16_t*>(s.data());
        for (int i = 0; i < n; ++i)
            out[i] = qFromLittleEndian<quint16>(units + 2 * i);
    }
    return s;
}

std::uint64_t CellStringPool::hashOf(const char* bytes, std::size_t size)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ size;
    auto word = [&](std::size_t at) {
        std::uint64_t w;
        std::memcpy(&w, bytes + at, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdULL;
        h ^= h >> 29;
    };
    if (size >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8)
            word(i);
        // The last, partly read word again, overlapping the one before.
        if (i < size)
            word(size - 8);
    } else {
        // Two, four or six bytes.
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < size; i += 2) {
            std::uint16_t unit;
            std::memcpy(&unit, bytes + i, 2);
            w = (w << 16) | unit;
        }
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ULL;
    }
    return mix(h);
}

QString CellStringPool::take(const char* units, int n)
{
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return decode(units, n);
    if (n <= 0 || n > kMaxPooledLength)
        return decode(units, n);
    if (table.empty())
        table.resize(kFirstSlots);
    else if (texts.size() * 2 >= table.size() && table.size() < kMaxSlots)
        grow();
    const std::size_t bytes = std::size_t(n) * 2;
    const std::uint64_t hash = hashOf(units, bytes);
    const std::uint64_t high = hash & 0xffffffff00000000ULL;
    const std::size_t mask = table.size() - 1;
    std::size_t i = std::size_t(hash) & mask;
    for (std::size_t probe = 0; probe < kMaxProbes; ++probe, i = (i + 1) & mask) {
        const std::uint64_t slot = table[i];
        if (slot == 0) {
            // A full pool keeps what it has and pools nothing more.
            if (texts.size() * 2 >= table.size())
                break;
            texts.push_back(decode(units, n));
            table[i] = high | texts.size();
            return texts.back();
        }
        if ((slot & 0xffffffff00000000ULL) == high) {
            const QString& text = texts[std::size_t(std::uint32_t(slot)) - 1];
            if (text.size() == n && std::memcmp(text.constData(), units, bytes) == 0)
                return text;
        }
    }
    return decode(units, n);
}

void CellStringPool::grow()
{
    // Slots keep only the high half of a hash: the low half, which places them, is taken
    // again from the text.
    std::vector<std::uint64_t> old =
        std::exchange(table, std::vector<std::uint64_t>(table.size() * 2));
    const std::size_t mask = table.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0)
            continue;
        const QString& text = texts[std::size_t(std::uint32_t(slot)) - 1];
        std::size_t i = std::size_t(hashOf(reinterpret_cast<const char*>(text.constData()),
                                           std::size_t(text.size()) * 2)) &
                        mask;
        while (table[i] != 0)
            i = (i + 1) & mask;
        table[i] = slot;
    }
}
