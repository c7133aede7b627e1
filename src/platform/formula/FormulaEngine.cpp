/*
 * Recalculates spreadsheet formula cells and writes their display texts back to the sheet. Each
 * pass gathers formula cells with trees parsed through the cache and links every formula to the
 * formula cells it reads. It widens the set to calculate to every formula that reads an affected
 * one, then evaluates in dependency order, giving each member of a cycle the cycle error.
 * calculate picks between two passes: calculateChanged, which looks for readers of the changed
 * cells over at most four rounds, and calculateFull, which walks every formula cell. Both store
 * values in the cache's cell table and settle it at the end.
 */
#include "platform/formula/FormulaEngine.h"

#include "platform/formula/FormulaCache.h"

#include "platform/formula/FormulaErrors.h"
#include "platform/formula/FormulaEvaluator.h"
#include "platform/formula/FormulaNode.h"
#include "platform/formula/FormulaParser.h"
#include "platform/formula/FormulaSheet.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// One formula cell of a pass: its position, its parsed tree (owned by the cache's parsed entry)
// and that entry's reads record, which is stored with the value in the cell table.
struct Formula
{
    QPoint cell;
    const FormulaNode* tree = nullptr; // null when the text does not parse
    FormulaCache::Reads reads;
    std::vector<int> precedents; // indexes of the formula cells it reads
};

// The formula cells a tree reads, as the evaluator reads them: single references through
// their merge anchor, ranges cell by cell.
void collectPrecedents(const FormulaNode& node, const FormulaSheet& sheet,
                       const QHash<quint64, int>& index, const std::vector<Formula>& formulas,
                       std::vector<int>* out)
{
    const int cols = sheet.columnCount();
    const int rows = sheet.rowCount();
    // A reference beyond the sheet adds no edge, because the evaluator answers it with #REF!
    // without reading any cell; a merged cell counts as its anchor, as in referenceValue.
    if (node.kind == FormulaNode::Kind::Reference && node.col1 < cols && node.row1 < rows) {
        const QPoint anchor = sheet.mergeAnchor(node.col1, node.row1);
        const auto found = index.constFind(FormulaEvaluator::key(anchor.x(), anchor.y()));
        if (found != index.constEnd())
            out->push_back(*found);
    } else if (node.kind == FormulaNode::Kind::Range && node.col2 < cols && node.row2 < rows) {
        // The area is computed in 64 bits so a sheet-wide range cannot overflow int; for example
        // A1:C3 gives 3 * 3 = 9, and with 5 formula cells the second branch scans those 5 instead
        // of the 9 cells.
        const qint64 area = qint64(node.col2 - node.col1 + 1) * (node.row2 - node.row1 + 1);
        // Walk whichever is smaller: the range or the list of formula cells.
        if (area <= qint64(formulas.size())) {
            for (int row = node.row1; row <= node.row2; ++row) {
                for (int col = node.col1; col <= node.col2; ++col) {
                    const auto found = index.constFind(FormulaEvaluator::key(col, row));
                    if (found != index.constEnd())
                        out->push_back(*found);
                }
            }
        } else {
            for (int i = 0; i < int(formulas.size()); ++i) {
                const QPoint c = formulas[i].cell;
                if (c.x() >= node.col1 && c.x() <= node.col2 && c.y() >= node.row1 &&
                    c.y() <= node.row2)
                    out->push_back(i);
            }
        }
    }
    // Every operand and argument is searched, so references nested inside calls and operators
    // become edges too; a cell read twice is pushed twice.
    for (const FormulaNode& child : node.children)
        collectPrecedents(child, sheet, index, formulas, out);
}

// Strongly connected components of the precedence graph (Tarjan, without recursion so a
// long chain cannot overflow the stack). A component comes out after every component it
// reads from, which is the order to calculate in.
class CalculationOrder
{
public:
    // Only the formulas marked in wanted take part; the others keep their values.
    CalculationOrder(const std::vector<Formula>& formulas, const std::vector<char>& wanted)
        : formulas(formulas), wanted(wanted), order(formulas.size(), -1), low(formulas.size(), 0),
          onStack(formulas.size(), false)
    {
    }

