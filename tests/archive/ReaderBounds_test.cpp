/*
 * Checks that the reader refuses ZIP directories whose counts or offsets do not hold together, and
 * that it reads legacy and Unicode Path names as UTF-8. Each test builds a plain ZIP with
 * StoredZip and rewrites little-endian fields of its end record or directory records in place. It
 * then hands the bytes to openError, which writes them to a.zip and returns the error text raised
 * by listing the names. dirStart reads the directory offset from the last 22 bytes, so it only
 * holds for archives without an archive comment.
 */
#include "ArchiveFixture.h"

#include "platform/text/Gb18030.h"

namespace {

using namespace FXC;

class ReaderBounds : public ArchiveFixture
{
protected:
    // Writes value little-endian over four existing bytes: 0x12345678 becomes 78 56 34 12 starting
    // at at, so at + 3 must lie inside bytes.
    static void patch32(std::string& bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    static void patch16(std::string& bytes, size_t at, uint16_t value)
    {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    }
    // Where the central directory starts, read from the end record.
    static size_t dirStart(const std::string& zip)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(zip.data() + zip.size() - 22);
        return size_t(p[16]) | size_t(p[17]) << 8 | size_t(p[18]) << 16 | size_t(p[19]) << 24;
    }
    // Each call overwrites the same a.zip, so one call's result does not depend on an earlier one.
    std::string openError(const std::string& bytes)
    {
        writeFile(path("a.zip"), bytes);
        return errorOf([&] { names(path("a.zip")); });
    }
};

TEST_F(ReaderBounds, EntryCountMustAgreeWithTheRecordsUnlessItWrapped)
{
    // 65,537 entries written without ZIP64: the 16-bit count says 1.
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 65537; ++i)
        many.emplace_back("e" + std::to_string(i), "x");
    writeFile(path("wrapped.zip"), StoredZip(many));
    const std::vector<std::string> found = names(path("wrapped.zip"));
    // Listing must yield every record, so a count equal to the record total modulo 65,536 is
    // accepted.
    ASSERT_EQ(found.size(), 65537u);
    EXPECT_EQ(found.back(), "e65536");
    EXPECT_EQ(extract(path("wrapped.zip"), "e65536"), "x");

    // A count that is neither the records' nor their wrapped value is damage.
    const std::string three = StoredZip({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    for (uint16_t count : {uint16_t(2), uint16_t(4)}) {
        std::string bytes = three;
        // Offsets 8 and 10 of the end record are the entries-on-disk and total-entries counts;
        // both get the same value so that only their disagreement with the three records is
        // tested.
        patch16(bytes, bytes.size() - 22 + 8, count);
        patch16(bytes, bytes.size() - 22 + 10, count);
        EXPECT_NE(openError(bytes).find("00048"), std::string::npos) << count;
    }
}

TEST_F(ReaderBounds, EntriesSharingDataAreDamage)
{
    std::string bytes = StoredZip({{"a", std::string(1000, 'a')}, {"b", std::string(1000, 'b')}});
    // The second record points into the first entry's data.
    const size_t second = dirStart(bytes) + 46 + 1;
    // Offset 0 reuses the first entry's local header, and 100 lands inside its 1000 bytes of data.
    for (uint32_t offset : {0u, 100u}) {
        patch32(bytes, second + 42, offset);
        EXPECT_NE(openError(bytes).find("00048"), std::string::npos) << offset;
    }
}

TEST_F(ReaderBounds, UnflaggedNamesAreReadAsTheirWriterMeantThem)
{
    const std::string utf8 = "中文资料/检验批.txt";
    const std::string legacy = Gb18030::fromUtf8("中文资料/检验批.txt");
    writeFile(path("names.zip"), StoredZip({{utf8, "1"}, {legacy, "2"}, {"plain.txt", "3"}}));
    EXPECT_EQ(names(path("names.zip")), (std::vector<std::string>{utf8, utf8, "plain.txt"}));
    EXPECT_EQ(extract(path("names.zip"), "plain.txt"), "3");

    // The Unicode Path extra field names the entry when its CRC matches the header's name.
    std::string bytes = StoredZip({{"?.txt", "4"}});
    const size_t start = dirStart(bytes);
    const std::string name = "检验.txt";
    std::string extra;
    // The CRC is taken over the five name bytes stored in the header, which is what the extra
    // field is checked against.
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("?.txt"), 5));
    // 0x7075 written little-endian is the Info-ZIP Unicode Path field ID.
    extra += std::string("\x75\x70", 2);
    // The field's data is one version byte, the four-byte CRC and the UTF-8 name: 5 + 10 = 15
    // bytes for this name.
    put16(extra, static_cast<uint16_t>(5 + name.size()));
    extra += '\x01';
    put32(extra, crc);
    extra += name;
    // The old record is 46 fixed bytes and the five-byte name; the extra field goes after it, and
    // offset 30 of the record gets its length.
    std::string central = bytes.substr(start, 46 + 5) + extra;
    patch16(central, 30, static_cast<uint16_t>(extra.size()));
    std::string end = bytes.substr(bytes.size() - 22);
    // Offset 12 of the end record is the directory size; the directory offset stays right because
    // the entry data before it is unchanged.
    patch32(end, 12, static_cast<uint32_t>(central.size()));
    bytes = bytes.substr(0, start) + central + end;
    writeFile(path("extra.zip"), bytes);
    EXPECT_EQ(names(path("extra.zip")), std::vector<std::string>{name});
}

TEST_F(ReaderBounds, DirectoriesBeyondTheEntryLimitAreRefused)
{
    // Records of empty entries only: 46 bytes and a one-letter name each.
    constexpr uint32_t count = 200001;
    std::string central;
    // 200,001 records of 47 bytes come to 9,400,047 bytes.
    central.reserve(size_t(count) * 47);
    TFXCZipCentralDir c;
    c.Signature = ZipCentralSignature;
    c.VersionMadeBy = c.VersionNeeded = 20;
    c.NameLength = 1;
    for (uint32_t i = 0; i < count; ++i) {
        c.encode(central);
        central += 'n';
    }
    TFXCZipCentralDirEnd end;
    end.Signature = ZipEndSignature;
    // 0xFFFF is the largest count the 16-bit fields hold, while the real record total is far above
    // it; DirOffset is 0 because no entry data precedes the directory.
    end.EntriesOnDisk = end.TotalEntries = 0xFFFF;
    end.DirSize = static_cast<uint32_t>(central.size());
    end.DirOffset = 0;
    std::string bytes = central;
    end.encode(bytes);
    EXPECT_NE(openError(bytes).find("00048"), std::string::npos);
}

} // namespace
