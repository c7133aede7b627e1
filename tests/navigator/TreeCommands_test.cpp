/*
 * Tests the navigator tree's commands: adding worksheets from templates or references, cloning,
 * renaming, moving, the recycle bin, the context menu and previews. Each test triggers the content
 * pane's actions, and a ScriptedPrompt answers the input boxes, message boxes and dialogs those
 * actions raise. The fixture swaps the project's document factory for one that opens a StubWindow
 * instead of the worksheet editor and logs each opened key in `opened`, so a test can tell exactly
 * which worksheets a command opened. Most tests begin with addThree, and `children` renders a
 * node's children as "title@key", so order and keys compare as one string. Results are checked in
 * the tree and in the project table via recordOf, often again after BuildTree to show they survive
 * a rebuild.
 */
#include "NavigatorFixture.h"

#include "core/RecentLists.h"
#include "core/TformWithButton.h"
#include "navigator/TformSelectDoc.h"
#include "platform/cellview/TCell.h"
#include "support/SyncFailure.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTextEdit>

namespace {

// A worksheet window without the worksheet editor.
class StubWindow : public TformWithButton
{
public:
    using TformWithButton::TformWithButton;
    // Reporting itself as a worksheet is what the move and save/close tests rely on when this stub
    // stands for an open worksheet.
    bool IsWorksheet() const override { return true; }
    // Only counts the call and reports success with 1; nothing is written, and the bool argument
    // is ignored.
    int SaveDocument(bool) override
    {
        ++saves;
        return 1;
    }
    // Read back after mnuSaveDoc to show the save command reached the open window exactly once.
    int saves = 0;
};

class TreeCommandsTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        // Installed after the base SetUp and before the project exists, so every worksheet the
        // tree opens in these tests comes through here. Each call makes a StubWindow titled 表 plus
        // the key, hands it to the main window's MDI area, which then owns it, and appends the key
        // to `opened`.
        ProjectFile::SetDocumentFactory(
            [this](ProjectFile&, double key, QTreeWidgetItem*, qint16) -> TformWithButton* {
                auto* window = new StubWindow;
                window->title = QStringLiteral("表%1").arg(key);
                main->mdiArea->addSubWindow(window);
                opened << key;
                return window;
            });
        // A fatal failure inside SetUp keeps the test body from running, so no test goes on with a
        // null project.
        project = newProject(all3);
        ASSERT_NE(project, nullptr);
    }

    // Makes the titled node current, as the commands act on the current node. A missing title
    // fails the test, but the ASSERT only returns from this helper, so the caller keeps going.
    void select(const QString& title)
    {
        QTreeWidgetItem* node = nodeByTitle(tree(), title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        tree()->setCurrentItem(node);
    }

    // Three worksheets below 钢筋原材料 (31): 31.1 A, 31.2 B, 31.3 C.
    void addThree()
    {
        // Keys 31.1 to 31.3 lie between the template key 31 and the next template 32, so later
        // inserts and moves have a known range to land in; A's first cell holds "a", which the
        // clone and preview tests read back.
        addWorksheet(*project, 31.1, 31, QStringLiteral("A"), {QStringLiteral("a")});
        addWorksheet(*project, 31.2, 31, QStringLiteral("B"), {QStringLiteral("b")});
        addWorksheet(*project, 31.3, 31, QStringLiteral("C"), {QStringLiteral("c")});
        // Rebuilds the tree from the project so the three new records show as nodes.
        project->BuildTree();
    }

    QStringList children(const QString& title)
    {
        QStringList out;
        QTreeWidgetItem* node = nodeByTitle(tree(), title);
        for (int i = 0; node && i < node->childCount(); ++i)
            out << node->child(i)->text(0) + QLatin1Char('@') +
                       QString::number(GetNodeRec(node->child(i)).Pt);
        return out;
    }

    // Set in SetUp; the close test sets it to null once the project is closed.
    ProjectFile* project = nullptr;
    // Keys handed to the document factory, in call order.
    QList<double> opened;
};

