// The program installed in a folder nobody may write (/opt, /usr): working copies, recovery
// files and the default project folder live in the user's data folder.
#include "ProjectFixture.h"
#include "PromptAnswers.h"

#include "app/mainwindow/TformRecoveryProject.h"
#include "core/CustomDropDownList.h"
#include "core/Settings.h"
#include "core/UserFolders.h"
#include "support/FolderPermissions.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QPushButton>
#include <QTableWidget>

namespace {

using FolderPermissions::listing;
using FolderPermissions::setWritable;

class ReadOnlyProgramFolderTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installed.isValid());
        writableHome = qEnvironmentVariable("TOLVANE_HOME");
        // The installation: a copy of the program folder with its library, that nobody may
        // write.
        TestEnvironment::installLibrary();
        const QString lib = GetAppDir() + templateLibDir;
        QDir().mkpath(lib);
        if (!Table::Exists(lib, projectTableTemplateName))
            Table::CreateTable(lib, projectTableTemplateName, NodeTableFields(),
                               {{QString(), {QStringLiteral("Pt")}, true, true}});
        // The library tables the program makes at its first start.
        {
            const TformMain firstStart;
        }
        const QDir home(writableHome);
        QDirIterator it(writableHome, QDir::Files | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString relative = home.relativeFilePath(source);
            if (relative.startsWith(projectDirName + QLatin1Char('/')))
                continue;
            const QString target = installed.filePath(relative);
            QDir().mkpath(QFileInfo(target).path());
            ASSERT_TRUE(QFile::copy(source, target)) << relative.toStdString();
        }
        setWritable(installed.path(), false);
        qputenv("TOLVANE_HOME", installed.path().toLocal8Bit());
        before = listing(installed.path());
        ProjectFixture::SetUp();
    }

    void TearDown() override
    {
        ProjectFixture::TearDown();
        setWritable(installed.path(), true);
        qputenv("TOLVANE_HOME", writableHome.toLocal8Bit());
        QDir(UserFolders::dataDir()).removeRecursively();
    }

    // The program's working folders of the installation, and nothing else, are in the data
    // folder; the installation itself gains nothing but the settings file.
    void expectInstallationUntouched()
    {
        const QString settings = QDir::cleanPath(Settings::fileName());
        QStringList after = listing(installed.path());
        after.removeAll(settings);
        QStringList expected = before;
        expected.removeAll(settings);
        EXPECT_EQ(after, expected);
    }

    static QString recoveryFile()
    {
        RegistryStore registry;
        if (!registry.openKey(openingKey(), false))
            return {};
        for (const QString& key : registry.getKeyNames()) {
            RegistryStore entry;
            if (entry.openKey(openingKey() + QLatin1Char('\\') + key, false))
                return entry.readString(QStringLiteral("TempFileName")).value_or(QString());
        }
        return {};
    }

    QTemporaryDir installed;
    QString writableHome;
    QStringList before;
};

TEST_F(ReadOnlyProgramFolderTest, ProjectsAreMadeSavedReopenedAndRecovered)
{
    const QString data = UserFolders::dataDir();
    EXPECT_TRUE(
        data.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/tolvane")));
    ProjectFile* project = createProject(QStringLiteral("只读安装"));
    ASSERT_NE(project, nullptr);
    const qsizetype libraryRows = rows(*project).size();
    EXPECT_TRUE(project->GetFileName().startsWith(data + QStringLiteral("project/~")))
        << project->GetFileName().toStdString();
    addRecord(*project, 1, 0, QStringLiteral("表一"), QStringLiteral("W1"));

    // The save dialog starts in the default project folder, made for it.
    const QString target = path(QStringLiteral("只读安装.kpj"));
    {
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        ASSERT_EQ(project->Save(false), 1);
        ASSERT_EQ(prompt.fileRequests.size(), 1);
        EXPECT_EQ(prompt.fileRequests[0].directory, data + QStringLiteral("projects"));
        EXPECT_TRUE(QFileInfo(data + QStringLiteral("projects")).isDir());
    }
    ASSERT_EQ(project->Close(), 1);

    // Reopened, changed and auto-saved; then the program dies without closing it.
    project = openProject(target);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    const QString workingCopy = recoveryFile();
    EXPECT_TRUE(workingCopy.startsWith(data + QStringLiteral("project/~")))
        << workingCopy.toStdString();
    addRecord(*project, 2, 0, QStringLiteral("表二"), QStringLiteral("W2"));
    ASSERT_EQ(project->Save(true), 1);
    const QString key = project->GetRecoveryKey();
    main->controller->RemoveProject(target);
    ASSERT_TRUE(QFileInfo::exists(workingCopy));
    {
        // As a crash leaves it: the run that wrote the entry is gone.
        RegistryStore registry;
        ASSERT_TRUE(registry.openKey(openingKey() + QLatin1Char('\\') + key, false));
        registry.writeString(QStringLiteral("Owner"), DeadOwnerTag());
    }

    TformRecoveryProject recovery;
    recovery.openProject = [this](const QString& fileName) {
        return openProject(fileName) != nullptr;
    };
    ASSERT_EQ(recovery.strgridProjects->rowCount(), 1);
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("是(&Y)"));
        QTest::mouseClick(recovery.OKBtn, Qt::LeftButton);
    }
    ASSERT_EQ(main->controller->ProjectCount(), 1);
    EXPECT_EQ(rows(*main->controller->GetProject(0)).size(), libraryRows + 2);
    ASSERT_EQ(main->controller->GetProject(0)->Close(), 1);
    expectInstallationUntouched();
}

