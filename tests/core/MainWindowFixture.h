/*
 * Puts every main-window test on the same starting state. SetUp first deletes the settings and
 * registry files, then builds the library folder through makeTipsTable. That order matters:
 * makeTable and the UserSample.db lookup both need libDir to be set. Only after the files are gone
 * is ViewTipAtStart written, so it lands in fresh settings.
 */
#pragma once

#include "TipsFixture.h"
#include "app/mainwindow/TformMain.h"
#include "core/Settings.h"
#include "platform/settings/RegistryStore.h"
#include "platform/table/Table.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// A program folder with the three small library tables the main window opens, fresh
// settings and registry, and no tip dialog at start.
class MainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(Settings::fileName());
        QFile::remove(RegistryStore::defaultFileName());
        // makeTipsTable returns the folder that libDir then names for every later table call.
        libDir = makeTipsTable({1, 2, 3});
        makeTable(QStringLiteral("SysSample.db"));
        const QString user = Table::FindTableFile(libDir, QStringLiteral("UserSample.db"));
        // Any UserSample.db left by an earlier test is deleted so the window starts without it.
        if (!user.isEmpty())
            QFile::remove(user);
        Settings().write(SettingKeys::ViewTipAtStart, false);
    }

    void makeTable(const QString& name)
    {
        // An existing table file is removed first so CreateTable always starts from an empty table
        // with a single integer Id field.
        const QString existing = Table::FindTableFile(libDir, name);
        if (!existing.isEmpty())
            QFile::remove(existing);
        Table::CreateTable(libDir, name, {{QStringLiteral("Id"), FieldType::Integer, 0, true}},
                           {{QString(), {QStringLiteral("Id")}, true, true}});
    }

    // Shown by default; pass false to build the window hidden. The caller owns the returned
    // window.
    std::unique_ptr<TformMain> makeWindow(bool show = true)
    {
        auto window = std::make_unique<TformMain>();
        if (show)
            window->show();
        return window;
    }

    QString libDir;
};
