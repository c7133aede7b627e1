// A worksheet saved with Ctrl+S while the disk of the crash backups is nearly full: the backup
// takes it, or the clerk is asked to make room, and then it does.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "archive/TFlexCompress.h"
#include "core/ProjectFile.h"
#include "core/TFormShowMessage.h"
#include "core/UserFolders.h"
#include "navigator/TformContent.h"
#include "support/DiskFill.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mount.h>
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

class NearlyFullDisk : public ProgramTest
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a small file system";
        install();
        copies = UserFolders::workingCopyDir();
        if (copies.isEmpty() ||
            ::mount("tmpfs", QFile::encodeName(copies).constData(), "tmpfs", 0, "size=4m") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        start();
    }

    void TearDown() override
    {
        stop();
        if (!copies.isEmpty())
            ::umount2(QFile::encodeName(copies).constData(), MNT_DETACH);
    }

    QString copies;
};

TEST_F(NearlyFullDisk, WorksheetSavedInItsWindowReachesTheBackup)
{
    ASSERT_TRUE(newProject(*program->content, tj));
    program->main->EnableProjectActions(true);
    QApplication::setActiveWindow(program->main.get());
    ProjectFile* project = program->content->ActiveProject();
    TformDocument* window = addFromTemplate(*program, excavation);
    ASSERT_NE(window, nullptr);
    const QList<QPoint> cells = plainCells(*window, 1);
    ASSERT_EQ(cells.size(), 1);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(TestEnvironment::programDir() + QStringLiteral("/site.kpj"));
        ASSERT_EQ(project->Save(false), 1);
    }
    const QString copy = project->GetWorkingCopy();
    ASSERT_TRUE(copy.startsWith(copies));
    const QString filler = copies + QStringLiteral("/filler");
    ASSERT_TRUE(FillDisk(filler, QFileInfo(copy).size() / 2));

    ScriptedPrompt prompt;
    QString text;
    prompt.onDialog([&](QDialog& dialog) {
        if (auto* form = qobject_cast<TFormShowMessage*>(&dialog))
            text = form->Label1->text();
        QFile::remove(filler);
        return ScriptedPrompt::click(dialog, QStringLiteral("重试(&R)"));
    });
    type(*window, cells[0].x(), cells[0].y(), QStringLiteral("12.5"));
    QTest::keyClick(window->docCell, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window->IsModified());
    project->WaitForAutoSave();
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间不足"))) << text.toStdString();
    const QByteArray saved = ReadAll(window->cellFileName);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(archivedEntry(copy, QFileInfo(window->cellFileName).fileName()) == saved);
}

} // namespace
