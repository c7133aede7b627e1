#include "ProjectFixture.h"

#include "app/mainwindow/TformRecoveryProject.h"
#include "archive/TFXCFile.h"
#include "core/ProjectLock.h"
#include "core/TFormShowMessage.h"
#include "platform/paths/FileIdentity.h"
#include "platform/paths/FileReplace.h"
#include "support/SyncRecord.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The next dialog is the program's message box: its text goes to text, then button is
// pressed.
void answerBox(ScriptedPrompt& prompt, QString& text, const QString& button)
{
    prompt.onDialog([&text, button](QDialog& dialog) {
        if (auto* form = qobject_cast<TFormShowMessage*>(&dialog))
            text = form->Label1->text();
        else
            ADD_FAILURE() << "not a message box: " << dialog.metaObject()->className();
        return ScriptedPrompt::click(dialog, button);
    });
}

int modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class ProjectDurabilityTest : public ProjectFixture
{
protected:
    // A project saved to fileName whose one worksheet holds sheet.
    ProjectFile* savedProject(const QString& fileName, const QByteArray& sheet)
    {
        ProjectFile* project = createProject(QStringLiteral("工程"));
        if (!project)
            return nullptr;
        addRecord(*project, 1, 0, QStringLiteral("检验批"), QStringLiteral("W1"));
        WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), sheet);
        ScriptedPrompt prompt;
        prompt.answerFile(path(fileName));
        EXPECT_EQ(project->Save(false), 1);
        return project;
    }

    // The worksheet of a project of savedProject saved alone, holding sheet; what its window's
    // save answered.
    static int saveSheetAlone(ProjectFile& project, const QByteArray& sheet)
    {
        auto* window = static_cast<FakeWorksheet*>(project.OpenDocument(1, nullptr, 0));
        if (!window)
            return -1;
        window->content = sheet;
        window->modified = true;
        return window->SaveDocument(false);
    }

    static void change(ProjectFile& project, const QByteArray& sheet)
    {
        WriteAll(project.GetWorkDir() + QStringLiteral("W1.cll"), sheet);
        project.SetModified(true);
    }

    // A save with the save-as offer declined: refused with a message naming reason, the
    // project still modified.
    static void expectSaveRefused(ProjectFile& project, const QString& reason)
    {
        ScriptedPrompt prompt;
        QString refusal;
        answerBox(prompt, refusal, QStringLiteral("否(&N)"));
        EXPECT_EQ(project.Save(false), 0);
        EXPECT_TRUE(refusal.contains(reason)) << refusal.toStdString();
        EXPECT_TRUE(project.IsModified());
    }

    static QString deadOwner() { return DeadOwnerTag(); }

    QString recoveredSheet(const QString& fileName) const
    {
        return QString::fromStdString(entries(fileName).at("W1.cll"));
    }

    void writeLock(const QString& project, const QString& owner)
    {
        WriteAll(ProjectLock::LockFileName(project),
                 QStringLiteral("user=wang\nhost=%1\npid=%2\nowner=%3\n")
                     .arg(owner.section(QLatin1Char('@'), 1), owner.section(QLatin1Char('@'), 0, 0),
                          owner)
                     .toUtf8());
    }
};

TEST_F(ProjectDurabilityTest, CrashAfterSaveAsRestoresToTheNewFile)
{
    ProjectFile* project = savedProject(QStringLiteral("first.kpj"), "first saved");
    ASSERT_NE(project, nullptr);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(path(QStringLiteral("second.kpj")));
        main->FileSaveAsActionExecute();
    }
    ASSERT_EQ(project->GetFileName(), path(QStringLiteral("second.kpj")));
    RegistryStore registry;
    ASSERT_TRUE(
        registry.openKey(openingKey() + QLatin1Char('\\') + project->GetRecoveryKey(), false));
    EXPECT_EQ(registry.readString(QStringLiteral("FileName")), path(QStringLiteral("second.kpj")));
    change(*project, "after save as");
    ASSERT_EQ(project->Save(true), 1);
    crash(project);

    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("是(&Y)"));
    restoreOnlyRow();
    EXPECT_EQ(recoveredSheet(path(QStringLiteral("second.kpj"))), "after save as");
    EXPECT_EQ(recoveredSheet(path(QStringLiteral("first.kpj"))), "first saved");
}

TEST_F(ProjectDurabilityTest, DeclinedRecoveryNeverOverwritesLaterWork)
{
    const QString site = path(QStringLiteral("site.kpj"));
    ProjectFile* first = savedProject(QStringLiteral("site.kpj"), "run one saved");
    ASSERT_NE(first, nullptr);
    change(*first, "run one unsaved");
    ASSERT_EQ(first->Save(true), 1);
    crash(first);
    {
        TformRecoveryProject window;
        QTest::mouseClick(window.CancelBtn, Qt::LeftButton);
    }

    // The next opening asks about the backup; keeping both and cancelling the name keeps
    // the backup for later and opens the project.
    ScriptedPrompt prompt;
    QString question;
    answerBox(prompt, question, QStringLiteral("取消(&C)"));
    prompt.answerFile(QString());
    ProjectFile* second = openProject(site);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(question.contains(QStringLiteral("备份"))) << question.toStdString();
    change(*second, "run two saved");
    ASSERT_EQ(second->Save(false), 1);
    ASSERT_EQ(second->Close(), 1);

    // The old backup goes beside the file, never over it.
    const QString restored = path(QStringLiteral("site-backup.kpj"));
    QString warning;
    answerBox(prompt, warning, QStringLiteral("确定(&O)"));
    prompt.answerFile(restored);
    restoreOnlyRow();
    EXPECT_TRUE(warning.contains(QStringLiteral("已经改变"))) << warning.toStdString();
    EXPECT_EQ(recoveredSheet(site), "run two saved");
    EXPECT_EQ(recoveredSheet(restored), "run one unsaved");
}

