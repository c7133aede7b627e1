/*
 * Checks TFlexCompress as a component: its default settings and their validation, how each open
 * mode behaves on missing, blank-named, existing and shared files, lookup by mask, adding from
 * streams and folders, extraction onto existing files, and the Active switch with its named error
 * messages. Archives are built in the fixture's private folder, either with makeArchive or through
 * direct calls. They are checked by listing and extracting them with fresh instances, or by
 * comparing the exact text of thrown exceptions via errorOf.
 */
#include "ArchiveFixture.h"

#include "archive/FXCDosTime.h"
#include "archive/TFXCFile.h"

#include <memory>
#include <system_error>

#include <sys/stat.h>

class Component : public ArchiveFixture
{
};

TEST_F(Component, Defaults)
{
    TFlexCompress archive;
    EXPECT_EQ(archive.CompressionMode(), 1);
    EXPECT_EQ(archive.CompressionLevel(), clFastest);
    EXPECT_EQ(archive.CompMethod(), 254);
    // A mode outside 0 to 9 throws and leaves the previous mode in place, as the next check shows.
    EXPECT_EQ(errorOf([&] { archive.SetCompressionMode(10); }),
              "Invalid compression mode. Mode must be in [0-9] range - Native error: 00005");
    EXPECT_EQ(archive.CompressionMode(), 1);
    // Mode and level are tied: setting clNormal changes the mode from 1 to 6.
    archive.SetCompressionLevel(clNormal);
    EXPECT_EQ(archive.CompressionMode(), 6);
    // Closing an archive that was never opened does not throw, not even twice in a row.
    archive.CloseArchive();
    archive.CloseArchive();
    std::ostringstream out;
    EXPECT_EQ(errorOf([&] { archive.ExtractToStream("x", out); }),
              "Archive is not open - Native error: 00013");
}

TEST_F(Component, OpeningMissingOrNamelessFiles)
{
    TFlexCompress archive;
    archive.FileName = path("missing.kpj");
    const std::string missing =
        "File \"" + path("missing.kpj") + "\" not found - Native error: 00012";
    EXPECT_EQ(errorOf([&] { archive.OpenArchive(TFlexCompress::fmOpenRead); }), missing);
    EXPECT_EQ(errorOf([&] { archive.OpenArchive(TFlexCompress::fmOpenReadWrite); }), missing);
    // Opening to read never creates the file.
    EXPECT_EQ(errorOf([&] { archive.OpenArchive(); }), missing);
    EXPECT_FALSE(std::filesystem::exists(path("missing.kpj")));
    // A path ending in a separator has no file-name part; the default open and fmOpenRead report
    // this with different native codes.
    archive.FileName = dir + "/";
    EXPECT_EQ(errorOf([&] { archive.OpenArchive(); }),
              "File name is blank. Specify appropriate file name - Native error: 00009");
    EXPECT_EQ(errorOf([&] { archive.OpenArchive(TFlexCompress::fmOpenRead); }),
              "File name is blank. Specify appropriate file name - Native error: 00010");
}

TEST_F(Component, CreateReplacesAnExistingArchive)
{
    makeArchive(path("a.kpj"), {{"x", "data"}});
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmCreate);
    archive.CloseArchive();
    // fmCreate truncates the old file: once closed, it holds only the end record, so no earlier
    // entry can be found.
    EXPECT_EQ(readFile(path("a.kpj")).size(), FXC::EndRecordSize);
    archive.OpenArchive();
    std::ostringstream out;
    EXPECT_EQ(errorOf([&] { archive.ExtractToStream("properties", out); }),
              "File \"properties\" not found - Native error: 00015");
}

TEST_F(Component, OpenWithoutModeIsReadOnlyWhileAnotherHoldsTheFile)
{
    makeArchive(path("a.kpj"), {{"x", "data"}});
    TFlexCompress holder;
    holder.FileName = path("a.kpj");
    holder.OpenArchive(TFlexCompress::fmOpenReadWrite);
    TFlexCompress reader;
    reader.FileName = path("a.kpj");
    // With another instance holding the file read-write, the parameterless open falls back to
    // shared read-only, so adding throws while extracting still works.
    reader.OpenArchive();
    EXPECT_EQ(reader.OpenMode(), TFlexCompress::fmShareDenyNone);
    std::istringstream in("y");
    EXPECT_EQ(errorOf([&] { (void)reader.AddFromStream("y", in); }),
              "File is open in read-only mode - Native error: 00032");
    std::ostringstream out;
    reader.ExtractToStream("x", out);
    EXPECT_EQ(out.str(), "data");
    holder.CloseArchive();
    reader.OpenArchive();
    EXPECT_EQ(reader.OpenMode(), TFlexCompress::fmOpenReadWrite | TFlexCompress::fmShareDenyWrite);
    // Opening again through the same component closes it first.
    reader.OpenArchive();
    EXPECT_EQ(reader.OpenMode(), TFlexCompress::fmOpenReadWrite | TFlexCompress::fmShareDenyWrite);
}

