/*
 * Turns a formula's text into a FormulaNode tree by recursive descent, with one method per
 * precedence level. The levels run from comparison, the loosest, through concatenation, addition,
 * multiplication, power and signs down to primary operands. Each level parses the next tighter
 * level for its operands and joins them left to right in a loop. All methods share the read
 * position pos, skip spaces before each token and return false at the first malformed part, which
 * makes parse() give nothing. Depth is bounded twice: by a counter on the recursion through
 * unary() and by a height kept on every node built.
 */
#include "platform/formula/FormulaParser.h"

#include "platform/formula/CellLabel.h"
#include "platform/formula/FormulaErrors.h"

#include <QLocale>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Bounds recursion in the parser and in the evaluation of the tree.
constexpr int maxDepth = 200;

// Builds the Binary node from both operands and fails once its height passes maxDepth. Chains such
// as 1+1+1+... are built in a loop without recursing, so this height check, not the DepthGuard,
// keeps such a chain from giving a tree too deep for the evaluator's recursion; out is written
// only on success.
bool join(FormulaNode* out, FormulaNode::Kind kind, FormulaNode::Op op, FormulaNode left,
          FormulaNode right)
{
    FormulaNode node;
    node.kind = kind;
    node.op = op;
    node.height = std::max(left.height, right.height) + 1;
    node.children.push_back(std::move(left));
    node.children.push_back(std::move(right));
    if (node.height > maxDepth)
        return false;
    *out = std::move(node);
    return true;
}

// Keeps the parser's recursion depth.
class DepthGuard
{
public:
    // Counts up on entry and down when the scope ends, so every return path of unary() restores
    // the depth; tooDeep() is asked after the increment, so up to maxDepth nested calls pass.
    explicit DepthGuard(int* depth) : counter(depth) { ++*counter; }
    ~DepthGuard() { --*counter; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool tooDeep() const { return *counter > maxDepth; }

private:
    int* counter;
};

} // namespace

std::optional<FormulaNode> FormulaParser::parse(QStringView formula)
{
    FormulaParser parser(formula);
    FormulaNode root;
    if (!parser.comparison(&root))
        return std::nullopt;
    // The whole text must be one expression: parsing stops at the first token no level takes, so
    // in "1 2" the 2 leaves pos short of the end and the parse fails.
    parser.skipSpaces();
    if (parser.pos != parser.src.size())
        return std::nullopt;
    return root;
}

void FormulaParser::skipSpaces()
{
    while (pos < src.size() && src[pos].isSpace())
        ++pos;
}

QChar FormulaParser::peek() const
{
    return pos < src.size() ? src[pos] : QChar();
}

bool FormulaParser::accept(QLatin1String token)
{
    // Spaces are skipped even when the token does not match, but pos passes the token only on a
    // match, so trying several tokens in turn consumes nothing else.
    skipSpaces();
    if (!src.sliced(pos).startsWith(token))
        return false;
    pos += token.size();
    return true;
}

bool FormulaParser::comparison(FormulaNode* out)
{
    using Op = FormulaNode::Op;
    if (!concatenation(out))
        return false;
    // Two-character operators first.
    static constexpr std::pair<const char*, Op> ops[] = {{"<>", Op::Ne}, {"<=", Op::Le},
                                                         {">=", Op::Ge}, {"=", Op::Eq},
                                                         {"<", Op::Lt},  {">", Op::Gt}};
    for (;;) {
        // find_if stops at the first operator accept() takes; with the two-character ones tried
        // first, "a<=b" is not read as "<" followed by an operand that starts with "=".
        const auto found = std::find_if(std::begin(ops), std::end(ops), [this](const auto& o) {
            return accept(QLatin1String(o.first));
        });
        if (found == std::end(ops))
            return true;
        // Comparisons chain left to right: 1<2<3 is (1<2)<3.
        FormulaNode right;
        if (!concatenation(&right) ||
            !join(out, FormulaNode::Kind::Binary, found->second, std::move(*out), std::move(right)))
            return false;
    }
}

