/*
 * Checks that FileRequest turns a pipe-separated filter into Qt's name-filter form. It also checks
 * that a ScriptedPrompt is Prompt::current() only while it is alive, answers file requests in the
 * order they were queued, and records each request.
 */
#include "core/Prompt.h"
#include "support/ScriptedPrompt.h"

namespace {

TEST(Prompt, FiltersAreGivenInTheSystemsForm)
{
    FileRequest request;
    request.filter = QStringLiteral("资料管理工程文件(*.kpj)|*.kpj|所有文件(*.*)|*.*");
    // Pairs are joined with ";;", "*.*" becomes "*", and ";" between patterns becomes a space.
    EXPECT_EQ(request.nameFilters(), QStringLiteral("资料管理工程文件(*.kpj);;所有文件(*)"));
    request.filter = QStringLiteral("图片|*.bmp;*.jpg");
    EXPECT_EQ(request.nameFilters(), QStringLiteral("图片(*.bmp *.jpg)"));
}

TEST(Prompt, ScriptedAnswersReplaceTheDialogsWhileInstalled)
{
    Prompt& dialogs = Prompt::current();
    {
        ScriptedPrompt prompt;
        EXPECT_EQ(&Prompt::current(), &prompt);
        prompt.answerFile(QStringLiteral("/data/a.kpj"));
        prompt.answerFile(QString());
        FileRequest request;
        request.title = QStringLiteral("选择要打开的工程文件");
        EXPECT_EQ(Prompt::current().openFileName(request), QStringLiteral("/data/a.kpj"));
        EXPECT_EQ(Prompt::current().saveFileName(request), QString());
        ASSERT_EQ(prompt.fileRequests.size(), 2);
        EXPECT_EQ(prompt.fileRequests.first().title, request.title);
    }
    EXPECT_EQ(&Prompt::current(), &dialogs);
}

} // namespace
