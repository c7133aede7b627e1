#include "ProjectFixture.h"
#include "PromptAnswers.h"

#include "archive/TFXCDirManager.h"
#include "core/CellDrawingFile.h"
#include "core/TFormShowMessage.h"
#include "support/StoredZip.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <functional>
#include <numeric>
#include <tuple>

// Entries another program put into a project file, some of them damaged or named like the
// project's own in another letter case, through a save, an auto-save, Save As and a write of
// the properties of the opened project, with one and with eight archive workers.

namespace {

// What a copy must keep of an entry: its directory values and its stored data.
struct Stored
{
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint32_t attributes = 0;
    QByteArray data;

    bool operator==(const Stored&) const = default;
};

// The foreign entries and their damage; the last one's data runs into the directory.
const std::vector<std::pair<std::string, std::function<void(FXC::EntryFields&)>>> damages = {
    {"外来/校验错.bin", [](FXC::EntryFields& f) { f.Crc ^= 0x5A5A; }},
    {"外来/数据坏.bin", nullptr}, // its data bytes are broken below
    {"外来/大小错.bin", [](FXC::EntryFields& f) { f.UncompressedSize += 7; }},
    {"外来/加密.bin", [](FXC::EntryFields& f) { f.Flags |= 1; }},
    {"外来/其他方法.bin", [](FXC::EntryFields& f) { f.Method = 12; }},
    {"notes.txt", nullptr},
    {"NOTES.TXT", nullptr},
    {"外来/越界.bin", [](FXC::EntryFields& f) { f.CompressedSize += 100000; }},
};
const std::string pastTheEnd = "外来/越界.bin";

enum class SavePath { Save, AutoSave, SaveAs, Properties };

class ForeignEntriesFixture : public ProjectFixture
{
protected:
    void useWorkers(int workers)
    {
        qputenv("TOLVANE_ARCHIVE_WORKERS", QByteArray::number(workers));
    }

    void TearDown() override
    {
        ProjectFixture::TearDown();
        qunsetenv("TOLVANE_ARCHIVE_WORKERS");
    }

