// Worksheets saved while a disk is (nearly) full: the crash backups' disk, then the disk of the
// work folder, where the worksheet files are.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "archive/TFlexCompress.h"
#include "core/ProjectFile.h"
#include "core/Sysdatadef.h"
#include "core/TFormShowMessage.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "navigator/TformContent.h"
#include "support/DiskFill.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TmpfsDisk.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The bytes of the entry name in archive; empty when it has none.
QByteArray archivedEntry(const QString& archive, const QString& name)
{
    TFlexCompress reader;
    reader.FileName = archive.toStdString();
    reader.OpenArchive(TFlexCompress::fmOpenRead);
    std::ostringstream data;
    TFXCArchiveItem item;
    if (reader.FindFirst(name.toStdString(), item))
        reader.ExtractToStream(name.toStdString(), data);
    reader.CloseArchive();
    return QByteArray::fromStdString(data.str());
}

// Answers the next box with the button named, keeping its text; before runs first.
void answer(ScriptedPrompt& prompt, const QString& button, QString& text,
            const std::function<void()>& before = {})
{
    prompt.onDialog([&text, button, before](QDialog& dialog) {
        if (auto* form = qobject_cast<TFormShowMessage*>(&dialog))
            text = form->Label1->text();
        if (before)
            before();
        return ScriptedPrompt::click(dialog, button);
    });
}

// The program with a new project's worksheet open in its window, its folders on the small
// disk the fixture mounts.
class OpenWorksheet : public ProgramTest
{
protected:
    void SetUp() override { install(); }

    void TearDown() override
    {
        if (project)
            project->SetModified(false);
        stop();
        disk.reset();
    }

    // Mounts the small disk at folder; false where that cannot be done.
    bool mount(const QString& folder, const char* options)
    {
        disk = std::make_unique<TmpfsDisk>(folder, options);
        return disk->Mounted();
    }

    void openWorksheet()
    {
        start();
        ASSERT_TRUE(newProject(*program->content, tj));
        program->main->EnableProjectActions(true);
        QApplication::setActiveWindow(program->main.get());
        project = program->content->ActiveProject();
        window = addFromTemplate(*program, excavation);
        ASSERT_NE(window, nullptr);
        const QList<QPoint> cells = plainCells(*window, 1);
        ASSERT_EQ(cells.size(), 1);
        at = cells[0];
    }

    std::unique_ptr<TmpfsDisk> disk;
    ProjectFile* project = nullptr;
    TformDocument* window = nullptr;
    QPoint at;
};

// The working copies on the small disk, the project saved as a file.
class NearlyFullDisk : public OpenWorksheet
{
protected:
    void SetUp() override
    {
        OpenWorksheet::SetUp();
        copies = UserFolders::workingCopyDir();
        if (copies.isEmpty() || !mount(copies, "size=4m"))
            GTEST_SKIP() << "needs root to mount a small file system";
        ASSERT_NO_FATAL_FAILURE(openWorksheet());
        ScriptedPrompt prompt;
        prompt.answerFile(TestEnvironment::programDir() + QStringLiteral("/site.kpj"));
        ASSERT_EQ(project->Save(false), 1);
        copy = project->GetWorkingCopy();
        ASSERT_TRUE(copy.startsWith(copies));
    }

    QString copies;
    QString copy;
};

TEST_F(NearlyFullDisk, WorksheetSavedInItsWindowReachesTheBackup)
{
    const QString filler = copies + QStringLiteral("/filler");
    ASSERT_TRUE(FillDisk(filler, QFileInfo(copy).size() / 2));

    ScriptedPrompt prompt;
    QString text;
    answer(prompt, QStringLiteral("重试(&R)"), text, [&filler] { QFile::remove(filler); });
    type(*window, at.x(), at.y(), QStringLiteral("12.5"));
    QTest::keyClick(window->docCell, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window->IsModified());
    project->WaitForAutoSave();
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间不足"))) << text.toStdString();
    const QByteArray saved = ReadAll(window->cellFileName);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(archivedEntry(copy, QFileInfo(window->cellFileName).fileName()) == saved);
}