bool FormulaParser::concatenation(FormulaNode* out)
{
    if (!additive(out))
        return false;
    // "&" binds looser than + and -, so "a"&1+2 joins "a" with the sum 1+2.
    while (accept(QLatin1String("&"))) {
        FormulaNode right;
        if (!additive(&right) || !join(out, FormulaNode::Kind::Binary, FormulaNode::Op::Concat,
                                       std::move(*out), std::move(right)))
            return false;
    }
    return true;
}

bool FormulaParser::additive(FormulaNode* out)
{
    if (!multiplicative(out))
        return false;
    // Left to right: 1-2-3 is (1-2)-3.
    for (;;) {
        FormulaNode::Op op;
        if (accept(QLatin1String("+")))
            op = FormulaNode::Op::Add;
        else if (accept(QLatin1String("-")))
            op = FormulaNode::Op::Subtract;
        else
            return true;
        FormulaNode right;
        if (!multiplicative(&right) ||
            !join(out, FormulaNode::Kind::Binary, op, std::move(*out), std::move(right)))
            return false;
    }
}

bool FormulaParser::multiplicative(FormulaNode* out)
{
    if (!power(out))
        return false;
    for (;;) {
        FormulaNode::Op op;
        if (accept(QLatin1String("*")))
            op = FormulaNode::Op::Multiply;
        else if (accept(QLatin1String("/")))
            op = FormulaNode::Op::Divide;
        else
            return true;
        FormulaNode right;
        if (!power(&right) ||
            !join(out, FormulaNode::Kind::Binary, op, std::move(*out), std::move(right)))
            return false;
    }
}

bool FormulaParser::power(FormulaNode* out)
{
    if (!unary(out))
        return false;
    // ^ also groups left to right, so 2^3^2 is (2^3)^2, and its operands come from unary(), so
    // -2^2 is (-2)^2.
    while (accept(QLatin1String("^"))) {
        FormulaNode right;
        if (!unary(&right) || !join(out, FormulaNode::Kind::Binary, FormulaNode::Op::Power,
                                    std::move(*out), std::move(right)))
            return false;
    }
    return true;
}

bool FormulaParser::unary(FormulaNode* out)
{
    // Every level of nesting, whether through parentheses, signs or function arguments, passes
    // through here, so this guard bounds the parser's recursion.
    DepthGuard guard(&depth);
    if (guard.tooDeep())
        return false;
    // A leading + leaves no node: +A1 gives the same tree as A1. Repeated signs recurse, so --1
    // gives Negate(Negate(1)).
    if (accept(QLatin1String("+")))
        return unary(out);
    if (!accept(QLatin1String("-")))
        return primary(out);
    FormulaNode operand;
    if (!unary(&operand))
        return false;
    FormulaNode node;
    node.kind = FormulaNode::Kind::Negate;
    // Checked here too, since a Negate wraps an operand whose height may already be at the limit.
    node.height = operand.height + 1;
    node.children.push_back(std::move(operand));
    if (node.height > maxDepth)
        return false;
    *out = std::move(node);
    return true;
}

bool FormulaParser::primary(FormulaNode* out)
{
    skipSpaces();
    const QChar c = peek();
    // A parenthesised expression leaves no node of its own; the closing ")" must follow, else the
    // parse fails.
    if (c == QLatin1Char('(')) {
        ++pos;
        return comparison(out) && accept(QLatin1String(")"));
    }
    if (c == QLatin1Char('"'))
        return textLiteral(out);
    if (c == QLatin1Char('#')) {
        // A reference that lost its cells to a deleted row or column.
        if (!accept(QLatin1String("#REF!")))
            return false;
        out->kind = FormulaNode::Kind::Error;
        out->text = FormulaErrors::reference();
        return true;
    }
    // A leading "." starts a number too, so .5 reads as 0.5.
    if (CellLabel::isDigit(c) || c == QLatin1Char('.'))
        return numberLiteral(out);
    if (CellLabel::isWordChar(c))
        return word(out);
    return false;
}

