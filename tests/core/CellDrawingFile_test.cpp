/*
 * Tests how per-cell drawing files are named and moved between folders. Each file is named
 * key!sheet!label. Name builds such a name from a numeric key. IsName and Renamed parse a name and
 * swap its key. Names lists the files of one key in a folder. CopyAll, or WriteAll fed by ReadAll,
 * puts one key's files into another folder under a new key, in place of the drawings that key
 * already has there. The last test keeps a NameFailure or SyncFailure object alive during one call
 * so that the call fails, then checks that nothing in the target changed.
 */
#include "core/CellDrawingFile.h"
#include "support/NameFailure.h"
#include "support/SyncFailure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// The key is written with the fewest digits that give it back and with a dot as the decimal point.
// So 12 stays "12", not "12.0", and 123456789012.25 is written out in full rather than in exponent
// form.
TEST(CellDrawingFile, NamesKeyShortestAndLocaleFree)
{
    struct Case
    {
        double pt;
        int sheet;
        const char* label;
        const char* name;
    } cases[] = {
        {12, 0, "B3", "12!0!B3"},
        {3203.5, 2, "AA10", "3203.5!2!AA10"},
        {0.1, 0, "A1", "0.1!0!A1"},
        {123456789012.25, 1, "C7", "123456789012.25!1!C7"},
    };
    // Each name joins the key, the sheet index and the label with "!" in that order. For example,
    // 3203.5, sheet 2 and "AA10" give "3203.5!2!AA10".
    for (const Case& c : cases)
        EXPECT_EQ(CellDrawingFile::Name(c.pt, c.sheet, QString::fromLatin1(c.label)),
                  QString::fromLatin1(c.name));
}

TEST(CellDrawingFile, OnlyDrawingNamesAreTakenAndRenamed)
{
    struct Case
    {
        const char* name;
        const char* renamed; // for key 7.5; empty when refused
    } cases[] = {
        {"12!0!B3", "7.5!0!B3"}, {"3203.5!12!AA10", "7.5!12!AA10"},
        {"12!0!b3", ""},         {"12!0!B0", ""},
        {"../12!0!B3", ""},      {"12!0!B3/x", ""},
        {"12!x!B3", ""},         {"!0!B3", ""},
        {"12.cll", ""},          {"property", ""},
    };
    // A name counts as a drawing name exactly when its case gives a rename. Renamed replaces only
    // the leading key, so "3203.5!12!AA10" with 7.5 becomes "7.5!12!AA10". A refused name gets an
    // empty string: a lowercase label, row 0, a path part before or after, a sheet that is not a
    // number, a missing key, or a plain file name.
    for (const Case& c : cases) {
        EXPECT_EQ(CellDrawingFile::IsName(QString::fromLatin1(c.name)), c.renamed[0] != 0)
            << c.name;
        EXPECT_EQ(CellDrawingFile::Renamed(QString::fromLatin1(c.name), 7.5),
                  QString::fromLatin1(c.renamed))
            << c.name;
    }
}

// The target holds key 40's stale Z9 and key 41's own file. After the copy, key 40's files are
// exactly the source's key 12 files re-keyed, Z9 is gone and key 41 is untouched. The source files
// with keys 12.5 and 112 are not taken, because the key must match whole.
TEST(CellDrawingFile, CopiesAWorksheetsDrawingsInPlaceOfTheTargetsOwn)
{
    QTemporaryDir from;
    QTemporaryDir to;
    const auto write = [](const QString& folder, const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(from.path(), "12!0!B3", "b3");
    write(from.path(), "12!1!C4", "c4");
    write(from.path(), "12.5!0!B3", "other key");
    write(from.path(), "112!0!B3", "other key");
    write(to.path(), "40!2!Z9", "stale drawing of the target");
    write(to.path(), "41!0!B3", "another worksheet");

    EXPECT_EQ(CellDrawingFile::Names(from.path(), 12), (QStringList{"12!0!B3", "12!1!C4"}));
    QStringList written;
    // The target path ends in '/', and the written list holds full paths built by appending the
    // new names to it.
    const QString target = to.filePath("table") + '/';
    QDir().mkpath(target);
    // Both target drawings are moved into the subfolder, so CopyAll works on a folder that already
    // holds drawings of its own key and of another key.
    QFile::rename(to.filePath("40!2!Z9"), target + "40!2!Z9");
    QFile::rename(to.filePath("41!0!B3"), target + "41!0!B3");
    ASSERT_TRUE(CellDrawingFile::CopyAll(from.path(), 12, target, 40, written));
    EXPECT_EQ(written, (QStringList{target + "40!0!B3", target + "40!1!C4"}));
    EXPECT_EQ(QDir(target).entryList(QDir::Files), (QStringList{"40!0!B3", "40!1!C4", "41!0!B3"}));
    QFile copied(target + "40!1!C4");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "c4");
    // The source keeps its own.
    EXPECT_EQ(CellDrawingFile::Names(from.path(), 12).size(), 2);

    // Into a folder that does not exist yet, as in a new project.
    written.clear();
    // CopyAll creates the missing "new/table" path itself before it writes key 3's two files
    // there.
    ASSERT_TRUE(CellDrawingFile::CopyAll(from.path(), 12, to.filePath("new/table"), 3, written));
    EXPECT_EQ(CellDrawingFile::Names(to.filePath("new/table"), 3).size(), 2);
}

