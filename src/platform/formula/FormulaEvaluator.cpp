/*
 * Evaluates a parsed formula tree against a sheet and a table of stored formula results. A
 * reference reads a formula cell's stored value, or else converts the plain cell's text. Operators
 * and functions recurse through evaluate. Errors pass upward: the first error found from the left
 * becomes the result. Functions are chosen by exact name in call, and a range is only meaningful
 * as an argument to one of them.
 */
#include "platform/formula/FormulaEvaluator.h"

#include "platform/formula/FormulaCellTable.h"

#include "platform/formula/FormulaErrors.h"
#include "platform/formula/FormulaNode.h"
#include "platform/formula/FormulaSheet.h"

#include <cmath>

namespace {

// Every arithmetic result passes through here, so an infinity or NaN such as 1e308 * 10 becomes
// #NUM! instead of a number.
FormulaValue checked(double value)
{
    if (!std::isfinite(value))
        return FormulaValue::error(FormulaErrors::number());
    return FormulaValue::number(value);
}

FormulaValue wrongArguments()
{
    return FormulaValue::error(FormulaErrors::value());
}

bool isCellArgument(const FormulaNode& node)
{
    return node.kind == FormulaNode::Kind::Range || node.kind == FormulaNode::Kind::Reference;
}

} // namespace

// Only references are kept, so the sheet and the table must outlive the evaluator.
FormulaEvaluator::FormulaEvaluator(const FormulaSheet& sheet, const FormulaCellTable& results)
    : sheet(sheet), results(results)
{
}

FormulaValue FormulaEvaluator::evaluate(const FormulaNode& node) const
{
    switch (node.kind) {
    case FormulaNode::Kind::Number:
        return checked(node.number);
    case FormulaNode::Kind::Text:
        return FormulaValue::text(node.text);
    case FormulaNode::Kind::Reference:
        return referenceValue(node.col1, node.row1);
    case FormulaNode::Kind::Range:
        // A range stands only as a function argument.
        return FormulaValue::error(inside(node) ? FormulaErrors::value()
                                                : FormulaErrors::reference());
    case FormulaNode::Kind::Name:
        return FormulaValue::error(FormulaErrors::name());
    case FormulaNode::Kind::Negate: {
        // The operand is converted to a number first, so a conversion error is passed on
        // unchanged.
        const FormulaValue operand = evaluate(node.children[0]).toNumber();
        return operand.isError() ? operand : checked(-operand.numberValue());
    }
    case FormulaNode::Kind::Binary:
        return binary(node);
    case FormulaNode::Kind::Call:
        return call(node);
    case FormulaNode::Kind::Error:
        return FormulaValue::error(node.text);
    }
    // Reached only for a kind not listed above.
    return FormulaValue::error(FormulaErrors::syntax());
}

// Digit counts past 308 are handled without calling pow, since 10^309 is not a finite double: very
// large counts leave the value as it is, very negative ones round it to 0.
double FormulaEvaluator::round(double value, int digits)
{
    if (digits > 308)
        return value;
    if (digits < -308)
        return 0;
    // Example round(2.675, 2): scaled is 267.49999999999997, printing it with 15 digits gives
    // 267.5, which rounds to 268, giving 2.68. Example round(1234, -2): 12.34 rounds to 12, giving
    // 1200.
    const double scale = std::pow(10.0, std::abs(digits));
    const double scaled = digits >= 0 ? value * scale : value / scale;
    // Past 2^52 a double has no fraction left to round.
    if (!std::isfinite(scaled) || std::abs(scaled) >= 4503599627370496.0)
        return value;
    const double corrected = QString::number(scaled, 'g', 15).toDouble();
    const double rounded = std::round(corrected); // half away from zero
    return digits >= 0 ? rounded / scale : rounded * scale;
}

FormulaValue FormulaEvaluator::cellValue(int col, int row) const
{
    // A formula cell's stored result takes precedence over its text; plain cells are converted
    // from their text.
    if (const FormulaValue* found = results.value(key(col, row)))
        return *found;
    return FormulaValue::fromCellText(sheet.cellText(col, row));
}

FormulaValue FormulaEvaluator::referenceValue(int col, int row) const
{
    // A reference beyond the sheet gives #REF!, and a merged cell is read through its anchor.
    if (col >= sheet.columnCount() || row >= sheet.rowCount())
        return FormulaValue::error(FormulaErrors::reference());
    const QPoint anchor = sheet.mergeAnchor(col, row);
    return cellValue(anchor.x(), anchor.y());
}

bool FormulaEvaluator::inside(const FormulaNode& node) const
{
    // Only the far corner is checked against the sheet size.
    return node.col2 < sheet.columnCount() && node.row2 < sheet.rowCount();
}

// Visits cells row by row and stops at the first error, which it returns; take sees only non-error
// values, and success returns a default value that is not an error.
FormulaValue
FormulaEvaluator::rangeValues(const FormulaNode& node,
                              const std::function<void(const FormulaValue&)>& take) const
{
    if (!inside(node))
        return FormulaValue::error(FormulaErrors::reference());
    for (int row = node.row1; row <= node.row2; ++row) {
        for (int col = node.col1; col <= node.col2; ++col) {
            const FormulaValue v = cellValue(col, row);
            if (v.isError())
                return v;
            take(v);
        }
    }
    return FormulaValue();
}

