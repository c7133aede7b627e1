#include "ProjectFixture.h"

#include "archive/TFlexCompress.h"
#include "core/ProjectLock.h"
#include "core/RecoveryEntry.h"
#include "core/TFormShowMessage.h"
#include "platform/paths/FileReplace.h"
#include "support/DiskFill.h"

#include <QDirIterator>
#include <QLabel>
#include <QRandomGenerator>
#include <sstream>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr int sheetCount = 100;
constexpr qint64 leftFree = 64 * 1024;

// Worksheets that do not compress, so a save needs more than the space left.
QByteArray noise(quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(2048, '\0');
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Saves on a small file system of their own filled up to the last 64 KiB: the project
// folder, the program folder (with the working copies) or both.
class ProjectDiskFullTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a small file system";
        ProjectFixture::SetUp();
        mountPoint = path(QStringLiteral("small"));
        QDir().mkpath(mountPoint);
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=2m") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
        home = qgetenv("TOLVANE_HOME");
    }

    void TearDown() override
    {
        if (!home.isEmpty())
            qputenv("TOLVANE_HOME", home);
        if (main)
            ProjectFixture::TearDown();
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
        if (!tempMount.isEmpty())
            ::umount2(QFile::encodeName(tempMount).constData(), MNT_DETACH);
    }

    // The program folder moves onto the small file system, with its library.
    void programOnSmallDisk()
    {
        const QString moved = mountPoint + QStringLiteral("/program");
        const QString lib = moved + QLatin1Char('/') + templateLibDir;
        QDir().mkpath(lib);
        QDirIterator it(GetAppDir() + templateLibDir, QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile::copy(file, lib + QLatin1Char('/') + it.fileName());
        }
        qputenv("TOLVANE_HOME", moved.toLocal8Bit());
    }

    ProjectFile* bigProject(const QString& fileName)
    {
        ProjectFile* project = createProject(QStringLiteral("满盘"));
        if (!project)
            return nullptr;
        for (int i = 0; i < sheetCount; ++i) {
            addRecord(*project, i + 1, 0, QStringLiteral("表%1").arg(i),
                      QStringLiteral("W%1").arg(i));
            WriteAll(project->GetWorkDir() + QStringLiteral("W%1.cll").arg(i), noise(quint32(i)));
        }
        ScriptedPrompt prompt;
        prompt.answerFile(fileName);
        EXPECT_EQ(project->Save(false), 1);
        return project;
    }

    static void changeAll(ProjectFile& project, quint32 seed)
    {
        for (int i = 0; i < sheetCount; ++i)
            WriteAll(project.GetWorkDir() + QStringLiteral("W%1.cll").arg(i),
                     noise(seed + quint32(i)));
        project.SetModified(true);
    }

    // Fills the small file system to its last 64 KiB (or to the last byte).
    void fill(const QString& folder = {}, qint64 left = leftFree)
    {
        filler = (folder.isEmpty() ? mountPoint : folder) + QStringLiteral("/filler");
        ASSERT_TRUE(FillDisk(filler, left));
    }

    void freeSpace() { QFile::remove(filler); }

    // The save completes with one box: the project is saved, its backup is not current.
    static void expectSavedWithoutBackup(ProjectFile& project)
    {
        ScriptedPrompt prompt;
        QString text;
        prompt.onDialog([&text](QDialog& dialog) {
            if (auto* form = qobject_cast<TFormShowMessage*>(&dialog))
                text = form->Label1->text();
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        EXPECT_EQ(project.Save(false), 1);
        EXPECT_EQ(prompt.dialogsShown, 1);
        EXPECT_TRUE(text.contains(QStringLiteral("工程已保存")) &&
                    text.contains(QStringLiteral("备份")))
            << text.toStdString();
        EXPECT_FALSE(project.IsModified());
    }

    QString sheet(const QString& archive, int i) const
    {
        return QString::fromLatin1(
            QByteArray::fromStdString(entries(archive).at("W" + std::to_string(i) + ".cll"))
                .toHex());
    }

    QString mountPoint;
    QString filler;
    QByteArray home;
    bool mounted = false;
    QString tempMount;
};

// One box naming the cause and the folder, the file as it was, the project still
// modified; Retry after freeing space saves (file is the working copy for an auto-save).
void expectOneFailureThenRetry(ProjectDiskFullTest* test, ProjectFile& project, const QString& file,
                               const QString& fullFolder, const std::function<void()>& freeSpace,
                               bool autoSave = false)
{
    const QByteArray before = ReadAll(file);
    ScriptedPrompt prompt;
    QString text;
    const auto capture = [&text](QDialog& dialog, const QString& button) {
        if (auto* form = qobject_cast<TFormShowMessage*>(&dialog))
            text = form->Label1->text();
        return ScriptedPrompt::click(dialog, button);
    };
    prompt.onDialog([&](QDialog& dialog) { return capture(dialog, QStringLiteral("取消(&C)")); });
    EXPECT_EQ(project.Save(autoSave), 0);
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间不足")) &&
                text.contains(QDir::toNativeSeparators(fullFolder)))
        << text.toStdString();
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_TRUE(project.IsModified());
    EXPECT_TRUE(project.LastSaveFailed());

    prompt.onDialog([&](QDialog& dialog) {
        freeSpace();
        return capture(dialog, QStringLiteral("重试(&R)"));
    });
    EXPECT_EQ(project.Save(autoSave), 1);
    EXPECT_EQ(prompt.dialogsShown, 2);
    // An auto-save writes only the working copy: the project stays modified.
    EXPECT_EQ(project.IsModified(), autoSave);
    EXPECT_NE(ReadAll(file), before);
    Q_UNUSED(test);
}

