#include "ArchiveFixture.h"

#include "archive/TFXCEntrySpans.h"
#include "archive/TFXCFile.h"

#include <map>

// Entries copied from one archive into another as they are stored, never expanded.

namespace {

using namespace FXC;

// The directory values and stored data of every entry of an archive, by name.
struct StoredForm
{
    uint32_t crc = 0;
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint32_t attributes = 0;
    std::string data;
    bool operator==(const StoredForm&) const = default;
};

class StoredCopy : public ArchiveFixture
{
protected:
    std::map<std::string, StoredForm> storedForms(const std::string& file)
    {
        const std::string bytes = readFile(file);
        std::map<std::string, StoredForm> out;
        TFlexCompress archive;
        archive.FileName = file;
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        for (const TDirItem& item : archive.DirManager()->CurrentDir) {
            const TFXCZipCentralDir& c = item.CentralDir;
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
            const TFXCZipFileHeader local = TFXCZipFileHeader::decode(p + item.localHeaderOffset());
            const uint64_t from =
                item.localHeaderOffset() + LocalHeaderSize + local.NameLength + local.ExtraLength;
            const std::string data = from + item.compressedSize() <= bytes.size()
                                         ? bytes.substr(from, item.compressedSize())
                                         : std::string("(past the end)");
            out[item.Name] = {c.Crc,
                              item.compressedSize(),
                              item.uncompressedSize(),
                              c.Method,
                              c.Flags,
                              c.Date,
                              c.Time,
                              c.ExternalAttributes,
                              data};
        }
        return out;
    }

    // Rewrites fields of entry name in its local header and directory record.
    void patch(const std::string& file, const std::string& name,
               const std::function<void(EntryFields&)>& change)
    {
        std::string bytes = readFile(file);
        TFlexCompress archive;
        archive.FileName = file;
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        uint64_t central = archive.DirManager()->DirStart;
        for (const TDirItem& item : archive.DirManager()->CurrentDir) {
            const TFXCZipCentralDir& c = item.CentralDir;
            if (item.Name == name) {
                auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
                TFXCZipFileHeader local = TFXCZipFileHeader::decode(p + item.localHeaderOffset());
                TFXCZipCentralDir record = TFXCZipCentralDir::decode(p + central);
                change(local);
                change(record);
                std::string encoded;
                local.encode(encoded);
                bytes.replace(item.localHeaderOffset(), encoded.size(), encoded);
                encoded.clear();
                record.encode(encoded);
                bytes.replace(central, encoded.size(), encoded);
            }
            central += CentralHeaderSize + c.NameLength + c.ExtraLength + c.CommentLength;
        }
        archive.CloseArchive();
        writeFile(file, bytes);
    }

