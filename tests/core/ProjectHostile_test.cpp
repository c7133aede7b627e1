/*
 * Tests that opening a damaged or hostile project archive is refused without side effects, and
 * that entries too long to unpack survive saves. Each test builds an archive, either as a stored
 * zip or as a saved project that is then altered, and opens it through the fixture's openProject.
 * A ScriptedPrompt answers the dialogs. The tests then compare sorted listings of the target
 * folder, the temp work folder and the application copies folder against snapshots taken before
 * the open, and check that the registry opening key has no subkeys. Whole-table bytes come from
 * tableBytes, and complete projects from saveOneSheetProject.
 */
#include "ProjectFixture.h"

#include "archive/TFXCDirManager.h"
#include "core/CellDrawingFile.h"
#include "support/FileSizeLimit.h"
#include "support/StoredZip.h"

#include <QDirIterator>
#include <QLabel>
#include <QMessageBox>
#include <cerrno>
#include <climits>
#include <zlib.h>

namespace {

class ProjectHostileTest : public ProjectFixture
{
protected:
    // The bytes of a project table with one worksheet record.
    std::string tableBytes(const QString& worksheetFile)
    {
        // The table is built in a throwaway folder, so only its bytes outlive this call.
        QTemporaryDir folder;
        Table::CreateTable(folder.path(), QStringLiteral("T.DB"), NodeTableFields(),
                           {{QString(), {QStringLiteral("Pt")}, true, true}});
        {
            // Scoped so that the Table object is destroyed before the file is read back below.
            Table table(folder.path(), QStringLiteral("T.DB"));
            table.Open();
            table.Append();
            table.FieldByName(QStringLiteral("Pt")).SetFloat(1);
            // FileName names the record's worksheet; the hostile case passes a path with parent
            // steps here.
            table.FieldByName(QStringLiteral("FileName")).SetString(worksheetFile);
            table.Post();
            table.Close();
        }
        return ReadAll(folder.filePath(QStringLiteral("T.DB"))).toStdString();
    }

    // A closed project with one worksheet of 200,000 bytes; table receives its table's name.
    void saveOneSheetProject(const QString& target, std::string* table = nullptr);

    // Below first, 20 folders of 250 bytes each, then file: a path longer than the
    // system allows.
    static std::string deepName(const std::string& first, const std::string& file)
    {
        // Letters 'a' to 't' keep the 20 folders distinct. With first empty and file "b.cll", the
        // name is 20 × 251 + 5 = 5025 bytes.
        std::string name = first;
        for (int i = 0; i < 20; ++i)
            name += std::string(250, char('a' + i)) + "/";
        return name + file;
    }

    // file with the entries added after its own.
    static void addEntries(const QString& file,
                           const std::vector<std::pair<std::string, std::string>>& entries)
    {
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        // Opened read/write so the entries are appended to the existing archive. The ASSERT below
        // only returns from this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        for (const auto& [name, data] : entries) {
            std::istringstream stream(data);
            ASSERT_EQ(archive.AddFromStream(name, stream), TFXCOutcome::Completed);
        }
        archive.CloseArchive();
    }

