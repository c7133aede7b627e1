/*
 * Evaluates a formula held in text and writes the resulting number back as text. CalculateStr
 * turns the text into GB18030 bytes, shields quoted text, drops blanks and line breaks, rewrites
 * "%" as "/100" and calls StrToReal. StrToReal upper-cases the ASCII letters; reduceGroups then
 * evaluates every IF call, then each innermost parenthesised group, writing its value back between
 * marker bytes. StrToReal1 adds up terms made of products and quotients, with Func working out
 * named one-argument functions. Comparisons reduce to TRUE or FALSE through StrToTF and StrToTF1,
 * and the depth argument bounds the recursion.
 */
#include "worksheet/Unitpfunction.h"

#include "platform/text/Gb18030.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// An evaluated group is written back as groupOpen, its value, groupClose; the search for
// the next ")" does not see these bytes.
constexpr char groupOpen = '\x01';
constexpr char groupClose = '\x02';
// Nested IF calls recurse; a hostile note must not exhaust the stack.
constexpr int maxDepth = 64;

// Turns the group markers back into parentheses once the group search is done, so later steps see
// plain "(" and ")".
void unmark(std::string& text)
{
    for (char& c : text) {
        if (c == groupOpen)
            c = '(';
        else if (c == groupClose)
            c = ')';
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes of the legacy character starting at i: 1, 2 (GBK) or 4 (GB18030).
size_t charLength(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    // A lead byte from 0x81 whose next byte is a digit starts a four-byte character when three
    // more bytes follow; other lead bytes take two bytes, or one at the very end of the text.
    if (byte(i) < 0x81)
        return 1;
    if (i + 3 < text.size() && byte(i + 1) >= 0x30 && byte(i + 1) <= 0x39)
        return 4;
    return i + 1 < text.size() ? 2 : 1;
}

// Upper-cases the ASCII letters, leaving the bytes of double-byte characters alone.
void upperAscii(std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t length = charLength(text, i);
        // Only single-byte characters are changed, since the second byte of a double-byte
        // character can fall in the range 'a' to 'z'.
        if (length == 1 && text[i] >= 'a' && text[i] <= 'z')
            text[i] = char(text[i] - 'a' + 'A');
        i += length;
    }
}

// One decimal number: optional sign, digits, optional fraction, optional exponent.
bool readNumber(std::string_view text, long double* value)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t mantissa = i;
    size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    }
    // Digits before and after the point both count, so ".5" and "5." are read but "." and "E5" are
    // not.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t exponent = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        if (i == exponent)
            return false;
    }
    if (i != text.size())
        return false;
    // from_chars takes no "+" on the exponent's number and none in front.
    std::string plain(text.substr(mantissa));
    long double parsed = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(parsed))
        return false;
    *value = text[0] == '-' ? -parsed : parsed;
    return true;
}

bool readNumber(std::string_view text, double* value)
{
    long double v = 0;
    // The long double result is refused when it does not fit a double.
    if (!readNumber(text, &v) || !std::isfinite(double(v)))
        return false;
    *value = double(v);
    return true;
}

// Significant digits (no trailing zeros) and decimal exponent of value.
void decimalDigits(long double value, int precision, std::string* digits, int* exponent)
{
    char buffer[64];
    // Scientific notation with precision - 1 decimals gives precision significant digits: 1234.5
    // at 15 becomes "1.23450000000000e+03", so digits is "12345" once trailing zeros go, and
    // exponent is 3.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific, precision - 1)
                         .ptr;
    const std::string_view text(buffer, size_t(end - buffer));
    const size_t e = text.find('e');
    digits->assign(1, text[0]);
    if (e > 2)
        digits->append(text.substr(2, e - 2));
    *exponent = 0;
    // The exponent is read from after "e" and after its "+" when there is one.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    *exponent);
    while (digits->size() > 1 && digits->back() == '0')
        digits->pop_back();
}