    // A project made as 新建工程 makes it, saved to file with one worksheet and a drawing in
    // one of its cells and closed; the name of its table, without extension.
    QString makeProject(const QString& file)
    {
        ProjectFile* project = createProject(QStringLiteral("外来条目"));
        if (!project)
            return {};
        addRecord(*project, 1, 0, QStringLiteral("检验批"), QStringLiteral("W1"));
        WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), "sheet one");
        QDir().mkpath(CellDrawingFile::Folder(*project));
        WriteAll(CellDrawingFile::Path(*project, 1, 0, QStringLiteral("A1")), "drawing one");
        const QString table = QFileInfo(project->GetTableName()).completeBaseName();
        ScriptedPrompt prompt;
        prompt.answerFile(file);
        if (project->Save(false) != 1 || project->Close() != 1)
            return {};
        return table;
    }

    // That project given the foreign entries.
    bool makeDamagedProject(const QString& file)
    {
        if (makeProject(file).isEmpty())
            return false;
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        // The archive would take a name in another case for the same entry: that one is
        // renamed in the file's bytes below.
        for (size_t i = 0; i < damages.size(); ++i) {
            const std::string& name = damages[i].first;
            std::istringstream data(std::string(3000, char('a' + i)) + name);
            if (archive.AddFromStream(name == "NOTES.TXT" ? "NOTEZ.TXT" : name, data) !=
                TFXCOutcome::Completed)
                return false;
        }
        archive.CloseArchive();
        QByteArray bytes = ReadAll(file);
        bytes.replace("NOTEZ.TXT", "NOTES.TXT");
        for (const auto& [name, change] : damages)
            if (change)
                patchFields(bytes, file, name, change);
        // A byte in the middle of the compressed blocks.
        const auto [from, size] = dataOf(bytes, file, "外来/数据坏.bin");
        bytes[qsizetype(from + size / 2)] = char(bytes[qsizetype(from + size / 2)] ^ 0x55);
        return WriteAll(file, bytes);
    }

    // Changes the fields of entry name in its local header and its directory record alike.
    static void patchFields(QByteArray& bytes, const QString& file, const std::string& name,
                            const std::function<void(FXC::EntryFields&)>& change)
    {
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        uint64_t central = archive.DirManager()->DirStart;
        for (const TDirItem& item : archive.DirManager()->CurrentDir) {
            const TFXCZipCentralDir& c = item.CentralDir;
            if (item.Name == name) {
                auto* p = reinterpret_cast<unsigned char*>(bytes.data());
                TFXCZipFileHeader local = TFXCZipFileHeader::decode(p + item.localHeaderOffset());
                TFXCZipCentralDir record = TFXCZipCentralDir::decode(p + central);
                change(local);
                change(record);
                std::string encoded;
                local.encode(encoded);
                bytes.replace(qsizetype(item.localHeaderOffset()), qsizetype(encoded.size()),
                              encoded.data(), qsizetype(encoded.size()));
                encoded.clear();
                record.encode(encoded);
                bytes.replace(qsizetype(central), qsizetype(encoded.size()), encoded.data(),
                              qsizetype(encoded.size()));
            }
            central += FXC::CentralHeaderSize + c.NameLength + c.ExtraLength + c.CommentLength;
        }
    }

    // Where the data of an entry lies in the file's bytes.
    static uint64_t dataStart(const QByteArray& bytes, const TDirItem& item)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        const TFXCZipFileHeader local = TFXCZipFileHeader::decode(p + item.localHeaderOffset());
        return item.localHeaderOffset() + FXC::LocalHeaderSize + local.NameLength +
               local.ExtraLength;
    }

    // Where the data of entry name lies in the file, and its stored size.
    static std::pair<uint64_t, uint64_t> dataOf(const QByteArray& bytes, const QString& file,
                                                const std::string& name)
    {
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        for (const TDirItem& item : archive.DirManager()->CurrentDir) {
            if (item.Name == name)
                return {dataStart(bytes, item), item.compressedSize()};
        }
        ADD_FAILURE() << "no entry " << name;
        return {0, 0};
    }

    // The foreign entries of file as stored, by name.
    static std::map<std::string, Stored> foreignEntries(const QString& file)
    {
        const QByteArray bytes = ReadAll(file);
        std::map<std::string, Stored> out;
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        for (const TDirItem& item : archive.DirManager()->CurrentDir) {
            const bool foreign = std::any_of(damages.begin(), damages.end(),
                                             [&](const auto& d) { return d.first == item.Name; });
            if (!foreign || item.Name == pastTheEnd)
                continue;
            const TFXCZipCentralDir& c = item.CentralDir;
            const uint64_t from = dataStart(bytes, item);
            const uint64_t size = item.compressedSize();
            out[item.Name] = {c.Crc,
                              item.compressedSize(),
                              item.uncompressedSize(),
                              c.Method,
                              c.Flags,
                              c.Date,
                              c.Time,
                              c.ExternalAttributes,
                              bytes.mid(qsizetype(from), qsizetype(size))};
        }
        return out;
    }

    // file rewritten with the entries of the archive extra before or after its own, all
    // copied as stored; extra is removed.
    static void join(const QString& file, const QString& extra, bool before)
    {
        const QString joined = file + QStringLiteral(".joined");
        TFlexCompress own;
        TFlexCompress added;
        own.FileName = file.toStdString();
        added.FileName = extra.toStdString();
        own.OpenArchive(TFlexCompress::fmOpenRead);
        added.OpenArchive(TFlexCompress::fmOpenRead);
        TFlexCompress archive;
        archive.FileName = joined.toStdString();
        archive.OpenArchive(TFlexCompress::fmCreate);
        for (const TFlexCompress* source :
             before ? std::vector{&added, &own} : std::vector{&own, &added}) {
            std::vector<size_t> all(source->DirManager()->CurrentDir.size());
            std::iota(all.begin(), all.end(), size_t(0));
            std::vector<size_t> leftOut;
            ASSERT_EQ(archive.AddStoredEntries(*source, all, leftOut), TFXCOutcome::Completed);
            ASSERT_TRUE(leftOut.empty());
        }
        archive.CloseArchive();
        own.CloseArchive();
        added.CloseArchive();
        ASSERT_TRUE(QFile::remove(extra) && QFile::remove(file) && QFile::rename(joined, file));
    }

    // file with the entries, stored as another tool writes them, before or after its own.
    static void addEntries(const QString& file,
                           const std::vector<std::pair<std::string, std::string>>& entries,
                           bool before)
    {
        const QString extra = file + QStringLiteral(".extra");
        ASSERT_TRUE(WriteAll(extra, QByteArray::fromStdString(StoredZip(entries))));
        join(file, extra, before);
    }

    // file with every name from spelled to, as another tool may have written it.
    static void respell(const QString& file, const QByteArray& from, const QByteArray& to)
    {
        QByteArray bytes = ReadAll(file);
        ASSERT_TRUE(bytes.contains(from)) << from.toStdString();
        ASSERT_TRUE(WriteAll(file, bytes.replace(from, to)));
    }

    // The names of the entries of file, as stored.
    static std::vector<std::string> entryNames(const QString& file)
    {
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        std::vector<std::string> names;
        for (const TDirItem& item : archive.DirManager()->CurrentDir)
            names.push_back(item.Name);
        return names;
    }
};

