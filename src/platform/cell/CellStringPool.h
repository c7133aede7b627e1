#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// Short strings read from one file, so that equal ones share a single copy: a "合格" in
// hundreds of cells or the same note down a column is then one allocation, not one per
// cell. The copies are implicitly shared QStrings: a cell that changes its text detaches
// from the others, which keep theirs.
class CellStringPool
{
public:
    // Strings longer than this are rarely repeated; they are never pooled.
    static constexpr int kMaxPooledLength = 64;

    // The string of the n UTF-16 code units at units (little-endian, any alignment).
    QString take(const char* units, int n);
    // The same without pooling.
    static QString decode(const char* units, int n);

private:
    static std::uint64_t hashOf(const char* bytes, std::size_t size);
    void grow();

    // Open addressing over texts: a slot is 0 when free, else the high half of its text's
    // hash above the text's index plus one. Probing reads these compact slots and looks at
    // a text only when the hash matches.
    std::vector<std::uint64_t> table;
    std::vector<QString> texts;
};