FormulaValue FormulaEvaluator::binary(const FormulaNode& node) const
{
    using Op = FormulaNode::Op;
    // Both operands are evaluated before the operator is looked at, and a left error wins over a
    // right one.
    const FormulaValue left = evaluate(node.children[0]);
    if (left.isError())
        return left;
    const FormulaValue right = evaluate(node.children[1]);
    if (right.isError())
        return right;
    switch (node.op) {
    case Op::Concat:
        return FormulaValue::text(left.toText() + right.toText());
    case Op::Eq:
        return FormulaValue::boolean(FormulaValue::compare(left, right) == 0);
    case Op::Ne:
        return FormulaValue::boolean(FormulaValue::compare(left, right) != 0);
    case Op::Lt:
        return FormulaValue::boolean(FormulaValue::compare(left, right) < 0);
    case Op::Le:
        return FormulaValue::boolean(FormulaValue::compare(left, right) <= 0);
    case Op::Gt:
        return FormulaValue::boolean(FormulaValue::compare(left, right) > 0);
    case Op::Ge:
        return FormulaValue::boolean(FormulaValue::compare(left, right) >= 0);
    default:
        break;
    }
    // Every operator other than & and the comparisons needs two numbers; a failed conversion
    // becomes the result.
    const FormulaValue a = left.toNumber();
    if (a.isError())
        return a;
    const FormulaValue b = right.toNumber();
    if (b.isError())
        return b;
    const double x = a.numberValue();
    const double y = b.numberValue();
    switch (node.op) {
    case Op::Add:
        return checked(x + y);
    case Op::Subtract:
        return checked(x - y);
    case Op::Multiply:
        return checked(x * y);
    case Op::Divide:
        if (y == 0)
            return FormulaValue::error(FormulaErrors::divisionByZero());
        return checked(x / y);
    case Op::Power:
        // 0 raised to a negative power is reported as a division by zero, for example 0^-1. Other
        // invalid powers such as (-8)^0.5 give NaN and become #NUM! through checked.
        if (x == 0 && y < 0)
            return FormulaValue::error(FormulaErrors::divisionByZero());
        return checked(std::pow(x, y));
    default:
        break;
    }
    return FormulaValue::error(FormulaErrors::syntax());
}

// Names are compared exactly as stored in the node; any other name gives #NAME?.
FormulaValue FormulaEvaluator::call(const FormulaNode& node) const
{
    const QString& name = node.text;
    const std::vector<FormulaNode>& args = node.children;
    if (name == QLatin1String("SUM") || name == QLatin1String("AVERAGE") ||
        name == QLatin1String("MAX") || name == QLatin1String("MIN"))
        return aggregate(node);
    if (name == QLatin1String("COUNT"))
        return count(args, false);
    if (name == QLatin1String("COUNTA"))
        return count(args, true);
    if (name == QLatin1String("AND"))
        return logical(args, true);
    if (name == QLatin1String("OR"))
        return logical(args, false);
    if (name == QLatin1String("ROUND"))
        return round(args);
    if (name == QLatin1String("IF"))
        return choose(args);
    if (name == QLatin1String("ABS")) {
        if (args.size() != 1)
            return wrongArguments();
        const FormulaValue x = evaluate(args[0]).toNumber();
        return x.isError() ? x : FormulaValue::number(std::abs(x.numberValue()));
    }
    if (name == QLatin1String("NOT")) {
        if (args.size() != 1)
            return wrongArguments();
        const FormulaValue x = evaluate(args[0]).toBoolean();
        return x.isError() ? x : FormulaValue::boolean(!x.booleanValue());
    }
    return FormulaValue::error(FormulaErrors::name());
}

// Appends the numbers of args to out, stopping at the first error, which is returned. Example: in
// SUM(A1:A2, "2") with A1 holding x, the text in A1 is skipped and the direct "2" is converted to
// 2.
FormulaValue FormulaEvaluator::numbers(const std::vector<FormulaNode>& args,
                                       std::vector<double>* out) const
{
    for (const FormulaNode& arg : args) {
        if (arg.kind == FormulaNode::Kind::Range) {
            const FormulaValue failure = rangeValues(arg, [out](const FormulaValue& v) {
                if (v.type() == FormulaValue::Type::Number)
                    out->push_back(v.numberValue());
            });
            if (failure.isError())
                return failure;
            continue;
        }
        const FormulaValue v = evaluate(arg);
        if (v.isError())
            return v;
        // Texts and empty cells a reference points at are skipped; a text given directly
        // must read as a number.
        if (isCellArgument(arg) && v.type() != FormulaValue::Type::Number)
            continue;
        // An empty value given directly adds nothing.
        if (v.type() == FormulaValue::Type::Empty)
            continue;
        const FormulaValue n = v.toNumber();
        if (n.isError())
            return n;
        out->push_back(n.numberValue());
    }
    return FormulaValue();
}

