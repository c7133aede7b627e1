/*
 * Checks the exact bytes the archive writes: an empty archive, an empty stream, a stored entry, a
 * folder, and compressed blocks. Helpers build each record field by field, little-endian, and each
 * test compares the whole file with their concatenation. The last test reads the written
 * compressed blocks back with zlib, then builds archives from zlib blocks at several levels and
 * expects the archive to extract them.
 */
#include "ArchiveFixture.h"

#include "archive/FXCDosTime.h"

#include <sys/stat.h>
#include <utime.h>

using namespace FXC;

namespace {

// Local time built with mktime: tm_mon 4 is May, and tm_isdst -1 lets mktime decide on daylight
// saving, so the stored DOS fields stay fixed in any time zone.
std::time_t fixedTime()
{
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 4;
    tm.tm_mday = 6;
    tm.tm_hour = 7;
    tm.tm_min = 8;
    tm.tm_sec = 10;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// DOS date and time of fixedTime(): year 2024 is stored as 44 (years since 1980), month 5, day 6;
// seconds are stored halved, so 10 becomes 5.
constexpr uint16_t FixedDate = (44 << 9) | (5 << 5) | 6;
constexpr uint16_t FixedTime = (7 << 11) | (8 << 5) | 5;

// Local header: 30 bytes before the name, with flags and extra length left at zero.
std::string local(uint16_t method, uint32_t crc, uint32_t compressed, uint32_t size,
                  const std::string& name)
{
    std::string b;
    put32(b, OwnLocalSignature);
    put16(b, 0x4114);
    put16(b, 0);
    put16(b, method);
    put16(b, FixedTime);
    put16(b, FixedDate);
    put32(b, crc);
    put32(b, compressed);
    put32(b, size);
    put16(b, static_cast<uint16_t>(name.size()));
    put16(b, 0);
    return b + name;
}

// Central directory record: 46 bytes before the name. Extra, comment, disk and internal attribute
// fields are zero, and the local header offset is 0 because each test's only entry starts the
// file.
std::string central(uint16_t method, uint16_t flags, uint32_t crc, uint32_t compressed,
                    uint32_t size, uint32_t attributes, const std::string& name)
{
    std::string b;
    put32(b, OwnCentralSignature);
    put16(b, 0x4114);
    put16(b, 0x4114);
    put16(b, flags);
    put16(b, method);
    put16(b, FixedTime);
    put16(b, FixedDate);
    put32(b, crc);
    put32(b, compressed);
    put32(b, size);
    put16(b, static_cast<uint16_t>(name.size()));
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);
    put32(b, attributes);
    put32(b, 0);
    return b + name;
}

// Codec header in front of the blocks: five 32-bit fields (block size, total size, uncompressed
// size, CRC, block count), a zero byte, the mode byte, 0xFFFF and 26 zero bytes, 50 bytes in all.
std::string codecHeader(uint32_t blockSize, uint32_t total, uint32_t size, uint32_t crc,
                        uint32_t blocks, uint8_t mode)
{
    std::string b;
    put32(b, blockSize);
    put32(b, total);
    put32(b, size);
    put32(b, crc);
    put32(b, blocks);
    b += '\0';
    b += static_cast<char>(mode);
    put16(b, 0xFFFF);
    return b + std::string(26, '\0');
}

// End record of 22 bytes: disk numbers zero, the same entry count twice, and no comment.
std::string endRecord(uint16_t entries, uint32_t dirSize, uint32_t dirOffset)
{
    std::string b;
    put32(b, OwnEndSignature);
    put16(b, 0);
    put16(b, 0);
    put16(b, entries);
    put16(b, entries);
    put32(b, dirSize);
    put32(b, dirOffset);
    put16(b, 0);
    return b;
}

} // namespace

class Format : public ArchiveFixture
{
};

TEST_F(Format, EmptyArchiveIsTheBareEndRecord)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmCreate);
    archive.CloseArchive();
    // An empty archive is nothing but the end record with zero entries, size and offset.
    EXPECT_EQ(readFile(path("a.kpj")), endRecord(0, 0, 0));
    EXPECT_EQ(readFile(path("a.kpj")).substr(0, 4), std::string("\x41\x41\x05\x06", 4));
}

TEST_F(Format, EmptyStreamEntry)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmCreate);
    std::istringstream empty;
    ASSERT_EQ(archive.AddFromStream("e", empty, 0, 0, 32, fixedTime()), TFXCOutcome::Completed);
    archive.CloseArchive();
    // The compressed size 50 is the codec header alone with zero blocks. The directory starts at
    // 30 + 1 + 50 = 81 and is 46 + 1 = 47 bytes long, and the attribute 32 passed in is stored as
    // 0x20.
    const std::string entry = local(254, 0, 50, 0, "e") + codecHeader(0x80000, 50, 0, 0, 0, 1);
    const std::string dir = central(254, 0, 0, 50, 0, 0x20, "e");
    EXPECT_EQ(readFile(path("a.kpj")), entry + dir + endRecord(1, 47, 81));
}

