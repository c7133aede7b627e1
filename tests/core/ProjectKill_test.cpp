// A child process saves a project of a hundred worksheets over and over and is killed at a
// random moment; whatever the moment, the project file holds one complete save, and the
// recovery at the next start never brings back older content than the file.
#include "app/mainwindow/TformRecoveryProject.h"
#include "archive/TFlexCompress.h"
#include "core/NodeTableFields.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/RecoveryEntry.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "platform/settings/RegistryStore.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "support/ScriptedPrompt.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int killedSheetCount = 100;
constexpr int trials = 50;
// Children killed at once: a group, a test of its own that ctest runs beside the others.
constexpr int parallel = 5;
constexpr unsigned seed = 20261212;
const char killChildVariable[] = "TOLVANE_KILL_CHILD";

QByteArray sheetBytes(int version, int sheet)
{
    QByteArray bytes =
        "version=" + QByteArray::number(version) + ";sheet=" + QByteArray::number(sheet) + ";";
    while (bytes.size() < 1500)
        bytes += "cell;" + QByteArray::number((bytes.size() * 7919 + sheet) % 1000) + ";";
    return bytes;
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The version of each worksheet in an archive; empty when the archive cannot be read.
std::map<int, int> versions(const QString& archivePath)
{
    std::map<int, int> out;
    static const QRegularExpression pattern(QStringLiteral("^version=(\\d+);sheet=(\\d+);"));
    try {
        TFlexCompress archive;
        archive.FileName = archivePath.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        for (int i = 0; i < killedSheetCount; ++i) {
            std::ostringstream data;
            archive.ExtractToStream("W" + std::to_string(i) + ".cll", data);
            const auto match = pattern.match(QString::fromStdString(data.str()));
            if (!match.hasMatch() || match.captured(2).toInt() != i)
                return {};
            out[i] = match.captured(1).toInt();
        }
        archive.CloseArchive();
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

// Answers every question with Yes (or OK) and every save dialog with one file name.
class YesPrompt : public Prompt
{
public:
    explicit YesPrompt(QString other) : other(std::move(other)), previous(Prompt::install(this)) {}
    ~YesPrompt() override { Prompt::install(previous); }
    int exec(QDialog& dialog) override
    {
        dialog.show();
        for (const QString& text : {QStringLiteral("是(&Y)"), QStringLiteral("确定(&O)")}) {
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
                if (button->text() == text && button->isVisible()) {
                    button->click();
                    dialog.hide();
                    return dialog.result();
                }
            }
        }
        dialog.hide();
        return QDialog::Rejected;
    }
    QString openFileName(const FileRequest&) override { return {}; }
    QStringList openFileNames(const FileRequest&) override { return {}; }
    QString saveFileName(const FileRequest&) override
    {
        ++namesAsked;
        return other;
    }
    QString existingDirectory(const FileRequest&) override { return {}; }
    std::optional<QColor> color(const QColor&, QWidget*, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<FontChoice> font(const FontChoice&, QWidget*, const QString&) override
    {
        return std::nullopt;
    }
    bool choosePrinter(QPrinter&, QWidget*) override { return false; }

    QString other;
    int namesAsked = 0;

private:
    Prompt* previous;
};

// The groups' tests have the first trial of the group as parameter.
class ProjectKillTest : public ::testing::TestWithParam<int>
{
protected:
    // A trial's own program folder, settings, temporary folder and project folder.
    struct Trial
    {
        QString root;
        QString home() const { return root + QStringLiteral("/home"); }
        QString config() const { return root + QStringLiteral("/config"); }
        QString temp() const { return root + QStringLiteral("/tmp"); }
        QString projects() const { return root + QStringLiteral("/projects"); }
        QString target() const { return projects() + QStringLiteral("/site.kpj"); }
    };

    void useTrial(const Trial& trial)
    {
        qputenv("TOLVANE_HOME", trial.home().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", trial.config().toLocal8Bit());
        qputenv("TMPDIR", trial.temp().toLocal8Bit());
    }

    static void makeTemplate()
    {
        const QString lib = GetAppDir() + templateLibDir;
        QDir().mkpath(lib);
        if (Table::Exists(lib, projectTableTemplateName))
            return;
        Table::CreateTable(lib, projectTableTemplateName, NodeTableFields(),
                           {{QString(), {QStringLiteral("Pt")}, true, true}});
    }

    // The project every trial starts from: a hundred worksheets at version 0.
    void makeProject(const QString& target)
    {
        makeTemplate();
        auto project = std::make_unique<ProjectFile>(nullptr, nullptr);
        ASSERT_EQ(project->CreateNew(), 1);
        Table& table = *project->table;
        table.Open();
        for (int i = 0; i < killedSheetCount; ++i) {
            table.Append();
            table.FieldByName(QStringLiteral("Pt")).SetFloat(i + 1);
            table.FieldByName(QStringLiteral("Fpt")).SetFloat(0);
            table.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("表%1").arg(i));
            table.FieldByName(QStringLiteral("FileName")).SetString(QStringLiteral("W%1").arg(i));
            table.FieldByName(QStringLiteral("Type")).SetInteger(0);
            table.Post();
            ASSERT_TRUE(writeAll(project->GetWorkDir() + QStringLiteral("W%1.cll").arg(i),
                                 sheetBytes(0, i)));
        }
        ScriptedPrompt prompt;
        prompt.answerFile(target);
        ASSERT_EQ(project->Save(false), 1);
        ASSERT_EQ(project->Close(), 1);
    }

    pid_t startChild(const Trial& trial, int delayUs)
    {
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(killChildVariable), trial.target());
        env.insert(QStringLiteral("KILL_DELAY_US"), QString::number(delayUs));
        env.insert(QStringLiteral("KILL_HOME"), trial.home());
        env.insert(QStringLiteral("KILL_CONFIG"), trial.config());
        env.insert(QStringLiteral("TMPDIR"), trial.temp());
        return StartTestChild(QStringLiteral("ProjectKillTest.ChildSavesUntilKilled"), env);
    }

    // Whether the child ended by a signal (the kill), not by returning.
    static bool waitKilled(pid_t pid)
    {
        int status = 0;
        pid_t ended;
        do
            ended = ::waitpid(pid, &status, 0);
        while (ended < 0 && errno == EINTR);
        return ended == pid && WIFSIGNALED(status);
    }

    // After the kill: the file is one complete save, the working copy no older, and the
    // recovery window's restore leaves nothing older than the file.
    // Returns the version of the project file after the kill.
    int check(const Trial& trial, int number)
    {
        SCOPED_TRACE("trial " + std::to_string(number));
        useTrial(trial);
        const std::map<int, int> before = versions(trial.target());
        EXPECT_EQ(before.size(), size_t(killedSheetCount)) << "the project file does not open";
        if (before.size() != size_t(killedSheetCount))
            return -1;
        const int fileVersion = before.begin()->second;
        for (const auto& [sheet, version] : before)
            EXPECT_EQ(version, fileVersion) << "sheet " << sheet << " is of another save";
        const QByteArray fileBytes = [&] {
            QFile file(trial.target());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        // The crash copy is never older than the file.
        for (const QString& key : RecoveryEntry::Keys()) {
            const std::optional<RecoveryEntry> entry = RecoveryEntry::Load(key);
            if (!entry || !QFileInfo::exists(entry->copyName))
                continue;
            const std::map<int, int> copy = versions(entry->copyName);
            EXPECT_EQ(copy.size(), size_t(killedSheetCount));
            for (const auto& [sheet, version] : copy)
                EXPECT_GE(version, before.at(sheet)) << "the crash copy is older than the file";
        }
        const auto leftovers = [](const QString& folder, const QString& pattern) {
            return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot);
        };
        const QString other = trial.projects() + QStringLiteral("/other.kpj");
        bool restored = false;
        {
            YesPrompt prompt(other);
            TformRecoveryProject window;
            bool opened = false;
            window.openProject = [&](const QString&) { return opened = true; };
            if (window.strgridProjects->rowCount() > 0) {
                restored = true;
                window.strgridProjects->selectRow(0);
                QTest::mouseClick(window.OKBtn, Qt::LeftButton);
            }
        }
        // The restore that settled the dead run's entry took the run's work folder along.
        if (restored && RecoveryEntry::Keys().isEmpty()) {
            EXPECT_EQ(leftovers(trial.temp(), QStringLiteral("tolvane-*")), QStringList());
        }
        const std::map<int, int> after = versions(trial.target());
        EXPECT_EQ(after.size(), size_t(killedSheetCount));
        for (const auto& [sheet, version] : after)
            EXPECT_GE(version, before.at(sheet)) << "recovery brought back an older sheet";
        if (QFileInfo::exists(other)) {
            // Restored beside it: the file itself stays as it was.
            QFile file(trial.target());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), fileBytes);
        }

        // The next start, then opening the project, clear what the dead run left.
        ProjectFile::RemoveDeadLeftovers();
        {
            ScriptedPrompt prompt;
            ProjectFile project(nullptr, nullptr);
            project.SetFileName(trial.target());
            EXPECT_EQ(project.Open(), 1);
            EXPECT_EQ(project.Close(), 1);
        }
        EXPECT_EQ(leftovers(trial.projects(), QStringLiteral(".tolvane-*")), QStringList());
        EXPECT_EQ(leftovers(trial.projects(), QStringLiteral(".~lock*")), QStringList());
        EXPECT_EQ(
            leftovers(trial.home() + QStringLiteral("/project"), QStringLiteral(".tolvane-*")),
            QStringList());
        EXPECT_EQ(leftovers(trial.temp(), QStringLiteral("tolvane-*")), QStringList());
        // The archive engine's tail copies, beside the project and the working copies.
        EXPECT_EQ(leftovers(trial.projects(), QStringLiteral("FC*")), QStringList());
        EXPECT_EQ(leftovers(trial.home() + QStringLiteral("/project"), QStringLiteral("FC*")),
                  QStringList());
        // Every working copy left is one a recovery entry offers.
        const QStringList offered = RecoveryEntry::WorkingCopies();
        for (const QString& copy :
             leftovers(trial.home() + QStringLiteral("/project"), QStringLiteral("~*.kpt")))
            EXPECT_TRUE(offered.contains(trial.home() + QStringLiteral("/project/") + copy))
                << copy.toStdString();
        return fileVersion;
    }

    // Makes the project, copies it for each trial of the group from first, starts the children
    // of the group at once, and checks each trial after the kills; the versions of the project
    // files.
    std::set<int> runGroup(int first)
    {
        const QString original = dir.filePath(QStringLiteral("site.kpj"));
        makeProject(original);
        std::mt19937 random(seed);
        // Microseconds of the child's CPU time after opening: a save of the hundred
        // worksheets takes about half a second of it.
        std::uniform_int_distribution<int> delay(0, 800000);
        std::vector<int> delays;
        for (int t = 0; t < trials; ++t)
            delays.push_back(delay(random));
        const int end = std::min(trials, first + parallel);
        std::vector<Trial> group;
        std::set<int> saved;
        for (int t = first; t < end; ++t) {
            Trial trial{dir.filePath(QStringLiteral("t%1").arg(t))};
            for (const QString& folder :
                 {trial.home(), trial.config(), trial.temp(), trial.projects()})
                QDir().mkpath(folder);
            EXPECT_TRUE(QFile::copy(original, trial.target()));
            group.push_back(trial);
        }
        std::vector<pid_t> children;
        for (int t = first; t < end; ++t) {
            const pid_t child = startChild(group[size_t(t - first)], delays[size_t(t)]);
            EXPECT_GT(child, 0);
            if (child > 0)
                children.push_back(child);
        }
        for (const pid_t child : children)
            EXPECT_TRUE(waitKilled(child));
        for (int t = first; t < end; ++t)
            saved.insert(check(group[size_t(t - first)], t));
        return saved;
    }

    // Where the group from first leaves the versions its project files ended at, for the
    // test of all trials (ctest runs it after the groups: tests/core/ProjectKillGroups.cmake).
    static QString savedFile(int first)
    {
        return TestEnvironment::outputDir() + QStringLiteral("/kill-trials/from%1").arg(first);
    }

    QTemporaryDir dir;
};

