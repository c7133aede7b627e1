#include "platform/text/Gb18030.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <stdexcept>

namespace {

struct IconvCloser
{
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openConverter(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    return IconvHandle(cd);
}

// Converts all of input; an invalid or incomplete sequence is replaced by `replacement`
// and skipped one byte at a time.
std::string convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement)
{
    // ASCII is the same in both encodings: most names and keys need no converter.
    if (std::all_of(input.begin(), input.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(input);
    IconvHandle handle = openConverter(to, from);
    auto cd = static_cast<iconv_t>(handle.get());
    std::string out;
    out.reserve(input.size() * 2);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (rc != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: replace one byte and go on.
        out.append(replacement);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

} // namespace

std::string Gb18030::toUtf8(std::string_view legacy)
{
    return convert("UTF-8", "GB18030", legacy, "\xEF\xBF\xBD");
}

std::string Gb18030::fromUtf8(std::string_view utf8)
{
    return convert("GB18030", "UTF-8", utf8, "?");
}
