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

void FormulaCache::shift(bool rowsAxis, int pos, int count)
{
    if (everything || count == 0)
        return;
    cells.shift(rowsAxis, pos, count);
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
    cells.remove(key);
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
