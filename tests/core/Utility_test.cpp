/*
 * Tests the helpers of core/Utility: the program and temporary folders, random letters drawn from
 * RandomSource, text checks, recursive folder deletion, the input query box and enabling a tool
 * bar. touch makes a one-byte file together with its parent folders. Dialogs are answered by
 * ScriptedPrompt, whose onDialog callback receives the dialog, checks or types into it and clicks
 * a button by its caption.
 */
#include "core/RandomSource.h"
#include "core/TformInputQuery.h"
#include "core/Utility.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// ASSERT_TRUE in this void helper returns only from the helper when the open fails.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(Utility, AppDirIsTheProgramFolder)
{
    // GetAppDir ends with a '/', so file names can be appended to it directly.
    EXPECT_EQ(GetAppDir(), TestEnvironment::programDir() + QLatin1Char('/'));
}

TEST(Utility, RandomLettersComeFromOneGenerator)
{
    // A length of zero gives an empty string.
    EXPECT_EQ(RandomLetters(0), QString());
    const QString eight = RandomLetters(8);
    ASSERT_EQ(eight.size(), 8);
    for (const QChar c : eight)
        EXPECT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) << eight.toStdString();
    // Calls in quick succession differ; a fixed seed repeats the sequence.
    RandomSource::seed(7);
    const QString first = RandomLetters(8);
    const QString second = RandomLetters(8);
    EXPECT_NE(first, second);
    // Seeding again with 7 restarts the sequence, so the next eight letters equal first.
    RandomSource::seed(7);
    EXPECT_EQ(RandomLetters(8), first);
}

TEST(Utility, RemoveLineBreaks)
{
    // Spaces and tabs are removed as well as CR and LF, anywhere in the text: " a\r\nb c d" gives
    // "abcd".
    EXPECT_EQ(RemoveLineBreaks(QStringLiteral(" a\r\nb c d")), QStringLiteral("abcd"));
    EXPECT_EQ(RemoveLineBreaks(QStringLiteral("\t工程 名称\n")), QStringLiteral("工程名称"));
    EXPECT_EQ(RemoveLineBreaks(QStringLiteral("  ")), QString());
}

TEST(Utility, IsNumericAndIsInteger)
{
    // A minus is accepted only in front and at most one dot anywhere, so a lone "-" or "." counts
    // as numeric. An empty string, a trailing space and an exponent do not.
    const std::pair<const char*, bool> numeric[] = {{"", false},    {"-", true},      {".", true},
                                                    {"--1", false}, {"1-", false},    {"1.5", true},
                                                    {"-0.5", true}, {"1.2.3", false}, {"1 ", false},
                                                    {"abc", false}, {"1e2", false}};
    for (const auto& [text, expected] : numeric)
        EXPECT_EQ(IsNumeric(QString::fromUtf8(text)), expected) << text;

    // The full 32-bit range is accepted, and 2147483648 overflows to false. "$1F" is read as
    // hexadecimal; a leading space or plus is allowed but a trailing space is not.
    const std::pair<const char*, bool> integer[] = {
        {"123", true},  {"-2147483648", true}, {"2147483647", true}, {"2147483648", false},
        {"1.5", false}, {"", false},           {"$1F", true},        {" 12", true},
        {"12 ", false}, {"-", false},          {"+5", true},         {"x1", false}};
    for (const auto& [text, expected] : integer)
        EXPECT_EQ(IsInteger(QString::fromUtf8(text)), expected) << text;
}

TEST(Utility, DeleteDirTreeRemovesNestedFolders)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("work"));
    touch(root + QStringLiteral("/a.cll"));
    touch(root + QStringLiteral("/sub/b.cll"));
    touch(root + QStringLiteral("/sub/deeper/.hidden"));
    // A trailing slash is accepted, and hidden files in nested folders are deleted too.
    EXPECT_TRUE(DeleteDirTree(root + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(root));
    // A folder that no longer exists gives false.
    EXPECT_FALSE(DeleteDirTree(root));
}

