/*
 * Tests CenterController inside the ProjectFixture main window. It covers the auto-save timer
 * built from Settings, the auto-save modes that OnAutoSaveTimer chooses among, and a project save
 * that runs no events, so a due timer cannot re-enter it. It also checks that reference contents
 * are written back to the settings file when a controller is destroyed, if the settings allow it.
 * TearDown deletes the settings file so that no test sees another's settings.
 */
#include "ProjectFixture.h"

#include "core/Settings.h"

#include <QTimer>

namespace {

class CenterControllerTest : public ProjectFixture
{
protected:
    // The fixture's own tear-down runs first, then the settings file is deleted so the next test
    // starts from defaults.
    void TearDown() override
    {
        ProjectFixture::TearDown();
        QFile::remove(Settings::fileName());
    }
};

TEST_F(CenterControllerTest, AutoSaveTimerFollowsTheSettings)
{
    // No timer exists until SetupAutoSave has read settings that turn auto-save on.
    EXPECT_EQ(main->controller->AutoSaveTimer(), nullptr);
    {
        Settings settings;
        settings.write(SettingKeys::UseAutoSave, true);
        settings.write(SettingKeys::AutoSaveInterval, 10);
    }
    main->controller->SetupAutoSave();
    ASSERT_NE(main->controller->AutoSaveTimer(), nullptr);
    // The interval setting is in minutes: 10 × 60 × 1000 gives 600000 ms.
    EXPECT_EQ(main->controller->AutoSaveTimer()->interval(), 600000);
    EXPECT_TRUE(main->controller->AutoSaveTimer()->isActive());
    // With auto-save turned off, SetupAutoSave deletes the timer rather than only stopping it.
    Settings().write(SettingKeys::UseAutoSave, false);
    main->controller->SetupAutoSave();
    EXPECT_EQ(main->controller->AutoSaveTimer(), nullptr);
}

TEST_F(CenterControllerTest, AutoSaveModes)
{
    ProjectFile* first = createProject(QStringLiteral("一"));
    ProjectFile* second = createProject(QStringLiteral("二"));
    ASSERT_TRUE(first && second);
    // The working copies are read before the properties change, so each check can tell which
    // project an auto-save wrote.
    const QByteArray firstCopy = ReadAll(first->GetWorkingCopy());
    const QByteArray secondCopy = ReadAll(second->GetWorkingCopy());
    first->SetProperty(QStringLiteral("甲"), QStringLiteral("1"));
    second->SetProperty(QStringLiteral("甲"), QStringLiteral("2"));

    // Switched off: a tick does nothing.
    main->controller->OnAutoSaveTimer();
    // With UseAutoSave unset, the tick writes nothing.
    EXPECT_EQ(ReadAll(first->GetWorkingCopy()), firstCopy);

    // Mode 1: the active tab's project only.
    {
        Settings settings;
        settings.write(SettingKeys::UseAutoSave, true);
        settings.write(SettingKeys::AutoSaveMode, 1);
    }
    // Tab 1 holds the second project, so mode 1 must write only that project.
    tabs->setCurrentIndex(1);
    main->controller->OnAutoSaveTimer();
    // The working copy is written on a worker thread.
    EXPECT_FALSE(first->IsAutoSaving());
    // The save runs on a worker thread, so the test waits for it before reading the file. The
    // first project never started one.
    second->WaitForAutoSave();
    EXPECT_EQ(ReadAll(first->GetWorkingCopy()), firstCopy);
    EXPECT_NE(ReadAll(second->GetWorkingCopy()), secondCopy);
    // Mode 1 writes the working copy but leaves the project marked modified.
    EXPECT_TRUE(second->IsModified());

    // Mode 2: the active worksheet window, saved as by its save command: the mark clears.
    Settings().write(SettingKeys::AutoSaveMode, 2);
    // Record 7 is named W7. Saving its window writes W7.cll in the work folder with the fake
    // worksheet's content, "sheet 7".
    addRecord(*first, 7, 0, QStringLiteral("表"), QStringLiteral("W7"));
    auto* window = static_cast<FakeWorksheet*>(first->OpenDocument(7, nullptr, 0));
    ASSERT_NE(window, nullptr);
    window->modified = true;
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    main->controller->OnAutoSaveTimer();
    EXPECT_EQ(window->saves, 1);
    EXPECT_FALSE(window->modified);
    EXPECT_EQ(ReadAll(first->GetWorkDir() + QStringLiteral("W7.cll")), "sheet 7");
}

TEST_F(CenterControllerTest, NoSaveOrCloseInsideARunningSave)
{
    ProjectFile* project = createProject(QStringLiteral("重入"));
    ASSERT_NE(project, nullptr);
    addRecord(*project, 7, 0, QStringLiteral("表"), QStringLiteral("W7"));
    auto* window = static_cast<FakeWorksheet*>(project->OpenDocument(7, nullptr, 0));
    ASSERT_NE(window, nullptr);
    window->modified = true;
    // No event runs while the worksheets are saved: a timer due meanwhile fires after the
    // save, so it cannot start a second save or a close of the same project inside it.
    bool fired = false;
    bool savingWhenFired = true;
    // A zero-delay single shot runs only when the event loop next processes events, so it reveals
    // whether Save let events run.
    QTimer::singleShot(0, [&] {
        fired = true;
        savingWhenFired = project->IsSaving();
    });
    // Save(true) returns 1 here, and the timer has still not fired.
    ASSERT_EQ(project->Save(true), 1);
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(savingWhenFired);
    // The project is still open after the queued event runs.
    EXPECT_EQ(main->controller->ProjectCount(), 1);
}

TEST_F(CenterControllerTest, ReferenceContentsAreWrittenBackWhenAllowed)
{
    // The fixture's main window is dropped, so only the controllers made below read and write the
    // settings.
    main.reset();
    {
        Settings settings;
        settings.ini().writeString(QString::fromUtf8(SettingKeys::RefContents),
                                   QStringLiteral("甲"), QStringLiteral("1"));
    }
    {
        CenterController controller;
        // Each entry of the ini section is loaded as one "name=value" string.
        EXPECT_EQ(controller.refContents, QStringList{QStringLiteral("甲=1")});
        // Of the added entries, "甲=3" repeats a name already held, "=4" has an empty name and
        // "[分部=主体" starts with '['. Only "乙=2" reaches the section on destruction, and 甲 keeps 1.
        controller.refContents << QStringLiteral("乙=2") << QStringLiteral("甲=3")
                               << QStringLiteral("=4") << QStringLiteral("[分部=主体");
    }
    EXPECT_EQ(Settings().ini().readSectionValues(QString::fromUtf8(SettingKeys::RefContents)),
              (QStringList{QStringLiteral("甲=1"), QStringLiteral("乙=2")}));
    // With SaveCellRefFields false, the cleared list is not written back, so the section keeps its
    // two entries.
    Settings().write(SettingKeys::SaveCellRefFields, false);
    {
        CenterController controller;
        controller.refContents.clear();
    }
    EXPECT_EQ(
        Settings().ini().readSectionValues(QString::fromUtf8(SettingKeys::RefContents)).size(), 2);
}

} // namespace
