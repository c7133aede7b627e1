// 文件 → 最近打开的工作表 holds only worksheets that exist: one removed for good while its
// window is open leaves the list; an entry whose worksheet is gone says so before anything
// opens and offers to leave the list; worksheets of one title from two projects show their
// projects.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/RecentLists.h"
#include "core/Sysdatadef.h"
#include "navigator/TemplateArchive.h"
#include "navigator/TformContent.h"
#include "platform/settings/RegistryStore.h"
#include "support/ButtonTexts.h"
#include "support/DesktopPrompt.h"
#include "support/RealDesktop.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The title under which the copy of the excavation template is imported; only the 删除模板 case uses
// it, so that template can be removed without touching the excavation template the other steps
// rely on.
const QString customTitle = QStringLiteral("土方开挖（自编）");

class RecentWorksheets : public ProgramTest
{
protected:
    // Reads every action of the recent menu in the order the menu holds them; listed() and the
    // before-and-after comparisons of the test are built on this list.
    QStringList menuCaptions() const
    {
        QStringList captions;
        for (QAction* action : program->main->menuRecentDocument->actions())
            captions << action->text();
        return captions;
    }
    // Needs an exact caption match and returns nullptr when no action has one, which the tests use
    // to check that an entry has left the menu.
    QAction* menuItem(const QString& caption) const
    {
        for (QAction* action : program->main->menuRecentDocument->actions()) {
            if (action->text() == caption)
                return action;
        }
        return nullptr;
    }
    // Uses startsWith rather than equality, so a caption that carries its project, such as
    // excavation + "（a.kpj）", still counts as listing excavation.
    bool listed(const QString& title) const
    {
        for (const QString& caption : menuCaptions()) {
            if (caption.startsWith(title))
                return true;
        }
        return false;
    }
    // ASSERT macros only return from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
    // sendPostedEvents runs the pending deleteLater deletions, so the window is gone and any
    // QPointer to it is null before the next step.
    void closeWindow(TformDocument* window)
    {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->CloseWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QTreeWidgetItem* templateNode(const QString& title)
    {
        findNode(program->tree(), title);
        for (QTreeWidgetItemIterator it(program->tree()); *it; ++it) {
            // Walks every tree item and accepts only a TemplateNode whose column-0 text equals
            // title, so a worksheet node with the same title is never returned.
            if ((*it)->text(0) == title && GetNodeRec(*it).Type == NodeType::TemplateNode)
                return *it;
        }
        return nullptr;
    }
    void select(double pt) { selectNode(*program, pt); }
    // 导出模板 of the excavation template, then 导入模板 of it under customTitle into its folder.
    void addCustomTemplate(const QTemporaryDir& dir)
    {
        QTreeWidgetItem* node = templateNode(excavation);
        ASSERT_NE(node, nullptr);
        program->tree()->setCurrentItem(node);
        // The export goes to a file in the test's temporary folder, where the archive is then
        // read, retitled and written again as custom.kwm.
        const QString kwm = dir.filePath(QStringLiteral("exported.kwm"));
        {
            ScriptedPrompt prompt;
            prompt.answerFile(kwm);
            answerQuestion(prompt, QStringLiteral("成功导出模板。"), QStringLiteral("确定(&O)"));
            program->content->mnuExportTemplate->trigger();
        }
        ExchangeContent exported;
        QString reason;
        ASSERT_TRUE(TemplateArchive::Read(kwm, exported, reason)) << reason.toStdString();
        exported.property.title = customTitle;
        const QString retitled = dir.filePath(QStringLiteral("custom.kwm"));
        ASSERT_TRUE(TemplateArchive::Write(retitled, exported, reason)) << reason.toStdString();
        // The folder that holds the excavation template is made current, so the import places the
        // retitled copy beside it.
        program->tree()->setCurrentItem(templateNode(excavation)->parent());
        {
            ScriptedPrompt prompt;
            prompt.answerFile(retitled);
            program->content->mnuImportTemplate->trigger();
        }
        ASSERT_NE(templateNode(customTitle), nullptr);
    }
    // Moves the worksheet into the recycle bin, shown, so that its window stays open.
    void moveToBin(double pt)
    {
        // Triggering a checkable action flips its check, so it is triggered only when unchecked; a
        // second call leaves the bin shown.
        if (!program->main->mnuShowTrashDoc->isChecked())
            program->main->mnuShowTrashDoc->trigger();
        select(pt);
        ScriptedPrompt prompt;
        answerQuestion(prompt, QStringLiteral("确实要把工作表放入回收站？"),
                       QStringLiteral("是(&Y)"));
        program->content->mnuDeleteDoc->trigger();
    }
};

} // namespace

