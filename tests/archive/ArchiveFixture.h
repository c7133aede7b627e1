/*
 * Gives each archive test its own temporary folder, removed after the test, plus helpers that
 * write and read plain files, make deterministic data and build, list or extract archives through
 * TFlexCompress. Each helper opens its own TFlexCompress on the given path, so archives built by
 * makeArchive are read back by separate instances. openIgnoringFailures sets a failure handler
 * that records every reported failure into the shared `failures` vector, which failureNatives then
 * reads.
 */
#pragma once

#include "archive/EFXCException.h"
#include "archive/FXCRecords.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFlexCompress.h"
#include "support/StoredZip.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

// A private folder per test with small helpers to write, read and build archives.
class ArchiveFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place with unique characters and creates the
        // folder, so the string must be a writable buffer; a null result fails SetUp before any
        // test body runs.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvane-arc-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // Errors land in ec so that cleanup never throws; the folder's permissions are widened
        // first so that a mode set by a test cannot block its removal.
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    static std::string readFile(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    static void writeFile(const std::string& file, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Data that compresses like a worksheet: repeated cells with changing numbers.
    static std::string sample(size_t size, unsigned seed = 1)
    {
        // The extra 64 bytes cover the last piece, which may overshoot `size` before resize trims
        // it to the exact length.
        std::string s;
        s.reserve(size + 64);
        unsigned x = seed;
        while (s.size() < size) {
            // A linear congruential step: with seed 1, x becomes 1103527590, (x >> 8) % 1000 is
            // 654, and the first piece is "cell;654;".
            x = x * 1103515245 + 12345;
            s += "cell;" + std::to_string((x >> 8) % 1000) + ";";
        }
        s.resize(size);
        return s;
    }

    static std::string randomBytes(size_t size, unsigned seed = 7)
    {
        std::string s(size, '\0');
        unsigned x = seed;
        for (char& c : s) {
            // Unsigned overflow wraps, so a given seed always yields the same bytes; each byte is
            // the top eight bits of the state.
            x = x * 1664525 + 1013904223;
            c = static_cast<char>(x >> 24);
        }
        return s;
    }

    // An archive holding `entries` (name, data) added from streams.
    void makeArchive(const std::string& file,
                     const std::vector<std::pair<std::string, std::string>>& entries, int mode = 1)
    {
        TFlexCompress archive;
        // `mode` is passed as the compression mode, so callers can choose between stored and
        // compressed entries.
        archive.FileName = file;
        archive.SetCompressionMode(mode);
        archive.OpenArchive(TFlexCompress::fmCreate);
        for (const auto& [name, data] : entries) {
            std::istringstream in(data);
            ASSERT_EQ(archive.AddFromStream(name, in), TFXCOutcome::Completed);
        }
        archive.CloseArchive();
    }

    static std::string extract(const std::string& file, const std::string& name)
    {
        TFlexCompress archive;
        archive.FileName = file;
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        std::ostringstream out;
        archive.ExtractToStream(name, out);
        return out.str();
    }

    static std::vector<std::string> names(const std::string& file)
    {
        TFlexCompress archive;
        archive.FileName = file;
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        std::vector<std::string> out;
        // Names come in the order of the archive's current directory, which is the order the tests
        // compare against.
        for (const TDirItem& item : archive.DirManager()->CurrentDir)
            out.push_back(item.Name);
        return out;
    }

    static std::string errorOf(const std::function<void()>& action)
    {
        // Only EFXCException is turned into its message; any other exception propagates, and "no
        // error" means nothing was thrown.
        try {
            action();
        } catch (const EFXCException& e) {
            return e.what();
        }
        return "no error";
    }

    // Opens the archive `file` for reading into `baseDir`; each failure is ignored and kept in
    // `failures`.
    void openIgnoringFailures(TFlexCompress& archive, const std::string& file,
                              const std::string& baseDir)
    {
        // Cleared first, so the recorded failures belong to this open alone; the handler is
        // installed after opening, so it sees failures of later operations, and returning
        // fxaIgnore lets them continue.
        failures.clear();
        archive.FileName = file;
        archive.BaseDir = baseDir;
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        archive.OnProcessFileFailure = [this](const TFXCFailure& f) {
            failures.push_back(f);
            return fxaIgnore;
        };
    }

    std::vector<int> failureNatives() const
    {
        std::vector<int> natives;
        for (const TFXCFailure& f : failures)
            natives.push_back(f.NativeError);
        return natives;
    }

    std::string dir;
    std::vector<TFXCFailure> failures;
};