// With A, B and C already under key 31, a new worksheet must take a key above 31.3 and below 32,
// and it is appended as the fourth child (index 3). Its record keeps Fpt and OriginPt 31 and Type
// 0, and its file is a copy of the library template, whose cell (1,1) reads 模板钢筋原材料. Exactly one
// window is opened and the project is marked modified.
TEST_F(TreeCommandsTest, AddingFromATemplateMakesAKeyBetweenItsNeighboursAndAFreshFile)
{
    addThree();
    select(QStringLiteral("钢筋原材料"));
    ScriptedPrompt prompt;
    QString proposed;
    // Queues the answer to the title prompt and captures the text it proposed; the template's own
    // title is expected.
    answerInput(prompt, QStringLiteral("钢筋原材料检验"), true, &proposed);
    content->ActionNewDoc->trigger();
    EXPECT_EQ(proposed, QStringLiteral("钢筋原材料"));

    QTreeWidgetItem* node = tree()->currentItem();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("钢筋原材料检验"));
    EXPECT_EQ(node->parent(), nodeByTitle(tree(), QStringLiteral("钢筋原材料")));
    EXPECT_EQ(node->parent()->indexOfChild(node), 3);
    const double key = GetNodeRec(node).Pt;
    EXPECT_GT(key, 31.3);
    EXPECT_LT(key, 32);
    QString title;
    QString file;
    const NodeRec rec = recordOf(*project, key, &title, &file);
    EXPECT_EQ(rec.Fpt, 31);
    EXPECT_EQ(rec.OriginPt, 31);
    EXPECT_EQ(rec.Type, 0);
    EXPECT_EQ(title, QStringLiteral("钢筋原材料检验"));
    EXPECT_FALSE(file.isEmpty());
    // A worksheet's file is the record's file name plus ".cll" in the project's work directory.
    const QString path = project->GetWorkDir() + file + QStringLiteral(".cll");
    ASSERT_TRUE(QFileInfo::exists(path));
    CellDocument doc;
    ASSERT_EQ(doc.OpenFile(path, QString()), 1);
    EXPECT_EQ(doc.GetCellString(1, 1, 0), QStringLiteral("模板钢筋原材料"));
    EXPECT_EQ(opened, QList<double>{key});
    EXPECT_TRUE(project->IsModified());

    // A second one gets another file.
    select(QStringLiteral("钢筋原材料"));
    // The same prompt object is reused; the second add must land above the first key, still below
    // 32, and its file name must differ even when case is ignored.
    answerInput(prompt, QStringLiteral("第二张"));
    content->ActionNewDoc->trigger();
    QString secondFile;
    const double second = GetNodeRec(tree()->currentItem()).Pt;
    recordOf(*project, second, nullptr, &secondFile);
    EXPECT_GT(second, key);
    EXPECT_LT(second, 32);
    EXPECT_NE(secondFile.toUpper(), file.toUpper());
}

// With no children yet, the new key only has to exceed the template's own key 32.
TEST_F(TreeCommandsTest, AddingBelowAnEmptyTemplateNodeMakesItsFirstChild)
{
    select(QStringLiteral("混凝土"));
    ScriptedPrompt prompt;
    answerInput(prompt, QStringLiteral("混凝土1"));
    content->ActionNewDoc->trigger();
    QTreeWidgetItem* parent = nodeByTitle(tree(), QStringLiteral("混凝土"));
    ASSERT_EQ(parent->childCount(), 1);
    const double key = GetNodeRec(parent->child(0)).Pt;
    EXPECT_GT(key, 32);
}

