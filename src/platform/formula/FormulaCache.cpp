#include "platform/formula/FormulaCache.h"

#include "platform/formula/FormulaEvaluator.h"
#include "platform/formula/FormulaNode.h"
#include "platform/formula/FormulaParser.h"
#include "platform/formula/FormulaReferences.h"

#include <algorithm>

namespace {

// Past this many changed cells a full calculation is cheaper than finding their readers.
constexpr size_t maxChanged = 4096;

void scan(const FormulaNode& node, FormulaCache::Reads* reads, bool* hasName)
{
    switch (node.kind) {
    case FormulaNode::Kind::Reference:
        reads->add(node.col1, node.row1, node.col1, node.row1);
        break;
    case FormulaNode::Kind::Range:
        reads->add(node.col1, node.row1, node.col2, node.row2);
        break;
    case FormulaNode::Kind::Name:
        *hasName = true;
        break;
    default:
        break;
    }
    for (const FormulaNode& child : node.children)
        scan(child, reads, hasName);
}

// Moves an index for the change; false for a removed one.
bool shiftIndex(int& at, int pos, int count)
{
    if (at < pos)
        return true;
    if (count < 0 && at < pos - count)
        return false;
    at += count;
    return true;
}

// Moves the keys of hash for the change; keys of removed cells go.
template <typename T>
void shiftKeys(QHash<quint64, T>& hash, bool rowsAxis, int pos, int count)
{
    QHash<quint64, T> moved;
    moved.reserve(hash.size());
    for (auto it = hash.begin(); it != hash.end(); ++it) {
        quint64 key = it.key();
        if (FormulaReferences::shiftKey(key, rowsAxis, pos, count))
            moved.insert(key, std::move(it.value()));
    }
    hash = std::move(moved);
}

} // namespace

FormulaCache& FormulaCache::operator=(const FormulaCache& other)
{
    if (this != &other)
        *this = FormulaCache();
    return *this;
}

void FormulaCache::invalidate()
{
    everything = true;
    changed.clear();
}

void FormulaCache::noteChanged(int col, int row)
{
    if (everything)
        return;
    if (changed.size() >= maxChanged) {
        invalidate();
        return;
    }
    changed.push_back(FormulaEvaluator::key(col, row));
}

void FormulaCache::Reads::add(int c1, int r1, int c2, int r2)
{
    if (col2 < col1) {
        *this = {c1, r1, c2, r2};
        return;
    }
    col1 = std::min(col1, c1);
    row1 = std::min(row1, r1);
    col2 = std::max(col2, c2);
    row2 = std::max(row2, r2);
}

void FormulaCache::shift(bool rowsAxis, int pos, int count)
{
    if (everything || count == 0)
        return;
    shiftKeys(values, rowsAxis, pos, count);
    shiftKeys(reads, rowsAxis, pos, count);
    // A formula that keeps its value reads the same cells, moved: the ends of what it reads
    // lie outside a removed span (else it was rewritten as reshaped and is calculated again).
    for (Reads& r : reads) {
        int& first = rowsAxis ? r.row1 : r.col1;
        int& last = rowsAxis ? r.row2 : r.col2;
        if (!shiftIndex(first, pos, count))
            first = pos;
        if (!shiftIndex(last, pos, count))
            last = pos - 1;
    }
    std::vector<quint64> moved;
    moved.reserve(changed.size() + 1);
    // A removed cell is no longer read by anything left.
    for (quint64 key : changed)
        if (FormulaReferences::shiftKey(key, rowsAxis, pos, count))
            moved.push_back(key);
    changed = std::move(moved);
    (rowsAxis ? rows : cols) += count;
}

void FormulaCache::noteRewritten(int col, int row, bool reshaped)
{
    // A formula whose references only moved along with the cells they read keeps its value.
    if (reshaped)
        noteChanged(col, row);
}

FormulaCache::Parsed& FormulaCache::parsed(const QString& formula)
{
    auto found = trees.find(formula);
    if (found != trees.end())
        return *found;
    Parsed entry;
    if (std::optional<FormulaNode> tree = FormulaParser::parse(QStringView(formula).sliced(1))) {
        scan(*tree, &entry.reads, &entry.hasName);
        entry.tree = std::make_shared<const FormulaNode>(std::move(*tree));
    }
    return *trees.insert(formula, std::move(entry));
}

void FormulaCache::forget(quint64 key)
{
    values.remove(key);
    reads.remove(key);
}

void FormulaCache::trim(qsizetype formulaCount)
{
    // Texts used by one of the last few calculations stay: an undo brings them back.
    if (trees.size() <= 4 * formulaCount + 256)
        return;
    const quint64 keep = generation > 8 ? generation - 8 : 0;
    trees.removeIf([keep](const auto& entry) { return entry.value().used < keep; });
    if (trees.size() > 4 * formulaCount + 256)
        trees.clear();
}
