#pragma once

#include <string>
#include <string_view>

// The legacy 8-bit text of the program's files (GBK code page 936, read as its superset GB18030)
// converted to and from UTF-8. Bytes in the legacy encoding appear only at the edges that
// define them: archive entry names, INI files, byte-counted texts.
class Gb18030
{
public:
    // Invalid byte sequences become U+FFFD.
    static std::string toUtf8(std::string_view legacy);
    // Every Unicode character has a GB18030 form; invalid UTF-8 becomes '?'.
    static std::string fromUtf8(std::string_view utf8);
};