// The shortest general form with up to 15 significant digits: fixed notation from 0.00001
// below 1E15, else "E" notation without "+" (so that the text reads back inside a product).
bool generalText(long double value, std::string* out)
{
    if (!std::isfinite(value))
        return false;
    if (value == 0) {
        *out = "0";
        return true;
    }
    std::string digits;
    int exponent = 0;
    decimalDigits(value, 15, &digits, &exponent);
    std::string text = value < 0 ? "-" : "";
    // Examples: 1234.5 gives "1234.5", 0.00012 gives "0." plus three zeros plus "12", and 1E-6 and
    // 1E15 keep E notation.
    if (exponent >= 15 || exponent < -5) {
        text += digits[0];
        if (digits.size() > 1)
            text += '.' + digits.substr(1);
        text += 'E' + std::to_string(exponent);
    } else if (exponent < 0) {
        text += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        // Zeros pad an integer whose digits run out: digits "12" with exponent 3 give "1200".
        if (digits.size() <= size_t(exponent) + 1)
            digits.append(size_t(exponent) + 1 - digits.size(), '0');
        text += digits.substr(0, size_t(exponent) + 1);
        if (digits.size() > size_t(exponent) + 1)
            text += '.' + digits.substr(size_t(exponent) + 1);
    }
    *out = text;
    return true;
}

// value with exactly `decimals` decimals, rounded half away from zero on its 18 significant
// digits, at least one integer digit; "-" only when a non-zero digit is shown.
std::string fixedText(long double value, int decimals)
{
    std::string digits = "0";
    int exponent = 0;
    if (value != 0)
        decimalDigits(value, 18, &digits, &exponent);
    // digits d1 d2 ... stand for 0.d1d2... * 10^(exponent + 1).
    int kept = exponent + 1 + decimals;
    // When kept is negative, the first significant digit lies beyond the rounding digit, so the
    // value shows as zero: 0.0004 with 2 decimals has exponent -4 and kept -1, giving "0.00".
    if (kept < 0) {
        digits = "0";
        exponent = 0;
        kept = 1 + decimals;
    } else if (size_t(kept) < digits.size()) {
        // Rounding looks at the first dropped digit: 2.675 with 2 decimals has digits "2675" and
        // kept 3, and '5' raises "267" to "268", shown as "2.68".
        const bool up = digits[size_t(kept)] >= '5';
        digits.resize(size_t(kept));
        if (up) {
            int i = kept - 1;
            for (; i >= 0 && digits[size_t(i)] == '9'; --i)
                digits[size_t(i)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                // Either all kept digits were 9 or none were kept, so a new leading 1 adds a
                // digit: 0.006 with 2 decimals has kept 0, becomes "1" with exponent -2 and shows
                // as "0.01".
                digits.insert(digits.begin(), '1');
                ++exponent;
                ++kept;
            }
        }
    }
    if (digits.size() < size_t(kept))
        digits.append(size_t(kept) - digits.size(), '0');
    // Now digits holds exactly the shown digits, the last `decimals` of them after the point.
    std::string integer = exponent >= 0 ? digits.substr(0, size_t(exponent) + 1) : "0";
    std::string fraction = exponent >= 0 ? digits.substr(size_t(exponent) + 1)
                                         : std::string(size_t(-exponent - 1), '0') + digits;
    fraction.resize(size_t(decimals), '0');
    const bool nonZero = (integer + fraction).find_first_not_of('0') != std::string::npos;
    // The sign is dropped when every shown digit is zero, so -0.001 with 2 decimals gives "0.00".
    std::string text = value < 0 && nonZero ? "-" : "";
    text += integer;
    if (decimals > 0)
        text += '.' + fraction;
    return text;
}

bool isWrapped(const std::string& text)
{
    return text.size() >= 2 && text.front() == '(' && text.back() == ')';
}

