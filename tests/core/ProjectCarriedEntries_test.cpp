#include "ProjectFixture.h"
#include "PromptAnswers.h"
#include "core/MainWindowHost.h"

#include <fcntl.h>
#include <sys/stat.h>

// What a project carries beyond its own entries (another program's entries, and entries whose
// names are too long for the work folder) lives in its working copy: a save, the save of a
// close and Save As take it from there once the file at the project's path is not the one
// opened, and Save As never starts from another program's file nor touches it. Nor does an
// opening take a file put at the path while it reads for the one it opened.

namespace {

enum class CarriedSave { Save, Close, SaveAs };

// A host that runs a step of the test's at the first progress or at the last status of an
// opening.
class OpeningHost : public MainWindowHost
{
public:
    OpeningHost(CenterController* controller, bool atEnd, std::function<void()> step)
        : controller(controller), atEnd(atEnd), step(std::move(step)),
          previous(MainWindowHost::install(this))
    {
    }
    ~OpeningHost() override { MainWindowHost::install(previous); }
    OpeningHost(const OpeningHost&) = delete;
    OpeningHost& operator=(const OpeningHost&) = delete;

    void ShowProgress(int) override
    {
        if (!atEnd)
            once();
    }
    void StopBusy(const QString&) override
    {
        if (atEnd)
            once();
    }
    CenterController* Controller() override { return controller; }

private:
    void once()
    {
        if (step)
            std::exchange(step, nullptr)();
    }
    CenterController* controller;
    bool atEnd;
    std::function<void()> step;
    MainWindowHost* previous;
};

class ProjectCarriedEntriesTest : public ProjectFixture
{
protected:
    // A project saved to file with one worksheet, given another program's entry and one too
    // long for the work folder, opened again and changed.
    ProjectFile* openWithCarried(const QString& file)
    {
        ProjectFile* project = createProject(QStringLiteral("携带"));
        if (!project)
            return nullptr;
        addRecord(*project, 1, 0, QStringLiteral("检验批"), QStringLiteral("W1"));
        WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), "sheet");
        const std::string table = project->GetTableName().chopped(3).toStdString();
        {
            ScriptedPrompt prompt;
            prompt.answerFile(file);
            if (project->Save(false) != 1 || project->Close() != 1)
                return nullptr;
        }
        carried = {{"外来/说明.txt", "another program's"},
                   {table + "/" + std::string(300, 'n'), "too long to unpack"}};
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        for (const auto& [name, data] : carried) {
            std::istringstream stream(data);
            if (archive.AddFromStream(name, stream) != TFXCOutcome::Completed)
                return nullptr;
        }
        archive.CloseArchive();
        project = openProject(file);
        if (!project)
            return nullptr;
        addRecord(*project, 2, 0, QStringLiteral("第二张"), QStringLiteral("W2"));
        // The working copy, made after the opening, is in place before anything changes.
        project->GetWorkingCopy();
        return project;
    }

    // The archive holds the project's work and every entry it carries.
    void expectWhole(const QString& archive) const
    {
        SCOPED_TRACE(archive.toStdString());
        for (const auto& [name, data] : carried)
            EXPECT_EQ(extractExact(archive, name), data) << name.substr(0, 20);
        EXPECT_EQ(extractExact(archive, "W1.cll"), "sheet");
        EXPECT_EQ(extractExact(archive, "theirs.txt"), "(missing)");
    }

    // Another program's project file, with an entry of its own.
    QString otherProgramsFile()
    {
        const QString other = path(QStringLiteral("别人的.kpj"));
        if (QFileInfo::exists(other))
            return other;
        ProjectFile* project = createProject(QStringLiteral("别人"));
        if (!project)
            return {};
        addRecord(*project, 1, 0, QStringLiteral("别人的表"), QStringLiteral("W1"));
        WriteAll(project->GetWorkDir() + QStringLiteral("W1.cll"), "theirs");
        ScriptedPrompt prompt;
        prompt.answerFile(other);
        if (project->Save(false) != 1 || project->Close() != 1)
            return {};
        TFlexCompress archive;
        archive.FileName = other.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        std::istringstream stream("theirs");
        archive.AddFromStream("theirs.txt", stream);
        archive.CloseArchive();
        return other;
    }

    std::map<std::string, std::string> carried;
};