TEST_F(ProjectDurabilityTest, WorksheetSavedAloneIsRecovered)
{
    ProjectFile* project = savedProject(QStringLiteral("sheet.kpj"), "project saved");
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(saveSheetAlone(*project, "worksheet saved alone"), 1);
    EXPECT_EQ(entries(project->GetWorkingCopy()).at("W1.cll"), "worksheet saved alone");
    crash(project);

    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("是(&Y)"));
    restoreOnlyRow();
    EXPECT_EQ(recoveredSheet(path(QStringLiteral("sheet.kpj"))), "worksheet saved alone");
}

// The working copy that takes a worksheet saved alone is written under a name of the
// program's own from its first byte on, so that the clean-up of an ended run's temporaries
// knows what a kill leaves of it, and is synced once.
TEST_F(ProjectDurabilityTest, TheWorkingCopyIsWrittenUnderAnOwnName)
{
    ProjectFile* project = savedProject(QStringLiteral("sheet.kpj"), "project saved");
    ASSERT_NE(project, nullptr);
    std::vector<std::string> synced;
    {
        const SyncRecord record;
        ASSERT_EQ(saveSheetAlone(*project, "worksheet saved alone"), 1);
        synced = record.Names();
    }
    const QString folder = QFileInfo(project->GetWorkingCopy()).absolutePath();
    QStringList written;
    for (const std::string& name : synced) {
        const QFileInfo file(QString::fromStdString(name));
        if (file.absolutePath() == folder && !file.isDir())
            written << file.fileName();
    }
    ASSERT_EQ(written.size(), 1) << written.join(u' ').toStdString();
    EXPECT_FALSE(FileReplace::OwnerOf(written[0]).isEmpty()) << written[0].toStdString();
    EXPECT_EQ(entries(project->GetWorkingCopy()).at("W1.cll"), "worksheet saved alone");
}

TEST_F(ProjectDurabilityTest, FileChangedSinceTheRunBeganIsNotRestoredOver)
{
    ProjectFile* mine = savedProject(QStringLiteral("changed.kpj"), "mine saved");
    ASSERT_NE(mine, nullptr);
    change(*mine, "mine unsaved");
    ASSERT_EQ(mine->Save(true), 1);
    crash(mine);
    // Someone else's save replaced the file meanwhile.
    ProjectFile* theirs = savedProject(QStringLiteral("theirs.kpj"), "theirs");
    ASSERT_NE(theirs, nullptr);
    ASSERT_EQ(theirs->Close(), 1);
    const QString changed = path(QStringLiteral("changed.kpj"));
    ASSERT_TRUE(QFile::remove(changed));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("theirs.kpj")), changed));
    const QByteArray theirBytes = ReadAll(changed);

    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("确定(&O)"));
    // The file itself is not accepted as the other name.
    prompt.answerFile(changed);
    prompt.pressButton(QStringLiteral("确定(&O)"));
    prompt.answerFile(path(QStringLiteral("mine.kpj")));
    restoreOnlyRow();
    EXPECT_EQ(ReadAll(changed), theirBytes);
    EXPECT_EQ(recoveredSheet(path(QStringLiteral("mine.kpj"))), "mine unsaved");
}

TEST_F(ProjectDurabilityTest, SecondOpenerIsToldWhoHoldsTheProject)
{
    const QString shared = path(QStringLiteral("shared.kpj"));
    ProjectFile* saved = savedProject(QStringLiteral("shared.kpj"), "shared");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Close(), 1);
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::LockFileName(shared)));
    // Process 1 of this host runs as long as the system does.
    writeLock(shared, QStringLiteral("1@") + FileReplace::OwnerTag().section(QLatin1Char('@'), 1));

    ScriptedPrompt prompt;
    QString question;
    answerBox(prompt, question, QStringLiteral("否(&N)"));
    EXPECT_EQ(openProject(shared), nullptr);
    EXPECT_TRUE(question.contains(QStringLiteral("wang")) &&
                question.contains(QStringLiteral("进程 1")))
        << question.toStdString();

    // Read-only: the project opens, but its file is not replaced.
    prompt.pressButton(QStringLiteral("是(&Y)"));
    ProjectFile* readOnly = openProject(shared);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_TRUE(readOnly->IsReadOnly());
    const QByteArray before = ReadAll(shared);
    change(*readOnly, "not mine to save");
    expectSaveRefused(*readOnly, QStringLiteral("只读"));
    EXPECT_EQ(ReadAll(shared), before);
    prompt.pressButton(QStringLiteral("否(&N)"));
    ASSERT_EQ(readOnly->Close(), 1);
    // The holder's lock stays.
    EXPECT_TRUE(ReadAll(ProjectLock::LockFileName(shared)).contains("user=wang"));
}

