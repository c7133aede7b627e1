// Where the template library is read and changed: in place while the program folder can be
// written, else in the user's copy, made whole before it is used.
#include "core/NodeTableFields.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "platform/table/Table.h"
#include "support/FolderPermissions.h"
#include "support/SyncFailure.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

class TemplateLibraryFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir(shipped).removeRecursively();
        QDir(own()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shipped));
        for (const QString& name : {templateTableName, projectTableTemplateName})
            Table::CreateTable(shipped, name, NodeTableFields(),
                               {{QString(), {QStringLiteral("Pt")}, true, true}});
        QFile file(shipped + QStringLiteral("/T1.cll"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("template");
    }

    void TearDown() override
    {
        FolderPermissions::setWritable(shipped, true);
        QDir(shipped).removeRecursively();
        QFile::remove(own());
        QDir(own()).removeRecursively();
    }

    static QString own() { return UserFolders::ownLibraryFolder(); }

    const QString shipped = GetAppDir() + templateLibDir;
};

TEST_F(TemplateLibraryFolderTest, AWritableInstallationIsChangedInPlace)
{
    EXPECT_EQ(TemplateLibraryFolder::ForChange(), shipped);
    EXPECT_EQ(TemplateLibraryFolder::Read(), shipped);
    EXPECT_FALSE(QDir(own()).exists());
}

TEST_F(TemplateLibraryFolderTest, AReadOnlyInstallationIsCopiedWholeAtTheFirstChange)
{
    FolderPermissions::setWritable(shipped, false);
    EXPECT_EQ(TemplateLibraryFolder::Read(), shipped);

    // A copy cut short: the mirror and a template, no library table. Still the shipped one
    // is read, and the next change completes the copy.
    ASSERT_TRUE(QDir().mkpath(own()));
    ASSERT_TRUE(QFile::copy(Table::FindTableFile(shipped, projectTableTemplateName),
                            own() + QLatin1Char('/') + projectTableTemplateName));
    EXPECT_EQ(TemplateLibraryFolder::Read(), shipped);

    QString reason;
    EXPECT_EQ(TemplateLibraryFolder::ForChange(&reason), own()) << reason.toStdString();
    EXPECT_EQ(TemplateLibraryFolder::Read(), own());
    for (const QString& name : {templateTableName, projectTableTemplateName}) {
        const QString copy = Table::FindTableFile(own(), name);
        ASSERT_FALSE(copy.isEmpty()) << name.toStdString();
        EXPECT_TRUE(QFileInfo(copy).isWritable());
    }
    QFile copy(own() + QStringLiteral("/T1.cll"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "template");
    EXPECT_TRUE(QDir(own()).entryList({QStringLiteral("*.part")}).isEmpty());
    EXPECT_EQ(TemplateLibraryFolder::ForChange(), own());
}

// A copy the system cannot store is no copy: the change is refused with the system's
// reason, the shipped library is still read, and the next change makes the copy.
TEST_F(TemplateLibraryFolderTest, ACopyThatCannotBeStoredIsNotTaken)
{
    FolderPermissions::setWritable(shipped, false);
    const QString folder = QDir::toNativeSeparators(own());
    const struct
    {
        int error;
        QString told;
    } cases[] = {
        {EIO, qt_error_string(EIO)},
        {ENOSPC, QStringLiteral("磁盘空间不足：") + folder},
        {EDQUOT, QStringLiteral("磁盘空间不足：") + folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        QString reason;
        {
            const SyncFailure sync(c.error);
            EXPECT_EQ(TemplateLibraryFolder::ForChange(&reason), QString());
        }
        EXPECT_TRUE(reason.startsWith(QStringLiteral("无法在"))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.told)) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QStringLiteral("filename=") + folder)) << reason.toStdString();
        EXPECT_EQ(TemplateLibraryFolder::Read(), shipped);
    }
    EXPECT_EQ(TemplateLibraryFolder::ForChange(), own());
}

TEST_F(TemplateLibraryFolderTest, NoPlaceForTheCopyIsTold)
{
    FolderPermissions::setWritable(shipped, false);
    // A file stands where the user's folder would be made.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own()).path()));
    QFile blocker(own());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString reason;
    EXPECT_TRUE(TemplateLibraryFolder::ForChange(&reason).isEmpty());
    EXPECT_TRUE(reason.contains(QStringLiteral("模板库的副本"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(qt_error_string(EEXIST))) << reason.toStdString();
    EXPECT_EQ(TemplateLibraryFolder::Read(), shipped);
}

} // namespace