TEST_F(ProjectDiskFullTest, ProjectFolderFull)
{
    const QString file = mountPoint + QStringLiteral("/site.kpj");
    ProjectFile* project = bigProject(file);
    ASSERT_NE(project, nullptr);
    changeAll(*project, 1000);
    fill();
    expectOneFailureThenRetry(this, *project, file, mountPoint, [this] { freeSpace(); });
    EXPECT_EQ(sheet(file, 7), QString::fromLatin1(noise(1007).toHex()));
}

TEST_F(ProjectDiskFullTest, ProgramFolderFull)
{
    programOnSmallDisk();
    const QString file = path(QStringLiteral("site.kpj"));
    ProjectFile* project = bigProject(file);
    ASSERT_NE(project, nullptr);
    const QString copy = project->GetWorkingCopy();
    ASSERT_TRUE(copy.startsWith(mountPoint));
    changeAll(*project, 2000);
    fill();

    // The project file is saved; the user learns that the crash copy is not current.
    expectSavedWithoutBackup(*project);
    EXPECT_EQ(sheet(file, 3), QString::fromLatin1(noise(2003).toHex()));
    // An older copy never comes back over the saved file.
    EXPECT_FALSE(QFileInfo::exists(copy));

    freeSpace();
    changeAll(*project, 3000);
    EXPECT_EQ(project->Save(false), 1);
    EXPECT_EQ(sheet(copy, 3), QString::fromLatin1(noise(3003).toHex()));
}