FormulaValue FormulaEvaluator::aggregate(const FormulaNode& node) const
{
    // With no arguments, each of these four functions gives #VALUE!.
    if (node.children.empty())
        return wrongArguments();
    std::vector<double> values;
    const FormulaValue failure = numbers(node.children, &values);
    if (failure.isError())
        return failure;
    const QString& name = node.text;
    if (name == QLatin1String("MAX") || name == QLatin1String("MIN")) {
        // MAX and MIN of no numbers give 0, whereas AVERAGE of none gives #DIV/0!.
        if (values.empty())
            return FormulaValue::number(0);
        const bool max = name == QLatin1String("MAX");
        double best = values.front();
        for (double v : values)
            best = max ? std::max(best, v) : std::min(best, v);
        return FormulaValue::number(best);
    }
    double sum = 0;
    for (double v : values)
        sum += v;
    if (name == QLatin1String("SUM"))
        return checked(sum);
    if (values.empty())
        return FormulaValue::error(FormulaErrors::divisionByZero());
    // Example AVERAGE(1, 2, 4): the sum 7 divided by 3 values.
    return checked(sum / double(values.size()));
}

FormulaValue FormulaEvaluator::count(const std::vector<FormulaNode>& args, bool nonEmpty) const
{
    // COUNT counts numbers (given directly: also booleans and number texts); COUNTA counts
    // every value that is not empty, errors included. Neither passes errors on.
    const auto counts = [nonEmpty](const FormulaValue& v, bool direct) {
        if (nonEmpty)
            return v.type() != FormulaValue::Type::Empty;
        if (v.type() == FormulaValue::Type::Number)
            return true;
        return direct && !v.isError() && v.type() != FormulaValue::Type::Empty &&
               !v.toNumber().isError();
    };
    double n = 0;
    for (const FormulaNode& arg : args) {
        if (arg.kind == FormulaNode::Kind::Range) {
            // A range outside the sheet counts nothing and gives no error.
            if (!inside(arg))
                continue;
            for (int row = arg.row1; row <= arg.row2; ++row) {
                for (int col = arg.col1; col <= arg.col2; ++col)
                    n += counts(cellValue(col, row), false) ? 1 : 0;
            }
            continue;
        }
        // Only an argument that is not a reference or range counts as direct: COUNT(1, "2", "x")
        // gives 2.
        n += counts(evaluate(arg), !isCellArgument(arg)) ? 1 : 0;
    }
    return FormulaValue::number(n);
}

FormulaValue FormulaEvaluator::logical(const std::vector<FormulaNode>& args, bool all) const
{
    // any records whether at least one value took part; AND or OR with none gives #VALUE!.
    bool any = false;
    bool result = all;
    const auto take = [&](bool v) {
        any = true;
        result = all ? (result && v) : (result || v);
    };
    // There is no short cut: every argument is evaluated even after the result is settled, so a
    // later error still becomes the result.
    for (const FormulaNode& arg : args) {
        if (arg.kind == FormulaNode::Kind::Range) {
            const FormulaValue failure = rangeValues(arg, [&take](const FormulaValue& v) {
                if (v.type() == FormulaValue::Type::Number ||
                    v.type() == FormulaValue::Type::Boolean)
                    take(v.booleanValue());
            });
            if (failure.isError())
                return failure;
            continue;
        }
        const FormulaValue v = evaluate(arg);
        if (v.isError())
            return v;
        if (isCellArgument(arg) && v.type() != FormulaValue::Type::Number &&
            v.type() != FormulaValue::Type::Boolean)
            continue;
        const FormulaValue b = v.toBoolean();
        if (b.isError())
            return b;
        take(b.booleanValue());
    }
    if (!any)
        return FormulaValue::error(FormulaErrors::value());
    return FormulaValue::boolean(result);
}

FormulaValue FormulaEvaluator::round(const std::vector<FormulaNode>& args) const
{
    if (args.size() != 2)
        return wrongArguments();
    const FormulaValue x = evaluate(args[0]).toNumber();
    if (x.isError())
        return x;
    const FormulaValue digits = evaluate(args[1]).toNumber();
    if (digits.isError())
        return digits;
    // The digit count is clamped to plus or minus 1000 before the int cast and truncated toward
    // zero, so 2.7 gives 2 and -1.5 gives -1.
    const double d = std::trunc(std::clamp(digits.numberValue(), -1000.0, 1000.0));
    return checked(round(x.numberValue(), int(d)));
}

FormulaValue FormulaEvaluator::choose(const std::vector<FormulaNode>& args) const
{
    if (args.size() != 2 && args.size() != 3)
        return wrongArguments();
    const FormulaValue condition = evaluate(args[0]).toBoolean();
    if (condition.isError())
        return condition;
    // Only the chosen branch is evaluated.
    if (condition.booleanValue())
        return evaluate(args[1]);
    // IF with two arguments and a false condition gives FALSE.
    if (args.size() == 3)
        return evaluate(args[2]);
    return FormulaValue::boolean(false);
}