// A worksheet saved while the crash backup cannot take it: the clerk hears that the worksheet
// is saved and its backup is not, once, until a backup is written again.
TEST_F(NearlyFullDisk, BackupMissingAWorksheetIsToldOnce)
{
    const auto saveTyped = [this](const QString& value) {
        type(*window, at.x(), at.y(), value);
        QTest::keyClick(window->docCell, Qt::Key_S, Qt::ControlModifier);
        project->WaitForAutoSave();
        EXPECT_FALSE(window->IsModified());
    };
    const QString filler = copies + QStringLiteral("/filler");
    ASSERT_TRUE(FillDisk(filler, QFileInfo(copy).size() / 2));
    ScriptedPrompt prompt;
    QString text;
    answer(prompt, QStringLiteral("取消(&C)"), text);
    for (const QString& value : {QStringLiteral("1.5"), QStringLiteral("2.5")})
        saveTyped(value);
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("工作表已经保存")) &&
                text.contains(QStringLiteral("磁盘空间不足")))
        << text.toStdString();

    QFile::remove(filler);
    saveTyped(QStringLiteral("3.5"));
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(archivedEntry(copy, QFileInfo(window->cellFileName).fileName()) ==
                ReadAll(window->cellFileName));
    ASSERT_TRUE(FillDisk(filler, QFileInfo(copy).size() / 2));
    prompt.pressButton(QStringLiteral("取消(&C)"));
    saveTyped(QStringLiteral("4.5"));
    EXPECT_EQ(prompt.dialogsShown, 2);
}

// The work folders on the small disk.
class FullWorkFolder : public OpenWorksheet
{
protected:
    void SetUp() override
    {
        OpenWorksheet::SetUp();
        if (!mount(GetTempDir() + projectDirName, "size=16m"))
            GTEST_SKIP() << "needs root to mount a small file system";
        ASSERT_NO_FATAL_FAILURE(openWorksheet());
        ASSERT_TRUE(window->cellFileName.startsWith(GetTempDir() + projectDirName));
    }
};

// A worksheet saved with Ctrl+S or by an auto-save while its work folder has no room: the
// clerk is asked to make room, the file keeps what it held and the window stays unsaved; a
// retry once there is room saves it.
TEST_F(FullWorkFolder, WorksheetSaveAsksForRoomAndKeepsTheFile)
{
    for (const bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave ? "auto-save" : "Ctrl+S");
        const QString value = autoSave ? QStringLiteral("7.25") : QStringLiteral("12.5");
        type(*window, at.x(), at.y(), value);
        const QByteArray before = ReadAll(window->cellFileName);
        ASSERT_FALSE(before.isEmpty());
        const auto save = [&] {
            if (autoSave)
                project->Save(true);
            else
                QTest::keyClick(window->docCell, Qt::Key_S, Qt::ControlModifier);
        };
        ASSERT_TRUE(disk->Fill());
        ScriptedPrompt prompt;
        QString text;
        answer(prompt, QStringLiteral("取消(&C)"), text);
        save();
        EXPECT_EQ(prompt.dialogsShown, 1);
        EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间不足"))) << text.toStdString();
        EXPECT_TRUE(window->IsModified());
        EXPECT_TRUE(ReadAll(window->cellFileName) == before);

        answer(prompt, QStringLiteral("重试(&R)"), text, [this] { disk->Free(); });
        save();
        project->WaitForAutoSave();
        EXPECT_EQ(prompt.dialogsShown, 2);
        EXPECT_EQ(window->IsModified(), autoSave);
        // The cell's rule puts a sign line before the number.
        EXPECT_TRUE(cellInWorkFolder(*project, window->pt, at).endsWith(value));
    }
}

// Where the clerk's file cannot be kept aside by a second name (a folder without links), the
// copy an auto-save makes instead finds no room: that is what the clerk is asked about.
TEST_F(FullWorkFolder, AutoSaveWithoutLinksAsksForRoom)
{
    type(*window, at.x(), at.y(), QStringLiteral("3.5"));
    const QByteArray before = ReadAll(window->cellFileName);
    // An append-only file takes no second name.
    const int fd = ::open(QFile::encodeName(window->cellFileName).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = FS_APPEND_FL;
    ASSERT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    const auto appendable = qScopeGuard([fd] {
        int none = 0;
        ::ioctl(fd, FS_IOC_SETFLAGS, &none);
        ::close(fd);
    });
    ASSERT_TRUE(disk->Fill());
    ScriptedPrompt prompt;
    QString text;
    answer(prompt, QStringLiteral("取消(&C)"), text);
    project->Save(true);
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间不足"))) << text.toStdString();
    EXPECT_TRUE(window->IsModified());
    EXPECT_TRUE(ReadAll(window->cellFileName) == before);
}

} // namespace