    // Starts a walk from each wanted formula not reached yet, so every wanted formula ends up in
    // exactly one component handed to visit.
    template <typename Visit>
    void run(Visit visit)
    {
        for (int start = 0; start < int(formulas.size()); ++start) {
            if (wanted[start] && order[start] < 0)
                walk(start, visit);
        }
    }

private:
    // One level of the simulated recursion: the formula being explored and the index of its next
    // precedent to look at.
    struct Frame
    {
        int node;
        size_t next;
    };

    template <typename Visit>
    void walk(int start, Visit& visit)
    {
        std::vector<Frame> frames;
        enter(start, &frames);
        while (!frames.empty()) {
            Frame& frame = frames.back();
            // Precedents outside wanted are skipped entirely: they are not recalculated and the
            // evaluator reads their stored values, so they act as constants here.
            const std::vector<int>& edges = formulas[frame.node].precedents;
            if (frame.next < edges.size()) {
                const int next = edges[frame.next++];
                if (!wanted[next])
                    continue;
                // An unreached precedent is descended into; one still on the stack belongs to the
                // current component and lowers low; one already emitted in a finished component is
                // ignored.
                if (order[next] < 0)
                    enter(next, &frames);
                else if (onStack[next])
                    low[frame.node] = std::min(low[frame.node], order[next]);
                continue;
            }
            // All edges are done: popping the frame stands for returning from recursion, so the
            // parent takes over the child's low, and a node whose low still equals its own order
            // number is the root of a component.
            const int node = frame.node;
            frames.pop_back();
            if (!frames.empty())
                low[frames.back().node] = std::min(low[frames.back().node], low[node]);
            if (low[node] == order[node])
                finish(node, visit);
        }
    }

    void enter(int node, std::vector<Frame>* frames)
    {
        // Order numbers are handed out in discovery order; low starts equal and can only fall
        // while the node's edges are explored.
        order[node] = low[node] = counter++;
        stack.push_back(node);
        onStack[node] = true;
        frames->push_back({node, 0});
    }

    template <typename Visit>
    void finish(int root, Visit& visit)
    {
        // Pops the Tarjan stack down to and including root; these are exactly the members of
        // root's component.
        std::vector<int> component;
        int member = -1;
        do {
            member = stack.back();
            stack.pop_back();
            onStack[member] = false;
            component.push_back(member);
        } while (member != root);
        const std::vector<int>& edges = formulas[root].precedents;
        // A single formula is a cycle only when it reads itself: "=A1+1" in A1 has itself among
        // its precedents, so it gets #CYCLE!, while a lone formula without that edge is calculated
        // normally.
        const bool cycle =
            component.size() > 1 || std::find(edges.begin(), edges.end(), root) != edges.end();
        visit(component, cycle);
    }

    const std::vector<Formula>& formulas;
    const std::vector<char>& wanted;
    // Discovery number of each formula, -1 while not yet reached.
    std::vector<int> order;
    // Smallest discovery number reachable from the formula through formulas still on the stack.
    std::vector<int> low;
    std::vector<bool> onStack;
    // Formulas entered but not yet assigned to a component, in entry order.
    std::vector<int> stack;
    int counter = 0;
};

// True when the tree reads one of the cells: a reference through its merge anchor, a range
// cell by cell.
bool readsAny(const FormulaNode& node, const FormulaSheet& sheet, const QSet<quint64>& cells)
{
    // Unlike collectPrecedents, no bounds check is made here before the merge anchor is looked up.
    if (node.kind == FormulaNode::Kind::Reference) {
        const QPoint anchor = sheet.mergeAnchor(node.col1, node.row1);
        if (cells.contains(FormulaEvaluator::key(anchor.x(), anchor.y())))
            return true;
    } else if (node.kind == FormulaNode::Kind::Range) {
        // Same choice as in collectPrecedents: walk the range when it has no more cells than the
        // set, otherwise test each key of the set against the range's bounds.
        const qint64 area = qint64(node.col2 - node.col1 + 1) * (node.row2 - node.row1 + 1);
        if (area <= cells.size()) {
            for (int row = node.row1; row <= node.row2; ++row)
                for (int col = node.col1; col <= node.col2; ++col)
                    if (cells.contains(FormulaEvaluator::key(col, row)))
                        return true;
        } else {
            for (quint64 key : cells) {
                // Keys are split the same way everywhere in this engine: column in the low 32
                // bits, row in the high 32 bits.
                const int col = int(quint32(key));
                const int row = int(quint32(key >> 32));
                if (col >= node.col1 && col <= node.col2 && row >= node.row1 && row <= node.row2)
                    return true;
            }
        }
    }
    for (const FormulaNode& child : node.children)
        if (readsAny(child, sheet, cells))
            return true;
    return false;
}