TEST_F(ProjectDurabilityTest, StaleLockIsTakenOver)
{
    const QString stale = path(QStringLiteral("stale.kpj"));
    ProjectFile* saved = savedProject(QStringLiteral("stale.kpj"), "stale");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Close(), 1);
    writeLock(stale, deadOwner());
    ProjectFile* project = openProject(stale);
    ASSERT_NE(project, nullptr);
    EXPECT_FALSE(project->IsReadOnly());
    EXPECT_TRUE(ReadAll(ProjectLock::LockFileName(stale))
                    .contains("owner=" + FileReplace::OwnerTag().toUtf8()));
    ASSERT_EQ(project->Close(), 1);
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::LockFileName(stale)));
}

TEST_F(ProjectDurabilityTest, SaveAfterAnOutsideChangeIsRefused)
{
    const QString outside = path(QStringLiteral("outside.kpj"));
    ProjectFile* project = savedProject(QStringLiteral("outside.kpj"), "ours one");
    ASSERT_NE(project, nullptr);
    ASSERT_NE(savedProject(QStringLiteral("theirs.kpj"), "theirs"), nullptr);
    ASSERT_TRUE(QFile::remove(outside));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("theirs.kpj")), outside));
    const QByteArray theirs = ReadAll(outside);

    change(*project, "ours two");
    expectSaveRefused(*project, QStringLiteral("已被其他程序或用户修改"));
    EXPECT_EQ(ReadAll(outside), theirs);
    ScriptedPrompt prompt;

    // Accepting the offer saves under another name.
    prompt.pressButton(QStringLiteral("是(&Y)"));
    prompt.answerFile(path(QStringLiteral("ours.kpj")));
    EXPECT_EQ(project->Save(false), 1);
    EXPECT_EQ(project->GetFileName(), path(QStringLiteral("ours.kpj")));
    EXPECT_EQ(recoveredSheet(path(QStringLiteral("ours.kpj"))), "ours two");
    EXPECT_EQ(ReadAll(outside), theirs);
}

// A change that keeps the file's size and time shows only in its content, which is
// hashed while the new archive is written: the save is still refused and writes nothing.
// A save that goes through records the identity of the file it wrote.
TEST_F(ProjectDurabilityTest, SaveChecksTheContentOfTheFileAndRecordsWhatItWrote)
{
    const QString file = path(QStringLiteral("same.kpj"));
    ProjectFile* project = savedProject(QStringLiteral("same.kpj"), "ours one");
    ASSERT_NE(project, nullptr);
    const auto recorded = [&] {
        RegistryStore registry;
        EXPECT_TRUE(
            registry.openKey(openingKey() + QLatin1Char('\\') + project->GetRecoveryKey(), false));
        return registry.readString(QStringLiteral("FileIdentity")).value_or(QString());
    };
    EXPECT_EQ(recorded(), FileIdentity::Of(file).ToText());
    change(*project, "ours two");
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_EQ(recorded(), FileIdentity::Of(file).ToText());
    EXPECT_EQ(recoveredSheet(file), "ours two");

    struct stat before = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    QByteArray theirs = ReadAll(file);
    theirs[theirs.size() / 2] = char(theirs[theirs.size() / 2] ^ 0x55);
    {
        QFile inPlace(file);
        ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
        ASSERT_EQ(inPlace.write(theirs), theirs.size());
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    const QByteArray copy = ReadAll(project->GetWorkingCopy());

    change(*project, "ours three");
    expectSaveRefused(*project, QStringLiteral("已被其他程序或用户修改"));
    EXPECT_EQ(ReadAll(file), theirs);
    EXPECT_EQ(ReadAll(project->GetWorkingCopy()), copy);
    EXPECT_EQ(
        QDir(path(QString())).entryList({QStringLiteral(".tolvane-*")}, QDir::Files | QDir::Hidden),
        QStringList());
    EXPECT_TRUE(project->IsModified());
}

TEST_F(ProjectDurabilityTest, SavesKeepTheFileModeAndRefuseReadOnlyFiles)
{
    const QString file = path(QStringLiteral("mode.kpj"));
    ProjectFile* project = savedProject(QStringLiteral("mode.kpj"), "one");
    ASSERT_NE(project, nullptr);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(modeOf(file), int(0666 & ~mask));

    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
    change(*project, "two");
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_EQ(modeOf(file), 0664);

    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const QByteArray before = ReadAll(file);
    change(*project, "three");
    expectSaveRefused(*project, QStringLiteral("只读"));
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(modeOf(file), 0444);
}

// Entries the program does not write itself stay in the project file byte for byte, through
// auto-saves, saves and Save As; only the table folder is written whole.
TEST_F(ProjectDurabilityTest, SavesKeepEntriesTheProgramDoesNotKnow)
{
    const QString file = path(QStringLiteral("foreign.kpj"));
    ProjectFile* project = savedProject(QStringLiteral("foreign.kpj"), "one");
    ASSERT_NE(project, nullptr);
    const std::string tableFolder = project->GetTableName().chopped(3).toStdString() + "/";
    ASSERT_EQ(project->Close(), 1);
    const std::map<std::string, std::string> foreign = {
        {"readme.txt", "说明"},
        {"W999.cll.bak", std::string("old\0sheet", 9)},
        {"other/W7.cll", "elsewhere"},
        {"other/deeper/a.pdf", std::string(300000, 'p')},
    };
    {
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        for (const auto& [name, bytes] : foreign) {
            std::istringstream data(bytes);
            ASSERT_EQ(archive.AddFromStream(name, data), TFXCOutcome::Completed);
        }
        std::istringstream gone("gone");
        ASSERT_EQ(archive.AddFromStream(tableFolder + "gone.txt", gone), TFXCOutcome::Completed);
        archive.CloseArchive();
    }
    project = openProject(file);
    ASSERT_NE(project, nullptr);
    QFile::remove(project->GetWorkDir() + QString::fromStdString(tableFolder) +
                  QStringLiteral("gone.txt"));
    const auto expectForeign = [&](const QString& archivePath) {
        SCOPED_TRACE(archivePath.toStdString());
        const std::map<std::string, std::string> held = entries(archivePath);
        for (const auto& [name, bytes] : foreign) {
            ASSERT_TRUE(held.count(name)) << name;
            EXPECT_EQ(held.at(name), bytes) << name;
        }
        EXPECT_EQ(held.count(tableFolder + "gone.txt"), 0u);
    };
    change(*project, "two");
    ASSERT_EQ(project->Save(true), 1);
    expectForeign(project->GetWorkingCopy());
    ASSERT_EQ(project->Save(false), 1);
    expectForeign(file);
    EXPECT_EQ(recoveredSheet(file), "two");
    change(*project, "three");
    {
        ScriptedPrompt prompt;
        prompt.answerFile(path(QStringLiteral("foreign-as.kpj")));
        main->FileSaveAsActionExecute();
    }
    ASSERT_EQ(project->GetFileName(), path(QStringLiteral("foreign-as.kpj")));
    expectForeign(project->GetFileName());
    EXPECT_EQ(recoveredSheet(project->GetFileName()), "three");
}

// A project opened through a symbolic link is the file the link points to: that file is
// locked and written, the link stays a link, and the name the user chose is the one shown.
TEST_F(ProjectDurabilityTest, ProjectOpenedThroughALinkWritesTheRealFile)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("shared"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("site"))));
    const QString real = path(QStringLiteral("shared/real.kpj"));
    const QString link = path(QStringLiteral("site/P.kpj"));
    ProjectFile* saved = savedProject(QStringLiteral("shared/real.kpj"), "shared one");
    ASSERT_NE(saved, nullptr);
    saved->SetProperty(QStringLiteral("工程名称"), QString());
    ASSERT_TRUE(saved->WriteProperties());
    ASSERT_EQ(saved->Close(), 1);
    ASSERT_EQ(::symlink("../shared/real.kpj", QFile::encodeName(link).constData()), 0);

    ProjectFile* project = openProject(link);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetFileName(), real);
    EXPECT_EQ(project->GetShownName(), link);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(project->TabSheet())), QStringLiteral("P.kpj"));
    // One lock for both names, and either name finds the open project.
    EXPECT_TRUE(QFileInfo::exists(ProjectLock::LockFileName(real)));
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::LockFileName(link)));
    EXPECT_EQ(main->controller->IndexOfProject(real), main->controller->IndexOfProject(link));
    EXPECT_GE(main->controller->IndexOfProject(real), 0);

    change(*project, "through the link");
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(recoveredSheet(real), "through the link");
    ASSERT_EQ(project->Close(), 1);
    EXPECT_TRUE(recentProjects().contains(link));
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::LockFileName(real)));
}