    // Copies every entry of source into a new archive target; the indexes left out.
    std::vector<size_t> copyAll(const std::string& source, const std::string& target)
    {
        TFlexCompress from;
        from.FileName = source;
        from.OpenArchive(TFlexCompress::fmOpenRead);
        std::vector<size_t> all(from.DirManager()->CurrentDir.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        TFlexCompress to;
        to.FileName = target;
        to.OpenArchive(TFlexCompress::fmCreate);
        std::vector<size_t> leftOut;
        EXPECT_EQ(to.AddStoredEntries(from, all, leftOut), TFXCOutcome::Completed);
        to.CloseArchive();
        return leftOut;
    }
};

// Damaged data, a method and flags we cannot read, a data descriptor: all copied byte for
// byte, also through a later update of the copy; only the entry whose data runs past the
// directory is left out.
TEST_F(StoredCopy, EntriesKeepTheirStoredBytesWhateverTheyHold)
{
    const std::string source = path("source.kpj");
    makeArchive(source, {{"good.txt", sample(5000, 1)},
                         {"crc.bin", sample(5000, 2)},
                         {"method.bin", sample(5000, 3)},
                         {"sealed.bin", sample(5000, 4)},
                         {"described.bin", sample(5000, 5)},
                         {"past.bin", sample(5000, 6)}});
    patch(source, "crc.bin", [](EntryFields& f) { f.Crc ^= 1; });
    patch(source, "method.bin", [](EntryFields& f) { f.Method = 12; });
    patch(source, "sealed.bin", [](EntryFields& f) { f.Flags |= 1; });
    patch(source, "described.bin", [](EntryFields& f) { f.Flags |= 8; });
    patch(source, "past.bin", [](EntryFields& f) { f.CompressedSize += 5000; });
    std::map<std::string, StoredForm> before = storedForms(source);
    before.erase("past.bin");

    const std::string target = path("target.kpj");
    EXPECT_EQ(copyAll(source, target), std::vector<size_t>{5});
    EXPECT_EQ(storedForms(target), before);
    EXPECT_EQ(extract(target, "good.txt"), sample(5000, 1));

    // Replacing the first entry copies the others back in place, descriptor and all.
    {
        TFlexCompress archive;
        archive.FileName = target;
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        std::istringstream data("new");
        ASSERT_EQ(archive.AddFromStream("good.txt", data), TFXCOutcome::Completed);
    }
    std::map<std::string, StoredForm> after = storedForms(target);
    EXPECT_EQ(extract(target, "good.txt"), "new");
    after.erase("good.txt");
    before.erase("good.txt");
    EXPECT_EQ(after, before);
}

// A standard ZIP's entries come over into an archive of our own signatures.
TEST_F(StoredCopy, EntriesOfAStandardZipTakeTheTargetsSignatures)
{
    const std::string source = path("standard.zip");
    writeFile(source, StoredZip({{"a.txt", "alpha"}, {"b/c.txt", "gamma"}}));
    const std::string target = path("own.kpj");
    EXPECT_TRUE(copyAll(source, target).empty());
    EXPECT_EQ(extract(target, "a.txt"), "alpha");
    EXPECT_EQ(extract(target, "b/c.txt"), "gamma");
    const std::string bytes = readFile(target);
    EXPECT_EQ(get32(reinterpret_cast<const unsigned char*>(bytes.data())), OwnLocalSignature);
    EXPECT_EQ(bytes.find("PK\x03\x04"), std::string::npos);
}

// A copy may take a new start of its name: the rest keeps the bytes it was stored with, also
// where they are no text of the name's encoding, and the data is copied as it was.
TEST_F(StoredCopy, ACopyTakesANewStartOfItsName)
{
    const std::string source = path("names.zip");
    const std::string unreadable = "OLD/\xFF\xFE.bin";
    writeFile(source, StoredZip({{"OLD/a.txt", "alpha"},
                                 {"OLD/\xB2\xE2.txt", "beta"},
                                 {unreadable, "gamma"},
                                 {"OLDER.txt", "delta"}}));
    TFlexCompress from;
    from.FileName = source;
    from.OpenArchive(TFlexCompress::fmOpenRead);
    const std::string target = path("renamed.kpj");
    {
        TFlexCompress to;
        to.FileName = target;
        to.OpenArchive(TFlexCompress::fmCreate);
        std::vector<size_t> leftOut;
        const std::vector<TFlexCompress::NameStart> starts = {
            {3, "NEW"}, {3, "NEW"}, {3, "NEW"}, {}};
        EXPECT_EQ(to.AddStoredEntries(from, {0, 1, 2, 3}, leftOut, nullptr, &starts),
                  TFXCOutcome::Completed);
        EXPECT_TRUE(leftOut.empty());
    }
    EXPECT_EQ(extract(target, "NEW/a.txt"), "alpha");
    EXPECT_EQ(extract(target, "NEW/测.txt"), "beta");
    EXPECT_EQ(extract(target, "OLDER.txt"), "delta");
    const std::string bytes = readFile(target);
    EXPECT_NE(bytes.find("NEW/\xFF\xFE.bin"), std::string::npos);
    EXPECT_EQ(bytes.find("OLD/"), std::string::npos);
    std::map<std::string, StoredForm> before = storedForms(source);
    std::map<std::string, StoredForm> after = storedForms(target);
    ASSERT_EQ(after.size(), before.size());
    for (auto b = before.begin(), a = after.begin(); b != before.end(); ++a, ++b)
        EXPECT_EQ(a->second.data, b->second.data) << a->first;
}

// Which entries can be copied, from the local headers of a file made by hand.
TEST_F(StoredCopy, SpansRefuseMissingHeadersDataPastTheLimitAndSharedBytes)
{
    std::string bytes;
    std::vector<TDirItem> items;
    // An entry whose local header at offset says name length, extra length, data size.
    const auto entry = [&](uint16_t nameLength, uint16_t extraLength, uint32_t size, uint64_t at) {
        TDirItem item;
        item.CentralDir.CompressedSize = size;
        item.setLocalHeaderOffset(at);
        items.push_back(item);
        if (at != bytes.size())
            return;
        TFXCZipFileHeader local;
        local.NameLength = nameLength;
        local.ExtraLength = extraLength;
        local.CompressedSize = size;
        local.encode(bytes);
        bytes.append(size_t(nameLength) + extraLength + size, 'x');
    };
    entry(4, 0, 10, 0); // 0: whole, alone
    // 1 and 2: the long name of entry 1 holds the header of entry 2.
    const uint64_t named = bytes.size();
    entry(60, 0, 10, named);
    entry(4, 0, 10, named + 35);
    std::string inner;
    TFXCZipFileHeader header;
    header.NameLength = 4;
    header.CompressedSize = 10;
    header.encode(inner);
    bytes.replace(named + 35, inner.size(), inner);
    // 3 and 4: one header, two entries.
    const uint64_t twice = bytes.size();
    entry(4, 0, 10, twice);
    entry(4, 0, 10, twice);
    entry(4, 0, 10, 7);              // 5: no header there
    entry(4, 0, 5000, bytes.size()); // 6: data past the limit
    const uint64_t limit = bytes.size() - 100;
    writeFile(path("spans.bin"), bytes);
    const auto file = TFXCFile::open(path("spans.bin"), false, false, TFXCFile::Lock::None);
    const TFXCEntrySpans spans(*file, items, limit);
    std::vector<bool> copyable;
    for (size_t i = 0; i < items.size(); ++i)
        copyable.push_back(spans[i].copyable);
    EXPECT_EQ(copyable, (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(spans[0].dataStart, 34u);
}

} // namespace