class ProjectForeignEntriesTest : public ForeignEntriesFixture,
                                  public ::testing::WithParamInterface<std::tuple<SavePath, int>>
{
protected:
    void SetUp() override
    {
        useWorkers(std::get<1>(GetParam()));
        ForeignEntriesFixture::SetUp();
    }
};

TEST_P(ProjectForeignEntriesTest, DamagedForeignEntriesAreCarriedAsStored)
{
    const SavePath how = std::get<0>(GetParam());
    const QString file = path(QStringLiteral("外来.kpj"));
    ASSERT_TRUE(makeDamagedProject(file));
    const std::map<std::string, Stored> before = foreignEntries(file);
    ASSERT_EQ(before.size(), damages.size() - 1);
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    addRecord(*project, 2, 0, QStringLiteral("第二张"), QStringLiteral("W2"));

    ScriptedPrompt prompt;
    QString text;
    QString detail;
    const auto answerReport = [&] { answerMessage(prompt, text, detail); };
    QString written = file;
    switch (how) {
    case SavePath::Save:
        answerReport();
        ASSERT_EQ(project->Save(false), 1);
        EXPECT_FALSE(project->IsModified());
        break;
    case SavePath::AutoSave:
        answerReport();
        ASSERT_EQ(project->Save(true), 1);
        written = project->GetWorkingCopy();
        break;
    case SavePath::SaveAs:
        written = path(QStringLiteral("另存.kpj"));
        prompt.answerFile(written);
        answerReport();
        main->FileSaveAsActionExecute();
        ASSERT_EQ(project->GetFileName(), written);
        EXPECT_FALSE(project->IsModified());
        break;
    case SavePath::Properties:
        answerReport();
        ASSERT_TRUE(project->WriteProperties()) << project->ErrorText().toStdString();
        break;
    }
    EXPECT_FALSE(project->LastSaveFailed());
    // The work is in, every foreign entry that could be copied is there byte for byte, and
    // the one whose data ran past the file is named.
    EXPECT_EQ(rows(*project).size(), 2);
    EXPECT_EQ(foreignEntries(written), before);
    EXPECT_EQ(extractExact(written, "W1.cll"), "sheet one");
    EXPECT_EQ(extractExact(written, "notes.txt"), std::string(3000, 'f') + "notes.txt");
    EXPECT_EQ(extractExact(written, "NOTES.TXT"), std::string(3000, 'g') + "NOTES.TXT");
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("1项"))) << text.toStdString();
    EXPECT_TRUE(detail.contains(QString::fromStdString(pastTheEnd))) << detail.toStdString();
    if (how == SavePath::Save || how == SavePath::SaveAs) {
        EXPECT_TRUE(text.contains(written)) << text.toStdString();
    }

    // The saved file opens, and a later save carries the entries again without a word.
    if (how == SavePath::AutoSave || how == SavePath::Properties)
        return;
    ASSERT_EQ(project->Close(), 1);
    ProjectFile* again = openProject(written);
    ASSERT_NE(again, nullptr) << lastError.toStdString();
    addRecord(*again, 3, 0, QStringLiteral("第三张"), QStringLiteral("W3"));
    const int shown = prompt.dialogsShown;
    ASSERT_EQ(again->Save(false), 1);
    EXPECT_EQ(prompt.dialogsShown, shown);
    EXPECT_EQ(foreignEntries(written), before);
}

