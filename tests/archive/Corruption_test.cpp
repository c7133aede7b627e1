#include "ArchiveFixture.h"

using namespace FXC;

namespace {

const std::string Damaged =
    "Invalid size or check sum of file or unsupported compression format - Native error: 00008";

void patch32(std::string& bytes, size_t at, uint32_t value)
{
    std::string v;
    put32(v, value);
    bytes.replace(at, 4, v);
}

} // namespace

class Corruption : public ArchiveFixture
{
protected:
    // One entry "data" of two blocks: the local header and name take 34 bytes, the codec
    // header 50, so the first block's length prefix is at 84.
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        data = sample(600000);
        makeArchive(path("good.kpj"), {{"data", data}});
        good = readFile(path("good.kpj"));
        dirStart = get32(reinterpret_cast<const unsigned char*>(good.data()) + good.size() - 6);
    }

    std::string extractFrom(const std::string& bytes)
    {
        writeFile(path("bad.kpj"), bytes);
        return errorOf([&] { extract(path("bad.kpj"), "data"); });
    }

    std::string data;
    std::string good;
    size_t dirStart = 0;
};

TEST_F(Corruption, DamagedEntriesFailWithNativeEight)
{
    std::string badCrc = good;
    badCrc[dirStart + 16] ^= 0x01;
    std::string damagedBlock = good;
    for (size_t i = 200; i < 260; ++i)
        damagedBlock[i] ^= 0x5A;
    // Cut inside the second entry's blocks: the scan finds both headers, the second fails.
    makeArchive(path("two.kpj"), {{"pad", randomBytes(400000)}, {"data", data}});
    const std::string two = readFile(path("two.kpj"));
    const std::string truncated = two.substr(0, two.size() - 3000);
    std::string longerBlock = good;
    patch32(longerBlock, 84, get32(reinterpret_cast<const unsigned char*>(good.data()) + 84) + 7);
    std::string shorterBlock = good;
    patch32(shorterBlock, 84, 10);
    std::string hugeDeclared = good;
    patch32(hugeDeclared, dirStart + 24, 0xFFFFFFF0);
    std::string hugeBlockSize = good;
    patch32(hugeBlockSize, 34, 0xFFFFFFFF);
    std::string manyBlocks = good;
    patch32(manyBlocks, 34 + 16, 0x7FFFFFFF);
    std::string pastTheEnd = good;
    patch32(pastTheEnd, dirStart + 20, 0x7FFFFFFF);
    for (const std::string* bytes : std::vector<const std::string*>{
             &badCrc, &damagedBlock, &truncated, &longerBlock, &shorterBlock, &hugeDeclared,
             &hugeBlockSize, &manyBlocks, &pastTheEnd})
        EXPECT_EQ(extractFrom(*bytes), Damaged);
    EXPECT_EQ(extractFrom(good), "no error");
}

TEST_F(Corruption, DamagedExtractionLeavesNoFile)
{
    std::string bytes = good;
    bytes[dirStart + 16] ^= 0x01;
    writeFile(path("bad.kpj"), bytes);
    TFlexCompress archive;
    openIgnoringFailures(archive, path("bad.kpj"), path("out"));
    EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Incomplete);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Prompt, Damaged + ". File processing error, possibly disk is full");
    EXPECT_FALSE(std::filesystem::exists(path("out/data")));
}

