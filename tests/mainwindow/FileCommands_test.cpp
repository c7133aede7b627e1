/*
 * Drives the main window's file commands against real project files in the fixture's temporary
 * folder. Save As is checked three ways: normally, onto its own file, and when it fails, either
 * copying or saving. ScriptedPrompt answers file pickers and dialogs, and answerMessage captures
 * the message shown. tableEntry finds the .DB table inside a saved archive. StubbornWindow lets
 * tests make a document window refuse to close or count as a non-worksheet. Further tests cover
 * progress shown while a project opens, the bottom bar popup's save-all and close commands, and
 * the password command.
 */
#include "core/ProjectFixture.h"
#include "core/ProjectTableRename.h"
#include "core/PromptAnswers.h"
#include "core/TPasswordDlg.h"
#include "support/FileSizeLimit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTimer>

namespace {

// The first "*.DB" entry outside any folder.
std::string tableEntry(const std::map<std::string, std::string>& entries)
{
    // std::map iterates in key order, so "first" means the smallest matching name. The size check
    // requires at least one character before ".DB". An empty string means no such entry.
    for (const auto& [name, data] : entries) {
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".DB") == 0 &&
            name.find('/') == std::string::npos)
            return name;
    }
    return {};
}

// A document window that refuses to close while it is told to.
class StubbornWindow : public FakeWorksheet
{
public:
    using FakeWorksheet::FakeWorksheet;
    // The worksheet flag decides what IsWorksheet reports, which lets the save-all test see that
    // non-worksheet windows are skipped.
    bool IsWorksheet() const override { return worksheet; }
    bool refuse = false;
    bool worksheet = true;

protected:
    // Ignoring the event is how a real window declines to close; only when refuse is false does
    // the base close go through.
    void closeEvent(QCloseEvent* event) override
    {
        if (refuse) {
            event->ignore();
            return;
        }
        FakeWorksheet::closeEvent(event);
    }
};

class FileCommandsTest : public ProjectFixture
{
protected:
    // A saved project with one worksheet record, not modified.
    ProjectFile* savedProject(const QString& fileName)
    {
        // Returns nullptr when the fixture cannot create the project, so callers must check before
        // use.
        ProjectFile* project = createProject(QStringLiteral("工程"));
        if (!project)
            return nullptr;
        addRecord(*project, 1, 0, QStringLiteral("检验批"), QStringLiteral("W1"));
        // The scripted prompt answers the Save dialog with the chosen path, and Save(false) must
        // report 1 with the project named and clean.
        ScriptedPrompt prompt;
        prompt.answerFile(path(fileName));
        EXPECT_EQ(project->Save(false), 1);
        EXPECT_TRUE(project->IsNamed());
        EXPECT_FALSE(project->IsModified());
        return project;
    }

    // The window is added to the MDI area and given a document button, so DocButtonCount counts it
    // and the popup commands can reach it.
    StubbornWindow* addWindow(ProjectFile& project, const QString& title, bool worksheet = true)
    {
        auto* window = new StubbornWindow;
        window->setWindowTitle(title);
        window->title = title;
        window->project = &project;
        window->worksheet = worksheet;
        main->mdiArea->addSubWindow(window);
        main->controller->AddDocButton(window);
        window->show();
        return window;
    }
};