// Entries of another program named like the project's own in another letter case, each with
// the spelling of its own entry, standing before or after the project's entries.
class ProjectCaseTwinsTest : public ForeignEntriesFixture,
                             public ::testing::WithParamInterface<std::tuple<SavePath, bool, int>>
{
protected:
    void SetUp() override
    {
        useWorkers(std::get<2>(GetParam()));
        ForeignEntriesFixture::SetUp();
    }

    // file rewritten with the entries named before or after its own, all copied as stored.
    static void addTwins(const QString& file, const std::vector<std::string>& names, bool before)
    {
        const QString extra = file + QStringLiteral(".extra");
        {
            TFlexCompress archive;
            archive.FileName = extra.toStdString();
            archive.OpenArchive(TFlexCompress::fmCreate);
            for (size_t i = 0; i < names.size(); ++i) {
                std::istringstream data(twinBytes(i));
                ASSERT_EQ(archive.AddFromStream(names[i], data), TFXCOutcome::Completed);
            }
        }
        join(file, extra, before);
    }

    static std::string twinBytes(size_t i) { return std::string(40, char('p' + i)); }

    // The project's own work, read from its work folder.
    static void expectOwnWork(ProjectFile& project, const QString& name, const QByteArray& sheet)
    {
        EXPECT_EQ(rows(project).size(), 1);
        EXPECT_EQ(project.GetProperty(QStringLiteral("工程名称")), name);
        EXPECT_EQ(project.GetSysProperty(QStringLiteral("HasPassword")), QStringLiteral("y"));
        EXPECT_EQ(ReadAll(project.GetWorkDir() + QStringLiteral("W1.cll")), sheet);
        EXPECT_EQ(ReadAll(CellDrawingFile::Path(project, 1, 0, QStringLiteral("A1"))),
                  "drawing one");
    }

    // The project's own entries of file hold its work, and no two entries share a name.
    static void expectOwnEntries(const QString& file, const std::string& table, const QString& name,
                                 const std::string& sheet)
    {
        EXPECT_EQ(extractExact(file, "W1.cll"), sheet) << file.toStdString();
        EXPECT_EQ(extractExact(file, table + "/1!0!A1"), "drawing one");
        EXPECT_NE(extractExact(file, table + ".DB"), "(missing)");
        const QByteArray line =
            QStringEncoder("GB18030").encode(QStringLiteral("工程名称=") + name);
        EXPECT_NE(extractExact(file, "properties").find(line.toStdString()), std::string::npos);
        EXPECT_NE(extractExact(file, "sysProp").find("HasPassword=y"), std::string::npos);
        std::vector<std::string> names = entryNames(file);
        std::sort(names.begin(), names.end());
        const auto twice = std::adjacent_find(names.begin(), names.end());
        EXPECT_TRUE(twice == names.end()) << "twice: " << *twice;
    }
};