    static QStringList listing(const QString& folder)
    {
        QStringList out;
        // Recursive, and including hidden entries, so that any stray file anywhere below the
        // folder changes the result. Sorting makes two snapshots comparable whatever order the
        // iterator yields.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }
};

TEST_F(ProjectHostileTest, RefusedWithNothingWrittenOutside)
{
    const std::string props = "properties";
    const std::string goodTable = tableBytes(QStringLiteral("W1"));
    // An absolute entry name inside the test folder, so a write through it would show up in the
    // listing of dir.
    const std::string outside = dir.filePath(QStringLiteral("abs.cll")).toStdString();
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    // The first three cases carry a sound table plus one entry aimed outside: a parent step, an
    // absolute path, or an escape through the table's folder. The rest have a bad table name, a
    // worksheet path with parent steps, no .DB table, or no properties entry.
    const std::vector<Case> cases = {
        {"parent name",
         {{props, ""}, {"sysProp", ""}, {"ABCDEFGH.DB", goodTable}, {"../evil.cll", "x"}}},
        {"absolute name",
         {{props, ""}, {"sysProp", ""}, {"ABCDEFGH.DB", goodTable}, {outside, "x"}}},
        {"table folder escape",
         {{props, ""},
          {"sysProp", ""},
          {"ABCDEFGH.DB", goodTable},
          {"ABCDEFGH/../../up.txt", "x"}}},
        {"table name", {{props, ""}, {"sysProp", ""}, {"A;x.DB", goodTable}}},
        {"worksheet file name",
         {{props, ""}, {"sysProp", ""}, {"ABCDEFGH.DB", tableBytes(QStringLiteral("../../z"))}}},
        {"no table", {{props, ""}, {"sysProp", ""}, {"a.cll", "x"}}},
        {"no properties", {{"ABCDEFGH.DB", goodTable}}},
    };
    const QString work = GetTempDir() + projectDirName;
    // Both folders are snapshotted because a successful open would write into them.
    const QString copies = GetAppDir() + projectDirName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("sub/hostile.kpj"));
        ASSERT_TRUE(WriteAll(file, QByteArray::fromStdString(StoredZip(c.entries))));
        // Snapshots are taken after the archive is written, so only writes made by the open
        // differ.
        const QStringList before = listing(dir.path());
        const QStringList workBefore = listing(work);
        const QStringList copiesBefore = listing(copies);
        ScriptedPrompt prompt;
        QString message;
        prompt.onDialog([&](QDialog& box) {
            // Reads the message box text through the label's Qt-internal object name, then accepts
            // with Ok.
            message = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            return int(QMessageBox::Ok);
        });
        EXPECT_EQ(openProject(file), nullptr);
        // Every case must be reported as a malformed project file, not as some other error.
        EXPECT_TRUE(message.startsWith(QStringLiteral("工程文件的格式不正确！")))
            << message.toStdString();
        EXPECT_EQ(main->controller->ProjectCount(), 0);
        EXPECT_EQ(listing(dir.path()), before);
        EXPECT_EQ(listing(work), workBefore);
        EXPECT_EQ(listing(copies), copiesBefore);
        RegistryStore registry;
        // Passes only if the opening key is absent or empty, so no record of an unfinished open
        // remains.
        EXPECT_FALSE(registry.openKey(openingKey(), false) && registry.hasSubKeys());
    }
}

void ProjectHostileTest::saveOneSheetProject(const QString& target, std::string* table)
{
    ProjectFile* project = createProject(QStringLiteral("断"));
    ASSERT_NE(project, nullptr);
    if (table)
        *table = QFileInfo(project->GetTableName()).completeBaseName().toStdString();
    addRecord(*project, 1, 0, QStringLiteral("表"), QStringLiteral("W1"));
    // A repeating 0–250 pattern instead of zeros keeps the compressed worksheet large enough to
    // reach the middle of the archive. At 200,000 bytes it also exceeds the 100,000-byte limit
    // used below.
    QByteArray sheet(200000, '\0');
    for (int i = 0; i < sheet.size(); ++i)
        sheet[i] = char(i % 251);
    WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), sheet);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        // The prompt supplies target to the file dialog; 1 means the save succeeded.
        ASSERT_EQ(project->Save(false), 1);
    }
    ASSERT_EQ(project->Close(), 1);
}