TEST_F(FileCommandsTest, SaveAsCopiesTheFileAndRenamesThePreviousTable)
{
    ProjectFile* project = savedProject(QStringLiteral("old.kpj"));
    ASSERT_NE(project, nullptr);
    const QByteArray before = ReadAll(path(QStringLiteral("old.kpj")));
    const std::string table = tableEntry(entries(path(QStringLiteral("old.kpj"))));
    ASSERT_FALSE(table.empty());

    ScriptedPrompt prompt;
    prompt.answerFile(path(QStringLiteral("new.kpj")));
    // The file dialog is expected once, preset to the current file name with the kpj suffix.
    main->FileSaveAsActionExecute();
    ASSERT_EQ(prompt.fileRequests.size(), 1);
    EXPECT_EQ(prompt.fileRequests.first().fileName, path(QStringLiteral("old.kpj")));
    EXPECT_EQ(prompt.fileRequests.first().defaultSuffix, QStringLiteral("kpj"));

    EXPECT_EQ(project->GetFileName(), path(QStringLiteral("new.kpj")));
    EXPECT_EQ(ReadAll(path(QStringLiteral("new.kpj"))), before);
    const auto old = entries(path(QStringLiteral("old.kpj")));
    const std::string renamed = tableEntry(old);
    ASSERT_FALSE(renamed.empty());
    // The old file keeps its content but its table entry gets a different name of equal length.
    // The new file is a byte-for-byte copy carrying the original table name.
    EXPECT_NE(renamed, table);
    EXPECT_EQ(renamed.size(), table.size());
    // Everything else of the previous file is as it was.
    const auto copy = entries(path(QStringLiteral("new.kpj")));
    EXPECT_EQ(old.size(), copy.size());
    // Only the entry name changes: the renamed table in the old file holds the same data as the
    // original name in the copy.
    EXPECT_EQ(old.at(renamed), copy.at(table));
    EXPECT_EQ(old.at("properties"), copy.at("properties"));
    // No file of the rename is left beside the project files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // The project goes on in the new file: a change is saved there.
    addRecord(*project, 2, 0, QStringLiteral("第二张"), QStringLiteral("W2"));
    ASSERT_EQ(project->Save(false), 1);
    // A save after Save As writes to the new file, which keeps the original table name, while the
    // old file stays non-empty.
    EXPECT_EQ(tableEntry(entries(path(QStringLiteral("new.kpj")))), table);
    EXPECT_EQ(ReadAll(path(QStringLiteral("old.kpj"))).isEmpty(), false);
}

TEST_F(FileCommandsTest, SaveAsOntoItsOwnFileIsAPlainSave)
{
    ProjectFile* project = savedProject(QStringLiteral("same.kpj"));
    ASSERT_NE(project, nullptr);
    const std::string table = tableEntry(entries(path(QStringLiteral("same.kpj"))));
    addRecord(*project, 2, 0, QStringLiteral("第二张"), QStringLiteral("W2"));
    ScriptedPrompt prompt;
    prompt.answerFile(path(QStringLiteral("same.kpj")));
    // Answering with the project's own path takes the plain save route: name unchanged, modified
    // flag cleared and table name kept.
    main->FileSaveAsActionExecute();
    EXPECT_EQ(project->GetFileName(), path(QStringLiteral("same.kpj")));
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(tableEntry(entries(path(QStringLiteral("same.kpj")))), table);
}

TEST_F(FileCommandsTest, FailedSaveAsKeepsBothFilesAndThePreviousName)
{
    ProjectFile* project = savedProject(QStringLiteral("keep.kpj"));
    ASSERT_NE(project, nullptr);
    const QByteArray before = ReadAll(path(QStringLiteral("keep.kpj")));
    ScriptedPrompt prompt;
    // The folder does not exist, so copying fails before anything is renamed; a message is shown
    // and the old name and bytes stay.
    prompt.answerFile(path(QStringLiteral("missing/folder/new.kpj")));
    QString message;
    answerMessage(prompt, message);
    main->FileSaveAsActionExecute();
    EXPECT_TRUE(message.startsWith(QStringLiteral("无法把工程文件复制为")));
    EXPECT_EQ(project->GetFileName(), path(QStringLiteral("keep.kpj")));
    EXPECT_EQ(ReadAll(path(QStringLiteral("keep.kpj"))), before);

    // Cancel does nothing.
    prompt.answerFile(QString());
    main->FileSaveAsActionExecute();
    EXPECT_EQ(project->GetFileName(), path(QStringLiteral("keep.kpj")));
}