// The file removed or moved into another folder while the project is open: 保存工程, the save
// of 关闭工程 and 工程另存为 write the whole project, carried entries included, without a word;
// the working copy keeps them too.
TEST_F(ProjectCarriedEntriesTest, SavesCarryFromTheWorkingCopyOnceTheFileIsGone)
{
    QDir().mkpath(path(QStringLiteral("elsewhere")));
    int n = 0;
    for (const bool moved : {false, true}) {
        for (const CarriedSave how : {CarriedSave::Save, CarriedSave::Close, CarriedSave::SaveAs}) {
            SCOPED_TRACE(std::string(moved ? "moved " : "removed ") + std::to_string(int(how)));
            const QString file = path(QStringLiteral("工程%1.kpj").arg(++n));
            ProjectFile* project = openWithCarried(file);
            ASSERT_NE(project, nullptr) << lastError.toStdString();
            const QString away = path(QStringLiteral("elsewhere/工程%1.kpj").arg(n));
            ASSERT_TRUE(moved ? QFile::rename(file, away) : QFile::remove(file));
            const QString copy = project->GetWorkingCopy();
            // Whatever a save would ask or tell beyond this is a failure.
            ScriptedPrompt prompt;
            QString written = file;
            switch (how) {
            case CarriedSave::Save:
                ASSERT_EQ(project->Save(false), 1);
                EXPECT_FALSE(project->IsModified());
                expectWhole(copy);
                break;
            case CarriedSave::Close:
                prompt.pressButton(QStringLiteral("是(&Y)"));
                ASSERT_EQ(project->Close(), 1);
                break;
            case CarriedSave::SaveAs:
                written = path(QStringLiteral("另存%1.kpj").arg(n));
                prompt.answerFile(written);
                main->FileSaveAsActionExecute();
                ASSERT_EQ(project->GetFileName(), written);
                EXPECT_FALSE(project->IsModified());
                expectWhole(copy);
                break;
            }
            expectWhole(written);
            ASSERT_EQ(main->controller->CloseAll(), 1);
            ProjectFile* again = openProject(written);
            ASSERT_NE(again, nullptr) << lastError.toStdString();
            EXPECT_EQ(rows(*again).size(), 2);
            ASSERT_EQ(again->Close(), 1);
            if (moved) {
                EXPECT_EQ(extractExact(away, "W1.cll"), "sheet");
            }
        }
    }
}

// With neither the file opened nor a working copy left, the save goes ahead and names every
// entry it could not carry.
TEST_F(ProjectCarriedEntriesTest, ASaveWithNothingToCarryFromNamesWhatItLeftOut)
{
    const QString file = path(QStringLiteral("无备份.kpj"));
    ProjectFile* project = openWithCarried(file);
    ASSERT_NE(project, nullptr) << lastError.toStdString();
    ASSERT_TRUE(QFile::remove(project->GetWorkingCopy()));
    ASSERT_TRUE(QFile::remove(file));
    ScriptedPrompt prompt;
    QString text;
    QString detail;
    answerMessage(prompt, text, detail);
    ASSERT_EQ(project->Save(false), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("2项"))) << text.toStdString();
    for (const auto& [name, data] : carried)
        EXPECT_TRUE(detail.contains(QString::fromStdString(name))) << detail.toStdString();
    EXPECT_EQ(extractExact(file, "W1.cll"), "sheet");
    EXPECT_EQ(rows(*project).size(), 2);
}

