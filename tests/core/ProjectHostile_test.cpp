#include "ProjectFixture.h"

#include "support/FileSizeLimit.h"
#include "support/StoredZip.h"

#include <QDirIterator>
#include <QLabel>
#include <QMessageBox>
#include <cerrno>
#include <zlib.h>

namespace {

class ProjectHostileTest : public ProjectFixture
{
protected:
    // The bytes of a project table with one worksheet record.
    std::string tableBytes(const QString& worksheetFile)
    {
        QTemporaryDir folder;
        Table::CreateTable(folder.path(), QStringLiteral("T.DB"), NodeTableFields(),
                           {{QString(), {QStringLiteral("Pt")}, true, true}});
        {
            Table table(folder.path(), QStringLiteral("T.DB"));
            table.Open();
            table.Append();
            table.FieldByName(QStringLiteral("Pt")).SetFloat(1);
            table.FieldByName(QStringLiteral("FileName")).SetString(worksheetFile);
            table.Post();
            table.Close();
        }
        return ReadAll(folder.filePath(QStringLiteral("T.DB"))).toStdString();
    }

    void saveOneSheetProject(const QString& target);

    static QStringList listing(const QString& folder)
    {
        QStringList out;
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
    const std::string outside = dir.filePath(QStringLiteral("abs.cll")).toStdString();
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
    };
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
    const QString copies = GetAppDir() + projectDirName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("sub/hostile.kpj"));
        ASSERT_TRUE(WriteAll(file, QByteArray::fromStdString(StoredZip(c.entries))));
        const QStringList before = listing(dir.path());
        const QStringList workBefore = listing(work);
        const QStringList copiesBefore = listing(copies);
        ScriptedPrompt prompt;
        QString message;
        prompt.onDialog([&](QDialog& box) {
            message = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            return int(QMessageBox::Ok);
        });
        EXPECT_EQ(openProject(file), nullptr);
        EXPECT_TRUE(message.startsWith(QStringLiteral("工程文件的格式不正确！")))
            << message.toStdString();
        EXPECT_EQ(main->controller->ProjectCount(), 0);
        EXPECT_EQ(listing(dir.path()), before);
        EXPECT_EQ(listing(work), workBefore);
        EXPECT_EQ(listing(copies), copiesBefore);
        RegistryStore registry;
        EXPECT_FALSE(registry.openKey(openingKey(), false) && registry.hasSubKeys());
    }
}

// A closed project with one worksheet of 200,000 bytes.
void ProjectHostileTest::saveOneSheetProject(const QString& target)
{
    ProjectFile* project = createProject(QStringLiteral("断"));
    ASSERT_NE(project, nullptr);
    addRecord(*project, 1, 0, QStringLiteral("表"), QStringLiteral("W1"));
    QByteArray sheet(200000, '\0');
    for (int i = 0; i < sheet.size(); ++i)
        sheet[i] = char(i % 251);
    WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), sheet);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        ASSERT_EQ(project->Save(false), 1);
    }
    ASSERT_EQ(project->Close(), 1);
}

TEST_F(ProjectHostileTest, BrokenArchiveIsNotHalfOpened)
{
    const QString target = path(QStringLiteral("broken.kpj"));
    ASSERT_NO_FATAL_FAILURE(saveOneSheetProject(target));
    // Damage the worksheet's compressed data in the middle of the file.
    QByteArray bytes = ReadAll(target);
    for (int i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    ASSERT_TRUE(WriteAll(target, bytes));

    const QString work = GetTempDir() + projectDirName;
    const QStringList workBefore = listing(work);
    const QStringList copiesBefore = listing(GetAppDir() + projectDirName);
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog&) { return int(QMessageBox::Ok); });
    EXPECT_EQ(openProject(target), nullptr);
    EXPECT_EQ(main->controller->ProjectCount(), 0);
    EXPECT_EQ(listing(work), workBefore);
    EXPECT_EQ(listing(GetAppDir() + projectDirName), copiesBefore);
    RegistryStore registry;
    EXPECT_FALSE(registry.openKey(openingKey(), false) && registry.hasSubKeys());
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
    EXPECT_EQ(message, QStringLiteral("无法打开工程：") + qt_error_string(EFBIG));
    EXPECT_EQ(main->controller->ProjectCount(), 0);
    // Opened again with room, the project is whole.
    ProjectFile* project = openProject(target);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(QFileInfo(project->GetWorkDir() + QStringLiteral("W1.cll")).size(), 200000);
}

TEST_F(ProjectHostileTest, MissingFileIsReported)
{
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("确定(&O)"));
    EXPECT_EQ(openProject(path(QStringLiteral("none.kpj"))), nullptr);
}

} // namespace