// The entry spelled as the program writes it is the project's own, wherever it stands: it is
// opened, a write of the properties replaces it alone and copies the others as they are, and
// a save writes it and leaves the others out, naming each with the entry it clashes with.
TEST_P(ProjectCaseTwinsTest, TheProjectsOwnSpellingWinsWhereverItStands)
{
    const auto [how, before, workers] = GetParam();
    const QString file = path(QStringLiteral("同名.kpj"));
    const std::string table = makeProject(file).toStdString();
    ASSERT_FALSE(table.empty());
    const std::string lower = QString::fromStdString(table).toLower().toStdString();
    // Each with the own entry it is named like.
    const std::vector<std::pair<std::string, std::string>> twins = {
        {"PROPERTIES", "properties"},
        {"SYSPROP", "sysProp"},
        {"w1.CLL", "W1.cll"},
        {lower + ".db", table + ".DB"},
        {lower + "/pic.jpg", table + "/pic.jpg"},
        {table + "/1!0!a1", table + "/1!0!A1"}};
    ASSERT_NO_FATAL_FAILURE(addEntries(file, {{table + "/pic.jpg", "ours"}}, false));
    std::vector<std::string> names = {"notes.txt"};
    for (const auto& twin : twins)
        names.push_back(twin.first);
    addTwins(file, names, before);
    const auto expectAllAsStored = [&](const QString& in) {
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(extractExact(in, names[i]), twinBytes(i)) << names[i];
    };

    // Whatever the opening would ask or tell is a failure.
    ScriptedPrompt prompt;
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    expectOwnWork(*project, QStringLiteral("外来条目"), "sheet one");
    for (const auto& twin : twins)
        EXPECT_FALSE(QFileInfo::exists(project->GetWorkDir() + QString::fromStdString(twin.first)))
            << twin.first;

    // The worksheet saved in its window goes to the working copy in place of its own entry.
    ASSERT_TRUE(WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), "sheet saved"));
    project->WorksheetSaved(project->GetWorkDir() + QStringLiteral("W1.cll"));
    expectOwnEntries(project->GetWorkingCopy(), table, QStringLiteral("外来条目"), "sheet saved");
    expectAllAsStored(project->GetWorkingCopy());

    // 工程属性: the project file and the working copy.
    project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("改过"));
    ASSERT_TRUE(project->WriteProperties()) << project->ErrorText().toStdString();
    EXPECT_EQ(prompt.dialogsShown, 0);
    expectOwnEntries(file, table, QStringLiteral("改过"), "sheet one");
    expectOwnEntries(project->GetWorkingCopy(), table, QStringLiteral("改过"), "sheet saved");
    for (const QString& written : {file, project->GetWorkingCopy()})
        expectAllAsStored(written);

    project->SetModified(true);
    const QString written = how == SavePath::AutoSave ? project->GetWorkingCopy()
                            : how == SavePath::SaveAs ? path(QStringLiteral("另存.kpj"))
                                                      : file;
    if (how == SavePath::SaveAs)
        prompt.answerFile(written);
    QString text;
    QString detail;
    answerMessage(prompt, text, detail);
    switch (how) {
    case SavePath::Save:
        ASSERT_EQ(project->Save(false), 1);
        break;
    case SavePath::AutoSave:
        ASSERT_EQ(project->Save(true), 1);
        break;
    case SavePath::SaveAs:
        main->FileSaveAsActionExecute();
        ASSERT_EQ(project->GetFileName(), written);
        break;
    case SavePath::Properties:
        FAIL() << "written above on every path";
    }
    EXPECT_FALSE(project->LastSaveFailed());
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("%1项").arg(twins.size()))) << text.toStdString();
    for (const auto& [twin, own] : twins) {
        EXPECT_TRUE(
            detail.contains(QStringLiteral("%1（与本程序的“%2”")
                                .arg(QString::fromStdString(twin), QString::fromStdString(own))))
            << twin << "\n"
            << detail.toStdString();
        EXPECT_EQ(extractExact(written, twin), "(missing)") << twin;
    }
    expectOwnEntries(written, table, QStringLiteral("改过"), "sheet saved");
    EXPECT_EQ(extractExact(written, "notes.txt"), twinBytes(0));
    if (how == SavePath::AutoSave)
        return;
    if (how == SavePath::SaveAs) {
        // The file left behind has its table renamed and the others as they were; it opens
        // with the project's own entries.
        expectAllAsStored(file);
        ProjectFile* previous = openProject(file);
        ASSERT_NE(previous, nullptr) << lastError.toStdString();
        EXPECT_EQ(rows(*previous).size(), 1);
        EXPECT_EQ(ReadAll(previous->GetWorkDir() + QStringLiteral("W1.cll")), "sheet one");
        EXPECT_EQ(previous->GetProperty(QStringLiteral("工程名称")), QStringLiteral("改过"));
        ASSERT_EQ(previous->Close(), 1);
    }
    ASSERT_EQ(project->Close(), 1);
    ProjectFile* again = openProject(written);
    ASSERT_NE(again, nullptr) << lastError.toStdString();
    expectOwnWork(*again, QStringLiteral("改过"), "sheet saved");
}

// Entries an older project or another tool left in a project file: the table spelled in
// other letter cases, its folder spelled in another one, entries of one name twice.
class ProjectTableEntriesTest : public ForeignEntriesFixture,
                                public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        useWorkers(GetParam());
        ForeignEntriesFixture::SetUp();
    }

    // The work makeProject saved, as the opened project shows it.
    static void expectWork(ProjectFile& project)
    {
        EXPECT_EQ(rows(project).size(), 1);
        EXPECT_EQ(ReadAll(project.GetWorkDir() + QStringLiteral("W1.cll")), "sheet one");
        EXPECT_EQ(ReadAll(CellDrawingFile::Path(project, 1, 0, QStringLiteral("A1"))),
                  "drawing one");
    }
};