TEST_F(ProjectHostileTest, BrokenArchiveIsNotHalfOpened)
{
    // Also with entries, read before the worksheet, whose paths are longer than the system
    // allows.
    for (const bool tooLong : {false, true}) {
        SCOPED_TRACE(tooLong ? "with entries too long" : "broken worksheet");
        const QString target =
            path(tooLong ? QStringLiteral("long.kpj") : QStringLiteral("broken.kpj"));
        std::string table;
        ASSERT_NO_FATAL_FAILURE(saveOneSheetProject(target, &table));
        // Damage the worksheet's compressed data in the middle of the file.
        QByteArray bytes = ReadAll(target);
        // XORs 64 bytes from the midpoint with 0x5A. For a 10,000-byte archive, that is bytes 5000
        // to 5063.
        for (int i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
        ASSERT_TRUE(WriteAll(target, bytes));
        if (tooLong) {
            ASSERT_NO_FATAL_FAILURE(addEntries(
                target, {{deepName(table + "/", "a.bin"), "a"}, {deepName({}, "b.cll"), "b"}}));
        }

        const QString work = GetTempDir() + projectDirName;
        const QStringList workBefore = listing(work);
        const QStringList copiesBefore = listing(GetAppDir() + projectDirName);
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog&) { return int(QMessageBox::Ok); });
        // The open must fail with no project registered, no new files in either folder, and no
        // opening key left.
        EXPECT_EQ(openProject(target), nullptr);
        EXPECT_EQ(main->controller->ProjectCount(), 0);
        EXPECT_EQ(listing(work), workBefore);
        EXPECT_EQ(listing(GetAppDir() + projectDirName), copiesBefore);
        RegistryStore registry;
        EXPECT_FALSE(registry.openKey(openingKey(), false) && registry.hasSubKeys());
    }
}

// Entries whose files a save could not read back from the work folder, their paths longer
// than the system allows or a part of them longer than the file system does, are not
// unpacked: the project opens, every 保存工程 and 工程另存为 carries them as stored, and no
// work folder stays once it is closed. An entry that just fits is unpacked and saved.
TEST_F(ProjectHostileTest, EntriesASaveCouldNotReadBackAreCarriedUnread)
{
    const QString file = path(QStringLiteral("长路径.kpj"));
    std::string table;
    {
        ProjectFile* project = createProject(QStringLiteral("长"));
        ASSERT_NE(project, nullptr);
        table = QFileInfo(project->GetTableName()).completeBaseName().toStdString();
        addRecord(*project, 1, 0, QStringLiteral("表"), QStringLiteral("W1"));
        WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), "sheet");
        QDir().mkpath(CellDrawingFile::Folder(*project));
        WriteAll(CellDrawingFile::Path(*project, 1, 0, QStringLiteral("A1")), "drawing");
        ScriptedPrompt prompt;
        prompt.answerFile(file);
        ASSERT_EQ(project->Save(false), 1);
        ASSERT_EQ(project->Close(), 1);
    }
    // The work folder's path is as long as this one.
    const QString workSample = GetTempDir() + projectDirName + QStringLiteral("/ABCDEFG/");
    const size_t work = size_t(QFile::encodeName(workSample).size());
    // The longest name whose path in the work folder the system allows, and one byte more.
    std::string fits = table;
    // Adds 251-byte folders while more than 255 bytes of room remain, so every path component
    // stays at most 255 bytes.
    while (PATH_MAX - 1 - work - fits.size() > 255)
        fits += "/" + std::string(250, 'f');
    // After this, work + fits.size() equals PATH_MAX − 1, so the full path plus its terminating
    // NUL is exactly PATH_MAX. For example, with PATH_MAX 4096 and work 40, fits ends at 4055
    // bytes. The final 'g' run is at most 254 bytes.
    fits += "/" + std::string(PATH_MAX - 2 - work - fits.size(), 'g');
    // A lower-case spelling of the table folder, which names a different folder on a
    // case-sensitive file system.
    const std::string lower = QString::fromStdString(table).toLower().toStdString();
    const std::vector<std::pair<std::string, std::string>> unread = {
        {deepName(table + "/", "deep.bin"), "deep"},
        {table + "/" + std::string(300, 'n'), "long name"},
        {deepName(lower + "/", "other.bin"), "other spelling"},
        {deepName({}, "x.cll"), "deep worksheet"},
        {fits + "h", "one byte too long"}};
    ASSERT_NO_FATAL_FAILURE(addEntries(file, unread));
    // Added on its own because, unlike the unread entries, it is expected to be unpacked.
    ASSERT_NO_FATAL_FAILURE(addEntries(file, {{fits, "fits"}}));
    const auto expectCarried = [&](const QString& archive) {
        for (const auto& [name, data] : unread)
            EXPECT_EQ(extractExact(archive, name), data) << name.substr(0, 40);
        EXPECT_EQ(extractExact(archive, fits), "fits");
        EXPECT_EQ(extractExact(archive, table + "/1!0!A1"), "drawing");
        EXPECT_EQ(extractExact(archive, "W1.cll"), "sheet");
    };

    const QString workRoot = GetTempDir() + projectDirName;
    const QStringList workBefore = listing(workRoot);
    // Whatever the opening or a save would ask or tell is a failure.
    ScriptedPrompt prompt;
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    // Guards the computation above, so that fits really lands at the path limit in this run.
    ASSERT_EQ(size_t(QFile::encodeName(project->GetWorkDir()).size()), work);
    EXPECT_EQ(ReadAll(CellDrawingFile::Path(*project, 1, 0, QStringLiteral("A1"))), "drawing");
    EXPECT_EQ(ReadAll(project->GetWorkDir() + QString::fromStdString(fits)), "fits");
    // A second record makes the saves change the table; the reopened copy is checked for 2 rows.
    addRecord(*project, 2, 0, QStringLiteral("第二张"), QStringLiteral("W2"));
    // The auto-save reads the work folder's files from a folder of its own.
    ASSERT_EQ(project->Save(true), 1);
    // The auto-save writes to the working copy rather than to file, so the carried entries are
    // checked there.
    expectCarried(project->GetWorkingCopy());
    ASSERT_EQ(project->Save(false), 1);
    expectCarried(file);

    const QString copy = path(QStringLiteral("另存.kpj"));
    // The save-as action is enabled so that trigger runs it; the prompt supplies the new file
    // name.
    main->EnableProjectActions(true);
    prompt.answerFile(copy);
    main->FileSaveAsAction->trigger();
    ASSERT_EQ(project->GetFileName(), copy);
    expectCarried(copy);
    ASSERT_EQ(project->Close(), 1);
    // Closing must remove the work folder, leaving the snapshot unchanged even though entries were
    // left unpacked.
    EXPECT_EQ(listing(workRoot), workBefore);

    project = openProject(copy);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    EXPECT_EQ(rows(*project).size(), 2);
    EXPECT_EQ(ReadAll(CellDrawingFile::Path(*project, 1, 0, QStringLiteral("A1"))), "drawing");
    ASSERT_EQ(project->Close(), 1);
    EXPECT_EQ(listing(workRoot), workBefore);
}

