/*
 * Converts entry names between their stored bytes and UTF-8 paths using "/", and builds or screens
 * names relative to a base folder. decode picks UTF-8 or GB18030 from the flag and the bytes
 * themselves, while encode uses the flag alone. StoredName and PlainNameBelow turn disk paths into
 * stored names, with PlainNameBelow as the short way for names already under an absolute base.
 * IsSafeRelativeName rejects names that could leave the base or carry separators of another kind.
 */
#include "archive/FXCNames.h"

#include "platform/text/Gb18030.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool isValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80             ? 1
                   : (c & 0xE0) == 0xC0 ? 2
                   : (c & 0xF0) == 0xE0 ? 3
                   : (c & 0xF8) == 0xF0 ? 4
                                        : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// Text that GB2312 covers: ASCII, or a symbol row (A1-A9) or character row (B0-F7) byte
// followed by A1-FE. Names written by the legacy tools are of this kind; UTF-8 bytes
// rarely are.
bool isPlausibleGb2312(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // An odd trailing byte fails: a three-byte UTF-8 sequence such as E4 B8 AD passes its
        // first pair but leaves AD without a partner.
        if (i + 1 >= s.size() || c < 0xA1 || c > 0xF7 || (c > 0xA9 && c < 0xB0))
            return false;
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if (d < 0xA1 || d > 0xFE)
            return false;
        i += 2;
    }
    return true;
}

bool hasDotDotSegment(const fs::path& p)
{
    for (const auto& part : p)
        if (part == "..")
            return true;
    return false;
}

} // namespace

std::string FXCNames::withBackslashes(std::string_view name)
{
    std::string out(name);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string FXCNames::withSlashes(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string FXCNames::decode(std::string_view raw, uint16_t flags)
{
    // The raw name is cut at the first NUL byte.
    const size_t zero = raw.find('\0');
    if (zero != std::string_view::npos)
        raw = raw.substr(0, zero);
    // Linux tools write UTF-8 without the flag: taken as UTF-8 when it is valid UTF-8 and
    // no plausible legacy text.
    const bool utf8 = isValidUtf8(raw) && ((flags & Utf8Flag) != 0 || !isPlausibleGb2312(raw));
    // Example: with the flag clear, bytes that are valid UTF-8 and also plausible GB2312 are
    // converted from GB18030. Either way, the result uses "/".
    return withSlashes(utf8 ? std::string(raw) : Gb18030::toUtf8(raw));
}

bool FXCNames::IsValidUtf8(std::string_view raw)
{
    return isValidUtf8(raw);
}

std::string FXCNames::encode(std::string_view name, uint16_t flags)
{
    // Only the encoding is changed here; separators are left as the caller gives them.
    return (flags & Utf8Flag) != 0 ? std::string(name) : Gb18030::fromUtf8(name);
}

std::string FXCNames::ExpandPathUnder(std::string_view baseDir, std::string_view name)
{
    // An empty base is the current folder, and a relative base is taken under it. An absolute name
    // replaces the base entirely. lexically_normal resolves "." and ".." without touching the
    // disk, so "a/../b" becomes base/b.
    fs::path base = baseDir.empty() ? fs::current_path() : fs::path(withSlashes(baseDir));
    if (base.is_relative())
        base = fs::current_path() / base;
    fs::path full = base;
    if (!name.empty())
        full /= fs::path(withSlashes(name));
    return full.lexically_normal().string();
}

std::string FXCNames::StoredName(std::string_view name, std::string_view baseDir, bool isFolder)
{
    // Example with base "/data": "docs/a.txt" gives "docs/a.txt". "/etc/x" is relative "../etc/x",
    // which contains "..", so the full path is kept and its leading "/" stripped, giving "etc/x".
    // The base itself gives an empty name.
    const fs::path base = fs::path(ExpandPathUnder(baseDir, {}));
    std::string full = ExpandPathUnder(baseDir, name);
    if (full.size() > 1 && full.back() == '/')
        full.pop_back();
    // Only one trailing "." is dropped, after the trailing "/".
    if (!full.empty() && full.back() == '.')
        full.pop_back();
    std::string stored;
    const fs::path relative = fs::path(full).lexically_relative(base);
    if (!relative.empty() && !hasDotDotSegment(relative))
        stored = relative.string();
    else
        stored = full;
    if (stored == ".")
        stored.clear();
    size_t lead = stored.find_first_not_of('/');
    stored = lead == std::string::npos ? std::string() : stored.substr(lead);
    if (!stored.empty() && stored.back() == '/')
        stored.pop_back();
    if (!stored.empty() && isFolder)
        stored += '/';
    return stored;
}

std::string FXCNames::PlainNameBelow(std::string_view path, std::string_view base)
{
    while (base.size() > 1 && base.back() == '/')
        base.remove_suffix(1);
    // The base must be absolute and longer than "/", and the path must go past base plus "/".
    // Example: base "/data/" and path "/data/x/y" give "x/y". An empty result tells the caller to
    // use StoredName.
    if (base.size() < 2 || base.front() != '/' || path.size() <= base.size() + 1 ||
        path.substr(0, base.size()) != base || path[base.size()] != '/')
        return {};
    const std::string_view rest = path.substr(base.size() + 1);
    // A last "." or "/" is dropped by StoredName: such names take the long way.
    if (rest.empty() || rest.back() == '.' || rest.back() == '/' || !IsSafeRelativeName(rest))
        return {};
    return std::string(rest);
}

bool FXCNames::IsSafeRelativeName(std::string_view name)
{
    // One trailing "/" is allowed. Leading "/", control bytes, DEL, ":" and "\\" are refused, and
    // so are empty, "." and ".." segments, as in "a//b" or "a/../b".
    if (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    if (name.empty() || name.front() == '/')
        return false;
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == ':' || c == '\\')
            return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        // After the last segment, start becomes size + 1, which ends the loop.
        start = end + 1;
    }
    return true;
}

std::string FXCNames::fileNamePart(std::string_view name)
{
    const size_t slash = name.rfind('/');
    // The text after the last "/", or the whole name when it has none.
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string FXCNames::folderPart(std::string_view name)
{
    const size_t slash = name.rfind('/');
    // Keeps the trailing "/": "a/b/c" gives "a/b/". A name without "/" gives an empty string.
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}