// Cancelling the title, a missing template file and a missing template record are each refused,
// and afterwards the .cll list, the record count, 混凝土's children and `opened` must all be as at
// the start.
TEST_F(TreeCommandsTest, CancelMissingTemplateAndFailedCopyChangeNothing)
{
    const QStringList files = QDir(project->GetWorkDir()).entryList({QStringLiteral("*.cll")});
    // The count is taken with the table's filter off so it covers every record, and the final
    // check counts the same way.
    const int records = [&] {
        project->table->SetFiltered(false);
        return project->table->RecordCount();
    }();
    ScriptedPrompt prompt;
    select(QStringLiteral("混凝土"));
    // An empty answer with false cancels the prompt, so this first trigger must do nothing.
    answerInput(prompt, QString(), false);
    content->ActionNewDoc->trigger();

    // The template's file is gone from the library.
    QFile::remove(libDir + QStringLiteral("/T32.cll"));
    QString text;
    answerInput(prompt, QStringLiteral("混凝土1"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->ActionNewDoc->trigger();
    EXPECT_TRUE(text.startsWith(QStringLiteral("无法复制模板文件"))) << text.toStdString();

    // The template's record is gone from the library.
    {
        // The block ends the Table's lifetime before the command reads the library again.
        Table library(libDir, templateTableName);
        library.DeleteWhere(TableFilter::Equals(QStringLiteral("Pt"), 31));
    }
    select(QStringLiteral("钢筋原材料"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->ActionNewDoc->trigger();
    EXPECT_EQ(text, QStringLiteral("模板库中无法找到此模板的记录！"));

    // After all three refusals nothing may be left behind on disk, in the table or in the tree.
    EXPECT_EQ(QDir(project->GetWorkDir()).entryList({QStringLiteral("*.cll")}), files);
    project->table->SetFiltered(false);
    EXPECT_EQ(project->table->RecordCount(), records);
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("混凝土"))->childCount(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

// A new worksheet and a clone whose file copy the system cannot store: told, nothing added.
TEST_F(TreeCommandsTest, CopiesThatCannotBeStoredAddNothing)
{
    addThree();
    // Hidden files are listed too, so a leftover copy of any kind would show as a difference at
    // the end.
    const QStringList files = QDir(project->GetWorkDir()).entryList(QDir::Files | QDir::Hidden);
    project->table->SetFiltered(false);
    const int records = project->table->RecordCount();
    ScriptedPrompt prompt;
    QString text;

    select(QStringLiteral("钢筋原材料"));
    answerInput(prompt, QStringLiteral("新表"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    {
        // The SyncFailure lives only for this command, so only this copy fails to be stored; the
        // clone below does the same with ENOSPC.
        const SyncFailure sync(EIO);
        content->ActionNewDoc->trigger();
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("无法复制模板文件"))) << text.toStdString();

    select(QStringLiteral("A"));
    answerInput(prompt, QStringLiteral("A副本"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    {
        const SyncFailure sync(ENOSPC);
        content->mnuClone->trigger();
    }
    EXPECT_EQ(text, QStringLiteral("无法复制工作表文件，没有克隆工作表。"));

    // Both refusals must leave the directory listing, the record count and the tree as they were.
    EXPECT_EQ(QDir(project->GetWorkDir()).entryList(QDir::Files | QDir::Hidden), files);
    project->table->SetFiltered(false);
    EXPECT_EQ(project->table->RecordCount(), records);
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("新表")), nullptr);
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("A副本")), nullptr);
}

// A clone of A must take a key between A (31.1) and B (31.2), so it sits right after its source,
// and it keeps OriginPt and Fpt 31. Its file copies A's cells ("a" in (1,1)), its drawings are
// duplicated under the new key while A keeps its own, and a rebuild still puts it second.
TEST_F(TreeCommandsTest, CloneKeepsTheTemplateKeyAndFollowsItsSource)
{
    addThree();
    // Two drawings under different cell keys, to show that every drawing is copied and not just
    // one.
    writeDrawing(*project, 31.1, "!0!B3", "sketch");
    writeDrawing(*project, 31.1, "!1!C4", "plan");
    select(QStringLiteral("A"));
    ScriptedPrompt prompt;
    QString proposed;
    answerInput(prompt, QStringLiteral("A副本"), true, &proposed);
    content->mnuClone->trigger();
    EXPECT_EQ(proposed, QStringLiteral("A"));
    QTreeWidgetItem* clone = tree()->currentItem();
    ASSERT_EQ(clone->text(0), QStringLiteral("A副本"));
    EXPECT_EQ(clone->parent()->indexOfChild(clone), 1);
    const double key = GetNodeRec(clone).Pt;
    EXPECT_GT(key, 31.1);
    EXPECT_LT(key, 31.2);
    QString file;
    const NodeRec rec = recordOf(*project, key, nullptr, &file);
    EXPECT_EQ(rec.OriginPt, 31);
    EXPECT_EQ(rec.Fpt, 31);
    // The clone's cells keep their sketches, the source its own.
    const QMap<QString, QByteArray> drawings{{"!0!B3", "sketch"}, {"!1!C4", "plan"}};
    EXPECT_EQ(drawingsOf(*project, key), drawings);
    EXPECT_EQ(drawingsOf(*project, 31.1), drawings);
    CellDocument doc;
    ASSERT_EQ(doc.OpenFile(project->GetWorkDir() + file + QStringLiteral(".cll"), QString()), 1);
    EXPECT_EQ(doc.GetCellString(1, 1, 0), QStringLiteral("a"));
    // Rebuilt from the table, the clone stays after its source.
    project->BuildTree();
    // value(1) is the second child; after rebuilding from the table it must still be the clone, so
    // the order comes from the keys alone.
    EXPECT_EQ(children(QStringLiteral("钢筋原材料")).value(1).section(QLatin1Char('@'), 0, 0),
              QStringLiteral("A副本"));

    // A source whose file is missing: refused, nothing added.
    QFile::remove(project->GetWorkDir() + QStringLiteral("W31200.cll"));
    select(QStringLiteral("B"));
    QString text;
    answerInput(prompt, QStringLiteral("B副本"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->mnuClone->trigger();
    EXPECT_EQ(text, QStringLiteral("找不到源内容。"));
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("B副本")), nullptr);
}

TEST_F(TreeCommandsTest, RenamingAWorksheetAndATemplateNode)
{
    addThree();
    main->show();
    select(QStringLiteral("B"));
    content->mnuRename->trigger();
    // The inline editor the tree opens for renaming is its only QLineEdit child.
    auto* editor = tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("乙"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the edit from the event loop.
    QCoreApplication::processEvents();
    // Flushes deferred deletes so the closed editor is gone before the next findChild.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QString title;
    recordOf(*project, 31.2, &title);
    EXPECT_EQ(title, QStringLiteral("乙"));
    // The item is editable only while the rename runs.
    EXPECT_FALSE(tree()->currentItem()->flags() & Qt::ItemIsEditable);

    // A folder cannot be renamed.
    select(QStringLiteral("土建"));
    content->mnuRename->trigger();
    EXPECT_EQ(tree()->findChild<QLineEdit*>(), nullptr);

    // A template node's new title goes to the library too, quotes and all.
    select(QStringLiteral("混凝土"));
    content->mnuRename->trigger();
    editor = tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // A single quote in the title checks that the text reaches both library tables intact.
    editor->setText(QStringLiteral("混凝土' 试块"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the edit from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both library tables must hold the new title for key 32 while key 31 keeps its old one, so
    // the update touched only the renamed node.
    for (const QString& name : {templateTableName, projectTableTemplateName}) {
        Table library(libDir, name);
        library.Open();
        ASSERT_TRUE(library.FindKey(32));
        EXPECT_EQ(library.FieldByName(QStringLiteral("Title")).AsString(),
                  QStringLiteral("混凝土' 试块"));
        ASSERT_TRUE(library.FindKey(31));
        EXPECT_EQ(library.FieldByName(QStringLiteral("Title")).AsString(),
                  QStringLiteral("钢筋原材料"));
    }
}

// With alphabetic sorting on, B's rename editor is destroyed when the tree is rebuilt by toggling
// the list view off and on. A later move and selection must then act normally instead of finishing
// the lost rename.
TEST_F(TreeCommandsTest, ARenameCutShortByARebuiltTreeLeavesNoEditBehind)
{
    addThree();
    main->btnAlphaSort->trigger();
    ASSERT_TRUE(main->btnAlphaSort->isChecked());
    select(QStringLiteral("B"));
    content->mnuRename->trigger();
    ASSERT_NE(tree()->findChild<QLineEdit*>(), nullptr);
    // The list view and back: the node being renamed is gone with its editor.
    QTest::mouseClick(content->btnShowTreeToggle, Qt::LeftButton);
    QTest::mouseClick(content->btnShowTreeToggle, Qt::LeftButton);
    // Deletes the destroyed editor now, so its absence is real before the next commands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(content->btnShowTreeToggle->isChecked());

    // No rename is under way: a moved node goes back in order with the selection.
    select(QStringLiteral("A"));
    content->mnuMoveDown->trigger();
    select(QStringLiteral("C"));
    EXPECT_EQ(children(QStringLiteral("钢筋原材料")).join(QLatin1Char(',')),
              QStringLiteral("A@31.2,B@31.1,C@31.3"));
    QString title;
    recordOf(*project, 31.1, &title);
    // Record 31.1 must carry B's title, not text from an unfinished edit.
    EXPECT_EQ(title, QStringLiteral("B"));
}

// A move exchanges keys with the neighbour while the title and file stay with the worksheet: after
// B moves up, record 31.1 has title B and file W31200. Moving the first up or the last down
// changes nothing. B then goes down twice, from 31.1 to 31.2 to 31.3, giving A, C, B, and a
// rebuild keeps that.
TEST_F(TreeCommandsTest, MovingExchangesKeysAtTheEndsAndInTheMiddle)
{
    addThree();
    const QString abc = QStringLiteral("A@31.1,B@31.2,C@31.3");
    select(QStringLiteral("A"));
    content->mnuMoveUp->trigger();
    EXPECT_EQ(children(QStringLiteral("钢筋原材料")).join(QLatin1Char(',')), abc);
    select(QStringLiteral("C"));
    content->mnuMoveDown->trigger();
    EXPECT_EQ(children(QStringLiteral("钢筋原材料")).join(QLatin1Char(',')), abc);

    select(QStringLiteral("B"));
    content->mnuMoveUp->trigger();
    EXPECT_EQ(children(QStringLiteral("钢筋原材料")).join(QLatin1Char(',')),
              QStringLiteral("B@31.1,A@31.2,C@31.3"));
    EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("B"));
    QString title;
    QString file;
    recordOf(*project, 31.1, &title, &file);
    EXPECT_EQ(title, QStringLiteral("B"));
    EXPECT_EQ(file, QStringLiteral("W31200"));
    content->mnuMoveDown->trigger();
    content->mnuMoveDown->trigger();
    EXPECT_EQ(children(QStringLiteral("钢筋原材料")).join(QLatin1Char(',')),
              QStringLiteral("A@31.1,C@31.2,B@31.3"));
    project->BuildTree();
    EXPECT_EQ(children(QStringLiteral("钢筋原材料")).join(QLatin1Char(',')),
              QStringLiteral("A@31.1,C@31.2,B@31.3"));
}

TEST_F(TreeCommandsTest, MovingPastAFolderLeavesTheFolderItsChildren)
{
    addThree();
    // W (30.5) lies under 土建 (key 3) just before 钢筋原材料 (31), so moving it down has to pass that
    // node and its children.
    addWorksheet(*project, 30.5, 3, QStringLiteral("W"), {QStringLiteral("w")});
    project->BuildTree();
    select(QStringLiteral("W"));
    content->mnuMoveDown->trigger();
    QStringList order = children(QStringLiteral("土建"));
    // W and 钢筋原材料 exchange keys (W to 31, 钢筋原材料 to 30.5), and 混凝土 stays at 32.
    EXPECT_EQ(order, (QStringList{QStringLiteral("钢筋原材料@30.5"), QStringLiteral("W@31"),
                                  QStringLiteral("混凝土@32")}));
    // The children's Fpt is rewritten to 30.5, so they stay under 钢筋原材料 in the table as in the
    // tree, while record 31 is now W with Fpt 3.
    EXPECT_EQ(recordOf(*project, 31.1).Fpt, 30.5);
    EXPECT_EQ(recordOf(*project, 31).Fpt, 3);
    EXPECT_EQ(GetNodeRec(nodeByTitle(tree(), QStringLiteral("A"))).Fpt, 30.5);
    project->BuildTree();
    EXPECT_EQ(children(QStringLiteral("土建")), order);
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("A"))->parent()->text(0),
              QStringLiteral("钢筋原材料"));

    // Folders themselves do not move.
    select(QStringLiteral("建设单位"));
    // 建设单位 must stay first among the top titles and record 11 keep Fpt 1.
    content->mnuMoveDown->trigger();
    EXPECT_EQ(topTitles(tree()).value(0), QStringLiteral("建设单位"));
    EXPECT_EQ(recordOf(*project, 11).Fpt, 1);
}

// The recent list holds A at 31.1 and B is opened by double-click. While B is open, moving is
// refused with a message and the key stays 31.2. After saving (one call to the stub) and closing,
// B moves up to 31.1, and the recent entry for A follows to 31.2.
TEST_F(TreeCommandsTest, MovingIsRefusedWhileAWorksheetIsOpenAndRecentEntriesFollow)
{
    addThree();
    ASSERT_TRUE(RecentLists::AddDocument(project->GetFileName(), QStringLiteral("A"), 31.1));
    select(QStringLiteral("B"));
    project->TreeDblClick();
    ASSERT_EQ(opened, QList<double>{31.2});
    content->projectPopupPopup();
    EXPECT_TRUE(content->mnuSaveDoc->isVisible());
    EXPECT_TRUE(content->mnuCloseDoc->isVisible());
    QString text;
    ScriptedPrompt prompt;
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->mnuMoveUp->trigger();
    EXPECT_EQ(text, QStringLiteral("请先关闭要移动的工作表，再移动。"));
    EXPECT_EQ(recordOf(*project, 31.2).Pt, 31.2);

    content->mnuSaveDoc->trigger();
    // Only B is open, so the front window is the factory's StubWindow.
    EXPECT_EQ(static_cast<StubWindow*>(project->Documents().front().data())->saves, 1);
    content->mnuCloseDoc->trigger();
    // The window is deleted later; flushing deferred deletes empties Documents before the move is
    // retried.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(project->Documents().empty());
    content->mnuMoveUp->trigger();
    EXPECT_EQ(children(QStringLiteral("钢筋原材料")).join(QLatin1Char(',')),
              QStringLiteral("B@31.1,A@31.2,C@31.3"));
    std::vector<RecentDocItem> items;
    QMenu menu;
    RecentLists::LoadRecentDocumentsMenu(&menu, items, [](int) {});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].pt, 31.2);
}

// A first delete marks the record Deleted and hides the node, and with the recycle bin shown it
// can be restored. Deleting twice sends it to the bin and then removes it for good, after which
// recordOf reports Pt -1. Emptying the bin reports how many were cleared (1, then none), and
// template nodes cannot be deleted.
TEST_F(TreeCommandsTest, RecycleBinRoundTrip)
{
    addThree();
    main->show();
    ScriptedPrompt prompt;
    QString text;
    select(QStringLiteral("B"));
    answerBox(prompt, QStringLiteral("btnYes"), &text);
    content->mnuDeleteDoc->trigger();
    EXPECT_EQ(text, QStringLiteral("确实要把工作表放入回收站？"));
    EXPECT_TRUE(recordOf(*project, 31.2).Deleted);
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("B")), nullptr);

    // Shown with the recycle bin: restore it.
    main->mnuShowTrashDoc->trigger();
    // showDeletedDocs must follow the menu toggle; it is turned off again at the end.
    ASSERT_TRUE(showDeletedDocs);
    select(QStringLiteral("B"));
    content->projectPopupPopup();
    EXPECT_TRUE(content->mnuRestoreFromTrash->isVisible());
    content->mnuRestoreFromTrash->trigger();
    EXPECT_FALSE(recordOf(*project, 31.2).Deleted);

    // Twice: in the bin, then gone for good.
    answerBox(prompt, QStringLiteral("btnYes"));
    content->mnuDeleteDoc->trigger();
    answerBox(prompt, QStringLiteral("btnYes"), &text);
    content->mnuDeleteDoc->trigger();
    EXPECT_EQ(text, QStringLiteral("确实要永久删除工作表？"));
    EXPECT_EQ(recordOf(*project, 31.2).Pt, -1);

    // Emptying the bin.
    select(QStringLiteral("C"));
    answerBox(prompt, QStringLiteral("btnYes"));
    content->mnuDeleteDoc->trigger();
    // Emptying the bin asks first and then reports the count, so a confirmation and an OK are
    // queued.
    answerBox(prompt, QStringLiteral("btnYes"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->mnuClearDeletedDoc->trigger();
    EXPECT_EQ(text, QStringLiteral("成功清除1个已经删除的工作表。"));
    EXPECT_EQ(recordOf(*project, 31.3).Pt, -1);
    answerBox(prompt, QStringLiteral("btnYes"));
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->mnuClearDeletedDoc->trigger();
    EXPECT_EQ(text, QStringLiteral("没有已删除的工作表被清除。"));
    main->mnuShowTrashDoc->trigger();
    EXPECT_FALSE(showDeletedDocs);

    // Folders and template nodes cannot be deleted.
    select(QStringLiteral("混凝土"));
    content->projectPopupPopup();
    // Besides being disabled, triggering it anyway must not remove the node.
    EXPECT_FALSE(content->mnuDeleteDoc->isEnabled());
    content->mnuDeleteDoc->trigger();
    EXPECT_NE(nodeByTitle(tree(), QStringLiteral("混凝土")), nullptr);
}

// A worksheet offers clone and move but not adding or saving, a template node offers adding but
// not cloning, and a folder offers neither adding nor renaming.
TEST_F(TreeCommandsTest, MenuItemsFollowTheNodeKind)
{
    addThree();
    select(QStringLiteral("A"));
    content->projectPopupPopup();
    EXPECT_TRUE(content->mnuClone->isVisible());
    EXPECT_TRUE(content->mnuMoveUp->isVisible());
    EXPECT_FALSE(content->ActionNewDoc->isVisible());
    EXPECT_FALSE(content->mnuSaveDoc->isVisible());
    select(QStringLiteral("混凝土"));
    content->projectPopupPopup();
    EXPECT_TRUE(content->ActionNewDoc->isVisible());
    EXPECT_FALSE(content->mnuClone->isVisible());
    select(QStringLiteral("土建"));
    content->projectPopupPopup();
    EXPECT_FALSE(content->ActionNewDoc->isVisible());
    EXPECT_FALSE(content->mnuRename->isVisible());
}

TEST_F(TreeCommandsTest, ASingleClickPreviewsWorksheetsAndTemplates)
{
    addThree();
    main->show();
    QList<std::pair<double, int>> previews;
    // The handler records each preview request as key and mode.
    TformContent::SetPreviewHandler([&](ProjectFile&, double pt, int mode) {
        previews.append({pt, mode});
    });
    QTreeWidgetItem* a = nodeByTitle(tree(), QStringLiteral("A"));
    // Scrolling first keeps the item's rectangle inside the viewport, so the click lands on it.
    tree()->scrollToItem(a);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(a).center());
    QTreeWidgetItem* t = nodeByTitle(tree(), QStringLiteral("混凝土"));
    tree()->scrollToItem(t);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(t).center());
    // A worksheet is previewed with mode 3 and a template node with mode 2.
    EXPECT_EQ(previews, (QList<std::pair<double, int>>{{31.1, 3}, {32, 2}}));
}