TEST_F(Format, StoredEntryInModeZero)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.SetCompressionMode(0);
    EXPECT_EQ(archive.CompMethod(), 255);
    archive.OpenArchive(TFlexCompress::fmCreate);
    std::istringstream in("abc");
    ASSERT_EQ(archive.AddFromStream("s", in, 0, 0, 32, fixedTime()), TFXCOutcome::Completed);
    archive.CloseArchive();
    const uint32_t crc = 0x352441C2;
    // Mode 0 gives method 255 and block size 0x100000, where method 254 uses 0x80000 and mode 1.
    // The one block is a 4-byte length 3 and then "abc", so 50 + 7 = 57 bytes, and the directory
    // starts at 31 + 57 = 88.
    const std::string entry = local(255, crc, 57, 3, "s") +
                              codecHeader(0x100000, 57, 3, crc, 1, 0) +
                              std::string("\x03\0\0\0abc", 7);
    EXPECT_EQ(readFile(path("a.kpj")),
              entry + central(255, 0, crc, 57, 3, 0x20, "s") + endRecord(1, 47, 88));
}

TEST_F(Format, FolderEntry)
{
    std::filesystem::create_directories(path("work/D"));
    const std::time_t when = fixedTime();
    const struct utimbuf times
    {
        when, when
    };
    ASSERT_EQ(utime(path("work/D").c_str(), &times), 0);
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.BaseDir = path("work");
    archive.OpenArchive(TFlexCompress::fmCreate);
    ASSERT_EQ(archive.AddFiles("D.*"), TFXCOutcome::Completed);
    archive.CloseArchive();
    // A folder is stored as method 0 with no data, the name "D/", central flags 2 and attribute
    // 0x10. The directory is at 30 + 2 = 32 and is 46 + 2 = 48 bytes long.
    EXPECT_EQ(readFile(path("a.kpj")),
              local(0, 0, 0, 0, "D/") + central(0, 2, 0, 0, 0, 0x10, "D/") + endRecord(1, 48, 32));
}

// The blocks of a compressed entry are zlib streams of their own: zlib expands what is
// written, and blocks zlib made at any level (as earlier files hold) are read back.
TEST_F(Format, CompressedBlocksAreZlibStreamsBothWays)
{
    const std::string data = sample(300000) + randomBytes(300000);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    makeArchive(path("ours.kpj"), {{"d", data}});
    const std::string ours = readFile(path("ours.kpj"));
    const auto* bytes = reinterpret_cast<const unsigned char*>(ours.data());
    EXPECT_EQ(get32(bytes + 14), crc);
    // The blocks start after the 30-byte local header, the one-byte name "d" and the codec header.
    // The block count is read at offset 16 of the codec header, and the CRC at offset 14 of the
    // local header.
    size_t at = LocalHeaderSize + 1 + CodecHeaderSize;
    std::string expanded;
    for (uint32_t block = 0; block < get32(bytes + LocalHeaderSize + 1 + 16); ++block) {
        const uint32_t length = get32(bytes + at);
        // Each block expands to at most 0x80000 bytes, so the 600000 bytes come back as 524288 and
        // then 75712.
        std::string out(std::min<size_t>(0x80000, data.size() - expanded.size()), '\0');
        uLongf outLength = out.size();
        ASSERT_EQ(
            uncompress(reinterpret_cast<Bytef*>(out.data()), &outLength, bytes + at + 4, length),
            Z_OK);
        expanded += out.substr(0, outLength);
        at += 4 + length;
    }
    EXPECT_EQ(expanded, data);

    // Each level rebuilds the entry from compress2 blocks, each a 4-byte length followed by the
    // zlib stream. That makes two blocks, and a total of 50 plus the block bytes.
    for (const int level : {1, 6, 9}) {
        std::string blocks;
        for (size_t from = 0; from < data.size(); from += 0x80000) {
            const std::string piece = data.substr(from, 0x80000);
            std::string z(compressBound(piece.size()), '\0');
            uLongf zLength = z.size();
            ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(z.data()), &zLength,
                                reinterpret_cast<const Bytef*>(piece.data()), piece.size(), level),
                      Z_OK);
            put32(blocks, static_cast<uint32_t>(zLength));
            blocks += z.substr(0, zLength);
        }
        const uint32_t total = static_cast<uint32_t>(CodecHeaderSize + blocks.size());
        const std::string entry =
            local(254, crc, total, static_cast<uint32_t>(data.size()), "d") +
            codecHeader(0x80000, total, static_cast<uint32_t>(data.size()), crc, 2, 1) + blocks;
        const std::string dir =
            central(254, 0, crc, total, static_cast<uint32_t>(data.size()), 0x20, "d");
        writeFile(path("zlib.kpj"), entry + dir +
                                        endRecord(1, static_cast<uint32_t>(dir.size()),
                                                  static_cast<uint32_t>(entry.size())));
        EXPECT_EQ(extract(path("zlib.kpj"), "d"), data) << "level " << level;
    }
}