bool FormulaParser::numberLiteral(FormulaNode* out)
{
    // Scans digits, an optional fraction and an optional exponent, then converts that span in the
    // C locale, so "." is the decimal point whatever the user's locale.
    const qsizetype start = pos;
    while (CellLabel::isDigit(peek()))
        ++pos;
    if (peek() == QLatin1Char('.')) {
        ++pos;
        while (CellLabel::isDigit(peek()))
            ++pos;
    }
    if (peek() == QLatin1Char('e') || peek() == QLatin1Char('E')) {
        // An exponent is taken only when a digit follows the e and its optional sign; otherwise
        // pos goes back to the e, which no later step takes, so "2E" fails.
        const qsizetype mark = pos;
        ++pos;
        if (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))
            ++pos;
        if (!CellLabel::isDigit(peek()))
            pos = mark;
        while (CellLabel::isDigit(peek()))
            ++pos;
    }
    bool ok = false;
    // Overflow such as 1e999 reads as infinity and evaluates to #NUM!.
    const double value = QLocale::c().toDouble(src.sliced(start, pos - start), &ok);
    // A lone "." is the one span refused; any other failed conversion is taken as overflow.
    if (!ok && src.sliced(start, pos - start) == QLatin1String("."))
        return false;
    out->kind = FormulaNode::Kind::Number;
    out->number = ok ? value : std::numeric_limits<double>::infinity();
    return true;
}

bool FormulaParser::textLiteral(FormulaNode* out)
{
    ++pos; // opening quote
    QString text;
    for (;;) {
        // An unterminated text fails the parse. Example: the literal "a""b" gives the text a"b.
        if (pos >= src.size())
            return false;
        const QChar c = src[pos++];
        if (c == QLatin1Char('"')) {
            if (peek() != QLatin1Char('"'))
                break;
            ++pos; // "" stands for one quote
        }
        text.append(c);
    }
    out->kind = FormulaNode::Kind::Text;
    out->text = text;
    return true;
}

// Reads a run of word characters, then decides by what follows: "(" makes a call whatever the name
// (sum( and SUM( give the same node), a cell label makes a reference or range, and anything else
// makes a Name.
bool FormulaParser::word(FormulaNode* out)
{
    const qsizetype start = pos;
    while (CellLabel::isWordChar(peek()))
        ++pos;
    const QStringView name = src.sliced(start, pos - start);
    skipSpaces();
    if (peek() == QLatin1Char('(')) {
        ++pos;
        out->kind = FormulaNode::Kind::Call;
        out->text = name.toString().toUpper();
        return arguments(out);
    }
    if (!CellLabel::fromLabel(name, &out->col1, &out->row1)) {
        out->kind = FormulaNode::Kind::Name;
        out->text = name.toString();
        return true;
    }
    out->kind = FormulaNode::Kind::Reference;
    // After ":" a second label is required; a first label followed by ":" and anything else fails
    // the whole parse.
    if (!accept(QLatin1String(":")))
        return true;
    skipSpaces();
    const qsizetype second = pos;
    while (CellLabel::isWordChar(peek()))
        ++pos;
    int col = 0;
    int row = 0;
    if (!CellLabel::fromLabel(src.sliced(second, pos - second), &col, &row))
        return false;
    out->kind = FormulaNode::Kind::Range;
    // The max lines must come before the min lines, since both read the first corner's original
    // col1 and row1. Example: B3:A1 gives col1 0, row1 0, col2 1, row2 2.
    out->col2 = std::max(out->col1, col);
    out->row2 = std::max(out->row1, row);
    out->col1 = std::min(out->col1, col);
    out->row1 = std::min(out->row1, row);
    return true;
}

bool FormulaParser::arguments(FormulaNode* call)
{
    // An empty list, as in SUM(), gives a call with no children and height 1.
    if (accept(QLatin1String(")")))
        return true;
    for (;;) {
        FormulaNode argument;
        if (!comparison(&argument))
            return false;
        // The call stands one level above its deepest argument; the height is checked here because
        // arguments are added without join().
        call->height = std::max(call->height, argument.height + 1);
        if (call->height > maxDepth)
            return false;
        call->children.push_back(std::move(argument));
        if (accept(QLatin1String(")")))
            return true;
        // Only "," separates arguments, so a trailing comma as in SUM(1,) fails when comparison()
        // meets the ")".
        if (!accept(QLatin1String(",")))
            return false;
    }
}