// 工程另存为 gives the file left behind a table of a fresh name: the table's files, found as
// the opening finds them, and its folder with the drawings take the name, any other entry
// stays as it is, and the file opens with all its work.
TEST_P(ProjectTableEntriesTest, SaveAsLeavesAWholeFileBehind)
{
    struct Case
    {
        const char* what;
        // The table's extension as the file spells it.
        const char* extension;
        // Another program's entry named like the table, before it.
        bool twin;
        // The drawing stored in the table folder spelled in small letters, beside the
        // folder's own entry.
        bool drawingRespelt = false;
    };
    const Case cases[] = {{"own spelling", ".DB", false},
                          {"small letters", ".db", false},
                          {"mixed letters", ".Db", false},
                          {"another program's twin", ".DB", true},
                          {"drawing in another spelling", ".DB", false, true}};
    // Each case on its own: a failed one does not end the others.
    const auto saveAs = [this](const Case& c) {
        const QString file = path(QStringLiteral("%1.kpj").arg(QLatin1String(c.what)));
        const QString copy = path(QStringLiteral("%1 另存.kpj").arg(QLatin1String(c.what)));
        const std::string table = makeProject(file).toStdString();
        ASSERT_FALSE(table.empty());
        const std::string twin = table + ".db";
        if (c.twin) {
            ASSERT_NO_FATAL_FAILURE(addEntries(file, {{twin, "another program's"}}, true));
        } else if (std::string(c.extension) != ".DB") {
            ASSERT_NO_FATAL_FAILURE(respell(file, QByteArray::fromStdString(table + ".DB"),
                                            QByteArray::fromStdString(table + c.extension)));
        }
        // The folder the drawing is stored in; an unchanged project is copied as it is.
        std::string folder = table;
        if (c.drawingRespelt) {
            folder = QString::fromStdString(table).toLower().toStdString();
            ASSERT_NO_FATAL_FAILURE(respell(file, QByteArray::fromStdString(table + "/1!0!A1"),
                                            QByteArray::fromStdString(folder + "/1!0!A1")));
        }
        ScriptedPrompt prompt;
        ProjectFile* project = openProject(file);
        ASSERT_NE(project, nullptr) << lastError.toStdString();
        expectWork(*project);
        main->EnableProjectActions(true);
        prompt.answerFile(copy);
        main->FileSaveAsAction->trigger();
        ASSERT_EQ(project->GetFileName(), copy);
        EXPECT_EQ(extractExact(copy, folder + "/1!0!A1"), "drawing one");

        // Nothing of the file left behind keeps the table's name but another program's entry.
        for (const std::string& name : entryNames(file))
            EXPECT_TRUE(!QString::fromStdString(name).startsWith(QString::fromStdString(table),
                                                                 Qt::CaseInsensitive) ||
                        (c.twin && name == twin))
                << name;
        if (c.twin) {
            EXPECT_EQ(extractExact(file, twin), "another program's");
        }
        ProjectFile* previous = openProject(file);
        ASSERT_NE(previous, nullptr) << lastError.toStdString();
        expectWork(*previous);
        EXPECT_NE(previous->GetTableName(), project->GetTableName());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saveAs(c);
        EXPECT_EQ(main->controller->CloseAll(), 1);
    }
}

// Where no entry spells the table folder as the program does, one in another letter case is
// the project's own: its drawings are opened and saved in the program's spelling without a
// word. Beside the own folder, an entry of the other spelling whose name the own folder holds
// too is left out and named, before the project's own or after it.
TEST_P(ProjectTableEntriesTest, ATableFolderInAnotherLetterCaseKeepsItsDrawings)
{
    const QString file = path(QStringLiteral("旧工程.kpj"));
    const std::string table = makeProject(file).toStdString();
    ASSERT_FALSE(table.empty());
    const std::string lower = QString::fromStdString(table).toLower().toStdString();
    ASSERT_NO_FATAL_FAILURE(respell(file, QByteArray::fromStdString(table + "/"),
                                    QByteArray::fromStdString(lower + "/")));
    ScriptedPrompt prompt;
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    expectWork(*project);
    addRecord(*project, 2, 0, QStringLiteral("第二张"), QStringLiteral("W2"));
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_EQ(extractExact(file, table + "/1!0!A1"), "drawing one");
    EXPECT_EQ(extractExact(file, lower + "/1!0!A1"), "(missing)");
    ASSERT_EQ(project->Close(), 1);

    const std::string theirs = lower + "/pic.jpg";
    const std::string ours = table + "/pic.jpg";
    ASSERT_NO_FATAL_FAILURE(addEntries(file, {{theirs, "theirs"}, {ours, "ours"}}, true));
    project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    EXPECT_EQ(ReadAll(CellDrawingFile::Folder(*project) + QStringLiteral("pic.jpg")), "ours");
    QString text;
    QString detail;
    answerMessage(prompt, text, detail);
    project->SetModified(true);
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("1项"))) << text.toStdString();
    EXPECT_TRUE(
        detail.contains(QStringLiteral("%1（与本程序的“%2”只有字母大小写不同）")
                            .arg(QString::fromStdString(theirs), QString::fromStdString(ours))))
        << detail.toStdString();
    EXPECT_EQ(extractExact(file, ours), "ours");
    EXPECT_EQ(extractExact(file, theirs), "(missing)");
}