// A holder the lock names by machine, boot and process start: one of another computer under
// our host name is asked about (its age shown) and can be taken over after a warning; one
// whose process number a later process took is gone, so recovery goes ahead.
TEST_F(ProjectDurabilityTest, LockOfAnotherComputerIsShownAndCanBeTakenOver)
{
    const QString file = path(QStringLiteral("remote.kpj"));
    ProjectFile* saved = savedProject(QStringLiteral("remote.kpj"), "remote");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Close(), 1);
    const QString place = FileReplace::OwnerTag().section(QLatin1Char('@'), 1);
    const QString elsewhere = deadOwner().section(QLatin1Char('@'), 0, 0) + QLatin1Char('@') +
                              place.section(QLatin1Char('+'), 0, 0) +
                              QStringLiteral("+0123456789ab+00000000");
    writeLock(file, elsewhere);

    ScriptedPrompt prompt;
    QString question;
    answerBox(prompt, question, QStringLiteral("否(&N)"));
    EXPECT_EQ(openProject(file), nullptr);
    EXPECT_TRUE(question.contains(QStringLiteral("wang")) &&
                question.contains(QStringLiteral("已")) &&
                question.contains(QStringLiteral("接管")))
        << question.toStdString();
    EXPECT_TRUE(ReadAll(ProjectLock::LockFileName(file)).contains(elsewhere.toUtf8()));

    // Taking it over asks once more, then the project opens for writing.
    QString warning;
    prompt.pressButton(QStringLiteral("忽略(&I)"));
    answerBox(prompt, warning, QStringLiteral("是(&Y)"));
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(warning.contains(QStringLiteral("丢失"))) << warning.toStdString();
    EXPECT_FALSE(project->IsReadOnly());
    EXPECT_TRUE(ReadAll(ProjectLock::LockFileName(file))
                    .contains("owner=" + FileReplace::OwnerTag().toUtf8()));
    change(*project, "taken over");
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_EQ(recoveredSheet(file), "taken over");
}

