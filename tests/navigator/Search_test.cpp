/*
 * Exercises the navigator's search panel end to end. The fixture opens a project with five
 * worksheets under node 31, one of them deleted and one holding a formula, and switches on showing
 * deleted documents. The search helper fills in the condition, operator, value and template
 * checkbox, starts the search and returns the titles in the result tree. The tests cover title and
 * content matching, the refusal messages for missing input or no open project, and what clicking a
 * hit does once its node or project is gone.
 */
#include "NavigatorFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>

namespace {

class SearchTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        project = newProject(7);
        ASSERT_NE(project, nullptr);
        addWorksheet(*project, 31.1, 31, QStringLiteral("钢筋原材料检验"),
                     {QStringLiteral("直径 12"), QStringLiteral("合格")});
        addWorksheet(*project, 31.2, 31, QStringLiteral("原材料钢筋"),
                     {QStringLiteral("合格"), QStringLiteral("x"), QStringLiteral("不合格")});
        addWorksheet(*project, 31.3, 31, QStringLiteral("钢筋"), {QStringLiteral("直径")});
        addWorksheet(*project, 31.4, 31, QStringLiteral("旧钢筋"), {QStringLiteral("合格")}, true);
        addWorksheet(*project, 31.5, 31, QStringLiteral("公式表"), {QStringLiteral("=6*7")});
        // Deleted documents are shown so that the deleted worksheet is in the tree. The flag
        // outlives the test, which is why TearDown switches it off again.
        showDeletedDocs = true;
        content->btnShowTreeToggleClick();
    }

    void TearDown() override
    {
        showDeletedDocs = false;
        NavigatorTest::TearDown();
    }

    // As the tests use them, condition 0 searches titles and 1 searches cell content, and oper 0
    // means equals while 1 means contains. worksheetsOnly drives the not-include-template
    // checkbox.
    QStringList search(int condition, int oper, const QString& value, bool worksheetsOnly = true)
    {
        // Each call starts with btnSearch, because a finished search hides the input panel, as the
        // title test checks.
        QTest::mouseClick(content->btnSearch, Qt::LeftButton);
        content->cbbSearchCondition->setCurrentIndex(condition);
        content->cbbSearchOper->setCurrentIndex(oper);
        content->edtSearchValue->setText(value);
        content->chkNotIncludeTemplate->setChecked(worksheetsOnly);
        QTest::mouseClick(content->btnStartSearch, Qt::LeftButton);
        QStringList out;
        for (int i = 0; i < content->tvSearchResult->topLevelItemCount(); ++i)
            out << content->tvSearchResult->topLevelItem(i)->text(0);
        return out;
    }

    void clickHit(int index)
    {
        QTreeWidgetItem* hit = content->tvSearchResult->topLevelItem(index);
        ASSERT_NE(hit, nullptr);
        // Scrolling first gives the hit a valid on-screen rectangle, so the click lands on its
        // row.
        content->tvSearchResult->scrollToItem(hit);
        QTest::mouseClick(content->tvSearchResult->viewport(), Qt::LeftButton, {},
                          content->tvSearchResult->visualItemRect(hit).center());
    }

    ProjectFile* project = nullptr;
};

TEST_F(SearchTest, ByTitleEqualsAndContains)
{
    main->show();
    // A title search also lists the deleted 旧钢筋, in tree order, because deleted documents are
    // shown.
    EXPECT_EQ(search(0, 1, QStringLiteral("钢筋")),
              (QStringList{QStringLiteral("钢筋原材料检验"), QStringLiteral("原材料钢筋"),
                           QStringLiteral("钢筋"), QStringLiteral("旧钢筋")}));
    EXPECT_TRUE(content->pnlSearchResult->isVisible());
    EXPECT_FALSE(content->pnlSearch->isVisible());
    EXPECT_TRUE(content->btnSearchAgain->isEnabled());
    EXPECT_EQ(search(0, 0, QStringLiteral("钢筋")), QStringList{QStringLiteral("钢筋")});
    // Folders and template nodes count when not only worksheets are sought.
    EXPECT_EQ(search(0, 1, QStringLiteral("土建"), false), QStringList{QStringLiteral("土建")});
    // With worksheetsOnly ticked, the folder no longer counts, and the single row is the
    // no-results message.
    EXPECT_EQ(search(0, 1, QStringLiteral("土建")),
              QStringList{QStringLiteral("没有找到任何结果，请改变查找条件再试。")});
}