// Beside the table folder's own entry, what lies in the folder spelled in other letter cases
// with no entry of its name in the program's spelling is the project's, wherever it stands:
// shown, saved in the program's spelling without a word, a subfolder of both spellings one.
TEST_P(ProjectTableEntriesTest, EntriesUnderAnotherSpellingBesideTheOwnFolderAreKept)
{
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "before the own entries" : "after the own entries");
        const QString file = path(before ? QStringLiteral("前.kpj") : QStringLiteral("后.kpj"));
        const std::string table = makeProject(file).toStdString();
        ASSERT_FALSE(table.empty());
        const std::string lower = QString::fromStdString(table).toLower().toStdString();
        const std::string mixed = table.substr(0, 1) + lower.substr(1);
        ASSERT_NO_FATAL_FAILURE(addEntries(file,
                                           {{lower + "/1!0!B2", "drawing two"},
                                            {mixed + "/1!1!C3", "drawing three"},
                                            {table + "/sub/own.txt", "own"},
                                            {lower + "/sub/other.cll", "other"}},
                                           before));
        const auto expectAll = [&](ProjectFile& project) {
            expectWork(project);
            EXPECT_EQ(ReadAll(CellDrawingFile::Path(project, 1, 0, QStringLiteral("B2"))),
                      "drawing two");
            EXPECT_EQ(ReadAll(CellDrawingFile::Path(project, 1, 1, QStringLiteral("C3"))),
                      "drawing three");
            EXPECT_EQ(ReadAll(CellDrawingFile::Folder(project) + QStringLiteral("sub/other.cll")),
                      "other");
            EXPECT_EQ(QDir(project.GetWorkDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                      QStringList{QString::fromStdString(table)});
        };
        // Whatever the opening or the save would ask or tell is a failure.
        ScriptedPrompt quiet;
        ProjectFile* project = openProject(file);
        ASSERT_NE(project, nullptr) << lastError.toStdString();
        expectAll(*project);
        project->SetModified(true);
        ASSERT_EQ(project->Save(false), 1);
        EXPECT_EQ(extractExact(file, table + "/1!0!B2"), "drawing two");
        EXPECT_EQ(extractExact(file, table + "/1!1!C3"), "drawing three");
        EXPECT_EQ(extractExact(file, table + "/sub/own.txt"), "own");
        EXPECT_EQ(extractExact(file, table + "/sub/other.cll"), "other");
        for (const std::string& name : entryNames(file))
            EXPECT_FALSE(name.starts_with(lower) || name.starts_with(mixed)) << name;
        ASSERT_EQ(project->Close(), 1);
        project = openProject(file);
        ASSERT_NE(project, nullptr) << lastError.toStdString();
        expectAll(*project);
        ASSERT_EQ(project->Close(), 1);
    }
}