// Readers share the file and never stop each other; a writer holds it alone, and a lock
// that cannot be had is told by its own error, without waiting.
TEST_F(Component, ReadersShareTheFileAWriterHoldsItAlone)
{
    makeArchive(path("a.kpj"), {{"x", "data"}});
    // Each archive lives in a unique_ptr, so the test can end its hold on the file with reset or
    // at the end of a scope.
    const auto open = [&](uint16_t mode) {
        auto archive = std::make_unique<TFlexCompress>();
        archive->FileName = path("a.kpj");
        archive->OpenArchive(mode);
        return archive;
    };
    // True only when opening throws a system_error that TFXCFile::isBusy classes as busy; a
    // successful open returns false, and its archive is destroyed at once.
    const auto busy = [&](uint16_t mode) {
        try {
            open(mode);
        } catch (const std::system_error& error) {
            return TFXCFile::isBusy(error);
        }
        return false;
    };
    {
        auto first = open(TFlexCompress::fmOpenRead);
        auto second = open(TFlexCompress::fmOpenRead);
        std::ostringstream out;
        second->ExtractToStream("x", out);
        EXPECT_EQ(out.str(), "data");
        EXPECT_TRUE(busy(TFlexCompress::fmOpenReadWrite));
    }
    auto writer = open(TFlexCompress::fmOpenReadWrite);
    EXPECT_TRUE(busy(TFlexCompress::fmOpenRead));
    writer.reset();
    EXPECT_FALSE(busy(TFlexCompress::fmOpenRead));
}

TEST_F(Component, FindFirstByNameMaskAndFolder)
{
    makeArchive(path("a.kpj"),
                {{"T/X.DB", "1"}, {"T.DB", "2"}, {"properties", "3"}, {"readme", "4"}});
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    TFXCArchiveItem item;
    ASSERT_TRUE(archive.FindFirst("*.DB", item));
    EXPECT_EQ(item.FileName, "X.DB");
    // The entry was added as "T/X.DB" but is stored with a backslash separator, and the mask
    // matches the file-name part only.
    EXPECT_EQ(item.StoredPath, "T\\");
    ASSERT_TRUE(archive.FindNext(item));
    EXPECT_EQ(item.FileName, "T.DB");
    EXPECT_FALSE(archive.FindNext(item));
    // Lookup ignores case and also accepts the stored path; "*." matches a name without an
    // extension, and "properties" is found before "readme".
    EXPECT_TRUE(archive.FindFirst("PROPERTIES", item));
    EXPECT_TRUE(archive.FindFirst("x.db", item));
    EXPECT_TRUE(archive.FindFirst("T\\X.DB", item));
    ASSERT_TRUE(archive.FindFirst("*.", item));
    EXPECT_EQ(item.FileName, "properties");
}

TEST_F(Component, StreamEntriesFromPositionAndCount)
{
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.OpenArchive(TFlexCompress::fmCreate);
    std::istringstream in("0123456789");
    in.seekg(7);
    // Stores 3 bytes starting at offset 2, that is "234", then restores the stream to the position
    // it held before, 7.
    ASSERT_EQ(archive.AddFromStream("part", in, 2, 3), TFXCOutcome::Completed);
    EXPECT_EQ(in.tellg(), 7);
    // Without a position and count the whole stream, all 10 bytes, is stored, whatever its current
    // position.
    ASSERT_EQ(archive.AddFromStream("whole", in), TFXCOutcome::Completed);
    EXPECT_EQ(in.tellg(), 7);
    std::istringstream replacement("new");
    // Names compare without regard to case, so "PART" replaces "part": the entry keeps its first
    // place but takes the new name.
    ASSERT_EQ(archive.AddFromStream("PART", replacement), TFXCOutcome::Completed);
    archive.CloseArchive();
    EXPECT_EQ(names(path("a.kpj")), (std::vector<std::string>{"PART", "whole"}));
    EXPECT_EQ(extract(path("a.kpj"), "part"), "new");
    EXPECT_EQ(extract(path("a.kpj"), "whole"), "0123456789");
}

