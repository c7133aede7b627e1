#pragma once

#include "ProjectFixture.h"

#include "core/Settings.h"
#include "platform/table/TableTransaction.h"

#include <QRandomGenerator>
#include <QSignalSpy>

// Projects generated for auto-saves, with auto-save switched on for all open projects.
class AutoSaveFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Settings settings;
        settings.write(SettingKeys::UseAutoSave, true);
        settings.write(SettingKeys::AutoSaveMode, 0);
    }

    void TearDown() override
    {
        ProjectFixture::TearDown();
        QFile::remove(Settings::fileName());
    }

    // Worksheet k (from 1) is record k with the file "Wk.cll" of size bytes; two thirds of
    // each are noise, as in real worksheet files, which are compressed already.
    ProjectFile* generatedProject(int count, int size)
    {
        ProjectFile* project = createProject(QStringLiteral("生成"));
        if (!project)
            return nullptr;
        QRandomGenerator random(11);
        Table& table = *project->table;
        table.Open();
        TableTransaction transaction(table);
        for (int k = 1; k <= count; ++k) {
            addRecord(*project, k, 0, QStringLiteral("表%1").arg(k), QStringLiteral("W%1").arg(k));
            QByteArray bytes(size, 'A');
            random.fillRange(reinterpret_cast<quint32*>(bytes.data() + size / 3),
                             (size - size / 3) / 4);
            if (!WriteAll(project->GetWorkDir() + QStringLiteral("W%1.cll").arg(k), bytes))
                return nullptr;
        }
        transaction.Commit();
        return project;
    }

    // Serves events until no auto-save runs.
    bool waitForAutoSaves()
    {
        QSignalSpy ended(main->controller.get(), &CenterController::AutoSavesEnded);
        return !main->controller->AnyAutoSaving() || ended.wait(30000);
    }

    static QStringList leftovers()
    {
        return QDir(GetTempDir())
            .entryList({QStringLiteral("snapshot-*")}, QDir::AllEntries | QDir::Hidden);
    }
};