// The project file and the working copies on one disk, with room for the new file but not
// for its copy beside it as well: the copy gives way, the save completes, and the clerk is
// told that the backup was not updated. Nothing is left behind.
TEST_F(ProjectDiskFullTest, RoomForTheFileButNotForItsCopy)
{
    programOnSmallDisk();
    const QString file = mountPoint + QStringLiteral("/site.kpj");
    ProjectFile* project = bigProject(file);
    ASSERT_NE(project, nullptr);
    const QString copy = project->GetWorkingCopy();
    ASSERT_TRUE(copy.startsWith(mountPoint));
    quint32 seed = 7000;
    for (const int quarters : {5, 7}) {
        SCOPED_TRACE(quarters);
        seed += 1000;
        changeAll(*project, seed);
        fill(mountPoint, QFileInfo(file).size() * quarters / 4);
        expectSavedWithoutBackup(*project);
        EXPECT_TRUE(sheet(file, 3) == QString::fromLatin1(noise(seed + 3).toHex()));
        EXPECT_FALSE(QFileInfo::exists(copy));
        for (const QString& folder : {mountPoint, QFileInfo(copy).path()})
            EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".tolvane-*")},
                                             QDir::AllEntries | QDir::Hidden),
                      QStringList());
        // With room again, the next save writes the copy.
        freeSpace();
        project->SetModified(true);
        EXPECT_EQ(project->Save(false), 1);
        EXPECT_TRUE(sheet(copy, 3) == QString::fromLatin1(noise(seed + 3).toHex()));
    }
}

// Save As onto a disk without room for the project file asks the disk-full question of
// every save: Cancel leaves nothing there and the project in its file, Retry after making
// room saves it there.
TEST_F(ProjectDiskFullTest, SaveAsOntoAFullDiskAsksToMakeRoom)
{
    const QString file = path(QStringLiteral("site.kpj"));
    ProjectFile* project = bigProject(file);
    ASSERT_NE(project, nullptr);
    main->EnableProjectActions(true);
    const QString target = mountPoint + QStringLiteral("/other.kpj");
    fill();
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        QString text;
        prompt.onDialog([&](QDialog& dialog) {
            if (auto* form = qobject_cast<TFormShowMessage*>(&dialog))
                text = form->Label1->text();
            if (!retry)
                return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
            freeSpace();
            return ScriptedPrompt::click(dialog, QStringLiteral("重试(&R)"));
        });
        main->FileSaveAsAction->trigger();
        EXPECT_EQ(prompt.dialogsShown, 1);
        EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间不足")) &&
                    text.contains(QDir::toNativeSeparators(mountPoint)))
            << text.toStdString();
        EXPECT_EQ(project->GetFileName(), retry ? target : file);
        EXPECT_EQ(QFileInfo::exists(target), retry);
    }
    EXPECT_TRUE(sheet(target, 4) == QString::fromLatin1(noise(4).toHex()));
}

// The working copy is made while the opened project is already in use; when the program
// folder cannot hold it, the user is told once, crash recovery is off and nothing is left.
TEST_F(ProjectDiskFullTest, ProgramFolderFullWhenOpening)
{
    programOnSmallDisk();
    const QString file = path(QStringLiteral("site.kpj"));
    ProjectFile* saved = bigProject(file);
    ASSERT_NE(saved, nullptr);
    {
        ScriptedPrompt prompt;
        ASSERT_EQ(saved->Close(), 1);
    }
    fill();

    ScriptedPrompt prompt;
    QString text;
    prompt.onDialog([&text](QDialog& dialog) {
        if (auto* form = qobject_cast<TFormShowMessage*>(&dialog))
            text = form->Label1->text();
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetWorkingCopy(), QString());
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("工作副本"))) << text.toStdString();
    EXPECT_EQ(RecoveryEntry::Keys(), QStringList());
    EXPECT_EQ(QDir(mountPoint + QStringLiteral("/program/project"))
                  .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    // The project is usable: a save writes the file.
    changeAll(*project, 6000);
    EXPECT_EQ(project->Save(false), 1);
    EXPECT_EQ(sheet(file, 2), QString::fromLatin1(noise(6002).toHex()));
}

TEST_F(ProjectDiskFullTest, BothFull)
{
    programOnSmallDisk();
    const QString file = mountPoint + QStringLiteral("/site.kpj");
    ProjectFile* project = bigProject(file);
    ASSERT_NE(project, nullptr);
    changeAll(*project, 4000);
    fill();
    expectOneFailureThenRetry(this, *project, file, mountPoint, [this] { freeSpace(); });
    EXPECT_EQ(sheet(project->GetWorkingCopy(), 5), QString::fromLatin1(noise(4005).toHex()));
}