void trimBlanks(std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "TRUE", "(TRUE)", "FALSE" or "(FALSE)".
bool readTruth(const std::string& text, bool* value)
{
    if (text == "TRUE" || text == "(TRUE)") {
        *value = true;
        return true;
    }
    if (text == "FALSE" || text == "(FALSE)") {
        *value = false;
        return true;
    }
    return false;
}

struct CallOpening
{
    char first;
    char second;
    // Characters of the name in front of "(", replaced together with the group by the call's
    // value.
    size_t nameLength;
};

// The call is recognised by the two characters in front of its "(" only.
constexpr CallOpening callOpenings[] = {
    {'I', 'F', 2}, // IF
    {'E', 'R', 5}, // POWER
    {'M', 'P', 7}, // STRCOMP
    {'S', 'T', 4}, // the position function
    {'T', 'H', 6}, // LENGTH
};

const CallOpening* callAt(const std::string& text, size_t open)
{
    if (open < 2)
        return nullptr;
    for (const CallOpening& call : callOpenings) {
        if (text[open - 2] == call.first && text[open - 1] == call.second)
            return &call;
    }
    return nullptr;
}

// The ")" that closes the "(" at open, or npos.
size_t matchingClose(const std::string& text, size_t open)
{
    int level = 0;
    // The scan starts on the "(" itself, which brings level to 1, so the first ")" that brings it
    // back to 0 is its partner.
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++level;
        } else if (text[i] == ')' && --level == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// The text of a text function's arguments, a and b, split at the first "," in quotes.
bool splitTexts(const std::string& arguments, std::string* a, std::string* b)
{
    if (arguments.size() < 2)
        return false;
    // The outer quotes are dropped and the text is split at the first quote-comma-quote, so
    // "A","B" gives A and B.
    const std::string inner = arguments.substr(1, arguments.size() - 2);
    const size_t separator = inner.find("\",\"");
    if (separator == std::string::npos)
        return false;
    *a = inner.substr(0, separator);
    *b = inner.substr(separator + 3);
    return true;
}

bool applyFactor(const std::string& factor, char op, long double* product)
{
    long double value = 0;
    if (!readNumber(factor, &value))
        return false;
    // A zero divisor fails the whole evaluation instead of giving infinity.
    if (op == '/') {
        if (value == 0)
            return false;
        *product /= value;
    } else {
        *product *= value;
    }
    return true;
}

} // namespace

bool Unitpfunction::CalculateStr(QString& text, int decimals)
{
    // The formula is worked on as GB18030 bytes; the result holds only ASCII, so Latin-1 turns it
    // back.
    std::string s = Gb18030::fromUtf8(text.toStdString());
    // Quoted texts keep their parentheses, percent signs, blanks and line breaks.
    bool quoted = false;
    // Inside quotes the characters that later steps strip or treat as syntax are swapped for the
    // bytes 0x03 to 0x08, so a quoted "(" never opens a group and a quoted blank survives the
    // erase below.
    for (char& c : s) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted)
            continue;
        switch (c) {
        case '(':
            c = '\x03';
            break;
        case ')':
            c = '\x04';
            break;
        case '%':
            c = '\x05';
            break;
        case ' ':
            c = '\x06';
            break;
        case '\r':
            c = '\x07';
            break;
        case '\n':
            c = '\x08';
            break;
        default:
            break;
        }
    }
    std::erase(s, ' ');
    std::erase(s, '\r');
    std::erase(s, '\n');
    // Each "%" becomes a division, so "50%" reads as "50/100", that is 0.5.
    for (size_t percent = s.find('%'); percent != std::string::npos; percent = s.find('%'))
        s.replace(percent, 1, "/100");

    double value = 0;
    // The top level evaluates with comparisons allowed and depth 0.
    if (!StrToReal(s, true, 0, &value) || !std::isfinite(value))
        return false;
    std::string result;
    // Decimals from 0 to 8 give fixed notation; any other value, such as -1, gives the general
    // form.
    if (decimals >= 0 && decimals <= 8) {
        // The nudge lifts values such as 2.675 (stored as 2.67499...) over the half; it
        // goes away from zero so negative values round like positive ones.
        const long double addend = std::pow(10.0L, -(decimals + 8));
        // For 2 decimals the addend is 10^-10.
        result = fixedText(value + (value < 0 ? -addend : addend), decimals);
    } else if (!generalText(value, &result)) {
        return false;
    }
    text = QString::fromLatin1(result);
    return true;
}

