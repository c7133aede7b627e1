/*
 * Implements the engine's value type: factories build each kind, conversions turn one kind into
 * another for operators, and compare() orders values. A Boolean keeps 1 or 0 in the same number
 * field as a Number, and an Empty value keeps 0 there, so the numeric conversions read one field
 * for all three. Plain cell text and text converted for an operator both go through parseNumber(),
 * so "12" typed in a cell and "12" as a text value read alike.
 */
#include "platform/formula/FormulaValue.h"

#include "platform/formula/FormulaErrors.h"

#include <charconv>
#include <cmath>

namespace {

// The length of the line break after a leading sign ("+" CR LF "10"), 0 when none.
qsizetype signLineBreak(const QString& text)
{
    // Example: + CR LF 10 gives 2, - LF 5 and + CR 5 give 1, and +10 gives 0.
    if (text.size() < 2 || (text.at(0) != u'+' && text.at(0) != u'-'))
        return 0;
    if (text.at(1) == u'\r')
        return text.size() > 2 && text.at(2) == u'\n' ? 2 : 1;
    return text.at(1) == u'\n' ? 1 : 0;
}

// Numbers as the user writes them: C locale, no group separators, no "inf" or "nan". A
// signed number may stand as the worksheet writes it, its sign on a line of its own.
// Hand-checked and read with from_chars: plain cells are read often while calculating.
bool parseNumber(const QString& text, double* value)
{
    const QString trimmed = text.trimmed();
    // Longer texts are refused before the copy into the 64-character buffer.
    if (trimmed.isEmpty() || trimmed.size() > 64)
        return false;
    const qsizetype skipped = signLineBreak(trimmed);
    char buffer[64];
    qsizetype n = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        // Skips the line break right after the sign, so + CR LF 10 is copied as +10.
        if (i >= 1 && i <= skipped)
            continue;
        const char16_t u = trimmed.at(i).unicode();
        const bool allowed = (u >= u'0' && u <= u'9') || u == u'.' || u == u'e' || u == u'E' ||
                             u == u'+' || u == u'-';
        if (!allowed)
            return false;
        buffer[n++] = char(u);
    }
    const char* begin = buffer;
    const char* end = buffer + n;
    // from_chars takes no leading +, so it is dropped; +-5 and a lone + keep it and fail.
    if (*begin == '+' && n > 1 && begin[1] != '-')
        ++begin;
    double parsed = 0;
    const auto [stop, ec] = std::from_chars(begin, end, parsed);
    // The whole span must be read and finite: 1e999 overflows and 1.2.3 stops early, so both stay
    // text.
    if (ec != std::errc() || stop != end || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// Order of kinds in compare(): numbers 0, texts 1, booleans 2.
int rank(FormulaValue::Type type)
{
    switch (type) {
    case FormulaValue::Type::Text:
        return 1;
    case FormulaValue::Type::Boolean:
        return 2;
    default:
        return 0;
    }
}

} // namespace

FormulaValue FormulaValue::number(double value)
{
    FormulaValue v;
    v.kind = Type::Number;
    v.num = value;
    return v;
}

FormulaValue FormulaValue::text(const QString& value)
{
    FormulaValue v;
    v.kind = Type::Text;
    v.str = value;
    return v;
}

FormulaValue FormulaValue::boolean(bool value)
{
    FormulaValue v;
    v.kind = Type::Boolean;
    v.num = value ? 1 : 0;
    return v;
}

FormulaValue FormulaValue::error(const QString& code)
{
    FormulaValue v;
    v.kind = Type::Error;
    v.str = code;
    return v;
}

FormulaValue FormulaValue::fromCellText(const QString& cellText)
{
    // The text is kept untrimmed when it is no number.
    if (cellText.isEmpty())
        return FormulaValue();
    double value = 0;
    if (parseNumber(cellText, &value))
        return number(value);
    return text(cellText);
}

FormulaValue FormulaValue::toNumber() const
{
    switch (kind) {
    case Type::Number:
        return *this;
    case Type::Boolean:
    case Type::Empty:
        return number(num);
    case Type::Text: {
        double value = 0;
        if (parseNumber(str, &value))
            return number(value);
        return error(FormulaErrors::value());
    }
    case Type::Error:
        break;
    }
    return *this;
}

FormulaValue FormulaValue::toBoolean() const
{
    switch (kind) {
    case Type::Number:
    case Type::Boolean:
    case Type::Empty:
        // Empty reads as FALSE, since its num is 0.
        return boolean(num != 0);
    case Type::Text:
        // Only TRUE and FALSE in any case convert; other text, "1" included, gives #VALUE!.
        if (str.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return boolean(true);
        if (str.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return boolean(false);
        return error(FormulaErrors::value());
    case Type::Error:
        break;
    }
    return *this;
}

QString FormulaValue::toText() const
{
    switch (kind) {
    case Type::Number:
        return formatNumber(num);
    case Type::Boolean:
        return num != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Empty:
        return QString();
    case Type::Text:
    case Type::Error:
        break;
    }
    return str;
}

QString FormulaValue::display() const
{
    // A formula whose result is an empty cell shows 0, while toText() gives an empty text.
    if (kind == Type::Empty)
        return QStringLiteral("0");
    return toText();
}

QString FormulaValue::formatNumber(double value)
{
    if (value == 0) // also -0
        return QStringLiteral("0");
    // Example: 1/3 gives 0.333333333333333.
    return QString::number(value, 'g', 15);
}

int FormulaValue::compare(const FormulaValue& a, const FormulaValue& b)
{
    // Empty takes the type of the other side.
    const Type ta = a.kind == Type::Empty ? b.kind : a.kind;
    const Type tb = b.kind == Type::Empty ? a.kind : b.kind;
    // Kinds differ: "abc" against 5 gives 1, since texts rank above numbers.
    if (rank(ta) != rank(tb))
        return rank(ta) < rank(tb) ? -1 : 1;
    if (ta == Type::Text || tb == Type::Text)
        return a.toText().compare(b.toText(), Qt::CaseInsensitive);
    // Numbers and booleans compare by num, so FALSE is below TRUE.
    if (a.num == b.num)
        return 0;
    return a.num < b.num ? -1 : 1;
}
