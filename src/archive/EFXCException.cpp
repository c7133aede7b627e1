/*
 * Builds the archive exception's message from two tables. A native code is mapped to a message
 * index, which picks a fixed text. Optional arguments fill that text's placeholders, an optional
 * component name goes in front, and compose appends the native code. Every public constructor
 * funnels into the private one, which also stores both codes.
 */
#include "archive/EFXCException.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace {

// Index 0 is the fallback text for any code without its own message.
constexpr std::array<const char*, 34> FXCErrorMessages = {
    "Unknown error",
    "Index out of bounds",
    "Invalid compression mode. Mode must be in [0-9] range",
    "Unexpected nil pointer",
    "Invalid size or check sum of file or unsupported compression format",
    "File name is blank. Specify appropriate file name",
    "File \"%s\" not found",
    "Archive is not open",
    "SFXStub property is not specified",
    "Cannot create file \"%s\"",
    "Cannot create directory \"%s\"",
    "Internal error. Update is not started",
    "Cannot open file \"%s\"",
    "Cannot proceed when update is not ended. Preceding EndUpdate call is required.",
    "Cannot delete file \"%s\"",
    "In-memory archive can be created only",
    "File is open in read-only mode",
    "Invalid compressed size, rfs.size = %d, count = %d",
    "Invalid archive file.",
    "Cannot create output file. Probably file is locked by another process. FileName = '%s'.",
    "Archive is open. You should close it beore performing this operation.",
    "Unable to create directory",
    "Cannot find Zip64 directory end record",
    "Cannot compress file '%s'. Zip64 mode is not enabled",
    "Cannot open archive file. Opening aborted or invalid file",
    "Write to stream error",
    "Cannot place SFX stub on volume. Volume size limit is too small",
    "Archive is damaged. Open failed",
    "MakeSFX is not allowed for splitted or spanned archives. Set SFXStub before archive "
    "creation instead of MakeSFX",
    "Archive already has SFX stub",
    "Multi-volume archive is not allowed for custom stream",
    "Multi-spanned archive is not allowed for modification. Use BeginUpdate/EndUpdate methods "
    "to add files several times",
    "Deflate64 compression method is not supported",
    "MakeSFX error",
};

// Message index of every native code 0 to 60; -1 for the codes that have no message.
constexpr std::array<int, 61> FXCNativeToErrorCode = {
    0, 1,  1,  1,  1,  2,  3,  1,  4,  5,  5,  6,  6,  7,  7,  6,  1,  8,  6,  9,  10,
    1, 11, 9,  1,  11, 13, 14, 15, 5,  6,  6,  16, 12, 17, 18, 19, 20, 6,  21, 22, 23,
    6, 23, 24, 24, 25, 26, 27, 28, 29, 30, 31, 6,  6,  32, 33, -1, -1, -1, -1,
};

} // namespace

// Example: native code 6 maps to index 3, giving "Unexpected nil pointer - Native error: 00006".
EFXCException::EFXCException(int nativeError) : EFXCException(MessageText(nativeError), nativeError)
{
}

// The arguments are substituted into the table text before compose appends the code, so a
// placeholder can never pick up the code suffix.
EFXCException::EFXCException(int nativeError, const std::vector<std::string>& args)
    : EFXCException(format(MessageText(nativeError), args), nativeError)
{
}

EFXCException::EFXCException(int nativeError, const std::vector<std::string>& args,
                             const std::string& componentName)
    : EFXCException(named(componentName, format(MessageText(nativeError), args)), nativeError)
{
}

// Both the stored index and the text come from the same native code, so ErrorCode() always names
// the text shown.
EFXCException::EFXCException(std::string text, int native)
    : std::runtime_error(compose(native, text)), errorCode(ErrorCodeFor(native)),
      nativeError(native)
{
}

// Negative codes and codes of 61 or more give 0. The mapped -1 of codes 57 to 60 is raised to 0 by
// max. The map's largest value is 33, so every result indexes the 34 texts.
int EFXCException::ErrorCodeFor(int native)
{
    if (native < 0 || native >= static_cast<int>(FXCNativeToErrorCode.size()))
        return 0;
    return std::max(FXCNativeToErrorCode[native], 0);
}

std::string EFXCException::MessageText(int native)
{
    return FXCErrorMessages[ErrorCodeFor(native)];
}

// Placeholders are filled left to right. Extra placeholders stay as literal "%s" or "%d", extra
// arguments are ignored, and "%%" is not an escape. Example: the compressed-size text with args
// {"10"} becomes "... rfs.size = 10, count = %d".
std::string EFXCException::format(const std::string& text, const std::vector<std::string>& args)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool placeholder =
            text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd');
        if (placeholder && next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string EFXCException::named(const std::string& componentName, const std::string& text)
{
    // An empty component name leaves the text without a prefix.
    return componentName.empty() ? text : componentName + ": " + text;
}

std::string EFXCException::compose(int native, const std::string& text)
{
    char code[32];
    // Zero-padded to five characters including any sign: 7 gives "00007" and -3 gives "-0003".
    // Longer codes print in full, and 32 bytes hold any int.
    std::snprintf(code, sizeof code, "%05d", native);
    return text + " - Native error: " + code;
}
