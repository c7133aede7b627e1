#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Entry names: their bytes in the file (GB18030, or UTF-8 when the entry says so), the
// stored name of a disk path, and the test that a name stays inside its folder.
class FXCNames
{
public:
    static constexpr uint16_t Utf8Flag = 0x0800;

    // Bytes of a header to UTF-8 with "/" separators; the name ends at its first zero byte.
    // Names flagged UTF-8, and unflagged ones that are valid UTF-8 but no plausible
    // GB2312 text, are read as UTF-8; all others as GB18030.
    static std::string decode(std::string_view raw, uint16_t flags);
    static bool IsValidUtf8(std::string_view raw);
    static std::string encode(std::string_view name, uint16_t flags);
    // The name an entry gets for `name` (absolute, or relative to `baseDir`): relative to
    // the base folder when it lies below it, else the full path without its leading "/".
    // Folders end in "/". Empty when nothing is left.
    static std::string StoredName(std::string_view name, std::string_view baseDir, bool isFolder);
    // The full, normalised path of `name` taken relative to `baseDir` (the current folder
    // when it is empty).
    static std::string ExpandPathUnder(std::string_view baseDir, std::string_view name);
    // The stored name of `path`, a full path, when it is a plain name below the full,
    // normalised folder `base` (what StoredName gives for it, cheaply); empty otherwise.
    static std::string PlainNameBelow(std::string_view path, std::string_view base);
    // A relative name of plain segments without control bytes, drives or "." and "..".
    static bool IsSafeRelativeName(std::string_view name);
    static std::string fileNamePart(std::string_view name);
    static std::string folderPart(std::string_view name);
    static std::string withSlashes(std::string_view name);
    static std::string withBackslashes(std::string_view name);
};