TEST_F(RecentWorksheets, ARemovedWorksheetLeavesTheListAndItsEntryOpensNothing)
{
    struct Removal
    {
        // Label passed to SCOPED_TRACE, so a failure names the case that produced it.
        const char* what;
        // The template the removed worksheet is made from.
        QString title;
        // Whether the worksheet is on the list before it is removed, from an earlier close.
        bool listedBefore;
        // Takes the worksheet's pt, read from its window before removal, because the window may
        // already be deleted once remove runs.
        std::function<void(double pt)> remove;
    };
    const Removal removals[] = {
        {"永久删除", lotTemplate, false,
         [this](double pt) {
             // A worksheet already in the shown bin is selected and 删除 again, which asks about
             // permanent deletion rather than the bin.
             moveToBin(pt);
             select(pt);
             ScriptedPrompt prompt;
             answerQuestion(prompt, QStringLiteral("确实要永久删除工作表？"),
                            QStringLiteral("是(&Y)"));
             program->content->mnuDeleteDoc->trigger();
         }},
        {"清除所有已删除工作表", lotTemplate, true,
         [this](double pt) {
             moveToBin(pt);
             ScriptedPrompt prompt;
             answerQuestion(prompt, QStringLiteral("是否清除本工程中所有已经删除的工作表？"),
                            QStringLiteral("是(&Y)"));
             answerQuestion(prompt, QStringLiteral("成功清除1个已经删除的工作表。"),
                            QStringLiteral("确定(&O)"));
             program->content->mnuClearDeletedDoc->trigger();
         }},
        {"删除模板", customTitle, false,
         [this](double) {
             program->tree()->setCurrentItem(templateNode(customTitle));
             ScriptedPrompt prompt;
             answerQuestion(prompt, QStringLiteral("是否删除模板？"), QStringLiteral("是(&Y)"));
             answerQuestion(prompt, QStringLiteral("成功删除模板"), QStringLiteral("确定(&O)"));
             program->content->mnuDeleteTemplate->trigger();
         }},
    };
    // Part of the question shown for an entry whose worksheet no longer exists; dialogs are
    // matched on it with contains.
    const QString gone = QStringLiteral("已经不在工程");
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.what);
        // Each case gets a fresh program, and the recent list is cleared from the registry, so
        // entries left by an earlier case cannot show up in this one.
        start();
        RegistryStore().deleteKey(RecentLists::documentsKey());
        QTemporaryDir dir;
        // Both projects receive an excavation worksheet with the same title, which is why their
        // captions must carry the project file name.
        const QString a = dir.filePath(QStringLiteral("a.kpj"));
        const QString b = dir.filePath(QStringLiteral("b.kpj"));

        // The excavation worksheets of two projects, closed: each shows its project.
        TformDocument* inA = openSavedWorksheet(*program, a);
        // Kept to check below that reopening a returns this same ProjectFile: a stays open while b
        // is opened, which is also why PageCount is 2 later on.
        ProjectFile* projectA = program->content->ActiveProject();
        ASSERT_NO_FATAL_FAILURE(closeWindow(inA));
        ASSERT_NO_FATAL_FAILURE(closeWindow(openSavedWorksheet(*program, b)));
        // The menu's order follows the entries' random names.
        QStringList captions = menuCaptions();
        // Sorting makes the comparison independent of that order: ("x（b.kpj）", "x（a.kpj）") becomes
        // ("x（a.kpj）", "x（b.kpj）").
        captions.sort();
        EXPECT_EQ(captions, QStringList({excavation + QStringLiteral("（a.kpj）"),
                                         excavation + QStringLiteral("（b.kpj）")}));

        // In a, the worksheet to remove, saved and open; once closed before where listed.
        ASSERT_TRUE(program->content->OpenProject(a));
        ASSERT_EQ(program->content->ActiveProject(), projectA);
        if (removal.title == customTitle) {
            ASSERT_NO_FATAL_FAILURE(addCustomTemplate(dir));
        }
        TformDocument* window = addFromTemplate(*program, removal.title);
        ASSERT_NE(window, nullptr);
        // The pt identifies the worksheet once its window is gone: remove uses it to select the
        // node, and the stale entry added later points at it.
        const double pt = window->pt;
        ASSERT_EQ(window->SaveDocument(false), 1);
        ASSERT_EQ(projectA->Save(false), 1);
        // Becomes null when the window is deleted; the check after removal depends on this instead
        // of the raw pointer, which would dangle.
        QPointer<TformDocument> open = window;
        // Closing first puts the worksheet on the list, and reopening it brings back an open
        // window, so the removal has both a listed entry and an open window to take away.
        if (removal.listedBefore) {
            ASSERT_NO_FATAL_FAILURE(closeWindow(window));
            ASSERT_TRUE(listed(removal.title));
            open = reopen(*program, removal.title);
            ASSERT_FALSE(open.isNull());
        }
        // Worksheets of an earlier project fill the list.
        for (int i = int(menuCaptions().size()); i < maxRecentDocuments; ++i)
            RecentLists::AddDocument(dir.filePath(QStringLiteral("c.kpj")),
                                     QStringLiteral("旧表%1").arg(i), i);
        program->main->LoadRecentMenus();
        QStringList kept = menuCaptions();
        ASSERT_EQ(kept.size(), maxRecentDocuments);
        // kept is the full list minus the removed worksheet's own caption; the menu after removal
        // must equal it exactly, so no other entry fills the slot or drops out.
        kept.removeAll(removal.title);
        kept.sort();

        // The removed worksheet leaves the list and takes no other entry's place.
        removal.remove(pt);
        // Runs the deferred deletion of the window the removal closed, so open can be checked for
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(open.isNull());
        QStringList after = menuCaptions();
        after.sort();
        EXPECT_EQ(after, kept);

        // An entry an earlier run left for it: said so, with the project as it was.
        RecentLists::AddDocument(a, removal.title, pt);
        program->main->LoadRecentMenus();
        ASSERT_NE(menuItem(removal.title), nullptr);
        {
            ScriptedPrompt prompt;
            // 否 keeps the entry: afterwards no new project page is opened, a holds no documents,
            // and the entry is still on the menu.
            answerQuestion(prompt, gone, QStringLiteral("否(&N)"));
            menuItem(removal.title)->trigger();
        }
        EXPECT_EQ(program->content->PageCount(), 2);
        EXPECT_TRUE(projectA->Documents().empty());
        ASSERT_NE(menuItem(removal.title), nullptr);

        // Project a is saved and closed so the next choice of the entry must deal with a project
        // that is not open; only b's page is left.
        ASSERT_EQ(projectA->Save(false), 1);
        ASSERT_EQ(projectA->Close(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(program->content->PageCount(), 1);
        {
            ScriptedPrompt prompt;
            // The check inside the dialog shows the question comes while project a is still
            // closed; 是 then removes the entry from the menu without opening anything.
            prompt.onDialog([this, gone](QDialog& dialog) {
                EXPECT_EQ(program->content->PageCount(), 1);
                EXPECT_TRUE(visibleTexts(dialog).join(u'\n').contains(gone));
                return ScriptedPrompt::click(dialog, QStringLiteral("是(&Y)"));
            });
            menuItem(removal.title)->trigger();
        }
        EXPECT_EQ(program->content->PageCount(), 1);
        EXPECT_EQ(menuItem(removal.title), nullptr);
    }
}