// Two previews reuse the one TformDocument and switch its mode and content, from A's "a" to the
// library template's text, without adding a project document or calling the document factory.
TEST_F(TreeCommandsTest, PreviewsShareTheOnePreviewWindow)
{
    addThree();
    select(QStringLiteral("A"));
    content->tvSysStructureClick();
    // A QPointer goes null if the window is deleted, so the later comparison tells reuse apart
    // from replacement.
    QPointer<TformDocument> preview = TformContent::PreviewDocument;
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetMode(), 3);
    EXPECT_EQ(preview->pt, 31.1);
    EXPECT_EQ(preview->docCell->document()->GetCellString(1, 1, 0), QStringLiteral("a"));

    select(QStringLiteral("混凝土"));
    content->tvSysStructureClick();
    EXPECT_EQ(TformContent::PreviewDocument, preview);
    EXPECT_EQ(preview->GetMode(), 2);
    EXPECT_EQ(preview->docCell->document()->GetCellString(1, 1, 0), QStringLiteral("模板混凝土"));
    // A preview is no open worksheet of the project.
    EXPECT_TRUE(project->Documents().empty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(TreeCommandsTest, ClosingTheProjectReleasesThePreviewAtOnce)
{
    addThree();
    select(QStringLiteral("A"));
    content->tvSysStructureClick();
    QPointer<TformDocument> preview = TformContent::PreviewDocument;
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->project, project);
    // With the modified flag cleared, Close has no unsaved changes to deal with and must return 1.
    project->SetModified(false);
    ASSERT_EQ(project->Close(), 1);
    // Cleared so nothing later touches the closed project.
    project = nullptr;
    // No queued event has run yet.
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->project, nullptr);
    EXPECT_FALSE(preview->isVisible());
}