TEST_F(Component, AddFilesByPlainNameSearchesSubfolders)
{
    writeFile(path("work/x.cll"), "top");
    writeFile(path("work/a/x.cll"), "a");
    writeFile(path("work/a/b/x.cll"), "b");
    writeFile(path("work/y.cll"), "y");
    TFlexCompress archive;
    archive.FileName = path("work/p.kpj");
    archive.BaseDir = path("work");
    archive.OpenArchive(TFlexCompress::fmCreate);
    // A plain name matches at every depth under BaseDir, top folder first, stored relative to
    // BaseDir with '/'.
    ASSERT_EQ(archive.AddFiles("x.cll"), TFXCOutcome::Completed);
    ASSERT_EQ(archive.AddFiles("*.kpj"), TFXCOutcome::Completed); // never itself
    archive.CloseArchive();
    EXPECT_EQ(names(path("work/p.kpj")),
              (std::vector<std::string>{"x.cll", "a/x.cll", "a/b/x.cll"}));
}

TEST_F(Component, ExtractReplacesReadOnlyFilesAndKeepsDates)
{
    writeFile(path("work/r.txt"), "entry");
    ASSERT_EQ(chmod(path("work/r.txt").c_str(), 0444), 0);
    TFlexCompress archive;
    archive.FileName = path("a.kpj");
    archive.BaseDir = path("work");
    archive.OpenArchive(TFlexCompress::fmCreate);
    ASSERT_EQ(archive.AddFiles("r.txt"), TFXCOutcome::Completed);
    archive.CloseArchive();

    writeFile(path("out/deep/r.txt"), "old");
    ASSERT_EQ(chmod(path("out/deep/r.txt").c_str(), 0444), 0);
    archive.BaseDir = path("out/deep");
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    ASSERT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Completed);
    const TDirItem& item = archive.DirManager()->CurrentDir.front();
    // Bit 0 of the external attributes holds the read-only flag taken from the source file.
    EXPECT_EQ(item.CentralDir.ExternalAttributes & 1u, 1u);
    struct stat st = {};
    ASSERT_EQ(stat(path("out/deep/r.txt").c_str(), &st), 0);
    // Extraction overwrites the read-only target, gives it the stored DOS date and time, and makes
    // it read-only again.
    EXPECT_EQ(st.st_mtime, FXCDosTime::toTime(item.CentralDir.Date, item.CentralDir.Time));
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(readFile(path("out/deep/r.txt")), "entry");

    // A base folder that does not exist yet is made.
    archive.BaseDir = path("new/folder");
    ASSERT_EQ(archive.ExtractFiles("*.*"), TFXCOutcome::Completed);
    EXPECT_EQ(readFile(path("new/folder/r.txt")), "entry");
}

TEST_F(Component, ActiveShareModesAndNamedErrors)
{
    const std::pair<TFXCFileShareMode, int> shares[] = {{smShareCompat, 0},
                                                        {smShareExclusive, 16},
                                                        {smShareDenyWrite, 32},
                                                        {smShareDenyRead, 48},
                                                        {smShareDenyNone, 64}};
    // Each share mode must map to the integer listed beside it.
    for (const auto& [mode, value] : shares)
        EXPECT_EQ(TFlexCompress::ShareModeToInt(mode), value);
    EXPECT_EQ(TFXCOptions().ShareMode, smShareDenyNone);

    makeArchive(path("a.kpj"), {{"properties", "p"}});
    TFlexCompress archive;
    EXPECT_EQ(archive.Zip64Mode, zmAuto);
    archive.Name = "Archive1";
    archive.FileName = path("a.kpj");
    // SetActive(true) opens the archive, and calling it again while active does not throw.
    archive.SetActive(true);
    EXPECT_TRUE(archive.Active());
    archive.SetActive(true);
    std::ostringstream out;
    // Once Name is set, every error message begins with that name and a colon.
    EXPECT_EQ(errorOf([&] { archive.ExtractToStream("sysProp", out); }),
              "Archive1: File \"sysProp\" not found - Native error: 00015");
    archive.SetActive(false);
    EXPECT_FALSE(archive.Active());
    EXPECT_EQ(errorOf([&] { archive.ExtractToStream("x", out); }),
              "Archive1: Archive is not open - Native error: 00013");
}
