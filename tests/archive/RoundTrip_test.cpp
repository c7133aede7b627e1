/*
 * Round-trips data and names through the project's own archive format and checks how compressed
 * entries are laid out. The codec header is read right after a local header whose name is four
 * bytes. Its block lengths are walked to confirm they add up to the header's total and to the
 * local header's compressed size. Other tests cover legacy GB18030 names, a long name, and adding
 * files and folders from disk by pattern, then extracting them again.
 */
#include "ArchiveFixture.h"

#include "archive/TFXCDirManager.h"
#include "platform/text/Gb18030.h"

using namespace FXC;

class RoundTrip : public ArchiveFixture
{
};

TEST_F(RoundTrip, SizesAroundTheBlockSize)
{
    struct Case
    {
        size_t size;
        int mode;
        uint32_t blocks;
    };
    // In mode 1 the counts fit blocks of 524,288 bytes: 524,289 bytes need 2, 3 << 20 = 3,145,728
    // bytes need exactly 6, and an empty entry has none.
    const Case cases[] = {{0, 1, 0},       {1, 1, 1},       {524288, 1, 1}, {524289, 1, 2},
                          {3 << 20, 1, 6}, {1048577, 0, 2}, {300000, 9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, mode " << c.mode);
        // Only the 1,048,577-byte case uses random bytes; the others use sample data.
        const std::string data = c.size == 1048577 ? randomBytes(c.size) : sample(c.size);
        makeArchive(path("a.kpj"), {{"data", data}}, c.mode);
        EXPECT_EQ(extract(path("a.kpj"), "data"), data);

        const std::string bytes = readFile(path("a.kpj"));
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        // The codec header follows the fixed local header and the four-byte name data, with no
        // extra field between them.
        const size_t headerAt = LocalHeaderSize + 4;
        const TFXCCodecHeader header = TFXCCodecHeader::decode(p + headerAt);
        EXPECT_EQ(header.BlockCount, c.blocks);
        EXPECT_EQ(header.UncompressedSize, c.size);
        // The compressed size is the header, the prefixes and the blocks.
        uint64_t total = CodecHeaderSize;
        for (uint32_t b = 0; b < header.BlockCount; ++b)
            total += 4 + get32(p + headerAt + total);
        EXPECT_EQ(total, header.TotalSize);
        // Offset 18 of a ZIP local header is its compressed size, which must equal the codec's
        // total.
        EXPECT_EQ(get32(p + 18), header.TotalSize);
    }
}

TEST_F(RoundTrip, IncompressibleDataInModeOne)
{
    const std::string data = randomBytes(700000);
    makeArchive(path("a.kpj"), {{"r", data}});
    EXPECT_EQ(extract(path("a.kpj"), "r"), data);
}

TEST_F(RoundTrip, LegacyNameWithBackslashTrailByte)
{
    // 0x95 0x5C is one GB18030 character whose second byte is the backslash.
    const std::string legacy("\x95\x5C\xB1\xED.cll", 8);
    const std::string name = Gb18030::toUtf8(legacy);
    makeArchive(path("a.kpj"), {{name, "x"}});
    const std::string bytes = readFile(path("a.kpj"));
    // The header stores the legacy bytes, not UTF-8, directly after the fixed local header.
    EXPECT_EQ(bytes.substr(LocalHeaderSize, legacy.size()), legacy);
    EXPECT_EQ(names(path("a.kpj")), std::vector<std::string>{name});
    EXPECT_EQ(extract(path("a.kpj"), name), "x");

    // Extracting to disk must keep the 0x5C trail byte inside its character rather than split the
    // path at it.
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.BaseDir = path("out");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Completed);
    EXPECT_EQ(readFile(path("out/" + name)), "x");
}

TEST_F(RoundTrip, NameOf256Bytes)
{
    // 256 bytes is one more than an 8-bit length can hold.
    const std::string name(256, 'n');
    makeArchive(path("a.kpj"), {{name, "long"}});
    EXPECT_EQ(extract(path("a.kpj"), name), "long");
}

TEST_F(RoundTrip, FilesAndFoldersThroughDisk)
{
    writeFile(path("work/QWERTYUI.DB"), sample(70000, 2));
    writeFile(path("work/QWERTYUI.PX"), sample(900, 3));
    writeFile(path("work/QWERTYUI/a.cll"), sample(40000, 4));
    writeFile(path("work/QWERTYUI/sub/b.cll"), sample(10, 5));
    writeFile(path("work/other.txt"), "no");
    TFlexCompress archive;
    archive.FileName = path("p.kpj");
    archive.BaseDir = path("work");
    archive.OpenArchive(TFlexCompress::fmCreate);
    // The pattern matches both files and the QWERTYUI folder, whose contents are added
    // recursively, with folder entries ending in a slash; other.txt does not match.
    ASSERT_EQ(archive.AddFiles("QWERTYUI.*"), TFXCOutcome::Completed);
    archive.CloseArchive();
    EXPECT_EQ(names(path("p.kpj")),
              (std::vector<std::string>{"QWERTYUI.DB", "QWERTYUI.PX", "QWERTYUI/", "QWERTYUI/a.cll",
                                        "QWERTYUI/sub/", "QWERTYUI/sub/b.cll"}));

    // The same object is reopened for reading after CloseArchive, with only BaseDir changed.
    archive.BaseDir = path("out");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    ASSERT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Completed);
    archive.CloseArchive();
    for (const char* name : {"QWERTYUI.DB", "QWERTYUI.PX", "QWERTYUI/a.cll", "QWERTYUI/sub/b.cll"})
        EXPECT_EQ(readFile(path(std::string("out/") + name)),
                  readFile(path(std::string("work/") + name)))
            << name;
    EXPECT_FALSE(std::filesystem::exists(path("out/other.txt")));
}