// A node without content of its own to show takes the preview away (no blank window with a
// stale title stays behind); a previewed worksheet shows it again.
TEST_F(TreeCommandsTest, ANodeWithoutContentTakesThePreviewAway)
{
    addThree();
    main->show();
    main->mnuAutoPreviewDoc->setChecked(true);
    select(QStringLiteral("A"));
    content->tvSysStructureClick();
    QPointer<TformDocument> preview = TformContent::PreviewDocument;
    ASSERT_TRUE(preview);
    auto* frame = qobject_cast<QMdiSubWindow*>(preview->parentWidget());
    ASSERT_NE(frame, nullptr);
    main->mdiArea->setActiveSubWindow(frame);
    // The preview counts as shown only when its frame and its three inner parts are all visible.
    const auto shown = [&] {
        return frame->isVisible() && preview->docCell->isVisibleTo(preview) &&
               preview->redtTips->isVisibleTo(preview) && preview->spl1->isVisibleTo(preview);
    };
    ASSERT_TRUE(shown());

    struct Case
    {
        const char* node;
        bool previewDocs;
        bool previewTemplates;
        bool blank;
    };
    const Case cases[] = {
        {"土建", true, true, true},    // folder
        {"A", true, true, false},      // previewed again
        {"混凝土", true, false, true}, // template, template preview off
        {"A", true, false, false},     //
        {"B", false, true, true},      // worksheet not open, worksheet preview off
    };
    // Cases run in order, so each A row shows the preview again before the next blank case; a
    // blank case must hide it and drop the bracketed part of the main window's title.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        main->mnuAutoPreviewDoc->setChecked(c.previewDocs);
        main->mnuAutoPreviewTemplate->setChecked(c.previewTemplates);
        select(QString::fromUtf8(c.node));
        content->tvSysStructureClick();
        EXPECT_EQ(shown(), !c.blank);
        EXPECT_EQ(main->windowTitle().contains(QStringLiteral("[")), !c.blank)
            << main->windowTitle().toStdString();
    }
}

