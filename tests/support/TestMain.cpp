// Test main for the libraries without Qt: every test program runs with its own
// temporary HOME and program folder and the tests' own fonts.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 2;
    const std::filesystem::path root(pattern);
    std::filesystem::create_directories(root / "home" / ".config");
    std::filesystem::create_directories(root / "program");
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home" / ".config").c_str(), 1);
    setenv("TOLVANE_HOME", (root / "program").c_str(), 1);
    setenv("FONTCONFIG_FILE", TOLVANE_FONTS_CONF, 1);

    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return rc;
}