TEST_F(ProjectDurabilityTest, RecoveryGoesAheadWhenTheLockNamesAReusedProcessNumber)
{
    const QString file = path(QStringLiteral("reused.kpj"));
    ProjectFile* project = savedProject(QStringLiteral("reused.kpj"), "saved");
    ASSERT_NE(project, nullptr);
    change(*project, "unsaved");
    ASSERT_EQ(project->Save(true), 1);
    crash(project);
    // Process 1 runs, but it started at another time than the lock's holder did.
    writeLock(file, QStringLiteral("1.%1@").arg(FileReplace::ProcessStart(1) + 1) +
                        FileReplace::OwnerTag().section(QLatin1Char('@'), 1));
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("是(&Y)"));
    restoreOnlyRow();
    EXPECT_EQ(recoveredSheet(file), "unsaved");
}

// A project in a folder that cannot be written takes no lock: it opens read-only and says
// why, and its saves go to another file only.
TEST_F(ProjectDurabilityTest, ProjectInAReadOnlyFolderOpensReadOnly)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("ro"))));
    const QString file = path(QStringLiteral("ro/p.kpj"));
    ProjectFile* saved = savedProject(QStringLiteral("ro/p.kpj"), "read only");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Close(), 1);
    const QByteArray folder = QFile::encodeName(path(QStringLiteral("ro")));
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    ScriptedPrompt prompt;
    QString notice;
    answerBox(prompt, notice, QStringLiteral("确定(&O)"));
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(notice.contains(QStringLiteral("不能写入")) &&
                notice.contains(QStringLiteral("只读")))
        << notice.toStdString();
    EXPECT_TRUE(project->IsReadOnly());
    EXPECT_FALSE(QFileInfo::exists(ProjectLock::LockFileName(file)));
    change(*project, "not here");
    expectSaveRefused(*project, QStringLiteral("只读"));
    EXPECT_EQ(recoveredSheet(file), "read only");
    prompt.pressButton(QStringLiteral("否(&N)"));
    ASSERT_EQ(project->Close(), 1);
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
}

// A holder whose lock another user took over (after the warning) is told who has the project
// now, and its save goes nowhere near the file.
TEST_F(ProjectDurabilityTest, HolderWhoseLockWasTakenOverIsToldWho)
{
    const QString file = path(QStringLiteral("taken.kpj"));
    ProjectFile* project = savedProject(QStringLiteral("taken.kpj"), "mine");
    ASSERT_NE(project, nullptr);
    const QString place = FileReplace::OwnerTag().section(QLatin1Char('@'), 1);
    writeLock(file, deadOwner().section(QLatin1Char('@'), 0, 0) + QStringLiteral("@box2+") +
                        place.section(QLatin1Char('+'), 1));
    change(*project, "not saved");
    expectSaveRefused(*project, QStringLiteral("已被wang（计算机 box2"));
    EXPECT_EQ(recoveredSheet(file), "mine");
}

// Other users reading the project file never stop an opening or a save; a writer that holds
// it at that moment is told in Chinese, and Retry goes on once it has let go.
TEST_F(ProjectDurabilityTest, ReadersShareTheProjectFileAndAWriterIsWaitedFor)
{
    const QString file = path(QStringLiteral("shared.kpj"));
    ProjectFile* saved = savedProject(QStringLiteral("shared.kpj"), "one");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Close(), 1);
    // Another program's hold on the file, as it opens or saves the project.
    const int other = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);

    ScriptedPrompt prompt;
    ProjectFile* project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    change(*project, "two");
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_EQ(prompt.dialogsShown, 0);
    EXPECT_EQ(recoveredSheet(file), "two");
    ASSERT_EQ(project->Close(), 1);

    // A writer holds the file (the save replaces it by name, so this is the one it read).
    ::close(other);
    const int writer = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    QString text;
    answerBox(prompt, text, QStringLiteral("取消(&C)"));
    EXPECT_EQ(openProject(file), nullptr);
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("正被其他程序或用户写入")) &&
                text.contains(QDir::toNativeSeparators(file)))
        << text.toStdString();
    prompt.onDialog([&](QDialog& dialog) {
        ::flock(writer, LOCK_UN);
        return ScriptedPrompt::click(dialog, QStringLiteral("重试(&R)"));
    });
    project = openProject(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    EXPECT_EQ(prompt.dialogsShown, 2);

    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    change(*project, "three");
    answerBox(prompt, text, QStringLiteral("重试(&R)"));
    prompt.onDialog([&](QDialog& dialog) {
        ::flock(writer, LOCK_UN);
        return ScriptedPrompt::click(dialog, QStringLiteral("重试(&R)"));
    });
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_EQ(prompt.dialogsShown, 4);
    EXPECT_TRUE(text.contains(QStringLiteral("正被其他程序或用户写入"))) << text.toStdString();
    EXPECT_EQ(recoveredSheet(file), "three");
    ::close(writer);
    ASSERT_EQ(project->Close(), 1);
}

// A file replaced from outside at the last moment of a save is refused like any outside
// change: the check comes right before the rename.
TEST_F(ProjectDurabilityTest, FileReplacedRightBeforeTheRenameIsNotOverwritten)
{
    const QString file = path(QStringLiteral("late.kpj"));
    ProjectFile* project = savedProject(QStringLiteral("late.kpj"), "ours one");
    ASSERT_NE(project, nullptr);
    ASSERT_NE(savedProject(QStringLiteral("theirs.kpj"), "theirs"), nullptr);
    const QByteArray theirs = ReadAll(path(QStringLiteral("theirs.kpj")));
    ProjectFile::SetBeforeReplaceHook([&](const QString& target) {
        if (target != file)
            return;
        const QString aside = path(QStringLiteral("aside.kpj"));
        WriteAll(aside, theirs);
        ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(file).constData());
    });
    change(*project, "ours two");
    expectSaveRefused(*project, QStringLiteral("已被其他程序或用户修改"));
    ProjectFile::SetBeforeReplaceHook(nullptr);
    EXPECT_EQ(ReadAll(file), theirs);
}

