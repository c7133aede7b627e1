/*
 * Tests Settings, which reads a shipped defaults file in the program folder and a user's file
 * under $XDG_CONFIG_HOME/tolvane laid over it. SetUp removes both files, so each test starts as a
 * fresh installation and then supplies the defaults through writeSettings in the GB18030 legacy
 * encoding. The tests cover built-in defaults, keys and sections matched in any letter case, a
 * defaults file under another letter case, a read-only installation whose shipped file stays
 * untouched, clamping of the auto-save interval, folder settings whose defaults follow other
 * settings, ReadSysPropertyTail and ApplyRegionTableNames.
 */
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "platform/text/Gb18030.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

namespace K = SettingKeys;

class SettingsTest : public testing::Test
{
protected:
    // Without this, a file left by an earlier test would change the defaults that later tests
    // expect.
    void SetUp() override
    {
        QFile::remove(GetAppDir() + QStringLiteral("tolvane.INI"));
        QFile::remove(Settings::fileName());
    }

    // Converts UTF-8 text to GB18030 bytes and stores them as a file in the program folder, by
    // default under the shipped-defaults name. ASSERT_TRUE in a void helper returns only from the
    // helper, so a failed open does not stop the calling test.
    static void writeSettings(const char* utf8, const QString& name = QStringLiteral("tolvane.INI"))
    {
        const std::string legacy = Gb18030::fromUtf8(utf8);
        QFile file(GetAppDir() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The cast is needed because QFile::write takes a qint64 length.
        file.write(legacy.data(), static_cast<qint64>(legacy.size()));
    }
};

TEST_F(SettingsTest, FreshInstallationGivesTheDefaults)
{
    const Settings settings;
    EXPECT_EQ(Settings::defaultsFileName(), GetAppDir() + QStringLiteral("tolvane.INI"));
    // The user's file lives apart from the program folder, so it can be written where the
    // installation cannot.
    EXPECT_EQ(Settings::fileName(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/tolvane/tolvane.INI"));
    EXPECT_FALSE(settings.read(K::UseAutoSave));
    EXPECT_EQ(settings.read(K::AutoSaveMode), 0);
    EXPECT_EQ(settings.read(K::AutoSaveInterval), 2);
    EXPECT_TRUE(settings.read(K::LeaveBindingMargin));
    EXPECT_EQ(settings.read(K::BindingWidth), 150);
    // The project folder is not the folder of the working copies ("project").
    EXPECT_EQ(settings.read(K::DefaultProjectPath), GetAppDir() + QStringLiteral("projects"));
    EXPECT_EQ(settings.read(K::LastProjectDir), GetAppDir() + QStringLiteral("projects"));
    EXPECT_EQ(settings.read(K::LastTemplateDir), GetAppDir() + QStringLiteral("模板表"));
    EXPECT_EQ(settings.read(K::LastExportDir), GetAppDir() + QStringLiteral("工作表"));
    EXPECT_TRUE(settings.read(K::RememberLastPath));
    EXPECT_TRUE(settings.read(K::SaveCellRefFields));
    EXPECT_FALSE(settings.read(K::SortByName));
    EXPECT_EQ(settings.read(K::LastCheckStatus), 0);
    EXPECT_EQ(settings.read(K::Region), QString());
    // Each listed view flag defaults to true; streaming view.key names the flag that failed.
    for (const BoolSetting& view :
         {K::ViewProject, K::ViewDocPrint, K::ViewEdit, K::ViewCellFormat, K::ViewCellContent,
          K::ViewCellBorder, K::ViewStatusBar, K::ViewOpenedDocsList, K::ViewAutoPreviewTemplate,
          K::ViewAutoPreviewDoc, K::ViewShowInformation, K::ViewShowTips, K::ViewTipAtStart,
          K::ViewScrollTips})
        EXPECT_TRUE(settings.read(view)) << view.key;
    EXPECT_FALSE(settings.read(K::ViewShowTrashDoc));
    // The auto-save dialog's own defaults.
    EXPECT_TRUE(settings.read(K::UseAutoSave, true));
    EXPECT_EQ(settings.read(K::AutoSaveInterval, 6), 6);
    // Reading alone does not create the user's file.
    EXPECT_FALSE(QFile::exists(Settings::fileName()));
}

TEST_F(SettingsTest, ValuesAreReadWhateverTheirCase)
{
    // Section and key names are matched in any case: "[autosave]" with "usEAutoSave" and
    // "INTERVAL" still reach AutoSave/UseAutoSave and Interval.
    writeSettings("[autosave]\nusEAutoSave=yes\nINTERVAL=45\n[VIEW]\nstatusbar=0\n"
                  "[sysproperty]\nlastprojectdir=D:\\工程\n");
    const Settings settings;
    EXPECT_FALSE(settings.read(K::UseAutoSave)); // "yes" is no number
    EXPECT_EQ(settings.read(K::AutoSaveInterval), 45);
    EXPECT_FALSE(settings.read(K::ViewStatusBar));
    // A backslash path with Chinese characters reads back intact through the GB18030 decoding.
    EXPECT_EQ(settings.read(K::LastProjectDir), QStringLiteral("D:\\工程"));
}

TEST_F(SettingsTest, FileUnderAnotherLetterCaseIsUsed)
{
    // Only a differently cased name exists, and defaultsFileName reports that name instead of
    // tolvane.INI.
    writeSettings("[AutoSave]\nUseAutoSave=2\n", QStringLiteral("TOLVANE.ini"));
    EXPECT_EQ(Settings::defaultsFileName(), GetAppDir() + QStringLiteral("TOLVANE.ini"));
    // A stored 2 reads as true for a boolean setting.
    EXPECT_TRUE(Settings().read(K::UseAutoSave));
    // SetUp removes only the exact name tolvane.INI, so this file is removed here.
    QFile::remove(GetAppDir() + QStringLiteral("TOLVANE.ini"));
}

// The program folder's file holds the shipped defaults and is never written, so settings
// are kept also where the program is installed read-only; the user's file is read over it.
TEST_F(SettingsTest, UserSettingsAreKeptOverTheShippedOnesInAReadOnlyInstallation)
{
    writeSettings("[AutoSave]\nInterval=10\n[可用类型]\n工程名称=文本\n施工单位=文本\n"
                  "[常用短语]\n合格=1\n");
    const QString shipped = Settings::defaultsFileName();
    QFile file(shipped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Kept so the folder's permissions can be restored after the read-only part.
    const QFileDevice::Permissions folder = QFile::permissions(GetAppDir());
    // With both the shipped file and the program folder read-only, any write to the shipped file
    // would fail.
    QFile::setPermissions(shipped, QFileDevice::ReadOwner);
    QFile::setPermissions(GetAppDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    Settings settings;
    ASSERT_TRUE(settings.write(K::UseAutoSave, true)) << settings.errorString().toStdString();
    const QString types = QString::fromUtf8(K::PropertyTypes);
    const QString phrases = QString::fromUtf8(K::FrequentPhrases);
    // replaceSection swaps the whole section in the user's file for the given entries.
    ASSERT_TRUE(settings.ini().replaceSection(
        types, {{QStringLiteral("监理单位"), QStringLiteral("文本")}}));
    ASSERT_TRUE(settings.ini().eraseSection(phrases));

    // Restored before checking, so the shipped file can be reopened and later tests can remove it.
    QFile::setPermissions(GetAppDir(), folder);
    QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    const Settings again;
    EXPECT_TRUE(again.read(K::UseAutoSave));
    // A section the user changed keeps what the defaults gave it.
    EXPECT_EQ(again.read(K::AutoSaveInterval), 10);
    // readSection returns the key names; the replaced section holds only 监理单位, not the shipped
    // 工程名称 and 施工单位.
    EXPECT_EQ(again.ini().readSection(types), QStringList{QStringLiteral("监理单位")});
    // An erased section stays empty even though the defaults still hold 合格.
    EXPECT_TRUE(again.ini().readSection(phrases).isEmpty());
    // Sections the user never touched come from the defaults as they are.
    ASSERT_TRUE(QFile::remove(Settings::fileName()));
    EXPECT_EQ(Settings().ini().readSection(types),
              (QStringList{QStringLiteral("工程名称"), QStringLiteral("施工单位")}));
}

TEST_F(SettingsTest, AutoSaveIntervalIsClamped)
{
    // Each pair is stored value and value read back: below 2 gives 2, above 120 gives 120, e.g. -5
    // → 2 and 100000 → 120.
    const std::pair<int, int> cases[] = {{0, 2},     {1, 2},     {2, 2},  {60, 60},
                                         {120, 120}, {121, 120}, {-5, 2}, {100000, 120}};
    for (const auto& [stored, read] : cases) {
        Settings settings;
        ASSERT_TRUE(settings.write(K::AutoSaveInterval, stored));
        // A fresh Settings reads from the file rather than from the writer's state.
        EXPECT_EQ(Settings().read(K::AutoSaveInterval), read) << stored;
    }
}

TEST_F(SettingsTest, FolderDefaultsFollowOtherSettings)
{
    Settings settings;
    ASSERT_TRUE(settings.write(K::DefaultProjectPath, QStringLiteral("/data/工程")));
    ASSERT_TRUE(settings.write(K::DefaultWorksheetImportDir, QStringLiteral("/data/导入")));
    // LastProjectDir, never written, follows DefaultProjectPath.
    EXPECT_EQ(settings.read(K::LastProjectDir), QStringLiteral("/data/工程"));
    // Passing another key as the default makes the read fall back to that setting's value.
    EXPECT_EQ(settings.read(K::LastExportDir, K::DefaultWorksheetImportDir),
              QStringLiteral("/data/导入"));
    EXPECT_EQ(settings.read(K::DefaultProjectPath, GetAppDir() + QStringLiteral("projects")),
              QStringLiteral("/data/工程"));
    // Once written, LastProjectDir holds its own value and no longer follows DefaultProjectPath.
    ASSERT_TRUE(settings.write(K::LastProjectDir, QStringLiteral("/data/最近")));
    EXPECT_EQ(Settings().read(K::LastProjectDir), QStringLiteral("/data/最近"));

    // Written in the legacy encoding.
    QFile file(Settings::fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string legacy = Gb18030::fromUtf8("/data/最近");
    // The stored bytes are the GB18030 form of the path.
    EXPECT_TRUE(file.readAll().contains(QByteArray(legacy.data(), legacy.size())));
}

TEST_F(SettingsTest, ReadSysPropertyTail)
{
    // 三段 has two semicolons and 空 an empty value.
    writeSettings("[SysProperty]\n施工单位=甲公司;乙公司\n监理单位=丙公司\n三段=a;b;c\n空=\n");
    // The result is the text after the first ';', or the whole value when there is none: "a;b;c"
    // gives "b;c".
    EXPECT_EQ(ReadSysPropertyTail(QStringLiteral("施工单位")), QStringLiteral("乙公司"));
    EXPECT_EQ(ReadSysPropertyTail(QStringLiteral("监理单位")), QStringLiteral("丙公司"));
    EXPECT_EQ(ReadSysPropertyTail(QStringLiteral("三段")), QStringLiteral("b;c"));
    EXPECT_EQ(ReadSysPropertyTail(QStringLiteral("空")), QString());
    EXPECT_EQ(ReadSysPropertyTail(QStringLiteral("缺少")), QString());
}

TEST_F(SettingsTest, RegionSwitchesTheLibraryTables)
{
    writeSettings("[SysProperty]\n地区=无锡\n");
    // ApplyRegionTableNames sets the globals templateTableName and projectTableTemplateName.
    ApplyRegionTableNames(Settings().read(K::Region));
    EXPECT_EQ(templateTableName, QStringLiteral("tolvane.DB"));
    EXPECT_EQ(projectTableTemplateName, QStringLiteral("fznb.DB"));

    writeSettings("[SysProperty]\n地区=宜兴\n");
    ApplyRegionTableNames(Settings().read(K::Region));
    // 宜兴 adds the _yx suffix to both table names, while 无锡 keeps the plain names.
    EXPECT_EQ(templateTableName, QStringLiteral("tolvane_yx.DB"));
    EXPECT_EQ(projectTableTemplateName, QStringLiteral("fznb_yx.DB"));
}

} // namespace