// Calculates the formulas marked in affected, the formulas that read a changed cell and
// everything that reads those, in order; the other formulas keep their values.
void recalculate(FormulaSheet& sheet, std::vector<Formula>& formulas, std::vector<char> affected,
                 const QSet<quint64>& changedCells, FormulaCellTable& table)
{
    // index maps a cell key to its formula's position; precedents and readers are kept as
    // positions in formulas.
    const int count = int(formulas.size());
    QHash<quint64, int> index;
    index.reserve(count);
    // When two entries share a cell, the first one wins: later ones are left out of index, never
    // calculated and never treated as readers.
    std::vector<char> duplicate(count, 0);
    for (int i = 0; i < count; ++i) {
        const quint64 key = FormulaEvaluator::key(formulas[i].cell.x(), formulas[i].cell.y());
        if (index.contains(key)) {
            duplicate[i] = 1;
            affected[i] = 0;
            continue;
        }
        index.insert(key, i);
    }
    for (int i = 0; i < count; ++i) {
        Formula& formula = formulas[i];
        // A formula that does not parse has no precedents; it is still calculated below and gets
        // the syntax error.
        if (!formula.tree || duplicate[i])
            continue;
        collectPrecedents(*formula.tree, sheet, index, formulas, &formula.precedents);
        // With changedCells given, a formula reading a changed plain cell becomes affected even
        // though nothing it reads is a formula; calculateChanged passes an empty set because it
        // has already found those readers.
        if (!affected[i] && !changedCells.isEmpty() && readsAny(*formula.tree, sheet, changedCells))
            affected[i] = 1;
    }

    // Whatever reads an affected formula is affected too.
    std::vector<int> firstReader(count + 1, 0);
    // Builds the reverse graph in compressed form: readers of formula p are
    // readers[firstReader[p]] up to firstReader[p + 1]. Example: formula 1 reads 0 and formula 2
    // reads 0 and 1, so the counts [0,2,1,0] become [0,2,3,3], giving readers {1,2} for 0 and {2}
    // for 1.
    for (const Formula& formula : formulas)
        for (int p : formula.precedents)
            ++firstReader[p + 1];
    for (int i = 0; i < count; ++i)
        firstReader[i + 1] += firstReader[i];
    std::vector<int> readers(firstReader[count]);
    // filled holds the next free slot per precedent, starting at each block's beginning.
    std::vector<int> filled(firstReader.begin(), firstReader.end() - 1);
    for (int i = 0; i < count; ++i)
        for (int p : formulas[i].precedents)
            readers[filled[p]++] = i;
    // Worklist closure: a formula is marked before it is queued, so each is queued at most once,
    // even in a cycle.
    std::vector<int> queue;
    for (int i = 0; i < count; ++i)
        if (affected[i])
            queue.push_back(i);
    while (!queue.empty()) {
        const int at = queue.back();
        queue.pop_back();
        for (int r = firstReader[at]; r < firstReader[at + 1]; ++r) {
            if (!affected[readers[r]] && !duplicate[readers[r]]) {
                affected[readers[r]] = 1;
                queue.push_back(readers[r]);
            }
        }
    }

    // The evaluator reads formula results from table, so a component must be stored before any
    // component that reads it; CalculationOrder emits them in that order.
    const FormulaEvaluator evaluator(sheet, table);
    CalculationOrder(formulas, affected).run([&](const std::vector<int>& component, bool cycle) {
        for (int i : component) {
            const Formula& formula = formulas[i];
            FormulaValue value;
            // Every member of a cycle gets the cycle error, whatever its tree; formulas reading it
            // then receive that error through the table.
            if (cycle)
                value = FormulaValue::error(FormulaErrors::cycle());
            else if (!formula.tree)
                value = FormulaValue::error(FormulaErrors::syntax());
            else
                value = evaluator.evaluate(*formula.tree);
            const quint64 key = FormulaEvaluator::key(formula.cell.x(), formula.cell.y());
            // The value is stored together with the formula's reads record, which calculateChanged
            // later tests against changed cells.
            table.put(key, value, formula.reads);
        }
    });
    // Results reach the sheet only after every component is calculated; an affected cell without a
    // stored value is written as an empty text.
    for (int i = 0; i < count; ++i) {
        if (!affected[i])
            continue;
        const Formula& formula = formulas[i];
        const FormulaValue* value =
            table.value(FormulaEvaluator::key(formula.cell.x(), formula.cell.y()));
        sheet.setCellValue(formula.cell.x(), formula.cell.y(),
                           value ? value->display() : QString());
    }
}