// A folder too full for a lock file: the project opens read-only, saying why, unless a live
// holder's lock was placed before the disk filled; then that holder is asked about as ever.
TEST_F(ProjectDiskFullTest, FullFolderTakesNoLockAndOpensReadOnly)
{
    const QString file = mountPoint + QStringLiteral("/site.kpj");
    ProjectFile* saved = bigProject(file);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Close(), 1);
    fill(mountPoint, 0);
    const QString lock = ProjectLock::LockFileName(file);
    struct Case
    {
        const char* what;
        bool liveHolder;
        const char* told;
        const char* button;
    };
    const Case cases[] = {
        {"no lock", false, "磁盘空间不足", "确定(&O)"},
        {"a live holder's lock", true, "正被", "是(&Y)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.liveHolder) {
            freeSpace();
            // The first process of the machine never ends while the test runs.
            WriteAll(lock, QStringLiteral("user=wang\nhost=h\npid=1\nowner=1.%1@%2\n")
                               .arg(FileReplace::ProcessStart(1))
                               .arg(FileReplace::OwnerTag().section(QLatin1Char('@'), 1))
                               .toUtf8());
            fill(mountPoint, 0);
        }
        ScriptedPrompt prompt;
        QString text;
        prompt.onDialog([&text, &c](QDialog& dialog) {
            if (auto* form = qobject_cast<TFormShowMessage*>(&dialog))
                text = form->Label1->text();
            return ScriptedPrompt::click(dialog, QString::fromUtf8(c.button));
        });
        ProjectFile* project = openProject(file);
        ASSERT_NE(project, nullptr) << lastError.toStdString();
        EXPECT_EQ(prompt.dialogsShown, 1);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told)) &&
                    text.contains(QStringLiteral("只读")))
            << text.toStdString();
        EXPECT_TRUE(project->IsReadOnly());
        EXPECT_EQ(QFileInfo::exists(lock), c.liveHolder);
        ASSERT_EQ(project->Close(), 1);
    }
}

// A save that fails for lack of space asks the disk-full question even when the space is
// free again by the time it asks, as when the saves of other users fail beside it: here a
// large entry another program added takes the room the estimate does not count.
TEST_F(ProjectDiskFullTest, DiskFullIsAskedAboutAfterTheSpaceCameBack)
{
    const QString file = mountPoint + QStringLiteral("/site.kpj");
    {
        ProjectFile* saved = createProject(QStringLiteral("满盘"));
        ASSERT_NE(saved, nullptr);
        addRecord(*saved, 1, 0, QStringLiteral("表1"), QStringLiteral("W1"));
        WriteAll(saved->GetWorkDir() + QStringLiteral("W1.cll"), noise(1));
        ScriptedPrompt prompt;
        prompt.answerFile(file);
        ASSERT_EQ(saved->Save(false), 1);
        ASSERT_EQ(saved->Close(), 1);
    }
    {
        QByteArray bytes;
        for (quint32 seed = 100; seed < 400; ++seed)
            bytes += noise(seed);
        std::istringstream extra(bytes.toStdString());
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        archive.SetCompressionMode(0);
        ASSERT_EQ(archive.AddFromStream("other/extra.bin", extra), TFXCOutcome::Completed);
        archive.CloseArchive();
    }
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), noise(2));
    project->SetModified(true);
    fill(mountPoint, 400 * 1024);
    expectOneFailureThenRetry(this, *project, file, mountPoint, [this] { freeSpace(); });
    EXPECT_EQ(sheet(file, 1), QString::fromLatin1(noise(2).toHex()));
}