// A save names what it leaves out of the file it replaces, and only that. Of two entries of
// one name the first is the project's, whatever their kind; the two texts spelled only in
// capitals are the project's; a folder named like a worksheet is a damaged project file.
TEST_P(ProjectTableEntriesTest, ASaveNamesExactlyWhatItLeavesOut)
{
    const QString file = path(QStringLiteral("同名.kpj"));
    const std::string table = makeProject(file).toStdString();
    ASSERT_FALSE(table.empty());
    const std::vector<std::string> doubles = {"W1.cll", table + "/1!0!A1", "properties"};
    std::vector<std::pair<std::string, std::string>> seconds;
    for (const std::string& name : doubles)
        seconds.emplace_back(name, "a second " + name);
    ASSERT_NO_FATAL_FAILURE(addEntries(file, seconds, false));
    {
        ScriptedPrompt prompt;
        ProjectFile* project = openProject(file);
        ASSERT_NE(project, nullptr) << lastError.toStdString();
        expectWork(*project);
        EXPECT_EQ(project->GetProperty(QStringLiteral("工程名称")), QStringLiteral("外来条目"));
        QString text;
        QString detail;
        answerMessage(prompt, text, detail);
        project->SetModified(true);
        ASSERT_EQ(project->Save(false), 1);
        EXPECT_TRUE(text.contains(QStringLiteral("%1项").arg(doubles.size())))
            << text.toStdString();
        for (const std::string& name : doubles)
            EXPECT_TRUE(detail.contains(QString::fromStdString(name) +
                                        QStringLiteral("（与工程文件中的另一项同名）")))
                << name << "\n"
                << detail.toStdString();
        EXPECT_EQ(extractExact(file, "W1.cll"), "sheet one");
        EXPECT_EQ(extractExact(file, table + "/1!0!A1"), "drawing one");
        std::vector<std::string> names = entryNames(file);
        std::sort(names.begin(), names.end());
        EXPECT_TRUE(std::adjacent_find(names.begin(), names.end()) == names.end());
        ASSERT_EQ(project->Close(), 1);
    }

    // Whatever the save would tell is a failure.
    ASSERT_NO_FATAL_FAILURE(respell(file, "properties", "PROPERTIES"));
    ASSERT_NO_FATAL_FAILURE(respell(file, "sysProp", "SYSPROP"));
    {
        ScriptedPrompt quiet;
        ProjectFile* project = openProject(file);
        ASSERT_NE(project, nullptr) << lastError.toStdString();
        EXPECT_EQ(project->GetProperty(QStringLiteral("工程名称")), QStringLiteral("外来条目"));
        project->SetModified(true);
        ASSERT_EQ(project->Save(false), 1);
        const QByteArray line =
            QStringEncoder("GB18030").encode(QStringLiteral("工程名称=外来条目"));
        EXPECT_NE(extractExact(file, "properties").find(line.toStdString()), std::string::npos);
        EXPECT_NE(extractExact(file, "sysProp").find("HasPassword=y"), std::string::npos);
        EXPECT_EQ(extractExact(file, "PROPERTIES"), "(missing)");
        ASSERT_EQ(project->Close(), 1);
    }

    ASSERT_NO_FATAL_FAILURE(addEntries(file, {{"W1.cll/", ""}}, false));
    ScriptedPrompt prompt;
    QString message;
    answerMessage(prompt, message);
    EXPECT_EQ(openProject(file), nullptr);
    EXPECT_TRUE(message.startsWith(QStringLiteral("工程文件的格式不正确！")))
        << message.toStdString();
}

std::string pathName(SavePath how)
{
    static const char* const paths[] = {"Save", "AutoSave", "SaveAs", "Properties"};
    return paths[int(how)];
}

std::string twinCaseName(const ::testing::TestParamInfo<ProjectCaseTwinsTest::ParamType>& info)
{
    return pathName(std::get<0>(info.param)) +
           (std::get<1>(info.param) ? "TwinsBefore" : "TwinsAfter") + "Workers" +
           std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(PathsOrdersAndWorkers, ProjectCaseTwinsTest,
                         ::testing::Combine(::testing::Values(SavePath::Save, SavePath::AutoSave,
                                                              SavePath::SaveAs),
                                            ::testing::Bool(), ::testing::Values(1, 8)),
                         twinCaseName);

std::string caseName(const ::testing::TestParamInfo<ProjectForeignEntriesTest::ParamType>& info)
{
    return pathName(std::get<0>(info.param)) + "Workers" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Workers, ProjectTableEntriesTest, ::testing::Values(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Workers" + std::to_string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(PathsAndWorkers, ProjectForeignEntriesTest,
                         ::testing::Combine(::testing::Values(SavePath::Save, SavePath::AutoSave,
                                                              SavePath::SaveAs,
                                                              SavePath::Properties),
                                            ::testing::Values(1, 8)),
                         caseName);

} // namespace
