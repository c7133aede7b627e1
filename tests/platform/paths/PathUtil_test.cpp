#include "platform/paths/PathUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PathUtil, JoinsAndConvertsSeparators)
{
    EXPECT_EQ(PathUtil::join(QStringLiteral("/a/b"), QStringLiteral("c\\d.cll")),
              QStringLiteral("/a/b/c/d.cll"));
    EXPECT_EQ(PathUtil::join(QStringLiteral("/a/b/"), QStringLiteral("\\c")),
              QStringLiteral("/a/b/c"));
    EXPECT_EQ(PathUtil::join(QString(), QStringLiteral("x")), QStringLiteral("x"));
}

TEST(PathUtil, FindsFilesWithoutRegardToCase)
{
    QTemporaryDir dir;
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
    const Case cases[] = {{"a.cll", true}, {"工作表.cll", true}, {"", false},     {".", false},
                          {"..", false},   {"../x", false},      {"a\\b", false}, {"/abs", false},
                          {"c:x", false},  {"a\nb", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PathUtil::isPlainName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

TEST(PathUtil, ProgramDirFollowsEnvironment)
{
    EXPECT_EQ(PathUtil::programDir(),
              QDir(qEnvironmentVariable("TOLVANE_HOME")).absolutePath() + QStringLiteral("/"));
}
