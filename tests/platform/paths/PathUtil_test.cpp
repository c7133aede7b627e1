/*
 * Checks PathUtil's path helpers against literal expectations: joining with separator conversion,
 * case-blind lookup in a folder, telling plain single names from others, the program folder taken
 * from TOLVANE_HOME, and resolving links to one real path. Tests that touch the disk build their
 * trees inside a QTemporaryDir, which is removed when the test ends.
 */
#include "platform/paths/PathUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PathUtil, JoinsAndConvertsSeparators)
{
    EXPECT_EQ(PathUtil::join(QStringLiteral("/a/b"), QStringLiteral("c\\d.cll")),
              QStringLiteral("/a/b/c/d.cll"));
    // A trailing slash on the base and a leading backslash on the part still give one separator,
    // not two.
    EXPECT_EQ(PathUtil::join(QStringLiteral("/a/b/"), QStringLiteral("\\c")),
              QStringLiteral("/a/b/c"));
    // With an empty base the part comes back as it was, with no leading slash added.
    EXPECT_EQ(PathUtil::join(QString(), QStringLiteral("x")), QStringLiteral("x"));
}

TEST(PathUtil, FindsFilesWithoutRegardToCase)
{
    QTemporaryDir dir;
    // Opening for writing creates the file empty; the temporary QFile closes it at the end of the
    // statement.
    QFile(dir.filePath(QStringLiteral("tolvane.db"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(PathUtil::findCaseInsensitive(dir.path(), QStringLiteral("tolvane.DB")),
              dir.filePath(QStringLiteral("tolvane.db")));
    EXPECT_TRUE(PathUtil::findCaseInsensitive(dir.path(), QStringLiteral("none.DB")).isEmpty());
}

TEST(PathUtil, PlainNames)
{
    struct Case
    {
        const char* name;
        bool plain;
    };
    // Only the ordinary and the non-Latin name are plain; empty, dot names, either kind of
    // separator, a drive-style colon and a newline are all refused.
    const Case cases[] = {{"a.cll", true}, {"工作表.cll", true}, {"", false},     {".", false},
                          {"..", false},   {"../x", false},      {"a\\b", false}, {"/abs", false},
                          {"c:x", false},  {"a\nb", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PathUtil::isPlainName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

TEST(PathUtil, ProgramDirFollowsEnvironment)
{
    // When TOLVANE_HOME is unset, QDir of an empty string means the current folder, so the
    // expectation becomes that folder's absolute path plus a slash.
    EXPECT_EQ(PathUtil::programDir(),
              QDir(qEnvironmentVariable("TOLVANE_HOME")).absolutePath() + QStringLiteral("/"));
}

// One real file has one real name, whatever links lead to it; a link to a file not made
// yet names the file it will make.
TEST(PathUtil, RealPathFollowsEveryLink)
{
    QTemporaryDir dir;
    // The canonical path is the base because the temporary folder may itself lie behind a link,
    // which realPath would resolve and the expected strings would not.
    const QString real = QDir(dir.path()).canonicalPath();
    QDir(real).mkpath(QStringLiteral("shared"));
    QFile(real + QStringLiteral("/shared/real.kpj")).open(QIODevice::WriteOnly);
    QFile::link(real + QStringLiteral("/shared"), real + QStringLiteral("/folder-link"));
    QFile::link(QStringLiteral("shared/real.kpj"), real + QStringLiteral("/link.kpj"));
    QFile::link(QStringLiteral("link.kpj"), real + QStringLiteral("/chain.kpj"));
    QFile::link(QStringLiteral("shared/new.kpj"), real + QStringLiteral("/dangling.kpj"));
    QFile::link(QStringLiteral("loop-b"), real + QStringLiteral("/loop-a"));
    QFile::link(QStringLiteral("loop-a"), real + QStringLiteral("/loop-b"));
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/shared/real.kpj", "/shared/real.kpj"},
        {"/link.kpj", "/shared/real.kpj"},
        {"/chain.kpj", "/shared/real.kpj"},
        {"/folder-link/real.kpj", "/shared/real.kpj"},
        {"/dangling.kpj", "/shared/new.kpj"},
        {"/folder-link/none.kpj", "/shared/none.kpj"},
        {"/shared/../shared/real.kpj", "/shared/real.kpj"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtil::realPath(real + QLatin1String(c.path)),
                  real + QLatin1String(c.expected))
            << c.path;
    // A loop ends; it names a file of the folder.
    EXPECT_TRUE(PathUtil::realPath(real + QStringLiteral("/loop-a")).startsWith(real));
}