// Drops the values kept for cells that hold no formula any more.
void dropValuesOfPlainCells(const std::vector<Formula>& formulas, FormulaCellTable& table)
{
    // Keeps only table entries whose cell is in this pass's formula list; everything else is
    // removed.
    QSet<quint64> keys;
    keys.reserve(qsizetype(formulas.size()));
    for (const Formula& formula : formulas)
        keys.insert(FormulaEvaluator::key(formula.cell.x(), formula.cell.y()));
    table.keepIf([&](quint64 key) { return keys.contains(key); });
}

} // namespace

void FormulaEngine::calculateAll(FormulaSheet& sheet)
{
    FormulaCache cache;
    calculate(sheet, cache);
}

void FormulaEngine::calculate(FormulaSheet& sheet, FormulaCache& cache)
{
    // A change of sheet size makes the cache invalidate before the new size is recorded.
    const int cols = sheet.columnCount();
    const int rows = sheet.rowCount();
    if (cache.cols != cols || cache.rows != rows)
        cache.invalidate();
    cache.cols = cols;
    cache.rows = rows;
    // Nothing changed since the last time but formulas that moved with what they read.
    if (!cache.everything && cache.changed.empty())
        return;
    // The new generation stamps every parsed entry used in this pass.
    ++cache.generation;
    // The incremental pass is tried only when the cache is not flagged for everything and the
    // sheet has no merges; when it returns false, the full pass runs instead.
    if (!cache.everything && !sheet.hasMerges() && calculateChanged(sheet, cache))
        return;
    calculateFull(sheet, cache);
}

bool FormulaEngine::calculateChanged(FormulaSheet& sheet, FormulaCache& cache)
{
    // Rounds of looking for readers: each finds the formulas that read what the last round
    // found. A long chain is left to the full calculation.
    constexpr int maxRounds = 4;
    const int cols = sheet.columnCount();
    const int rows = sheet.rowCount();
    QSet<quint64> changedCells;
    changedCells.reserve(qsizetype(cache.changed.size()));
    for (quint64 key : cache.changed)
        changedCells.insert(key);

    std::vector<Formula> formulas;
    QSet<quint64> affected;
    // Takes a formula cell into the pass: its text is parsed through the cache, and the cell is
    // marked in affected so it is never taken twice.
    const auto take = [&](quint64 key, const QString& text) {
        FormulaCache::Parsed& parsed = cache.parsed(text);
        parsed.used = cache.generation;
        Formula formula;
        formula.cell = QPoint(int(quint32(key)), int(quint32(key >> 32)));
        formula.tree = parsed.tree.get();
        formula.reads = parsed.reads;
        formulas.push_back(std::move(formula));
        affected.insert(key);
    };
    // Changed cells outside the sheet are dropped; a changed cell holding a formula is
    // recalculated itself.
    for (quint64 key : changedCells) {
        const int col = int(quint32(key));
        const int row = int(quint32(key >> 32));
        if (col >= cols || row >= rows)
            continue;
        const QString text = sheet.cellText(col, row);
        if (isFormula(text))
            take(key, text);
    }
    // Round 0 looks for readers of the changed cells, round 1 for readers of what round 0 found,
    // and so on until a round finds nothing.
    QSet<quint64> frontier = changedCells;
    for (int round = 0; !frontier.isEmpty(); ++round) {
        // Needing a fifth round returns false before cache.changed is cleared or any value is
        // written, so calculateFull still sees every change.
        if (round == maxRounds)
            return false;
        // box gathers the frontier cells so that meets can skip table entries whose reads cannot
        // touch them before the exact readsAny check.
        FormulaCache::Reads box;
        for (quint64 key : frontier) {
            const int col = int(quint32(key));
            const int row = int(quint32(key >> 32));
            box.add(col, row, col, row);
        }
        QSet<quint64> found;
        const FormulaCellTable& table = cache.cells;
        // Only positions below settledSize are scanned, and liveAt filters out entries no longer
        // in use.
        for (std::size_t i = 0; i < table.settledSize(); ++i) {
            const quint64 key = table.keyAt(i);
            if (!table.liveAt(i) || !table.readsAt(i).meets(box) || affected.contains(key) ||
                changedCells.contains(key))
                continue;
            const int col = int(quint32(key));
            const int row = int(quint32(key >> 32));
            // The cell's current text is parsed again (through the cache); without a tree the
            // entry is skipped, and readsAny makes the final decision.
            const QString text = sheet.cellText(col, row);
            const FormulaCache::Parsed& parsed = cache.parsed(text);
            if (parsed.tree && readsAny(*parsed.tree, sheet, frontier)) {
                take(key, text);
                found.insert(key);
            }
        }
        frontier = std::move(found);
    }

    // Only once the search has succeeded does the cache forget the changed cells and clear its
    // change list.
    for (quint64 key : changedCells)
        cache.forget(key);
    cache.changed.clear();
    // Every formula taken is calculated. Stored formulas that were not taken are absent from
    // index, so they are no precedents here and keep their values, which the evaluator reads from
    // the table.
    const std::vector<char> all(formulas.size(), 1);
    recalculate(sheet, formulas, all, {}, cache.cells);
    // Settling after the puts lets the next scan reach the entries added in this pass.
    cache.cells.settle();
    return true;
}