namespace {

using DrawingFiles = std::map<QString, QByteArray>;

// Every file in folder, hidden ones too, with what it holds.
DrawingFiles filesIn(const QString& folder)
{
    DrawingFiles found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            found[name] = file.readAll();
    }
    return found;
}

void putFiles(const QString& folder, const DrawingFiles& files)
{
    QDir().mkpath(folder);
    for (const auto& [name, bytes] : files) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
}

} // namespace

// A worksheet's drawings copied or written together take their names all or not at all: a
// later name or the folder's sync that fails leaves the target's own drawings as they were.
TEST(CellDrawingFile, DrawingsCopiedOrWrittenTogetherAllStandOrNone)
{
    // Three drawings under key 12; the failing cases hit the second new name and the third, which
    // replaces an existing drawing.
    const DrawingFiles source{{"12!0!B3", "b3"}, {"12!1!C4", "c4"}, {"12!2!D5", "d5"}};
    // The target starts with a key 40 drawing that the copy overwrites (D5), one it must drop (Z9)
    // and one of another key that it must leave alone.
    const DrawingFiles before{
        {"40!2!D5", "old d5"}, {"40!9!Z9", "old z9"}, {"41!0!B3", "another worksheet"}};
    // After a successful run, key 40 holds exactly the source's three drawings and key 41 keeps
    // its file.
    const DrawingFiles after{
        {"40!0!B3", "b3"}, {"40!1!C4", "c4"}, {"40!2!D5", "d5"}, {"41!0!B3", "another worksheet"}};
    struct Case
    {
        const char* what;
        std::function<std::shared_ptr<void>()> fault;
    };
    // name(refused, error) returns a factory; the failure it makes lasts only as long as the
    // returned pointer lives.
    const auto name = [](const char* refused, int error) {
        return [=] { return std::make_shared<NameFailure>(QString::fromLatin1(refused), error); };
    };
    // The three failure points: a fresh name, the name over a drawing being replaced, and the sync
    // of the folder.
    const Case cases[] = {
        {"the second new name", name("40!1!C4", ENOSPC)},
        {"the name of a drawing it replaces", name("40!2!D5", EIO)},
        {"the folder's sync",
         [] { return std::make_shared<SyncFailure>(EDQUOT, SyncFailure::Of::Folders); }},
    };
    // Each failure is tried on both paths: the direct copy, and the write of the bytes ReadAll
    // returns.
    for (const bool copying : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(copying ? "copied: " : "written: ") + c.what);
            QTemporaryDir dir;
            const QString from = dir.filePath("from");
            const QString to = dir.filePath("to");
            putFiles(from, source);
            putFiles(to, before);
            QStringList written;
            bool done = false;
            {
                // The failure is held only inside this block, so the retry below runs without it.
                const std::shared_ptr<void> fault = c.fault();
                done = copying ? CellDrawingFile::CopyAll(from, 12, to, 40, written)
                               : CellDrawingFile::WriteAll(
                                     to, 40, CellDrawingFile::ReadAll(from, 12), written);
            }
            EXPECT_FALSE(done);
            // A failed call reports no written paths, even for names it had already made before
            // the failing step.
            EXPECT_TRUE(written.isEmpty());
            EXPECT_EQ(filesIn(to), before);
            // Once the disk takes them, they all stand.
            ASSERT_TRUE(copying ? CellDrawingFile::CopyAll(from, 12, to, 40, written)
                                : CellDrawingFile::WriteAll(
                                      to, 40, CellDrawingFile::ReadAll(from, 12), written));
            // The retry succeeds on the same folder, so the failed attempt left nothing that
            // blocks a later run.
            EXPECT_EQ(filesIn(to), after);
        }
    }
}