// Through the real menu on a desktop with a window manager: after 清除所有已删除工作表 takes
// the open worksheet away, 文件 → 最近打开的工作表 no longer offers it; an entry for it an
// earlier run left says so before any project opens, and leaves the list when told.
class RecentWorksheetsOnDesktop : public RecentWorksheets
{
protected:
    // The program is started only when RealDesktop::here() reports a desktop.
    void SetUp() override
    {
        if (RealDesktop::here())
            RecentWorksheets::SetUp();
    }
    // The captions the open recent menu shows, the menus then closed.
    QStringList shownCaptions()
    {
        QMenu* recent = program->main->menuRecentDocument;
        // Opens 文件 and then its submenu through real input; when that fails, a caption no
        // worksheet has is returned, so the callers' contains checks do not pass on a menu that
        // was never shown.
        if (!RealDesktop::chooseMenu(program->main->menuBar(),
                                     {QStringLiteral("文件"), QStringLiteral("最近打开的工作表")}))
            return {QStringLiteral("(not shown)")};
        QStringList captions;
        for (QAction* action : recent->actions()) {
            // Only actions that are visible and have a non-empty geometry in the open menu count,
            // which is what the user can actually see.
            if (action->isVisible() && !recent->actionGeometry(action).isEmpty())
                captions << action->text();
        }
        // Escape is sent three times, and waitFor then checks that neither the recent menu nor any
        // popup is still shown, so the next step does not start with a menu open.
        RealDesktop::key(QStringLiteral("Escape"));
        RealDesktop::key(QStringLiteral("Escape"));
        RealDesktop::key(QStringLiteral("Escape"));
        EXPECT_TRUE(RealDesktop::waitFor(
            [recent] { return !recent->isVisible() && !QApplication::activePopupWidget(); }));
        return captions;
    }
};