// The clerk's settings, lists and samples are kept in the user's folders; the installation
// stays as it was shipped.
TEST_F(ReadOnlyProgramFolderTest, SettingsListsAndSamplesAreKeptForTheUser)
{
    EXPECT_TRUE(Settings::fileName().startsWith(UserFolders::configDir()));
    {
        Settings settings;
        ASSERT_TRUE(settings.write(SettingKeys::UseAutoSave, true))
            << settings.errorString().toStdString();
        ASSERT_TRUE(settings.write(SettingKeys::AutoSaveInterval, 15));
    }
    EXPECT_TRUE(Settings().read(SettingKeys::UseAutoSave));
    EXPECT_EQ(Settings().read(SettingKeys::AutoSaveInterval), 15);

    CustomDropDownList lists;
    ASSERT_TRUE(lists.Learn(QStringLiteral("常用人名"), QStringLiteral("王五")))
        << lists.ErrorString().toStdString();
    EXPECT_TRUE(
        CustomDropDownList().Items(QStringLiteral("常用人名")).contains(QStringLiteral("王五")));

    const QString samples = UserFolders::libraryFolder({QStringLiteral("UserSample.db")});
    EXPECT_TRUE(samples.startsWith(UserFolders::configDir())) << samples.toStdString();
    {
        Table table(samples, QStringLiteral("UserSample.db"));
        table.Open();
        table.Append();
        table.FieldByName(QStringLiteral("SampleFileName")).SetString(QStringLiteral("s1.cll"));
        table.Post();
        EXPECT_EQ(table.RecordCount(), 1);
    }
    expectInstallationUntouched();
    QDir(UserFolders::configDir()).removeRecursively();
}

// With no place for a working copy the project still opens, once told that crash recovery
// is off for it, and saves as before.
TEST_F(ReadOnlyProgramFolderTest, NoWorkingCopyMeansNoRecoveryButAWorkingProject)
{
    ProjectFile* project = createProject(QStringLiteral("无副本"));
    ASSERT_NE(project, nullptr);
    const qsizetype libraryRows = rows(*project).size();
    const QString target = path(QStringLiteral("无副本.kpj"));
    {
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        ASSERT_EQ(project->Save(false), 1);
    }
    ASSERT_EQ(project->Close(), 1);
    // The working-copy folder cannot be made: a file stands in its place.
    const QString folder = UserFolders::dataDir() + projectDirName;
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    QString text;
    {
        ScriptedPrompt prompt;
        answerMessage(prompt, text);
        project = openProject(target);
        EXPECT_EQ(prompt.dialogsShown, 1);
    }
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("崩溃恢复"))) << text.toStdString();
    EXPECT_TRUE(recoveryFile().isEmpty());

    addRecord(*project, 1, 0, QStringLiteral("表一"), QStringLiteral("W1"));
    EXPECT_EQ(project->Save(true), 1);
    EXPECT_EQ(project->Save(false), 1);
    EXPECT_FALSE(project->IsModified());
    ASSERT_EQ(project->Close(), 1);
    project = nullptr;
    QFile::remove(folder);
    {
        ScriptedPrompt prompt;
        project = openProject(target);
    }
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(rows(*project).size(), libraryRows + 1);
    EXPECT_FALSE(recoveryFile().isEmpty());
    ASSERT_EQ(project->Close(), 1);
    expectInstallationUntouched();
}

} // namespace