TEST(Utility, DeleteDirTreeRefusesDangerousPathsAndNeverFollowsLinks)
{
    // Empty, blank, relative, root and ".." paths are refused, whichever separator they use.
    EXPECT_FALSE(DeleteDirTree(QString()));
    EXPECT_FALSE(DeleteDirTree(QStringLiteral("   ")));
    EXPECT_FALSE(DeleteDirTree(QStringLiteral("project\\ABCDEFG\\")));
    EXPECT_FALSE(DeleteDirTree(QStringLiteral("/")));
    EXPECT_FALSE(DeleteDirTree(QStringLiteral("\\")));
    EXPECT_FALSE(DeleteDirTree(QStringLiteral("/tmp/../")));

    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    touch(outside + QStringLiteral("/keep.txt"));
    const QString work = dir.filePath(QStringLiteral("work"));
    touch(work + QStringLiteral("/a.cll"));
    // A link inside the tree points outside it, and another link sits at the top.
    ASSERT_TRUE(QFile::link(outside, work + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(outside, dir.filePath(QStringLiteral("toplink"))));

    EXPECT_FALSE(DeleteDirTree(dir.filePath(QStringLiteral("toplink"))));
    EXPECT_TRUE(DeleteDirTree(work));
    EXPECT_FALSE(QFileInfo::exists(work));
    // keep.txt survives, so the link inside work was removed without its target being entered.
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
}

TEST(Utility, TemporaryFilesAreMadeInAPrivateFolder)
{
    const QString temp = GetTempDir();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(temp.endsWith(QLatin1Char('/')));
    // A second call returns the same folder.
    EXPECT_EQ(GetTempDir(), temp);
    const QFileInfo info(temp);
    EXPECT_TRUE(info.isDir());
    // No group or other permission bits are set on the folder.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());

    const QString first = MakeTempFileName(QStringLiteral("cll"));
    const QString second = MakeTempFileName(QStringLiteral("cll"));
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        EXPECT_TRUE(name.startsWith(temp));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".cll")));
        EXPECT_TRUE(QFileInfo(name).isFile()); // made at once, not only named
    }
    // An empty extension gives a file name without a dot.
    EXPECT_FALSE(QFileInfo(MakeTempFileName(QString())).fileName().contains(QLatin1Char('.')));
}

TEST(Utility, InputQueryBox)
{
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TformInputQuery&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("工作表名称"));
        EXPECT_EQ(form.lblprompt->text(), QStringLiteral("请输入工作表的名称"));
        EXPECT_EQ(form.edtInputString->text(), QStringLiteral("原名"));
        form.edtInputString->clear();
        QTest::keyClicks(form.edtInputString, QStringLiteral("new name"));
        return ScriptedPrompt::click(form, QStringLiteral("确定(&O)"));
    });
    QString text = QStringLiteral("原名");
    // OK returns true and passes back the typed text.
    EXPECT_TRUE(
        InputQueryBox(QStringLiteral("工作表名称"), QStringLiteral("请输入工作表的名称"), text));
    EXPECT_EQ(text, QStringLiteral("new name"));

    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TformInputQuery&>(dialog);
        QTest::keyClicks(form.edtInputString, QStringLiteral("changed"));
        return ScriptedPrompt::click(form, QStringLiteral("取消(&C)"));
    });
    // Cancel returns false and leaves text as it was, even though the field was changed.
    EXPECT_FALSE(InputQueryBox(QStringLiteral("c"), QStringLiteral("p"), text));
    EXPECT_EQ(text, QStringLiteral("new name"));
}

TEST(Utility, EnableToolBarReachesNestedControls)
{
    // A null tool bar is accepted.
    EnableToolBar(nullptr, false);
    QToolBar bar;
    auto* button = new QToolButton(&bar);
    bar.addWidget(button);
    auto* panel = new QWidget;
    auto* inner = new QPushButton(panel);
    bar.addWidget(panel);
    // A button of the bar runs its action only while the action is enabled too.
    QAction* action = bar.addAction(QStringLiteral("粗体"));
    int runs = 0;
    QObject::connect(action, &QAction::triggered, [&runs] { ++runs; });
    // Disabling reaches the button inside the nested panel and the bar's actions, while the bar
    // itself stays enabled.
    EnableToolBar(&bar, false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(bar.isEnabled());
    EnableToolBar(&bar, true);
    EXPECT_TRUE(inner->isEnabled());
    bar.show();
    // After re-enabling, a click on the action's button runs it once, which shows the action was
    // enabled again.
    QTest::mouseClick(bar.widgetForAction(action), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

} // namespace