TEST_F(RecentWorksheetsOnDesktop, AGoneWorksheetLeavesTheMenuAndItsEntrySaysSo)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    // Real input only reaches a window that is exposed and active, so both are waited for before
    // any menu is chosen.
    ASSERT_TRUE(RealDesktop::waitExposed(program->main.get()));
    ASSERT_TRUE(RealDesktop::waitActive(program->main.get()));
    RegistryStore().deleteKey(RecentLists::documentsKey());
    program->main->LoadRecentMenus();
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.kpj"));
    TformDocument* window = openSavedWorksheet(*program, a);
    ASSERT_NE(window, nullptr);
    const double pt = window->pt;
    ProjectFile* project = program->content->ActiveProject();
    ASSERT_NO_FATAL_FAILURE(closeWindow(window));
    ASSERT_TRUE(shownCaptions().join(u'\n').contains(excavation));
    // Reopened after the close so the worksheet is both on the list and open when it is moved to
    // the bin.
    QPointer<TformDocument> open = reopen(*program, excavation);
    ASSERT_FALSE(open.isNull());
    ASSERT_NO_FATAL_FAILURE(moveToBin(pt));
    {
        DesktopPrompt prompt;
        // Two handlers are queued in order: 是 for the clear question, then 确定 for the success
        // message, each clicked with the real pointer.
        for (const QString& answer : {ButtonText::yes, ButtonText::ok})
            prompt.onDialog([answer](QDialog& dialog) {
                RealDesktop::click(DesktopPrompt::button(dialog, answer));
            });
        program->content->mnuClearDeletedDoc->trigger();
        EXPECT_EQ(prompt.dialogsShown, 2);
    }
    // The window is deleted through the event loop, so the test polls until the QPointer is null
    // instead of checking once.
    ASSERT_TRUE(RealDesktop::waitFor([&] { return open.isNull(); }));
    EXPECT_FALSE(shownCaptions().join(u'\n').contains(excavation));

    // An entry an earlier run left for it, chosen with the pointer after the project closed.
    ASSERT_EQ(project->Save(false), 1);
    ASSERT_EQ(project->Close(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(program->content->PageCount(), 0);
    RecentLists::AddDocument(a, excavation, pt);
    program->main->LoadRecentMenus();
    {
        DesktopPrompt prompt;
        prompt.onDialog([this](QDialog& dialog) {
            EXPECT_EQ(program->content->PageCount(), 0);
            EXPECT_TRUE(visibleTexts(dialog).join(u'\n').contains(QStringLiteral("已经不在工程")));
            RealDesktop::click(DesktopPrompt::button(dialog, ButtonText::yes));
        });
        // The last element of the path is the entry's caption, so the entry is chosen with the
        // pointer through the whole menu path.
        ASSERT_TRUE(RealDesktop::chooseMenu(
            program->main->menuBar(),
            {QStringLiteral("文件"), QStringLiteral("最近打开的工作表"), excavation}));
        // Polled because the dialog and the menu rebuild follow the real click asynchronously.
        EXPECT_TRUE(RealDesktop::waitFor([&] { return prompt.dialogsShown == 1; }));
        EXPECT_TRUE(RealDesktop::waitFor([&] { return menuItem(excavation) == nullptr; }));
    }
    EXPECT_EQ(program->content->PageCount(), 0);
    EXPECT_FALSE(shownCaptions().join(u'\n').contains(excavation));
}

// While another program writes the project file, the file cannot tell whether the worksheet
// is there: the project opens once the writer lets go, and when the worksheet is gone the
// project closes again before it is said.
TEST_F(RecentWorksheets, AProjectOpenedForAGoneWorksheetClosesAgain)
{
    RegistryStore().deleteKey(RecentLists::documentsKey());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.kpj"));
    ASSERT_NE(openSavedWorksheet(*program, a), nullptr);
    ProjectFile* project = program->content->ActiveProject();
    // Cleared so that Close does not ask about saving; the project is then closed with no page
    // left.
    project->SetModified(false);
    ASSERT_EQ(project->Close(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(program->content->PageCount(), 0);
    const QString title = QStringLiteral("已删除的表");
    // Neither this title nor pt 987654 is a worksheet of the project, so the entry stands for one
    // that is gone.
    RecentLists::AddDocument(a, title, 987654);
    program->main->LoadRecentMenus();
    ASSERT_NE(menuItem(title), nullptr);

    // Only the lock matters, so a read-only descriptor is enough; LOCK_NB makes flock fail at once
    // instead of waiting, and the 0 result confirms the lock is held.
    const int writer = ::open(QFile::encodeName(a).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    {
        ScriptedPrompt prompt;
        // Runs while the lock is held: the lock is released before 重试 is clicked, so the retry
        // finds the file free and the project opens.
        prompt.onDialog([writer](QDialog& dialog) {
            EXPECT_TRUE(visibleTexts(dialog).join(u'\n').contains(
                QStringLiteral("正被其他程序或用户写入")));
            ::flock(writer, LOCK_UN);
            return ScriptedPrompt::click(dialog, QStringLiteral("重试(&R)"));
        });
        // The gone question comes with no page open, so the project opened for the retry has
        // already been closed again; 否 keeps the entry.
        prompt.onDialog([this](QDialog& dialog) {
            EXPECT_EQ(program->content->PageCount(), 0);
            EXPECT_TRUE(visibleTexts(dialog).join(u'\n').contains(QStringLiteral("已经不在工程")));
            return ScriptedPrompt::click(dialog, QStringLiteral("否(&N)"));
        });
        menuItem(title)->trigger();
    }
    ::close(writer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(program->content->PageCount(), 0);
    EXPECT_FALSE(program->main->FileCloseAction->isEnabled());
    EXPECT_NE(menuItem(title), nullptr);
}