TEST_F(Corruption, FilesThatAreNoArchive)
{
    struct Case
    {
        std::string bytes;
        std::string error;
    };
    std::string zip64Locator = good;
    std::string locator;
    put32(locator, Zip64LocatorSignature);
    put32(locator, 0);
    put64(locator, 5);
    put32(locator, 1);
    zip64Locator.insert(good.size() - EndRecordSize, locator);
    std::string countTooLarge = good;
    countTooLarge[good.size() - 12] = '\x50';
    countTooLarge[good.size() - 14] = '\x50';
    std::string sizeTooLarge = good;
    patch32(sizeTooLarge, good.size() - 10, 0x7FFFFFFF);
    // Nothing but signature words: no header among them passes.
    std::string ownSignatures;
    std::string zipSignatures;
    for (int i = 0; i < 64; ++i) {
        put32(ownSignatures, OwnLocalSignature);
        put32(zipSignatures, ZipLocalSignature);
    }
    const Case cases[] = {
        {"", "Invalid archive file. - Native error: 00035"},
        {std::string(5000, 'x'), "Invalid archive file. - Native error: 00035"},
        {ownSignatures, "Invalid archive file. - Native error: 00035"},
        {zipSignatures, "Invalid archive file. - Native error: 00035"},
        {zip64Locator, "Cannot find Zip64 directory end record - Native error: 00040"},
        {countTooLarge, "Archive is damaged. Open failed - Native error: 00048"},
        {sizeTooLarge, "Archive is damaged. Open failed - Native error: 00048"},
    };
    for (const Case& c : cases) {
        writeFile(path("bad.kpj"), c.bytes);
        TFlexCompress archive;
        archive.FileName = path("bad.kpj");
        EXPECT_EQ(errorOf([&] { archive.OpenArchive(TFlexCompress::fmOpenRead); }), c.error);
        EXPECT_FALSE(archive.Active());
    }
}

TEST_F(Corruption, RecoveryScanWithoutEndRecord)
{
    // One byte after the end record hides it; the local headers still give the entry.
    writeFile(path("scan.kpj"), good + "x");
    EXPECT_EQ(extract(path("scan.kpj"), "data"), data);
    EXPECT_EQ(names(path("scan.kpj")), std::vector<std::string>{"data"});
    // Appending to a scanned archive keeps what was there.
    {
        TFlexCompress archive;
        archive.FileName = path("scan.kpj");
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        std::istringstream in("more");
        ASSERT_EQ(archive.AddFromStream("more", in), TFXCOutcome::Completed);
    }
    EXPECT_EQ(extract(path("scan.kpj"), "data"), data);
    EXPECT_EQ(extract(path("scan.kpj"), "more"), "more");
}