TEST_F(SearchTest, ByContentOneHitPerWorksheetSkippingDeletedWorksheets)
{
    // Operator 0 needs a cell equal to the value. 旧钢筋 also holds 合格 but is deleted, and content
    // search leaves it out.
    EXPECT_EQ(search(1, 0, QStringLiteral("合格")),
              (QStringList{QStringLiteral("钢筋原材料检验"), QStringLiteral("原材料钢筋")}));
    // 原材料钢筋 holds the text on two sheets and is listed once.
    EXPECT_EQ(search(1, 1, QStringLiteral("合格")),
              (QStringList{QStringLiteral("钢筋原材料检验"), QStringLiteral("原材料钢筋")}));
    // 钢筋原材料检验 matches through 直径 12 under contains, and 钢筋 matches its cell exactly.
    EXPECT_EQ(search(1, 1, QStringLiteral("直径")),
              (QStringList{QStringLiteral("钢筋原材料检验"), QStringLiteral("钢筋")}));
    // A formula is found by its value.
    EXPECT_EQ(search(1, 0, QStringLiteral("42")), QStringList{QStringLiteral("公式表")});
    // The formula's own text does not match under contains; only its computed value does.
    EXPECT_EQ(search(1, 1, QStringLiteral("6*7")),
              QStringList{QStringLiteral("没有找到任何结果，请改变查找条件再试。")});
    // Templates only when asked for.
    EXPECT_EQ(search(1, 1, QStringLiteral("模板钢筋")),
              QStringList{QStringLiteral("没有找到任何结果，请改变查找条件再试。")});
    EXPECT_EQ(search(1, 1, QStringLiteral("模板钢筋"), false),
              QStringList{QStringLiteral("钢筋原材料")});
}

TEST_F(SearchTest, MissingConditionsAndNoProjectAreRefused)
{
    ScriptedPrompt prompt;
    QString text;
    // Index -1 leaves no condition chosen, and an empty value below draws the same message.
    content->cbbSearchCondition->setCurrentIndex(-1);
    content->edtSearchValue->setText(QStringLiteral("x"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->btnStartSearchClick();
    EXPECT_EQ(text, QStringLiteral("请输入查找条件。"));
    content->cbbSearchCondition->setCurrentIndex(0);
    content->edtSearchValue->clear();
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->btnStartSearchClick();
    EXPECT_EQ(text, QStringLiteral("请输入查找条件。"));

    // The modified flag is cleared before Close must return 1. Flushing deferred deletes then
    // completes the teardown before the search is retried.
    project->SetModified(false);
    ASSERT_EQ(project->Close(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    content->edtSearchValue->setText(QStringLiteral("x"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->btnStartSearchClick();
    EXPECT_EQ(text, QStringLiteral("没有打开工程，请先打开或者创建工程后使用查找功能。"));
}

TEST_F(SearchTest, HitsSelectTheirNodeAndGoneNodesOrProjectsAreIgnored)
{
    main->show();
    ASSERT_EQ(search(0, 1, QStringLiteral("钢筋")).size(), 4);
    // Hit 2 is the third listed title, 钢筋, whose key is 31.3.
    clickHit(2);
    ASSERT_NE(tree()->currentItem(), nullptr);
    EXPECT_EQ(GetNodeRec(tree()->currentItem()).Pt, 31.3);

    // The node of a hit is gone: the click changes nothing.
    delete nodeByTitle(tree(), QStringLiteral("原材料钢筋"));
    // The stale hit stays in the list, and clicking it leaves the current item at 31.3.
    clickHit(1);
    EXPECT_EQ(GetNodeRec(tree()->currentItem()).Pt, 31.3);

    // A closed project takes its hits with it.
    project->SetModified(false);
    ASSERT_EQ(project->Close(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // processEvents lets the content panel react to the closed project, so its hits and pages are
    // cleared.
    QCoreApplication::processEvents();
    EXPECT_EQ(content->tvSearchResult->topLevelItemCount(), 0);
    EXPECT_EQ(content->PageCount(), 0);

    // The panels.
    QTest::mouseClick(content->btnSearchAgain, Qt::LeftButton);
    // Search again restores the input panel and disables itself. Closing the result then hides
    // both panels and disables the close button.
    EXPECT_TRUE(content->pnlSearch->isVisible());
    EXPECT_FALSE(content->btnSearchAgain->isEnabled());
    QTest::mouseClick(content->btnCloseSearchResult, Qt::LeftButton);
    EXPECT_FALSE(content->pnlSearch->isVisible());
    EXPECT_FALSE(content->pnlSearchResult->isVisible());
    EXPECT_FALSE(content->btnCloseSearchResult->isEnabled());
}

} // namespace
