#include "ProjectFixture.h"

#include "archive/TFXCDirManager.h"
#include "core/TFormShowMessage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <functional>
#include <tuple>

// Entries another program put into a project file, some of them damaged, through a save, an
// auto-save, Save As and a write of the properties of the opened project, with one and with
// eight archive workers.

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

class ProjectForeignEntriesTest : public ProjectFixture,
                                  public ::testing::WithParamInterface<std::tuple<SavePath, int>>
{
protected:
    void SetUp() override
    {
        qputenv("TOLVANE_ARCHIVE_WORKERS", QByteArray::number(std::get<1>(GetParam())));
        ProjectFixture::SetUp();
    }

    void TearDown() override
    {
        ProjectFixture::TearDown();
        qunsetenv("TOLVANE_ARCHIVE_WORKERS");
    }

    // A project made as 新建工程 makes it, saved to file with one worksheet and closed; the
    // name of its table, without extension.
    QString makeProject(const QString& file)
    {
        ProjectFile* project = createProject(QStringLiteral("外来条目"));
        if (!project)
            return {};
        addRecord(*project, 1, 0, QStringLiteral("检验批"), QStringLiteral("W1"));
        WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), "sheet one");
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

    // The next dialog is a message box: its text and detail are kept and its first button
    // clicked.
    static void answerBox(ScriptedPrompt& prompt, QString& text, QString& detail)
    {
        prompt.onDialog([&text, &detail](QDialog& dialog) {
            auto* box = qobject_cast<TFormShowMessage*>(&dialog);
            if (!box) {
                ADD_FAILURE() << "not a message box";
                return 0;
            }
            text = box->Label1->text();
            detail = box->Memo1->toPlainText();
            return ScriptedPrompt::click(dialog, box->answerButtons().first()->text());
        });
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

    // The data of the entry of exactly that name.
    static std::string extractExact(const QString& file, const std::string& name)
    {
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        const TFXCDirArray& items = archive.DirManager()->CurrentDir;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].Name != name)
                continue;
            std::ostringstream data;
            archive.ExtractItemToStream(i, data);
            return data.str();
        }
        return "(missing)";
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
    const auto answerReport = [&] { answerBox(prompt, text, detail); };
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

// Entries named like the project's own in another letter case cannot go beside them: a
// reader that ignores case would take one for the other. The project is opened from its own
// and a save leaves the others out, naming them; a write of the properties alone copies
// every other entry as it is.
TEST_P(ProjectForeignEntriesTest, EntriesNamedLikeTheProjectsOwnAreNamedWhenLeftOut)
{
    const SavePath how = std::get<0>(GetParam());
    const QString file = path(QStringLiteral("同名.kpj"));
    const std::string table = makeProject(file).toStdString();
    ASSERT_FALSE(table.empty());
    const std::string lower = QString::fromStdString(table).toLower().toStdString();
    const std::vector<std::string> lookalikes = {"PROPERTIES", "SYSPROP", "w1.CLL", lower + ".db",
                                                 lower + "/x.txt"};
    {
        // Each added under a name of its own first, renamed in the file's bytes below.
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        std::istringstream notes("notes");
        ASSERT_EQ(archive.AddFromStream("notes.txt", notes), TFXCOutcome::Completed);
        for (size_t i = 0; i < lookalikes.size(); ++i) {
            std::istringstream data(std::string(2000, char('p' + i)));
            ASSERT_EQ(archive.AddFromStream("#" + lookalikes[i].substr(1), data),
                      TFXCOutcome::Completed);
        }
    }
    QByteArray bytes = ReadAll(file);
    for (const std::string& name : lookalikes)
        bytes.replace(QByteArray::fromStdString("#" + name.substr(1)),
                      QByteArray::fromStdString(name));
    ASSERT_TRUE(WriteAll(file, bytes));

    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    EXPECT_EQ(rows(*project).size(), 1);
    project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("改过"));
    project->SetModified(true);
    ScriptedPrompt prompt;
    const QString written = how == SavePath::AutoSave ? project->GetWorkingCopy()
                            : how == SavePath::SaveAs ? path(QStringLiteral("另存.kpj"))
                                                      : file;
    if (how == SavePath::SaveAs)
        prompt.answerFile(written);
    QString text;
    QString detail;
    if (how != SavePath::Properties)
        answerBox(prompt, text, detail);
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
        ASSERT_TRUE(project->WriteProperties()) << project->ErrorText().toStdString();
        break;
    }
    EXPECT_FALSE(project->LastSaveFailed());
    // The project's own entries hold the project's work.
    EXPECT_EQ(extractExact(written, "W1.cll"), "sheet one");
    const QByteArray renamed = QStringEncoder("GB18030").encode(QStringLiteral("工程名称=改过"));
    EXPECT_NE(extractExact(written, "properties").find(renamed.toStdString()), std::string::npos);
    EXPECT_EQ(extractExact(written, "notes.txt"), "notes");
    if (how == SavePath::Properties) {
        EXPECT_EQ(prompt.dialogsShown, 0);
        for (size_t i = 0; i < lookalikes.size(); ++i)
            EXPECT_EQ(extractExact(written, lookalikes[i]), std::string(2000, char('p' + i)));
        return;
    }
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("5项"))) << text.toStdString();
    for (const std::string& name : lookalikes) {
        EXPECT_TRUE(detail.contains(QString::fromStdString(name))) << name << "\n"
                                                                   << detail.toStdString();
        EXPECT_EQ(extractExact(written, name), "(missing)") << name;
    }
    // The table too: the saved file opens with its worksheet.
    if (how == SavePath::AutoSave)
        return;
    ASSERT_EQ(project->Close(), 1);
    ProjectFile* again = openProject(written);
    ASSERT_NE(again, nullptr) << lastError.toStdString();
    EXPECT_EQ(rows(*again).size(), 1);
}

std::string caseName(const ::testing::TestParamInfo<ProjectForeignEntriesTest::ParamType>& info)
{
    static const char* const paths[] = {"Save", "AutoSave", "SaveAs", "Properties"};
    return std::string(paths[int(std::get<0>(info.param))]) + "Workers" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(PathsAndWorkers, ProjectForeignEntriesTest,
                         ::testing::Combine(::testing::Values(SavePath::Save, SavePath::AutoSave,
                                                              SavePath::SaveAs,
                                                              SavePath::Properties),
                                            ::testing::Values(1, 8)),
                         caseName);

} // namespace
