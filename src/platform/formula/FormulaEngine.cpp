#include "platform/formula/FormulaEngine.h"

#include "platform/formula/FormulaErrors.h"
#include "platform/formula/FormulaEvaluator.h"
#include "platform/formula/FormulaNode.h"
#include "platform/formula/FormulaParser.h"
#include "platform/formula/FormulaSheet.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct Formula
{
    QPoint cell;
    std::optional<FormulaNode> tree; // empty when the text does not parse
    std::vector<int> precedents;     // indexes of the formula cells it reads
};

// The formula cells a tree reads, as the evaluator reads them: single references through
// their merge anchor, ranges cell by cell.
void collectPrecedents(const FormulaNode& node, const FormulaSheet& sheet,
                       const QHash<quint64, int>& index, const std::vector<Formula>& formulas,
                       std::vector<int>* out)
{
    const int cols = sheet.columnCount();
    const int rows = sheet.rowCount();
    if (node.kind == FormulaNode::Kind::Reference && node.col1 < cols && node.row1 < rows) {
        const QPoint anchor = sheet.mergeAnchor(node.col1, node.row1);
        const auto found = index.constFind(FormulaEvaluator::key(anchor.x(), anchor.y()));
        if (found != index.constEnd())
            out->push_back(*found);
    } else if (node.kind == FormulaNode::Kind::Range && node.col2 < cols && node.row2 < rows) {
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
    for (const FormulaNode& child : node.children)
        collectPrecedents(child, sheet, index, formulas, out);
}

// Strongly connected components of the precedence graph (Tarjan, without recursion so a
// long chain cannot overflow the stack). A component comes out after every component it
// reads from, which is the order to calculate in.
class CalculationOrder
{
public:
    explicit CalculationOrder(const std::vector<Formula>& formulas)
        : formulas(formulas), order(formulas.size(), -1), low(formulas.size(), 0),
          onStack(formulas.size(), false)
    {
    }

    template <typename Visit>
    void run(Visit visit)
    {
        for (int start = 0; start < int(formulas.size()); ++start) {
            if (order[start] < 0)
                walk(start, visit);
        }
    }

private:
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
            const std::vector<int>& edges = formulas[frame.node].precedents;
            if (frame.next < edges.size()) {
                const int next = edges[frame.next++];
                if (order[next] < 0)
                    enter(next, &frames);
                else if (onStack[next])
                    low[frame.node] = std::min(low[frame.node], order[next]);
                continue;
            }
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
        order[node] = low[node] = counter++;
        stack.push_back(node);
        onStack[node] = true;
        frames->push_back({node, 0});
    }

    template <typename Visit>
    void finish(int root, Visit& visit)
    {
        std::vector<int> component;
        int member = -1;
        do {
            member = stack.back();
            stack.pop_back();
            onStack[member] = false;
            component.push_back(member);
        } while (member != root);
        const std::vector<int>& edges = formulas[root].precedents;
        const bool cycle =
            component.size() > 1 || std::find(edges.begin(), edges.end(), root) != edges.end();
        visit(component, cycle);
    }

    const std::vector<Formula>& formulas;
    std::vector<int> order;
    std::vector<int> low;
    std::vector<bool> onStack;
    std::vector<int> stack;
    int counter = 0;
};

} // namespace

void FormulaEngine::calculateAll(FormulaSheet& sheet)
{
    const QList<QPoint> cells = sheet.formulaCells();
    std::vector<Formula> formulas;
    formulas.reserve(cells.size());
    QHash<quint64, int> index;
    index.reserve(cells.size());
    for (const QPoint& cell : cells) {
        if (cell.x() < 0 || cell.y() < 0 || cell.x() >= sheet.columnCount() ||
            cell.y() >= sheet.rowCount())
            continue;
        const QString text = sheet.cellText(cell.x(), cell.y());
        if (!isFormula(text) || index.contains(FormulaEvaluator::key(cell.x(), cell.y())))
            continue;
        index.insert(FormulaEvaluator::key(cell.x(), cell.y()), int(formulas.size()));
        Formula formula;
        formula.cell = cell;
        formula.tree = FormulaParser::parse(QStringView(text).sliced(1));
        formulas.push_back(std::move(formula));
    }
    for (Formula& formula : formulas) {
        if (formula.tree)
            collectPrecedents(*formula.tree, sheet, index, formulas, &formula.precedents);
    }

    QHash<quint64, FormulaValue> results;
    results.reserve(cells.size());
    const FormulaEvaluator evaluator(sheet, results);
    CalculationOrder(formulas).run([&](const std::vector<int>& component, bool cycle) {
        for (int i : component) {
            const Formula& formula = formulas[i];
            FormulaValue value;
            if (cycle)
                value = FormulaValue::error(FormulaErrors::cycle());
            else if (!formula.tree)
                value = FormulaValue::error(FormulaErrors::syntax());
            else
                value = evaluator.evaluate(*formula.tree);
            results.insert(FormulaEvaluator::key(formula.cell.x(), formula.cell.y()), value);
        }
    });
    for (const Formula& formula : formulas) {
        const FormulaValue value =
            results.value(FormulaEvaluator::key(formula.cell.x(), formula.cell.y()));
        sheet.setCellValue(formula.cell.x(), formula.cell.y(), value.display());
    }
}