// A shared file keeps its group and mode when a member of the group saves it.
TEST_F(ProjectDurabilityTest, SavesKeepTheGroupOfASharedFile)
{
    const QString file = path(QStringLiteral("group.kpj"));
    ProjectFile* project = savedProject(QStringLiteral("group.kpj"), "one");
    ASSERT_NE(project, nullptr);
    const gid_t shared = ::getegid() == 100 ? 101 : 100;
    if (::chown(QFile::encodeName(file).constData(), uid_t(-1), shared) != 0)
        GTEST_SKIP() << "this user cannot give files another group";
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    change(*project, "two");
    ASSERT_EQ(project->Save(false), 1);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, shared);
    EXPECT_EQ(modeOf(file), 0660);
    EXPECT_EQ(recoveredSheet(file), "two");
}

// An entry whose backup never came (a kill while a project was opened) offers nothing: the
// recovery window leaves it out and the next start drops it.
TEST_F(ProjectDurabilityTest, EntriesWithoutABackupAreDropped)
{
    RegistryStore registry;
    ASSERT_TRUE(registry.openKey(openingKey() + QStringLiteral("\\HALFDONE"), true));
    ASSERT_TRUE(registry.writeString(QStringLiteral("ProjectName"), QStringLiteral("半截")));
    ASSERT_TRUE(registry.openKey(openingKey() + QStringLiteral("\\NOCOPY"), true));
    ASSERT_TRUE(
        registry.writeString(QStringLiteral("TempFileName"), path(QStringLiteral("~GONE.kpt"))));
    ASSERT_TRUE(registry.writeString(QStringLiteral("Owner"), deadOwner()));
    {
        TformRecoveryProject window;
        EXPECT_EQ(window.strgridProjects->rowCount(), 0);
    }
    ProjectFile::RemoveDeadLeftovers();
    EXPECT_FALSE(recoveryEntryExists(QStringLiteral("HALFDONE")));
    EXPECT_FALSE(recoveryEntryExists(QStringLiteral("NOCOPY")));
}

// A backup that went missing after it was made is never dropped without a word: the start
// keeps its entry, the recovery window lists it and says the backup is gone, and opening the
// project tells it before the entry goes.
TEST_F(ProjectDurabilityTest, ABackupLostAfterItWasMadeIsTold)
{
    ProjectFile* project = savedProject(QStringLiteral("lost.kpj"), "saved");
    ASSERT_NE(project, nullptr);
    const QString key = project->GetRecoveryKey();
    const QString copy = project->GetWorkingCopy();
    crash(project);
    ASSERT_TRUE(QFile::remove(copy));

    ProjectFile::RemoveDeadLeftovers();
    EXPECT_TRUE(recoveryEntryExists(key));
    {
        ScriptedPrompt prompt;
        QString text;
        answerBox(prompt, text, QStringLiteral("确定(&O)"));
        TformRecoveryProject window;
        ASSERT_EQ(window.strgridProjects->rowCount(), 1);
        window.strgridProjects->selectRow(0);
        QTest::mouseClick(window.OKBtn, Qt::LeftButton);
        EXPECT_TRUE(text.contains(QStringLiteral("备份文件已经不存在"))) << text.toStdString();
        EXPECT_EQ(window.strgridProjects->rowCount(), 1);
    }
    EXPECT_TRUE(recoveryEntryExists(key));

    ScriptedPrompt prompt;
    QString text;
    answerBox(prompt, text, QStringLiteral("确定(&O)"));
    ASSERT_NE(openProject(path(QStringLiteral("lost.kpj"))), nullptr);
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("已经不存在"))) << text.toStdString();
    EXPECT_FALSE(recoveryEntryExists(key));
}

// The start removes no working copy: one that its own entries do not name may be named by
// the entries of another user or settings folder sharing the program folder, still to be
// recovered there.
TEST_F(ProjectDurabilityTest, TheStartKeepsTheBackupsOfOtherEntries)
{
    ProjectFile* project = savedProject(QStringLiteral("shared.kpj"), "saved");
    ASSERT_NE(project, nullptr);
    change(*project, "auto-saved");
    ASSERT_EQ(project->Save(true), 1);
    const QString copy = project->GetWorkingCopy();
    crash(project);

    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("other-config"))));
    ProjectFile::RemoveDeadLeftovers();
    qputenv("XDG_CONFIG_HOME", config);
    EXPECT_TRUE(QFileInfo::exists(copy));

    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("是(&Y)"));
    restoreOnlyRow();
    EXPECT_EQ(recoveredSheet(path(QStringLiteral("shared.kpj"))), "auto-saved");
}