// Not a test of its own: the process the kill test starts and kills.
TEST_F(ProjectKillTest, ChildSavesUntilKilled)
{
    const QString target = qEnvironmentVariable(killChildVariable);
    if (target.isEmpty())
        GTEST_SKIP() << "run by SavesKilledAtRandomMomentsLoseNothing";
    qputenv("TOLVANE_HOME", qgetenv("KILL_HOME"));
    qputenv("XDG_CONFIG_HOME", qgetenv("KILL_CONFIG"));
    ProjectFile project(nullptr, nullptr);
    project.SetFileName(target);
    ASSERT_EQ(project.Open(), 1);
    // The kill comes after this much of the process's own CPU time, so where it falls in
    // the saves does not depend on the load of the machine.
    const long delay = qEnvironmentVariableIntValue("KILL_DELAY_US");
    timer_t timer;
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGKILL;
    ASSERT_EQ(::timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer), 0);
    itimerspec when = {};
    timespec now = {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    const long long at = (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000 + delay + 1;
    when.it_value.tv_sec = time_t(at / 1000000);
    when.it_value.tv_nsec = long(at % 1000000) * 1000;
    ASSERT_EQ(::timer_settime(timer, TIMER_ABSTIME, &when, nullptr), 0);
    // Full saves write version 2v to every worksheet; a worksheet saved on its own in
    // between gets 2v+1, so every worksheet only ever grows.
    for (int v = 1;; ++v) {
        for (int i = 0; i < killedSheetCount; ++i)
            writeAll(project.GetWorkDir() + QStringLiteral("W%1.cll").arg(i), sheetBytes(2 * v, i));
        project.SetModified(true);
        project.Save(v % 3 == 0);
        const QString single =
            project.GetWorkDir() + QStringLiteral("W%1.cll").arg(v % killedSheetCount);
        writeAll(single, sheetBytes(2 * v + 1, v % killedSheetCount));
        project.WorksheetSaved(single);
    }
}

TEST_P(ProjectKillTest, SavesKilledAtRandomMomentsLoseNothing)
{
    if (!qEnvironmentVariableIsEmpty(killChildVariable))
        GTEST_SKIP();
    const QString saved = savedFile(GetParam());
    QFile::remove(saved);
    ASSERT_TRUE(dir.isValid());
    const QByteArray home = qgetenv("TOLVANE_HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const QByteArray temp = qgetenv("TMPDIR");
    const std::set<int> versions = runGroup(GetParam());
    qputenv("TOLVANE_HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("TMPDIR", temp);
    QDir().mkpath(QFileInfo(saved).path());
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const int version : versions)
        file.write(QByteArray::number(version) + '\n');
}

INSTANTIATE_TEST_SUITE_P(Trials, ProjectKillTest, testing::Range(0, trials, parallel),
                         [](const testing::TestParamInfo<int>& info) {
                             return "From" + std::to_string(info.param);
                         });

// After the groups: across all trials, the kills fell at different points of the saves, not
// all before the first.
TEST_F(ProjectKillTest, TheKillsFellAtDifferentPointsOfTheSaves)
{
    if (!qEnvironmentVariableIsEmpty(killChildVariable))
        GTEST_SKIP();
    std::set<int> saved;
    for (int first = 0; first < trials; first += parallel) {
        QFile file(savedFile(first));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly))
            << "no versions from the group of trial " << first << ", which ctest runs first";
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                saved.insert(line.toInt());
    }
    EXPECT_GE(saved.size(), 2u);
}

} // namespace