// Another program's file renamed over the project file, written over it in place (its size
// and time kept) or the file cut to half: 工程另存为 writes the project from what it holds,
// changed or not, and leaves the file at the old path exactly as the other program left it.
TEST_F(ProjectCarriedEntriesTest, SaveAsNeverStartsFromAnotherProgramsFile)
{
    const QString other = otherProgramsFile();
    ASSERT_FALSE(other.isEmpty());
    const QByteArray theirs = ReadAll(other);
    enum class Outside { RenamedOver, WrittenInPlace, CutToHalf };
    int n = 0;
    for (const Outside outside :
         {Outside::RenamedOver, Outside::WrittenInPlace, Outside::CutToHalf}) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::to_string(int(outside)) + (changed ? " changed" : " unchanged"));
            const QString file = path(QStringLiteral("项目%1.kpj").arg(++n));
            ProjectFile* project = openWithCarried(file);
            ASSERT_NE(project, nullptr) << lastError.toStdString();
            if (!changed) {
                ASSERT_EQ(project->Save(false), 1);
            }
            QByteArray left;
            switch (outside) {
            case Outside::RenamedOver:
                ASSERT_TRUE(QFile::copy(other, file + QStringLiteral(".new")));
                ASSERT_TRUE(QFile::remove(file));
                ASSERT_TRUE(QFile::rename(file + QStringLiteral(".new"), file));
                left = theirs;
                break;
            case Outside::WrittenInPlace: {
                struct stat before = {};
                ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
                left = ReadAll(file);
                left[left.size() / 2] = char(left[left.size() / 2] ^ 0x55);
                QFile inPlace(file);
                ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
                ASSERT_EQ(inPlace.write(left), left.size());
                inPlace.close();
                const struct timespec times[2] = {before.st_atim, before.st_mtim};
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
                break;
            }
            case Outside::CutToHalf:
                left = ReadAll(file);
                left.truncate(left.size() / 2);
                ASSERT_TRUE(QFile::resize(file, left.size()));
                break;
            }
            const QString target = path(QStringLiteral("另存%1.kpj").arg(n));
            // Whatever the Save As would ask or tell beyond the name is a failure.
            {
                ScriptedPrompt prompt;
                prompt.answerFile(target);
                main->FileSaveAsActionExecute();
            }
            ASSERT_EQ(project->GetFileName(), target);
            EXPECT_FALSE(project->IsModified());
            expectWhole(target);
            EXPECT_EQ(ReadAll(file), left);
            ASSERT_EQ(project->Close(), 1);
            ProjectFile* again = openProject(target);
            ASSERT_NE(again, nullptr) << lastError.toStdString();
            EXPECT_EQ(rows(*again).size(), 2);
            EXPECT_EQ(ReadAll(again->GetWorkDir() + QStringLiteral("W1.cll")), "sheet");
            ASSERT_EQ(again->Close(), 1);
        }
    }
}

// Another program's file renamed over the project file or written over it in place while the
// project opens: while the file is unpacked the opening stops and says so; once it is open the
// working copy is not made of the other file and crash recovery goes off with a word. Either
// way no save writes over the other program's file.
TEST_F(ProjectCarriedEntriesTest, AFileReplacedWhileTheProjectOpensIsNeverTakenForIt)
{
    const QString other = otherProgramsFile();
    ASSERT_FALSE(other.isEmpty());
    const QByteArray theirs = ReadAll(other);
    int n = 0;
    for (const bool whileUnpacking : {true, false}) {
        for (const bool renamed : {true, false}) {
            SCOPED_TRACE(std::string(whileUnpacking ? "unpacking" : "opened") +
                         (renamed ? " renamed over" : " written over"));
            const QString file = path(QStringLiteral("打开中%1.kpj").arg(++n));
            ProjectFile* first = openWithCarried(file);
            ASSERT_NE(first, nullptr) << lastError.toStdString();
            ASSERT_EQ(first->Save(false), 1);
            ASSERT_EQ(first->Close(), 1);
            const auto replace = [&] {
                if (renamed) {
                    ASSERT_TRUE(QFile::copy(other, file + QStringLiteral(".new")));
                    ASSERT_EQ(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                                       QFile::encodeName(file).constData()),
                              0);
                } else {
                    QFile inPlace(file);
                    ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    ASSERT_EQ(inPlace.write(theirs), theirs.size());
                }
            };
            OpeningHost host(main->controller.get(), !whileUnpacking, replace);
            ProjectFile* project = nullptr;
            {
                ScriptedPrompt prompt;
                QString told;
                if (whileUnpacking)
                    answerMessage(prompt, told);
                project = openProject(file);
                if (whileUnpacking) {
                    EXPECT_EQ(project, nullptr);
                    EXPECT_TRUE(told.contains(QStringLiteral("在打开时被其他程序或用户修改")))
                        << told.toStdString();
                }
            }
            EXPECT_EQ(ReadAll(file), theirs);
            if (whileUnpacking)
                continue;
            ASSERT_NE(project, nullptr) << lastError.toStdString();
            {
                ScriptedPrompt prompt;
                QString told;
                QString detail;
                answerMessage(prompt, told, detail);
                EXPECT_TRUE(project->GetWorkingCopy().isEmpty());
                EXPECT_TRUE(detail.contains(QStringLiteral("在打开之后已被其他程序或用户修改")))
                    << detail.toStdString();
            }
            project->SetModified(true);
            {
                ScriptedPrompt prompt;
                prompt.pressButton(QStringLiteral("否(&N)"));
                EXPECT_EQ(project->Save(false), 0);
            }
            EXPECT_EQ(ReadAll(file), theirs);
            project->SetModified(false);
            ASSERT_EQ(project->Close(), 1);
        }
    }
}

} // namespace