// Temporaries are named by their owner; the next start (in the working copies' folder) and
// the next opening (beside the project) remove those of runs that ended, and only those.
TEST_F(ProjectDurabilityTest, LeftoversOfEndedRunsAreRemoved)
{
    const QString file = path(QStringLiteral("left.kpj"));
    ProjectFile* project = savedProject(QStringLiteral("left.kpj"), "left");
    ASSERT_NE(project, nullptr);
    const QString liveCopy = project->GetWorkingCopy();
    const QString copies = QFileInfo(liveCopy).absolutePath();
    ASSERT_EQ(project->Close(), 1);

    // The archive engine's own temporaries carry the owner's name.
    {
        const std::unique_ptr<TFXCFile> tail = TFXCFile::createTemp(path(QString()).toStdString());
        EXPECT_EQ(FileReplace::OwnerOf(QString::fromStdString(tail->path())),
                  FileReplace::OwnerTag());
    }
    const QString dead = deadOwner();
    const QStringList gone = {
        copies + QStringLiteral("/.tolvane-") + dead + QStringLiteral("-FCa1b2c3"),
        path(QStringLiteral(".tolvane-")) + dead + QStringLiteral("-FCd4e5f6"),
        path(QStringLiteral(".tolvane-")) + dead + QStringLiteral("-x1y2z3.kpj"),
    };
    // A working copy names no owner: the entries of another registry may still name it.
    const QStringList kept = {
        copies + QStringLiteral("/~ORPHANX.kpt"),
        copies + QStringLiteral("/.tolvane-") + FileReplace::OwnerTag() +
            QStringLiteral("-FCg7h8i9"),
        path(QStringLiteral(".tolvane-")) + FileReplace::OwnerTag() + QStringLiteral("-FCj1k2l3"),
    };
    for (const QString& leftover : gone + kept)
        ASSERT_TRUE(WriteAll(leftover, "left over"));
    ProjectFile* running = createProject(QStringLiteral("另一个"));
    ASSERT_NE(running, nullptr);

    ProjectFile::RemoveDeadLeftovers();
    ProjectFile* reopened = openProject(file);
    ASSERT_NE(reopened, nullptr);
    for (const QString& leftover : gone)
        EXPECT_FALSE(QFileInfo::exists(leftover)) << leftover.toStdString();
    for (const QString& live :
         kept + QStringList{running->GetWorkingCopy(), reopened->GetWorkingCopy()})
        EXPECT_TRUE(QFileInfo::exists(live)) << live.toStdString();
}