// The template 钢筋原材料 with read-only labels: 工程名称 (merged over two columns),
// 施工单位 and 备注.
void writeLabelledTemplate(const QString& path)
{
    CellDocument doc;
    doc.SetCellString(0, 0, 0, QStringLiteral("工程名称"));
    // Arguments run column, row, sheet: 工程名称 covers columns 0 and 1 of row 0, so its value cell is
    // column 2.
    doc.MergeCells(0, 0, 1, 0, 0);
    doc.SetCellString(0, 2, 0, QStringLiteral("施工单位"));
    doc.SetCellString(0, 3, 0, QStringLiteral("备注"));
    // A second 施工单位 in row 4 without the read-only input setting shows which labels the filling
    // skips.
    doc.SetCellString(0, 4, 0, QStringLiteral("施工单位"));
    // Only rows 0, 2 and 3 get input setting 5, the labels the header comment calls read-only.
    for (int row : {0, 2, 3})
        doc.SetCellInput(0, row, 0, 5);
    // The ASSERT only returns from this helper; the calling test goes on.
    ASSERT_EQ(doc.SaveFile(path, 0), 1);
}

// The settings list 工程名称 and 施工单位 as reference names, not 备注. In 参照表 the label 工程 名称 has a space
// and 一号楼 to its right, 施工单位 spans columns 0 to 2 with 建工集团 in column 3, and a 工程名称 on sheet 1
// holds 别的楼. The new worksheet must get 一号楼 and 建工集团 beside its labels, leave 备注 and the
// non-read-only row empty, and open once.
TEST_F(TreeCommandsTest, AddingWithAnotherWorksheetAsReference)
{
    writeLabelledTemplate(libDir + QStringLiteral("/T31.cll"));
    Settings settings;
    settings.ini().writeString(QStringLiteral("参照名称列表"), QStringLiteral("工程名称"),
                               QString());
    settings.ini().writeString(QStringLiteral("参照名称列表"), QStringLiteral("施工单位"),
                               QString());
    addWorksheet(*project, 21.5, 21, QStringLiteral("参照表"), {QString(), QString()});
    {
        CellDocument reference;
        const QString path = project->GetWorkDir() + QStringLiteral("W21500.cll");
        ASSERT_EQ(reference.OpenFile(path, QString()), 1);
        reference.SetCellString(3, 4, 0, QStringLiteral("工程 名称"));
        reference.SetCellString(4, 4, 0, QStringLiteral("一号楼"));
        reference.SetCellString(0, 6, 0, QStringLiteral("施工单位"));
        reference.MergeCells(0, 6, 2, 6, 0);
        reference.SetCellString(3, 6, 0, QStringLiteral("建工集团"));
        reference.SetCellString(0, 0, 1, QStringLiteral("工程名称"));
        reference.SetCellString(1, 0, 1, QStringLiteral("别的楼"));
        ASSERT_EQ(reference.SaveFile(path, 0), 1);
    }
    project->BuildTree();
    select(QStringLiteral("钢筋原材料"));
    ScriptedPrompt prompt;
    QString refusal;
    // In the selection dialog, OK on 监理月报 must bring the refusal box (answered by a nested prompt)
    // and leave the dialog open with result 0; then 参照表 is chosen and confirmed.
    prompt.onDialog([&](QDialog& dialog) {
        auto& form = static_cast<TformSelectDoc&>(dialog);
        form.tvProjectStructure->setCurrentItem(
            nodeByTitle(form.tvProjectStructure, QStringLiteral("监理月报")));
        ScriptedPrompt inner;
        answerBox(inner, QStringLiteral("btnOK"), &refusal);
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 0);
        form.tvProjectStructure->setCurrentItem(
            nodeByTitle(form.tvProjectStructure, QStringLiteral("参照表")));
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    answerInput(prompt, QStringLiteral("新表"));
    content->mnuQuickAddDoc->trigger();
    EXPECT_EQ(refusal, QStringLiteral("你选择的不是工作表。"));
    QTreeWidgetItem* node = tree()->currentItem();
    ASSERT_EQ(node->text(0), QStringLiteral("新表"));
    QString file;
    recordOf(*project, GetNodeRec(node).Pt, nullptr, &file);
    CellDocument doc;
    ASSERT_EQ(doc.OpenFile(project->GetWorkDir() + file + QStringLiteral(".cll"), QString()), 1);
    EXPECT_EQ(doc.GetCellString(2, 0, 0), QStringLiteral("一号楼"));
    EXPECT_EQ(doc.GetCellString(1, 2, 0), QStringLiteral("建工集团"));
    // Not read-only: left alone.
    EXPECT_EQ(doc.GetCellString(1, 4, 0), QString());
    // 备注 is read-only but not among the reference names, so it stays empty as well.
    EXPECT_EQ(doc.GetCellString(1, 3, 0), QString());
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(TreeCommandsTest, AddingWithTheStoredReferenceContents)
{
    writeLabelledTemplate(libDir + QStringLiteral("/T31.cll"));
    // Entries are "label=value"; for the duplicate 备注 the first value, 无, is the one expected.
    main->controller->refContents = {QStringLiteral("工程名称=二号楼"), QStringLiteral("备注=无"),
                                     QStringLiteral("备注=第二行")};
    select(QStringLiteral("钢筋原材料"));
    ScriptedPrompt prompt;
    answerInput(prompt, QStringLiteral("参照字段表"));
    content->mnuRefCellAddDoc->trigger();
    QString file;
    recordOf(*project, GetNodeRec(tree()->currentItem()).Pt, nullptr, &file);
    CellDocument doc;
    ASSERT_EQ(doc.OpenFile(project->GetWorkDir() + file + QStringLiteral(".cll"), QString()), 1);
    EXPECT_EQ(doc.GetCellString(2, 0, 0), QStringLiteral("二号楼"));
    EXPECT_EQ(doc.GetCellString(1, 3, 0), QStringLiteral("无"));
    // 施工单位 has no stored entry, so its value cell stays empty.
    EXPECT_EQ(doc.GetCellString(1, 2, 0), QString());

    // Cancelled: nothing added, nothing filled.
    select(QStringLiteral("钢筋原材料"));
    const int children = tree()->currentItem()->childCount();
    // Cancelling the title must add no child.
    answerInput(prompt, QString(), false);
    content->mnuRefCellAddDoc->trigger();
    EXPECT_EQ(nodeByTitle(tree(), QStringLiteral("钢筋原材料"))->childCount(), children);
}

} // namespace
