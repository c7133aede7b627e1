#pragma once

#include <string_view>

// Wildcard masks: "*" any run (also across "/"), "?" one character, letters without regard
// to case.
class FXCMask
{
public:
    // The entry search rules: "*.*" matches everything, a mask ending in "." matches only
    // names without extension, a name ending in "." is taken without it.
    static bool IsInternalFileMatchMask(std::string_view name, std::string_view mask);
    // The plain file-mask rules used for disk paths, with bracketed sets ("[a-c]", "[!x]").
    static bool MatchesMask(std::string_view name, std::string_view mask);

private:
    static bool match(std::string_view name, std::string_view pattern, bool sets);
};