void FormulaEngine::calculateFull(FormulaSheet& sheet, FormulaCache& cache)
{
    const int cols = sheet.columnCount();
    const int rows = sheet.rowCount();
    // With everything flagged, the table is emptied, so no formula is known below and each one is
    // recalculated.
    if (cache.everything) {
        cache.cells.clear();
        cache.everything = false;
    }
    QSet<quint64> changedCells;
    changedCells.reserve(qsizetype(cache.changed.size()));
    // Forgetting the changed cells first makes any changed formula unknown, and therefore stale.
    for (quint64 key : cache.changed) {
        cache.forget(key);
        changedCells.insert(key);
    }
    cache.changed.clear();

    // Every formula cell with its parsed text; stale: its value must be calculated again.
    const QList<QPoint> cells = sheet.formulaCells();
    std::vector<Formula> formulas;
    formulas.reserve(cells.size());
    std::vector<char> stale;
    stale.reserve(cells.size());
    qsizetype kept = 0;
    bool anyStale = false;
    for (const QPoint& cell : cells) {
        // formulaCells may list positions outside the current size or cells whose text no longer
        // starts with "="; both are skipped.
        if (cell.x() < 0 || cell.y() < 0 || cell.x() >= cols || cell.y() >= rows)
            continue;
        const QString text = sheet.cellText(cell.x(), cell.y());
        if (!isFormula(text))
            continue;
        FormulaCache::Parsed& parsed = cache.parsed(text);
        parsed.used = cache.generation;
        // known means the table already holds a value for this cell.
        const bool known = cache.cells.contains(FormulaEvaluator::key(cell.x(), cell.y()));
        if (known)
            ++kept;
        // A reference outside the sheet or a name gives an error that may change with the
        // sheet's size; such formulas are calculated again whenever anything changed.
        const bool again = !known || !parsed.tree || parsed.hasName || parsed.reads.col2 >= cols ||
                           parsed.reads.row2 >= rows;
        anyStale = anyStale || again;
        stale.push_back(again);
        Formula formula;
        formula.cell = cell;
        formula.tree = parsed.tree.get();
        formula.reads = parsed.reads;
        formulas.push_back(std::move(formula));
    }
    // If fewer formula cells were found in the table than it holds, it still has entries for cells
    // that are no longer formulas; for example 10 entries but 9 known cells.
    if (std::size_t(kept) != cache.cells.size())
        dropValuesOfPlainCells(formulas, cache.cells);
    // With nothing stale and no changed cell, every stored value stands and nothing is written;
    // otherwise recalculate adds the readers of stale formulas and changed cells.
    if (anyStale || !changedCells.isEmpty())
        recalculate(sheet, formulas, std::move(stale), changedCells, cache.cells);
    cache.cells.settle();
    // Trimming gets the number of formula cells found in this pass.
    cache.trim(qsizetype(formulas.size()));
}
