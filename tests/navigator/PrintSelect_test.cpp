/*
 * Drives the print selection dialog against a small project. The fixture adds three worksheets
 * under two parents, one of them marked deleted, so FillTree's deleted flag can be tested both
 * ways. The first test checks which nodes appear, how a tick spreads through a subtree, and the
 * order in which CollectChecked returns keys. The second checks the copy count typed before OK:
 * each refused value raises a message box and leaves the dialog unaccepted.
 */
#include "NavigatorFixture.h"

#include "navigator/TformPrintSelect.h"
#include "navigator/TreeChecks.h"

namespace {

class PrintSelectTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        project = newProject(all3);
        ASSERT_NE(project, nullptr);
        addWorksheet(*project, 31.1, 31, QStringLiteral("A"), {QStringLiteral("a")});
        // The trailing true marks B as deleted, and the tree test relies on this.
        addWorksheet(*project, 31.2, 31, QStringLiteral("B"), {QStringLiteral("b")}, true);
        addWorksheet(*project, 32.1, 32, QStringLiteral("C"), {QStringLiteral("c")});
    }

    static QTreeWidgetItem* find(QTreeWidget* tree, const QString& title)
    {
        // value(0) yields nullptr when nothing matches, so absence can be checked by comparing
        // with nullptr.
        return tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }

    // Lists each record's Pt key as text rather than its title. For example, 31.1 becomes "31.1"
    // and 3 becomes "3".
    static QStringList titles(const std::vector<NodeRec>& recs)
    {
        QStringList out;
        for (const NodeRec& rec : recs)
            out << QString::number(rec.Pt);
        return out;
    }

    ProjectFile* project = nullptr;
};

TEST_F(PrintSelectTest, TicksFollowSubtreesAndCollectInItemOrder)
{
    TformPrintSelect dialog(content->ilTreeViewStatus);
    // The dialog is filled from root key 3 with deleted worksheets hidden. The later dialogs pass
    // true to show them.
    dialog.FillTree(*project->table, 3, false);
    dialog.show();
    QTreeWidget* tree = dialog.tvProjectDocs;
    tree->expandAll();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("土建"));
    // The deleted worksheet is left out while deleted worksheets are hidden.
    EXPECT_EQ(find(tree, QStringLiteral("B")), nullptr);
    EXPECT_EQ(find(tree, QStringLiteral("A"))->data(0, NodeImageRole).toInt(), 2);
    EXPECT_EQ(find(tree, QStringLiteral("混凝土"))->data(0, NodeImageRole).toInt(), 4);
    EXPECT_EQ(tree->topLevelItem(0)->data(0, NodeImageRole).toInt(), 0);

    // Ticking the top folder ticks every node beneath it. CollectChecked(true) then returns
    // folders and worksheets in item order, while CollectChecked(false) returns worksheets only.
    tick(tree, tree->topLevelItem(0));
    EXPECT_TRUE(TreeChecks::IsNodeChecked(find(tree, QStringLiteral("C"))));
    EXPECT_EQ(titles(dialog.CollectChecked(true)),
              QStringList({QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("31.1"),
                           QStringLiteral("32"), QStringLiteral("32.1")}));
    // Ticking A's parent folder again clears its whole subtree, so only 32.1 is left among the
    // worksheets.
    tick(tree, find(tree, QStringLiteral("钢筋原材料")));
    EXPECT_FALSE(TreeChecks::IsNodeChecked(find(tree, QStringLiteral("A"))));
    EXPECT_EQ(titles(dialog.CollectChecked(false)), QStringList({QStringLiteral("32.1")}));
    // A single worksheet toggles alone.
    tick(tree, find(tree, QStringLiteral("A")));
    EXPECT_EQ(titles(dialog.CollectChecked(false)),
              QStringList({QStringLiteral("31.1"), QStringLiteral("32.1")}));

    TformPrintSelect withDeleted(content->ilTreeViewStatus);
    withDeleted.FillTree(*project->table, 31, true);
    EXPECT_NE(find(withDeleted.tvProjectDocs, QStringLiteral("B")), nullptr);
    TformPrintSelect missing(content->ilTreeViewStatus);
    // A root key absent from the table gives an empty tree rather than an error.
    missing.FillTree(*project->table, 999, true);
    EXPECT_EQ(missing.tvProjectDocs->topLevelItemCount(), 0);
}

TEST_F(PrintSelectTest, CopiesMustBeAWholeNumberFromOneTo999)
{
    TformPrintSelect dialog(content->ilTreeViewStatus);
    // Defaults are the except-template box ticked, one copy and the fixed window title.
    EXPECT_TRUE(dialog.chkExceptTemplate->isChecked());
    EXPECT_EQ(dialog.lbledtCount->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择打印"));
    struct Case
    {
        QString typed;
        QString message;
    };
    const Case refused[] = {
        {QStringLiteral("0"), QStringLiteral("打印份数必需是大于0的数字！")},
        {QStringLiteral("abc"), QStringLiteral("打印份数必需是大于0的数字！")},
        {QStringLiteral("-2"), QStringLiteral("打印份数必需是大于0的数字！")},
        {QStringLiteral("1000"), QStringLiteral("打印份数不能超过999份！")},
    };
    ScriptedPrompt prompt;
    // For each refused entry, answerBox presses the box's btnOK and captures its text. The
    // dialog's result stays 0, meaning not accepted.
    for (const Case& c : refused) {
        dialog.lbledtCount->setText(c.typed);
        QString text;
        answerBox(prompt, QStringLiteral("btnOK"), &text);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        EXPECT_EQ(text, c.message) << c.typed.toStdString();
        EXPECT_EQ(dialog.result(), 0);
    }
    // 999 is the largest count accepted, since 1000 above is refused with its own message.
    dialog.lbledtCount->setText(QStringLiteral("999"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Copies(), 999);
}

} // namespace