bool Unitpfunction::StrToReal(const std::string& text, bool comparisons, int depth, double* value)
{
    // Each nested evaluation passes a larger depth, and past maxDepth the whole evaluation fails.
    if (depth > maxDepth)
        return false;
    std::string s = text;
    upperAscii(s);
    if (!reduceGroups(s, comparisons, depth))
        return false;
    unmark(s);
    return StrToReal1(s, value);
}

bool Unitpfunction::reduceGroups(std::string& s, bool comparisons, int depth)
{
    if (!reduceIfCalls(s, depth))
        return false;
    // Each pass takes the first ")" and the last "(" before it, an innermost group, and marks its
    // replacement so the next find skips it: "(1+(2*3))" first turns "(2*3)" into a marked 6, then
    // "1+(6)" into 7.
    for (size_t close = s.find(')'); close != std::string::npos; close = s.find(')')) {
        const size_t open = s.rfind('(', close);
        // A ")" with no "(" before it fails.
        if (open == std::string::npos)
            return false;
        std::string inner = s.substr(open + 1, close - open - 1);
        unmark(inner);
        size_t start = open;
        if (const CallOpening* call = callAt(s, open)) {
            if (open < call->nameLength)
                return false; // no room for the function's name
            // start moves back over the name, so the whole call, name included, is replaced by its
            // value.
            start = open - call->nameLength;
            if (!callFunction(call->first, inner, depth))
                return false;
        } else if (comparisons && (inner.find_first_of("<>=") != std::string::npos ||
                                   inner.find("AND") != std::string::npos ||
                                   inner.find("OR") != std::string::npos ||
                                   inner.find("TRUE") != std::string::npos ||
                                   inner.find("FALSE") != std::string::npos)) {
            if (!StrToTF(inner, depth))
                return false;
        } else {
            // A plain group is evaluated and written back in the general form, which StrToReal1
            // can read again.
            double value = 0;
            if (!StrToReal1(inner, &value) || !generalText(value, &inner))
                return false;
        }
        s.replace(start, close - start + 1, groupOpen + inner + groupClose);
    }
    return true;
}

bool Unitpfunction::reduceIfCalls(std::string& s, int depth)
{
    // IF goes before the groups inside it, so that only the chosen branch is evaluated.
    for (size_t open = s.find('('); open != std::string::npos; open = s.find('(', open + 1)) {
        const CallOpening* call = callAt(s, open);
        if (!call || call->first != 'I')
            continue;
        // The whole call up to its matching ")" is taken, nested groups included, so IfFunc gets
        // its branches unevaluated.
        const size_t close = matchingClose(s, open);
        if (close == std::string::npos)
            return false;
        std::string arguments = s.substr(open + 1, close - open - 1);
        unmark(arguments);
        if (!IfFunc(arguments, depth + 1))
            return false;
        // The replacement starts at open - 2 so that "IF" goes with the call.
        s.replace(open - 2, close - open + 3, groupOpen + arguments + groupClose);
        open -= 2;
    }
    return true;
}

bool Unitpfunction::callFunction(char opening, std::string& arguments, int depth)
{
    switch (opening) {
    case 'I':
        return IfFunc(arguments, depth + 1);
    case 'E':
        return PowerFunc(arguments, depth + 1);
    case 'M':
        return StrcompFunc(arguments);
    case 'S':
        return PosFunc(arguments);
    case 'T':
        return LengthFunc(arguments);
    default:
        return false;
    }
}