TEST_F(Corruption, RecoveryScanLooksForTheNextHeaderFourBytesOn)
{
    // A second header starts inside the first one's 30 bytes: both become entries.
    std::string bytes;
    put32(bytes, OwnLocalSignature);
    bytes.append(4, '\0');
    put32(bytes, OwnLocalSignature);
    bytes.append(LocalHeaderSize - 4, '\0');
    writeFile(path("overlap.kpj"), bytes);
    TFlexCompress archive;
    archive.FileName = path("overlap.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    const TFXCDirArray& entries = archive.DirManager()->CurrentDir;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].localHeaderOffset(), 0u);
    EXPECT_EQ(entries[1].localHeaderOffset(), 8u);
}

TEST_F(Corruption, Zip64EndRecordIsFollowed)
{
    // The same directory, announced through the ZIP64 end record and its locator.
    const size_t dirSize = good.size() - EndRecordSize - dirStart;
    std::string bytes = good.substr(0, good.size() - EndRecordSize);
    TFXCZip64CentralDirEnd end64;
    end64.EntriesOnDisk = end64.TotalEntries = 1;
    end64.DirSize = dirSize;
    end64.DirOffset = dirStart;
    TFXCZip64CentralDirEndLocator locator;
    locator.EndOffset = bytes.size();
    end64.encode(bytes);
    locator.encode(bytes);
    TFXCZipCentralDirEnd end;
    end.EntriesOnDisk = end.TotalEntries = 0xFFFF;
    end.DirSize = end.DirOffset = Max32;
    end.encode(bytes);
    writeFile(path("z64.kpj"), bytes);
    EXPECT_EQ(extract(path("z64.kpj"), "data"), data);
}

// 4 GiB of foreign data in front (a sparse file) puts the next entry beyond 32-bit offsets.
TEST_F(Corruption, EntriesBeyondFourGigabytesUseZip64)
{
    const uint64_t front = 0x100000010ull;
    {
        std::ofstream out(path("big.kpj"), std::ios::binary);
        out.seekp(static_cast<std::streamoff>(front));
        std::string end;
        TFXCZipCentralDirEnd{}.encode(end);
        out << end;
    }
    {
        TFlexCompress archive;
        archive.FileName = path("big.kpj");
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        EXPECT_EQ(archive.DirManager()->StubSize, static_cast<int64_t>(front));
        std::istringstream in(data);
        ASSERT_EQ(archive.AddFromStream("data", in), TFXCOutcome::Completed);
        const TDirItem& item = archive.DirManager()->CurrentDir.front();
        EXPECT_EQ(item.CentralDir.LocalHeaderOffset, Max32);
        EXPECT_EQ(item.CentralDir.VersionNeeded, VersionOwnZip64);
    }
    TFlexCompress archive;
    archive.FileName = path("big.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    EXPECT_TRUE(archive.DirManager()->IsZip64);
    std::ostringstream out;
    archive.ExtractToStream("data", out);
    EXPECT_EQ(out.str(), data);
}

// In front of the archive: lookalike signatures, then a copy of its entry's own local header
// with other data after it. The entry is read where the directory, moved by what was put in
// front, places it, not at the first header that looks like it.
TEST_F(Corruption, HeaderCopiesPutInFrontDoNotMoveTheEntries)
{
    std::string front;
    for (int i = 0; i < 20000; ++i)
        put32(front, OwnLocalSignature);
    front += good.substr(0, LocalHeaderSize + 4) + randomBytes(5000);
    writeFile(path("front.kpj"), front + good);
    TFlexCompress archive;
    archive.FileName = path("front.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    EXPECT_EQ(archive.DirManager()->StubSize, static_cast<int64_t>(front.size()));
    std::ostringstream out;
    archive.ExtractToStream("data", out);
    EXPECT_EQ(out.str(), data);
}

TEST_F(Corruption, FileFullOfLocalSignaturesStaysBounded)
{
    std::string bytes;
    for (int i = 0; i < 30000; ++i)
        put32(bytes, OwnLocalSignature);
    // Then empty headers back to back: each is an entry without a name.
    for (int i = 0; i < 1000; ++i) {
        put32(bytes, OwnLocalSignature);
        bytes.append(LocalHeaderSize - 4, '\0');
    }
    writeFile(path("sigs.kpj"), bytes);
    TFlexCompress archive;
    archive.FileName = path("sigs.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    EXPECT_GE(archive.DirManager()->CurrentDir.size(), 1000u);
    EXPECT_LE(archive.DirManager()->CurrentDir.size(), bytes.size() / LocalHeaderSize);
    EXPECT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Aborted);
}

TEST_F(Corruption, MethodsThatCannotBeRead)
{
    std::string deflate64 = good;
    deflate64[dirStart + 10] = 9;
    EXPECT_EQ(extractFrom(deflate64),
              "Deflate64 compression method is not supported - Native error: 00055");
    std::string oldVersion = good;
    oldVersion[dirStart + 10] = 12;
    oldVersion[dirStart + 6] = 10;
    oldVersion[dirStart + 7] = 0;
    EXPECT_EQ(extractFrom(oldVersion), Damaged);
}

// Entry "b" lies inside the stored data of entry "a": listed, the two would expand more
// than the file holds. Refused as damage whether a directory lists them or the scan of
// local headers finds them.
TEST_F(Corruption, EntriesSharingDataAreRefusedOnEveryPath)
{
    const auto local = [](const std::string& name, const std::string& data) {
        TFXCZipFileHeader header;
        header.Signature = OwnLocalSignature;
        header.VersionNeeded = 20;
        header.Crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        header.CompressedSize = header.UncompressedSize = static_cast<uint32_t>(data.size());
        header.NameLength = static_cast<uint16_t>(name.size());
        std::string bytes;
        header.encode(bytes);
        return std::make_pair(header, bytes + name + data);
    };
    const auto [bHeader, b] = local("b", std::string(5000, 'b'));
    const auto [aHeader, a] = local("a", b);
    std::string central;
    for (const auto& [header, name, offset] :
         {std::make_tuple(aHeader, std::string("a"), 0u),
          std::make_tuple(bHeader, std::string("b"), uint32_t(a.size() - b.size()))}) {
        TFXCZipCentralDir c;
        c.Signature = OwnCentralSignature;
        c.VersionMadeBy = c.VersionNeeded = 20;
        c.Crc = header.Crc;
        c.CompressedSize = header.CompressedSize;
        c.UncompressedSize = header.UncompressedSize;
        c.NameLength = 1;
        c.ExternalAttributes = AttrArchive;
        c.LocalHeaderOffset = offset;
        c.encode(central);
        central += name;
    }
    TFXCZipCentralDirEnd end;
    end.EntriesOnDisk = end.TotalEntries = 2;
    end.DirSize = static_cast<uint32_t>(central.size());
    end.DirOffset = static_cast<uint32_t>(a.size());
    std::string withDirectory = a + central;
    end.encode(withDirectory);
    for (const std::string& bytes : {withDirectory, a}) {
        writeFile(path("bomb.kpj"), bytes);
        EXPECT_NE(errorOf([&] { names(path("bomb.kpj")); }).find("00048"), std::string::npos)
            << bytes.size();
    }
}

// Entry "b"'s header hides in entry "a"'s extra field, right after where a's header and data
// would end if a's name and extra field were not counted, and b's extra field ends where a's
// data begins: both entries would expand the same data. Refused as damage on both paths.
TEST_F(Corruption, HeaderInsideAnotherEntrysExtraFieldIsRefused)
{
    const std::string data(40, 'x');
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const auto header = [&](uint16_t extraLength) {
        TFXCZipFileHeader h;
        h.VersionNeeded = 20;
        h.Crc = crc;
        h.CompressedSize = h.UncompressedSize = static_cast<uint32_t>(data.size());
        h.NameLength = 1;
        h.ExtraLength = extraLength;
        return h;
    };
    const uint32_t aAt = 0;
    const uint32_t bAt = LocalHeaderSize + static_cast<uint32_t>(data.size());
    const uint32_t dataAt = 231;
    std::string body(dataAt, '\0');
    std::string bytes;
    header(static_cast<uint16_t>(dataAt - LocalHeaderSize - 1)).encode(bytes);
    body.replace(aAt, bytes.size() + 1, bytes + "a");
    bytes.clear();
    header(static_cast<uint16_t>(dataAt - bAt - LocalHeaderSize - 1)).encode(bytes);
    body.replace(bAt, bytes.size() + 1, bytes + "b");
    body += data;
    std::string central;
    for (const auto& [name, offset] : {std::make_pair("a", aAt), std::make_pair("b", bAt)}) {
        TFXCZipCentralDir c;
        static_cast<EntryFields&>(c) = header(0);
        c.VersionMadeBy = 20;
        c.ExternalAttributes = AttrArchive;
        c.LocalHeaderOffset = offset;
        c.encode(central);
        central += name;
    }
    TFXCZipCentralDirEnd end;
    end.EntriesOnDisk = end.TotalEntries = 2;
    end.DirSize = static_cast<uint32_t>(central.size());
    end.DirOffset = static_cast<uint32_t>(body.size());
    std::string withDirectory = body + central;
    end.encode(withDirectory);
    for (const std::string& archive : {withDirectory, body}) {
        writeFile(path("bomb.kpj"), archive);
        EXPECT_EQ(errorOf([&] { names(path("bomb.kpj")); }),
                  "Archive is damaged. Open failed - Native error: 00048")
            << archive.size();
    }
}

// Each header of the scan is an entry of its own: a file of nothing but headers is refused
// beyond the entry limit, as a directory of that many entries is.
TEST_F(Corruption, RecoveryScanStopsAtTheEntryLimit)
{
    TFXCZipFileHeader header;
    header.Signature = OwnLocalSignature;
    header.UncompressedSize = 1;
    std::string one;
    header.encode(one);
    for (const uint64_t count : {TFXCDirManager::MaxEntries, TFXCDirManager::MaxEntries + 1}) {
        std::string bytes;
        bytes.reserve(one.size() * count);
        for (uint64_t i = 0; i < count; ++i)
            bytes += one;
        writeFile(path("headers.kpj"), bytes);
        TFlexCompress archive;
        archive.FileName = path("headers.kpj");
        const std::string error = errorOf([&] { archive.OpenArchive(TFlexCompress::fmOpenRead); });
        if (count == TFXCDirManager::MaxEntries) {
            EXPECT_EQ(error, "no error");
            EXPECT_EQ(archive.DirManager()->CurrentDir.size(), count);
        } else {
            EXPECT_EQ(error, "Archive is damaged. Open failed - Native error: 00048");
        }
    }
}
