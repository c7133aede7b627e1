// A project opened through a symbolic link: both recent lists name it as the user chose it,
// and a worksheet's entry follows the worksheet when it is moved.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/ProjectFile.h"
#include "core/RecentLists.h"
#include "platform/settings/RegistryStore.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The project file of every recent-worksheet entry.
QStringList recentWorksheetProjects()
{
    RegistryStore store;
    QStringList out;
    // When the documents key cannot be opened, the list is empty rather than the test failing
    // here.
    if (!store.openKey(RecentLists::documentsKey(), false))
        return out;
    for (const QString& name : store.getKeyNames()) {
        RegistryStore entry;
        // An entry whose key does not open is skipped, while one without a project value adds an
        // empty string, so a missing value still makes the comparison fail.
        if (entry.openKey(RecentLists::documentsKey() + QLatin1Char('\\') + name, false))
            out << entry.readString(QStringLiteral("project")).value_or(QString());
    }
    return out;
}

// Adds a worksheet of the template title named name; true when its window opened.
bool addNamed(Program& program, const QString& title, const QString& name)
{
    // Selecting the template's node first makes ActionNewDoc create the worksheet from that
    // template.
    program.tree()->setCurrentItem(findNode(program.tree(), title));
    ProjectFile* project = program.content->ActiveProject();
    const size_t before = project->Documents().size();
    ScriptedPrompt prompt;
    // Only the input query dialog gets the name and OK; any other dialog gets 0 from the callback
    // and is not clicked.
    prompt.onDialog([name](QDialog& dialog) {
        auto* form = qobject_cast<TformInputQuery*>(&dialog);
        if (!form)
            return 0;
        form->edtInputString->setText(name);
        return ScriptedPrompt::click(dialog, form->OKBtn->text());
    });
    program.content->ActionNewDoc->trigger();
    // Success means exactly one more document than before, so a cancelled or failed creation
    // returns false.
    return project->Documents().size() == before + 1;
}

// Each test starts the program itself, after makeLinkedProject.
class LinkedProjectRecent : public ProgramTest
{
protected:
    void SetUp() override
    {
        install();
        // The link in site points to ../shared/real.kpj, so both folders must exist under the same
        // temporary directory.
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("shared"))));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("site"))));
    }

    // A project made with 新建工程 with saved worksheets of the excavation template named
    // names, saved as real and closed; link names it.
    void makeLinkedProject(const QStringList& names)
    {
        {
            // The inner scope destroys the prompt before stop() runs.
            start();
            ProjectFile* project = newProject(*program, tj);
            ASSERT_NE(project, nullptr);
            for (const QString& name : names)
                ASSERT_TRUE(addNamed(*program, excavation, name));
            for (const auto& window : project->Documents())
                ASSERT_EQ(window->SaveDocument(false), 1);
            ScriptedPrompt prompt;
            // The project's save dialog is answered with real, so the file on disk is the link's
            // target.
            prompt.answerFile(real);
            ASSERT_EQ(project->Save(false), 1);
            ASSERT_EQ(project->Close(), 1);
            // Closed windows are deleted before stop(), so nothing outlives the program.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        stop();
        // The relative target resolves from site/P.kpj to dir/shared/real.kpj, the file saved
        // above.
        ASSERT_EQ(::symlink("../shared/real.kpj", QFile::encodeName(link).constData()), 0);
        // Clearing both recent lists leaves only entries made by the test's own run.
        RegistryStore().deleteKey(RecentLists::documentsKey());
        RegistryStore().deleteKey(RecentLists::projectsKey());
    }

    // dir is declared before real and link because members are initialised in declaration order,
    // and both paths are built from it.
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("shared/real.kpj"));
    const QString link = dir.filePath(QStringLiteral("site/P.kpj"));
};

} // namespace

TEST_F(LinkedProjectRecent, WorksheetAndProjectListsKeepTheLinkName)
{
    ASSERT_NO_FATAL_FAILURE(makeLinkedProject({excavation}));

    start();
    ASSERT_TRUE(program->content->OpenProject(link));
    ProjectFile* project = program->content->ActiveProject();
    ASSERT_NE(project, nullptr);
    // The project reports the resolved real path, while the recent lists below must still hold
    // link.
    ASSERT_EQ(project->GetFileName(), real);
    TformDocument* sheet = reopen(*program, excavation);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->close());
    ASSERT_EQ(project->Close(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(recentWorksheetProjects(), QStringList{link});
    EXPECT_EQ(RecentLists::projects(), QStringList{link});
}

TEST_F(LinkedProjectRecent, AMovedWorksheetsEntryFollowsItThroughTheLink)
{
    const QString first = QStringLiteral("一号基坑");
    ASSERT_NO_FATAL_FAILURE(makeLinkedProject({first, QStringLiteral("二号基坑")}));

    start();
    ASSERT_TRUE(program->content->OpenProject(link));
    ProjectFile* project = program->content->ActiveProject();
    ASSERT_NE(project, nullptr);
    // Reopening and closing the worksheet records its entry in the recent-worksheet list.
    TformDocument* sheet = reopen(*program, first);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The first worksheet goes below the second: the two exchange their keys.
    QTreeWidgetItem* node = worksheetNode(*program, first);
    ASSERT_NE(node, nullptr);
    // The node's Pt before the move, so the move can be shown to change it.
    const double before = GetNodeRec(node).Pt;
    program->tree()->setCurrentItem(node);
    program->content->mnuMoveDown->trigger();
    ASSERT_NE(GetNodeRec(worksheetNode(*program, first)).Pt, before);

    // The menus are reloaded so their actions reflect the keys after the move.
    program->main->LoadRecentMenus();
    QAction* item = nullptr;
    // If several actions share the title, the last one found is used.
    for (QAction* action : program->main->menuRecentDocument->actions()) {
        if (action->text() == first)
            item = action;
    }
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_EQ(project->Documents().size(), 1u);
    EXPECT_EQ(project->Documents().front()->title, first);
    // The opened worksheet's pt equals the node's new Pt, so the entry followed the worksheet
    // rather than keeping its old key.
    EXPECT_EQ(project->Documents().front()->pt, GetNodeRec(worksheetNode(*program, first)).Pt);
}