bool Unitpfunction::StrToReal1(const std::string& text, double* value)
{
    if (readNumber(text, value))
        return true;
    // A whole number needs no splitting; otherwise "2*3-4/2" splits into the terms "2*3" and
    // "-4/2", summed as 6 + -2 = 4.
    std::vector<std::string> terms(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A sign right after "(" belongs to a number, as in "ABS(-3)", and a "-" after "E" belongs
        // to an exponent, as in "1E-6"; neither starts a term.
        const bool splits = i > 0 && (c == '+' || c == '-') && text[i - 1] != '(' &&
                            !(c == '-' && (text[i - 1] == 'E' || text[i - 1] == 'e'));
        if (splits)
            terms.emplace_back();
        terms.back() += c;
    }
    long double sum = 0;
    for (std::string& term : terms) {
        const long double sign = !term.empty() && term[0] == '-' ? -1 : 1;
        if (!term.empty() && (term[0] == '+' || term[0] == '-'))
            term.erase(0, 1);
        long double product = 1;
        char op = '*';
        // Factors are taken left to right, each with the operator in front of it: "8/2*3"
        // multiplies by 8, divides by 2 and multiplies by 3, giving 12.
        for (size_t at = term.find_first_of("*/"); at != std::string::npos;
             at = term.find_first_of("*/")) {
            std::string factor = term.substr(0, at);
            if (!Func(factor))
                return false;
            // One pair of parentheses from a reduced group is stripped here; the last factor loses
            // every wrapping layer below.
            if (isWrapped(factor))
                factor = factor.substr(1, factor.size() - 2);
            if (!applyFactor(factor, op, &product))
                return false;
            op = term[at];
            term.erase(0, at + 1);
        }
        if (!Func(term))
            return false;
        while (isWrapped(term))
            term = term.substr(1, term.size() - 2);
        if (!applyFactor(term, op, &product))
            return false;
        sum += sign * product;
    }
    if (!std::isfinite(double(sum)))
        return false;
    *value = double(sum);
    return true;
}

bool Unitpfunction::Func(std::string& factor)
{
    if (factor == "PI")
        return generalText(std::acos(-1.0L), &factor);
    static constexpr const char* names[] = {"ABS", "ARCTAN", "COS",  "FRAC", "INT",  "LN",
                                            "SIN", "SQR",    "SQRT", "EXP",  "CEIL", "C"};
    for (const char* name : names) {
        const std::string opening = std::string(name) + '(';
        // A name matches only as the prefix of the whole factor, with "(" after it and ")" at the
        // end, so "SQR(" and "SQRT(" never catch each other.
        if (factor.size() <= opening.size() || factor.compare(0, opening.size(), opening) != 0 ||
            factor.back() != ')')
            continue;
        long double x = 0;
        // The argument must already be a plain number, which reduceGroups has made of the group;
        // "SQRT(4)" becomes "2", anything else fails.
        if (!readNumber(
                std::string_view(factor).substr(opening.size(), factor.size() - opening.size() - 1),
                &x))
            return false;
        const std::string_view n(name);
        long double y = 0;
        if (n == "ABS") {
            y = std::fabs(x);
        } else if (n == "ARCTAN") {
            y = std::atan(x);
        } else if (n == "COS") {
            y = std::cos(x);
        } else if (n == "FRAC") {
            y = x - std::trunc(x);
        } else if (n == "INT") {
            y = std::trunc(x);
        } else if (n == "LN") {
            if (x <= 0)
                return false;
            y = std::log(x);
        } else if (n == "SIN") {
            y = std::sin(x);
        } else if (n == "SQR") {
            y = x * x;
        } else if (n == "SQRT") {
            if (x < 0)
                return false;
            y = std::sqrt(x);
        } else if (n == "EXP") {
            y = std::exp(x);
        } else {
            // CEIL and C: a 32-bit integer result.
            y = std::ceil(x);
            if (y < std::numeric_limits<std::int32_t>::min() ||
                y > std::numeric_limits<std::int32_t>::max())
                return false;
        }
        return generalText(y, &factor);
    }
    // A factor with no known name is left as it is for applyFactor to read.
    return true;
}

