// A project opened through a symbolic link: both recent lists name it as the user chose it.
#include "Program.h"
#include "ProgramSteps.h"
#include "core/ProjectFile.h"
#include "core/RecentLists.h"
#include "core/Settings.h"
#include "platform/settings/RegistryStore.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "worksheet/TformDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The project file of every recent-worksheet entry.
QStringList recentWorksheetProjects()
{
    RegistryStore store;
    QStringList out;
    if (!store.openKey(RecentLists::documentsKey(), false))
        return out;
    for (const QString& name : store.getKeyNames()) {
        RegistryStore entry;
        if (entry.openKey(RecentLists::documentsKey() + QLatin1Char('\\') + name, false))
            out << entry.readString(QStringLiteral("project")).value_or(QString());
    }
    return out;
}

} // namespace

TEST(LinkedProjectRecent, WorksheetAndProjectListsKeepTheLinkName)
{
    TestEnvironment::installLibrary();
    Settings().write(SettingKeys::ViewTipAtStart, false);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("shared"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("site"))));
    const QString real = dir.filePath(QStringLiteral("shared/real.kpj"));
    const QString link = dir.filePath(QStringLiteral("site/P.kpj"));
    {
        Program program;
        ProjectFile* project = newProject(program, tj);
        ASSERT_NE(project, nullptr);
        TformDocument* sheet = addFromTemplate(program, excavation);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->SaveDocument(false), 1);
        ScriptedPrompt prompt;
        prompt.answerFile(real);
        ASSERT_EQ(project->Save(false), 1);
        ASSERT_EQ(project->Close(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(::symlink("../shared/real.kpj", QFile::encodeName(link).constData()), 0);
    RegistryStore().deleteKey(RecentLists::documentsKey());
    RegistryStore().deleteKey(RecentLists::projectsKey());

    Program program;
    ASSERT_TRUE(program.content->OpenProject(link));
    ProjectFile* project = program.content->ActiveProject();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->GetFileName(), real);
    TformDocument* sheet = reopen(program, excavation);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->close());
    ASSERT_EQ(project->Close(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(recentWorksheetProjects(), QStringList{link});
    EXPECT_EQ(RecentLists::projects(), QStringList{link});
}