// A Save As whose save fails leaves the chosen name as it was: no file where there was
// none, the file that was there where there was one.
TEST_F(FileCommandsTest, FailedSaveAsLeavesTheChosenNameAsItWas)
{
    ProjectFile* project = savedProject(QStringLiteral("keep.kpj"));
    ASSERT_NE(project, nullptr);
    const QByteArray before = ReadAll(path(QStringLiteral("keep.kpj")));
    ASSERT_TRUE(WriteAll(path(QStringLiteral("other.kpj")), "someone else's file"));
    // A large worksheet meets a file-size limit while the new archive is written.
    addRecord(*project, 2, 0, QStringLiteral("第二张"), QStringLiteral("W2"));
    // 300000 bytes filled through 300000 / 4 = 75000 random 32-bit words from a fixed seed. The
    // worksheet is too large for the 200000 limit set below and gives the same data on every run.
    QByteArray big(300000, '\0');
    QRandomGenerator(42).fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    ASSERT_TRUE(WriteAll(project->GetWorkDir() + QStringLiteral("W2.cll"), big));
    // new.kpj does not exist and other.kpj holds foreign bytes, covering both cases the comment
    // above the test names.
    for (const QString& name : {QStringLiteral("new.kpj"), QStringLiteral("other.kpj")}) {
        const bool existed = QFileInfo::exists(path(name));
        const QByteArray held = ReadAll(path(name));
        ScriptedPrompt prompt;
        prompt.answerFile(path(name));
        QString message;
        answerMessage(prompt, message);
        {
            // The limit holds only inside this block, so the checks after it are not themselves
            // limited.
            FileSizeLimit limit(200000);
            main->FileSaveAsActionExecute();
        }
        EXPECT_TRUE(message.startsWith(QStringLiteral("保存工程失败，原文件没有改变。")))
            << message.toStdString();
        EXPECT_EQ(QFileInfo::exists(path(name)), existed) << name.toStdString();
        EXPECT_EQ(ReadAll(path(name)), held) << name.toStdString();
        EXPECT_EQ(project->GetFileName(), path(QStringLiteral("keep.kpj")));
        EXPECT_EQ(ReadAll(path(QStringLiteral("keep.kpj"))), before);
        EXPECT_TRUE(project->IsModified());
    }
    // Nothing kept aside is left behind.
    EXPECT_TRUE(QDir(dir.path())
                    .entryList({QStringLiteral(".tolvane-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(FileCommandsTest, TableRenameOfAFileWithoutTableChangesNothing)
{
    ASSERT_TRUE(WriteAll(path(QStringLiteral("plain.txt")), "text"));
    {
        TFlexCompress archive;
        archive.FileName = path(QStringLiteral("empty.kpj")).toStdString();
        archive.OpenArchive(TFlexCompress::fmCreate);
        archive.BaseDir = dir.path().toStdString();
        archive.AddFiles("plain.txt");
        archive.CloseArchive();
    }
    const QByteArray before = ReadAll(path(QStringLiteral("empty.kpj")));
    QString name;
    QString error;
    // A valid archive with no .DB entry gives -1. A file that is not an archive gives 0 with an
    // error text. Neither file is changed.
    EXPECT_EQ(ProjectTableRename::Rename(path(QStringLiteral("empty.kpj")), name, error), -1);
    EXPECT_EQ(ReadAll(path(QStringLiteral("empty.kpj"))), before);
    ASSERT_TRUE(WriteAll(path(QStringLiteral("broken.kpj")), "PK not an archive"));
    EXPECT_EQ(ProjectTableRename::Rename(path(QStringLiteral("broken.kpj")), name, error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path(QStringLiteral("broken.kpj"))), QByteArray("PK not an archive"));
}

TEST_F(FileCommandsTest, StatusBarShowsProgressWhileAProjectOpens)
{
    ProjectFile* saved = savedProject(QStringLiteral("open.kpj"));
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Close(), 1);
    QStringList shown;
    bool busyDuring = false;
    QObject::connect(main.get(), &TformMain::statusTextChanged, main.get(),
                     [&](const QString& text) {
                         shown << text;
                         busyDuring = busyDuring || main->IsBusy();
                     });
    // The text is painted at once; no event runs inside the opening.
    bool fired = false;
    // A zero-delay timer fires only when the event loop runs, so finding it unfired after opening
    // shows the status text was painted without processing events.
    QTimer::singleShot(0, main.get(), [&] { fired = true; });
    ProjectFile* project = openProject(path(QStringLiteral("open.kpj")));
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    EXPECT_FALSE(fired);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("正在打开文件..."));
    // The unpacking moves the bar itself, not the cycling busy indicator.
    EXPECT_FALSE(busyDuring);
    EXPECT_FALSE(main->IsBusy());
    EXPECT_EQ(main->StatusText(), QStringLiteral("打开完成。"));
    // The progress bar is back at 0 once opening completes.
    EXPECT_EQ(main->progressBar->value(), 0);
}

TEST_F(FileCommandsTest, BottomBarPopupSavesAndClosesWindows)
{
    ProjectFile* project = createProject(QStringLiteral("工程"));
    ASSERT_NE(project, nullptr);
    StubbornWindow* first = addWindow(*project, QStringLiteral("表一"));
    StubbornWindow* outside = addWindow(*project, QStringLiteral("外部文档"), false);
    QPointer<StubbornWindow> third = addWindow(*project, QStringLiteral("表三"));
    ASSERT_EQ(main->controller->DocButtonCount(), 3);

    // The popup enables Save from its Tag. With Tag 1 it is disabled and with Tag 0 enabled; the
    // second window added is the non-worksheet one.
    main->openedDocsPopup->setProperty("Tag", 1);
    main->openedDocsPopupPopup();
    EXPECT_FALSE(main->menuDocSave->isEnabled());
    main->openedDocsPopup->setProperty("Tag", 0);
    main->openedDocsPopupPopup();
    EXPECT_TRUE(main->menuDocSave->isEnabled());

    main->mnuSaveAllDocClick();
    EXPECT_EQ(first->saves, 1);
    // Saving all saves each worksheet window once and passes over the non-worksheet window.
    EXPECT_EQ(outside->saves, 0);
    EXPECT_EQ(third->saves, 1);
    EXPECT_EQ(main->StatusText(), QStringLiteral("操作完成。"));

    // The first window refuses: closing all stops there instead of asking forever.
    first->refuse = true;
    main->mnuCloseAllDocClick();
    EXPECT_EQ(main->controller->DocButtonCount(), 3);
    EXPECT_EQ(main->StatusText(), QStringLiteral("操作完成。"));

    // Closing the others skips the tagged window and goes on past a refusing one.
    outside->refuse = true;
    main->openedDocsPopup->setProperty("Tag", 0);
    main->mnuDocCloseOtherClick();
    // Closed windows are deleted later; flushing deferred deletes lets the QPointer become null
    // before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(third.isNull() || !third->isVisible());
    // Two buttons remain: the tagged first window and the refusing outside one.
    EXPECT_EQ(main->controller->DocButtonCount(), 2);

    first->refuse = false;
    outside->refuse = false;
    main->mnuCloseAllDocClick();
    EXPECT_EQ(main->controller->DocButtonCount(), 0);
}

TEST_F(FileCommandsTest, PasswordCommandNeedsTheOldPassword)
{
    ProjectFile* project = savedProject(QStringLiteral("secret.kpj"));
    ASSERT_NE(project, nullptr);
    project->SetProjectPassword(QStringLiteral("old"));
    ASSERT_TRUE(project->WriteProperties());
    main->EnableProjectActions(true);
    ASSERT_TRUE(main->mnuProjectPassword->isEnabled());

    ScriptedPrompt prompt;
    // The dialog is filled with a wrong password and confirmed through its OK button text.
    prompt.onDialog([](QDialog& dialog) {
        auto& ask = dynamic_cast<TPasswordDlg&>(dialog);
        ask.Password->setText(QStringLiteral("wrong"));
        return ScriptedPrompt::click(ask, QStringLiteral("确定(&O)"));
    });
    QString message;
    answerMessage(prompt, message);
    main->mnuProjectPassword->trigger();
    EXPECT_EQ(message, QStringLiteral("你输入的密码不正确"));
    // After the refused attempt the old password still checks, so nothing was changed.
    EXPECT_TRUE(project->CheckProjectPassword(QStringLiteral("old")));
}

} // namespace