// A run killed while it saved left its temporary (the size of the file) beside the project
// file on a nearly full disk. Restoring the crash backup through the recovery window removes
// that dead leftover before it needs the room, as opening the project does.
TEST_F(ProjectDiskFullTest, RecoveryIsNotBlockedByADeadRunsTemporary)
{
    quint32 seed = 8000;
    for (const int quarters : {2, 3}) {
        SCOPED_TRACE(quarters);
        const QString file = mountPoint + QStringLiteral("/site%1.kpj").arg(quarters);
        seed += 1000;
        ProjectFile* project = bigProject(file);
        ASSERT_NE(project, nullptr);
        changeAll(*project, seed);
        ASSERT_EQ(project->Save(true), 1);
        crash(project);
        const QString leftover =
            mountPoint + QStringLiteral("/.tolvane-%1-k3Xq9aBc.tmp").arg(DeadOwnerTag());
        ASSERT_TRUE(WriteAll(leftover, QByteArray(QFileInfo(file).size(), 'x')));
        fill(mountPoint, QFileInfo(file).size() * quarters / 4);

        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("是(&Y)")); // 确定需要恢复工程?
        restoreOnlyRow();
        EXPECT_EQ(prompt.dialogsShown, 1);
        EXPECT_FALSE(QFileInfo::exists(leftover));
        EXPECT_TRUE(sheet(file, 3) == QString::fromLatin1(noise(seed + 3).toHex()));
        EXPECT_EQ(RecoveryEntry::LeftFor(file).size(), 0u);
        ASSERT_EQ(main->controller->ProjectCount(), 1);
        ASSERT_EQ(main->controller->GetProject(0)->Close(), 1);
        freeSpace();
    }
}