bool Unitpfunction::IfFunc(std::string& arguments, int depth)
{
    // Split at the commas of this call only; nested calls keep theirs.
    std::vector<std::string> parts(1);
    int level = 0;
    // Only commas at level 0 split, so "1<2,POWER(2,3),0" gives three parts.
    for (char c : arguments) {
        if (c == '(')
            ++level;
        else if (c == ')')
            --level;
        if (c == ',' && level == 0)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // Exactly three parts are needed: the condition, the value when true and the value when false.
    if (parts.size() != 3)
        return false;
    std::string condition = parts[0];
    if (!reduceGroups(condition, true, depth))
        return false;
    unmark(condition);
    if (!StrToTF(condition, depth))
        return false;
    double value = 0;
    // Only the chosen branch is evaluated, and without comparisons.
    if (!StrToReal(condition == "TRUE" ? parts[1] : parts[2], false, depth + 1, &value))
        return false;
    // The call's arguments are replaced by the chosen value, which the caller wraps in markers.
    return generalText(value, &arguments);
}

bool Unitpfunction::PowerFunc(std::string& arguments, int depth)
{
    // The first comma splits base from exponent; nested groups are already values here.
    const size_t comma = arguments.find(',');
    if (comma == std::string::npos)
        return false;
    double base = 0;
    double exponent = 0;
    if (!StrToReal(arguments.substr(0, comma), false, depth + 1, &base) ||
        !StrToReal(arguments.substr(comma + 1), false, depth + 1, &exponent))
        return false;
    const long double x = base;
    const long double y = exponent;
    long double result = 0;
    // Examples: POWER(-2,3) takes exp(3 ln 2) = 8 and, 3 being odd, gives -8; POWER(0,0) gives 1;
    // a negative base with a non-integer exponent fails.
    if (x > 0) {
        result = std::exp(y * std::log(x));
    } else if (x == 0) {
        if (y < 0)
            return false;
        result = y == 0 ? 1 : 0;
    } else {
        if (y != std::trunc(y))
            return false;
        result = std::exp(y * std::log(-x));
        if (std::fmod(y, 2.0L) != 0)
            result = -result;
    }
    return generalText(result, &arguments);
}

bool Unitpfunction::StrcompFunc(std::string& arguments)
{
    if (arguments.empty() || arguments.back() != '"')
        return false;
    std::string a;
    std::string b;
    if (!splitTexts(arguments, &a, &b))
        return false;
    int difference = 0;
    // Bytes are compared in order, the shorter text padded with 0, and the result is the
    // difference of the first unequal bytes: "ABC" against "ABD" gives -1, "AB" against "A" gives
    // 66.
    for (size_t i = 0; i < std::max(a.size(), b.size()) && difference == 0; ++i) {
        const int x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const int y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference = x - y;
    }
    arguments = std::to_string(difference);
    return true;
}

bool Unitpfunction::PosFunc(std::string& arguments)
{
    if (arguments.size() < 2 || arguments.front() != '"' || arguments.back() != '"')
        return false;
    std::string a;
    std::string b;
    if (!splitTexts(arguments, &a, &b))
        return false;
    // The result is the 1-based position of the first text inside the second, 0 when it is absent
    // or empty: "B" in "ABC" gives 2.
    const size_t found = a.empty() ? std::string::npos : b.find(a);
    arguments = std::to_string(found == std::string::npos ? 0 : found + 1);
    return true;
}

bool Unitpfunction::LengthFunc(std::string& arguments)
{
    if (arguments.size() < 2 || arguments.front() != '"' || arguments.back() != '"')
        return false;
    // Bytes between the quotes are counted, so a double-byte character counts 2 and a shielded
    // quoted blank counts 1.
    arguments = std::to_string(arguments.size() - 2);
    return true;
}

bool Unitpfunction::StrToTF(std::string& text, int depth)
{
    trimBlanks(text);
    if (text.empty())
        return false;
    bool result = false;
    if (readTruth(text, &result)) {
        text = result ? "TRUE" : "FALSE";
        return true;
    }
    // Parts joined by AND and OR, combined from left to right without precedence.
    size_t from = 0;
    char op = 0;
    for (;;) {
        // Example: "1<2OR1>2AND0=1" takes true, OR false gives true, then AND false gives false.
        const size_t andAt = text.find("AND", from);
        const size_t orAt = text.find("OR", from);
        const size_t cut = std::min(andAt, orAt);
        bool part = false;
        if (!StrToTF1(text.substr(from, cut == std::string::npos ? std::string::npos : cut - from),
                      depth, &part))
            return false;
        result = op == 0 ? part : op == 'A' ? (result && part) : (result || part);
        if (cut == std::string::npos)
            break;
        op = cut == andAt ? 'A' : 'O';
        // The next part starts after the 3 letters of AND or the 2 of OR.
        from = cut + (op == 'A' ? 3 : 2);
    }
    text = result ? "TRUE" : "FALSE";
    return true;
}

bool Unitpfunction::StrToTF1(const std::string& part, int depth, bool* result)
{
    std::string text = part;
    trimBlanks(text);
    if (readTruth(text, result))
        return true;
    // The operator whose first occurrence lies furthest right; "<=" and the like are not
    // operators, their left side ends in "<" and fails.
    size_t at = std::string::npos;
    for (char op : {'>', '<', '='}) {
        const size_t found = text.find(op);
        if (found != std::string::npos && (at == std::string::npos || found > at))
            at = found;
    }
    if (at == std::string::npos)
        return false;
    double left = 0;
    double right = 0;
    if (!StrToReal(text.substr(0, at), false, depth + 1, &left) ||
        !StrToReal(text.substr(at + 1), false, depth + 1, &right))
        return false;
    // "=" tests exact equality of the two doubles.
    switch (text[at]) {
    case '>':
        *result = left > right;
        break;
    case '<':
        *result = left < right;
        break;
    default:
        *result = left == right;
        break;
    }
    return true;
}

// Turns a tolerance text into "max=[a]" and "min=[b]" lines: "10，5" or "10,5" gives max 10 and min
// 5, "±0.5" gives max 0.5 and min -0.5, and a lone number gives only max. A part that is not a
// number is left out.
QString GetMaxMin(const QString& text)
{
    QString a;
    QString b;
    auto isNumber = [](const QString& part) {
        bool ok = false;
        const double value = part.trimmed().toDouble(&ok);
        return ok && std::isfinite(value);
    };
    // The full-width comma is looked for before the ASCII one.
    if (const qsizetype comma = text.indexOf(u'\uFF0C'); comma >= 0) {
        a = text.left(comma);
        b = text.mid(comma + 1);
    } else if (const qsizetype plain = text.indexOf(u','); plain >= 0) {
        a = text.left(plain);
        b = text.mid(plain + 1);
    } else if (text.contains(u'\u00B1')) {
        const QString rest = QString(text).remove(u'\u00B1').trimmed();
        if (isNumber(rest)) {
            a = rest;
            b = QStringLiteral("-") + rest;
        }
    } else if (isNumber(text)) {
        a = text;
    }
    QString lines;
    if (!a.trimmed().isEmpty() && isNumber(a))
        lines += QStringLiteral("max=[%1]\r\n").arg(a.trimmed());
    if (!b.trimmed().isEmpty() && isNumber(b))
        lines += QStringLiteral("min=[%1]\r\n").arg(b.trimmed());
    return lines;
}
