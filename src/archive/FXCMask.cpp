/*
 * Case-insensitive wildcard matching of names against masks. match is a single loop that, on a
 * mismatch, backtracks to the last "*" and lets it absorb one more character of the name. The two
 * public entry points differ in the mask rewriting they do first and in whether bracketed sets are
 * recognised.
 */
#include "archive/FXCMask.h"

#include <string>

namespace {

char fold(char c)
{
    // Folds ASCII letters only; bytes of multibyte UTF-8 characters are compared as they are.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Length of the UTF-8 character that starts at s[i] (1 for stray bytes).
size_t charLength(std::string_view s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    // Continuation bytes and ASCII count as length 1. A sequence cut short by the end of the
    // string also counts as 1, so stepping never passes the end.
    size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return i + n <= s.size() ? n : 1;
}

// Matches one bracketed set at pattern[p] ("[" already seen); sets `p` past the "]".
bool matchSet(std::string_view pattern, size_t& p, char c)
{
    size_t i = p + 1;
    // A "!" right after "[" negates the set. A "-" just before "]" is taken literally, not as a
    // range.
    bool negate = i < pattern.size() && pattern[i] == '!';
    if (negate)
        ++i;
    bool found = false;
    while (i < pattern.size() && pattern[i] != ']') {
        char lo = fold(pattern[i]);
        char hi = lo;
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            hi = fold(pattern[i + 2]);
            i += 2;
        }
        if (fold(c) >= lo && fold(c) <= hi)
            found = true;
        ++i;
    }
    // An unclosed set leaves p at the end of the pattern. Example: "[!a-c]" against 'B' finds B in
    // a–c, so the negation returns false.
    p = i < pattern.size() ? i + 1 : i;
    return found != negate;
}

bool hasExtension(std::string_view name)
{
    const size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = file.rfind('.');
    return dot != std::string_view::npos && dot + 1 < file.size();
}

} // namespace

// Example: "*.txt" against "a.b.txt". The first try matches "." but fails at "b", so the star
// takes "a", then "a.", and then the rest matches. "?" and sets consume a whole UTF-8 character,
// while literal letters compare one byte at a time.
bool FXCMask::match(std::string_view name, std::string_view pattern, bool sets)
{
    size_t n = 0;
    size_t p = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            n += charLength(name, n);
            ++p;
            continue;
        }
        if (sets && p < pattern.size() && pattern[p] == '[') {
            size_t q = p;
            if (matchSet(pattern, q, name[n])) {
                n += charLength(name, n);
                p = q;
                continue;
            }
        } else if (p < pattern.size() && fold(pattern[p]) == fold(name[n])) {
            ++n;
            ++p;
            continue;
        }
        if (starP == std::string_view::npos)
            return false;
        starN += charLength(name, starN);
        n = starN;
        p = starP;
    }
    // Trailing stars match the empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool FXCMask::IsInternalFileMatchMask(std::string_view name, std::string_view mask)
{
    if (mask.empty())
        return false;
    std::string pattern;
    // Only the first "*.*" is rewritten, to "*": "a*.*" becomes "a*" and so matches "abc" without
    // a dot.
    const size_t all = mask.find("*.*");
    if (all == std::string_view::npos) {
        pattern.assign(mask);
    } else {
        pattern.assign(mask.substr(0, all + 1));
        pattern.append(mask.substr(all + 3));
    }
    // With a mask such as "*.", the pattern becomes "*" and the extension test below rejects
    // "abc.txt" but accepts "abc". Sets are off here, so "[" is literal.
    const bool noExtension = mask.back() == '.';
    if (noExtension && !pattern.empty() && pattern.back() == '.')
        pattern.pop_back();
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    if (!match(name, pattern, false))
        return false;
    return !noExtension || !hasExtension(name);
}

bool FXCMask::MatchesMask(std::string_view name, std::string_view mask)
{
    return match(name, mask, true);
}