TEST_F(ProjectHostileTest, AWorkFolderThatCannotBeWrittenIsNoDamagedProject)
{
    const QString target = path(QStringLiteral("sound.kpj"));
    ASSERT_NO_FATAL_FAILURE(saveOneSheetProject(target));
    ScriptedPrompt prompt;
    QString message;
    prompt.onDialog([&message](QDialog& box) {
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            message = label->text();
        return int(QMessageBox::Ok);
    });
    {
        // The worksheet cannot be written whole into the work folder.
        FileSizeLimit limit(100000);
        EXPECT_EQ(openProject(target), nullptr);
    }
    // The report pairs the open failure with the system's text for EFBIG, the error for a write
    // past the size limit.
    EXPECT_EQ(message, QStringLiteral("无法打开工程：") + qt_error_string(EFBIG));
    EXPECT_EQ(main->controller->ProjectCount(), 0);
    // Opened again with room, the project is whole.
    ProjectFile* project = openProject(target);
    ASSERT_NE(project, nullptr);
    // With the limit out of scope, the worksheet unpacks to its full 200,000 bytes.
    EXPECT_EQ(QFileInfo(project->GetWorkDir() + QStringLiteral("W1.cll")).size(), 200000);
}

TEST_F(ProjectHostileTest, MissingFileIsReported)
{
    ScriptedPrompt prompt;
    // The missing file must be reported in a dialog dismissed by this button, and the open must
    // return null.
    prompt.pressButton(QStringLiteral("确定(&O)"));
    EXPECT_EQ(openProject(path(QStringLiteral("none.kpj"))), nullptr);
}

} // namespace