// Beside a project file the program writes only its own hidden temporaries. Opening the
// project and restoring its crash backup remove those of runs that ended, plain files named
// exactly as the program names them, and nothing else: no file or folder of the clerk's
// that only looks like one, no temporary of a second instance that still runs, no link and
// no folder. A lock take-over claim is every claimer's name: its text, a lock's, tells
// whose it is. A restore, from the recovery window or on opening, takes the work folder of
// the run whose backup it settled along.
TEST_F(ProjectDurabilityTest, OnlyTheProgramsOwnTemporariesOfEndedRunsAreRemoved)
{
    const QString dead = deadOwner();
    const QString own = FileReplace::OwnerTag();
    const qint64 parent = ::getppid();
    const QString running =
        QStringLiteral("%1.%2@").arg(parent).arg(FileReplace::ProcessStart(parent)) +
        own.section(QLatin1Char('@'), 1);
    enum Kind { File, Folder, Link };
    struct Case
    {
        const char* what;
        QString name;
        Kind kind;
        bool removed;
        QByteArray text = "left over";
        // Last written a minute ago.
        bool old = false;
    };
    // The crash backup is restored from the recovery window or when its file is opened.
    enum Way { Opening, RestoringInTheWindow, RestoringOnOpening };
    for (const Way way : {Opening, RestoringInTheWindow, RestoringOnOpening}) {
        const bool recovery = way != Opening;
        SCOPED_TRACE(way == Opening                ? "opening"
                     : way == RestoringInTheWindow ? "restoring the crash backup"
                                                   : "restoring the crash backup on opening");
        const QString name = way == Opening                ? QStringLiteral("opened")
                             : way == RestoringInTheWindow ? QStringLiteral("restored")
                                                           : QStringLiteral("reopened");
        const QString folder = path(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/site.kpj");
        ProjectFile* project = savedProject(name + QStringLiteral("/site.kpj"), "site");
        ASSERT_NE(project, nullptr);
        // Names as the program makes them, of a run that ended.
        const auto deadName = [&](const QString& made) {
            QFile::remove(made);
            return QFileInfo(made).fileName().replace(own, dead);
        };
        const QString temporary = deadName(FileReplace::TempBeside(file));
        const QString lock = deadName(FileReplace::TempBeside(file, QStringLiteral(".lock")));
        const QString archive =
            deadName(QString::fromStdString(TFXCFile::createTemp(folder.toStdString())->path()));
        const QString tail = QStringLiteral("-Ab3dEf7h.tmp");
        // The claims that taking over a lock makes, with the text of the lock of the run that
        // made them.
        const QString lockFile = ProjectLock::LockFileName(file);
        const auto claim = [&](const QByteArray& stale) {
            return QFileInfo(FileReplace::ClaimName(lockFile, stale)).fileName();
        };
        const QByteArray ownLock = ReadAll(lockFile);
        ASSERT_TRUE(ownLock.contains("owner=" + own.toUtf8())) << ownLock.toStdString();
        const auto lockOf = [&](const QString& owner) {
            return QByteArray(ownLock)
                .replace("pid=" + QByteArray::number(::getpid()) + '\n',
                         "pid=" + owner.section(u'.', 0, 0).section(u'@', 0, 0).toUtf8() + '\n')
                .replace("owner=" + own.toUtf8(), "owner=" + owner.toUtf8());
        };
        const QString olderClaim = QFileInfo(lockFile).fileName() + QStringLiteral(".");
        const std::vector<Case> cases = {
            {"the save's temporary", temporary, File, true},
            {"a lock's temporary", lock, File, true},
            {"the archive's temporary", archive, File, true},
            {"a renamed table's copy", QStringLiteral(".tolvane-%1-AbCdEf.kpj").arg(dead), File,
             true},
            {"an export's temporary", QStringLiteral(".tolvane-%1-AbCdEf.xlsx").arg(dead), File,
             true},
            {"the clerk's report", QStringLiteral("tolvane-%1-report.xlsx").arg(dead), File, false},
            {"the clerk's photos", QStringLiteral("tolvane-%1-照片").arg(dead), Folder, false},
            {"a second instance's temporary", QStringLiteral(".tolvane-") + running + tail, File,
             false},
            {"the prefix in capitals", QStringLiteral(".TOLVANE-") + dead + tail, File, false},
            {"the ending in capitals", QStringLiteral(".tolvane-%1-Ab3dEf7h.TMP").arg(dead), File,
             false},
            {"the archive's mark in small letters",
             QStringLiteral(".tolvane-%1-fcAb3dEf").arg(dead), File, false},
            {"a longer name", QStringLiteral(".tolvane-%1-Ab3dEf7h.tmp.bak").arg(dead), File,
             false},
            {"a link", QStringLiteral(".tolvane-") + dead + tail, Link, false},
            {"a folder", QStringLiteral(".tolvane-%1-Ab3dEf7i.tmp").arg(dead), Folder, false},
            {"a take-over claim", claim("one"), File, true, lockOf(dead)},
            {"an older build's take-over claim", olderClaim + QStringLiteral("0123456789abcdef"),
             File, true, lockOf(dead)},
            {"a second instance's claim", claim("two"), File, false, lockOf(running)},
            {"a claim that holds no lock", claim("three"), File, false},
            {"a claim whose process is not its owner's", claim("four"), File, false,
             lockOf(dead).replace("\npid=", "\npid=1")},
            {"an older claim holding no lock", olderClaim + QStringLiteral("0123456789abcdee"),
             File, false},
            {"an older claim's ending in capitals", olderClaim + QStringLiteral("0123456789ABCDEF"),
             File, false, lockOf(dead)},
            {"a claim's link", claim("five"), Link, false},
            // Made empty where the folder takes no links, and its maker killed before writing.
            {"a claim left empty", claim("six"), File, true, "", true},
            {"an empty claim still being written", claim("seven"), File, false, ""},
        };
        const QString clerks = path(QStringLiteral("clerk.txt"));
        ASSERT_TRUE(WriteAll(clerks, "the clerk's"));
        for (const Case& c : cases) {
            const QString at = folder + QLatin1Char('/') + c.name;
            const bool made =
                c.kind == File ? WriteAll(at, c.text)
                : c.kind == Folder
                    ? QDir().mkpath(at) && WriteAll(at + QStringLiteral("/1.jpg"), "photo")
                    : QFile::link(clerks, at);
            ASSERT_TRUE(made) << c.what;
            const struct timespec minuteAgo[2] = {{::time(nullptr) - 60, 0},
                                                  {::time(nullptr) - 60, 0}};
            if (c.old) {
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(at).constData(), minuteAgo, 0),
                          0);
            }
        }
        if (recovery) {
            change(*project, "changed");
            ASSERT_EQ(project->Save(true), 1);
            const QString key = project->GetRecoveryKey();
            crash(project);
            // The work folder of the run that ended, which its entry holds.
            const QString run = path(QStringLiteral("tmp/tolvane-%1-Ab3dEf").arg(dead));
            const QString workDir = run + QStringLiteral("/project/AbCdEfG/");
            ASSERT_TRUE(QDir().mkpath(workDir));
            ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 0700), 0);
            ASSERT_TRUE(WriteAll(workDir + QStringLiteral("W1.cll"), "sheet"));
            RegistryStore registry;
            ASSERT_TRUE(registry.openKey(openingKey() + QLatin1Char('\\') + key, false));
            ASSERT_TRUE(registry.writeString(QStringLiteral("WorkDir"), workDir));
            ScriptedPrompt prompt;
            prompt.pressButton(QStringLiteral("是(&Y)"));
            if (way == RestoringInTheWindow) {
                restoreOnlyRow();
            } else {
                // Asked whether to restore, then whether to replace the file.
                prompt.pressButton(QStringLiteral("是(&Y)"));
                ASSERT_NE(openProject(file), nullptr);
                EXPECT_EQ(prompt.dialogsShown, 2);
            }
            EXPECT_EQ(recoveredSheet(file), "changed");
            EXPECT_FALSE(QFileInfo::exists(run));
        } else {
            ASSERT_EQ(project->Close(), 1);
            ASSERT_NE(openProject(file), nullptr);
        }
        for (const Case& c : cases) {
            const QFileInfo info(folder + QLatin1Char('/') + c.name);
            EXPECT_EQ(!info.exists() && !info.isSymLink(), c.removed) << c.what;
        }
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/tolvane-%1-照片/1.jpg").arg(dead)));
        EXPECT_EQ(ReadAll(clerks), "the clerk's");
        ASSERT_EQ(main->controller->ProjectCount(), 1);
        ASSERT_EQ(main->controller->GetProject(0)->Close(), 1);
    }
}

} // namespace