// A worksheet saved in its own window reaches the working copy whatever room its disk has
// left: where the copy cannot take it beside the old one, the copy is written whole at once;
// where that fails too, the clerk is asked to make room.
TEST_F(ProjectDiskFullTest, WorksheetSavedOnANearlyFullDiskReachesTheBackup)
{
    programOnSmallDisk();
    ProjectFile* project = bigProject(path(QStringLiteral("site.kpj")));
    ASSERT_NE(project, nullptr);
    const QString copy = project->GetWorkingCopy();
    ASSERT_TRUE(copy.startsWith(mountPoint));
    auto* window = static_cast<FakeWorksheet*>(project->OpenDocument(2, nullptr, 0));
    ASSERT_NE(window, nullptr);
    // Room left on the copy's disk, in quarters of the copy.
    for (const int quarters : {12, 5, 2}) {
        SCOPED_TRACE(quarters);
        fill(mountPoint, QFileInfo(copy).size() * quarters / 4);
        const bool asked = quarters < 4;
        ScriptedPrompt prompt;
        QString text;
        if (asked) {
            prompt.onDialog([&](QDialog& dialog) {
                if (auto* form = qobject_cast<TFormShowMessage*>(&dialog))
                    text = form->Label1->text();
                freeSpace();
                return ScriptedPrompt::click(dialog, QStringLiteral("重试(&R)"));
            });
        }
        window->content = noise(8000 + quint32(quarters));
        window->modified = true;
        ASSERT_EQ(window->SaveDocument(false), 1);
        project->WaitForAutoSave();
        EXPECT_EQ(prompt.dialogsShown, asked ? 1 : 0);
        if (asked) {
            EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间不足")) &&
                        text.contains(QDir::toNativeSeparators(QFileInfo(copy).path())))
                << text.toStdString();
        }
        EXPECT_TRUE(sheet(copy, 2) == QString::fromLatin1(window->content.toHex()));
        EXPECT_EQ(QDir(QFileInfo(copy).path())
                      .entryList({QStringLiteral(".tolvane-*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
        EXPECT_FALSE(project->LastSaveFailed());
        freeSpace();
    }
}

// A worksheet the working copy could not take, with the clerk declining to make room, stays
// marked: the next save or auto-save writes it, asking again while the disk is full.
TEST_F(ProjectDiskFullTest, WorksheetTheBackupCouldNotTakeGoesWithTheNextSave)
{
    programOnSmallDisk();
    ProjectFile* project = bigProject(path(QStringLiteral("site.kpj")));
    ASSERT_NE(project, nullptr);
    const QString copy = project->GetWorkingCopy();
    auto* window = static_cast<FakeWorksheet*>(project->OpenDocument(2, nullptr, 0));
    ASSERT_NE(window, nullptr);
    for (const bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave ? "auto-save" : "save");
        fill(mountPoint, QFileInfo(copy).size() / 2);
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("取消(&C)"));
        window->content = noise(autoSave ? 9100 : 9000);
        window->modified = true;
        ASSERT_EQ(window->SaveDocument(false), 1);
        project->WaitForAutoSave();
        EXPECT_EQ(prompt.dialogsShown, 1);
        EXPECT_FALSE(sheet(copy, 2) == QString::fromLatin1(window->content.toHex()));
        ASSERT_FALSE(project->IsModified());

        prompt.pressButton(QStringLiteral("取消(&C)"));
        EXPECT_EQ(project->Save(autoSave), 0);
        EXPECT_EQ(prompt.dialogsShown, 2);
        freeSpace();
        project->Save(autoSave);
        EXPECT_EQ(prompt.dialogsShown, 2);
        EXPECT_TRUE(sheet(copy, 2) == QString::fromLatin1(window->content.toHex()));
    }
}

// A save whose backup gave way removes it; the next auto-save writes a new one, which keeps
// what other programs put into the project file, as does a write of the properties alone.
TEST_F(ProjectDiskFullTest, ForeignEntriesOutliveABackupThatGaveWay)
{
    programOnSmallDisk();
    const QString file = mountPoint + QStringLiteral("/site.kpj");
    {
        ProjectFile* saved = bigProject(file);
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->Close(), 1);
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        std::istringstream notes("notes of another program");
        ASSERT_EQ(archive.AddFromStream("other/notes.txt", notes), TFXCOutcome::Completed);
        archive.CloseArchive();
    }
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    const QString copy = project->GetWorkingCopy();
    ASSERT_TRUE(copy.startsWith(mountPoint));
    changeAll(*project, 10000);
    fill(mountPoint, QFileInfo(file).size() * 5 / 4);
    expectSavedWithoutBackup(*project);
    ASSERT_FALSE(QFileInfo::exists(copy));
    freeSpace();

    ScriptedPrompt prompt;
    project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("改名"));
    EXPECT_TRUE(project->WriteProperties()) << project->ErrorText().toStdString();
    changeAll(*project, 11000);
    ASSERT_EQ(project->Save(true), 1);
    EXPECT_EQ(prompt.dialogsShown, 0);
    for (const QString& archive : {file, copy}) {
        SCOPED_TRACE(archive.toStdString());
        EXPECT_EQ(entries(archive)["other/notes.txt"], "notes of another program");
    }
    EXPECT_TRUE(sheet(copy, 3) == QString::fromLatin1(noise(11003).toHex()));
}

// An auto-save whose temporary folder is full says so, with the folder, and retries.
TEST_F(ProjectDiskFullTest, TemporaryFolderFullDuringAutoSave)
{
    const QString temp = GetTempDir();
    ASSERT_FALSE(temp.isEmpty());
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(temp).constData(), "tmpfs", 0, "size=2m"), 0);
    tempMount = temp;
    ProjectFile* project = bigProject(path(QStringLiteral("site.kpj")));
    ASSERT_NE(project, nullptr);
    const QString copy = project->GetWorkingCopy();
    changeAll(*project, 5000);
    fill(temp, 0);

    expectOneFailureThenRetry(
        this, *project, copy, QDir(temp).absolutePath(), [this] { freeSpace(); }, true);
    EXPECT_EQ(sheet(copy, 3), QString::fromLatin1(noise(5003).toHex()));
}

} // namespace
