// Opens an archive made from the input bytes, extracts every entry to a stream and to a folder, and
// changes it, so that every reader of the archive sees the input.
#include "archive/EFXCException.h"
#include "archive/TFlexCompress.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::string scratchFolder()
{
    static const std::string folder =
        (std::filesystem::temp_directory_path() / ("archive_fuzz_" + std::to_string(getpid())))
            .string();
    return folder;
}

void exercise(const std::string& file)
{
    TFlexCompress archive;
    archive.FileName = file;
    archive.BaseDir = scratchFolder() + "/out";
    archive.Options.FlushBuffers = false;
    archive.OnProcessFileFailure = [](const TFXCFailure&) { return fxaIgnore; };
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    NullBuffer sink;
    std::ostream out(&sink);
    TFXCArchiveItem item;
    for (bool ok = archive.FindFirst("*.*", item); ok; ok = archive.FindNext(item)) {
        try {
            archive.ExtractToStream(item.StoredPath + item.FileName, out);
        } catch (const EFXCException&) {
        }
    }
    (void)archive.ExtractFiles("*.*");
    archive.CloseArchive();

    archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
    std::istringstream added("added");
    (void)archive.AddFromStream("added", added);
    if (archive.FindFirst("*.*", item))
        (void)archive.DeleteFiles(item.FileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A real file beside its scratch folder, so that updates make their temporary file
    // and roll back as they do for a project.
    std::filesystem::create_directories(scratchFolder());
    const std::string file = scratchFolder() + "/a.kpj";
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        exercise(file);
    } catch (const EFXCException&) {
    } catch (const std::system_error&) {
    }
    std::error_code ec;
    std::filesystem::remove_all(scratchFolder(), ec);
    return 0;
}
