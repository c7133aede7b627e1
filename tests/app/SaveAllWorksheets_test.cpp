// Saving many worksheets at once: 保存所有工作表 writes each worksheet file and syncs it once,
// syncs the work folder once and writes the working copy once, with every worksheet and the
// table that names them; 保存工程 syncs the new project file once.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "archive/TFlexCompress.h"
#include "core/ProjectFile.h"
#include "support/FileBytes.h"
#include "support/SyncRecord.h"
#include "support/TestEnvironment.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace {

// The bytes of the entry name of an archive; empty when it holds none.
QByteArray storedEntry(const QString& archivePath, const QString& name)
{
    // The archive is opened for reading only, and any std::exception thrown while extracting gives
    // an empty array, so a missing entry never matches a worksheet file that holds bytes.
    TFlexCompress archive;
    archive.FileName = QFile::encodeName(archivePath).toStdString();
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    std::ostringstream data;
    try {
        archive.ExtractToStream(name.toStdString(), data);
    } catch (const std::exception&) {
        return {};
    }
    return QByteArray::fromStdString(data.str());
}

// How often each file (not folder) below folder, itself not below another, was synced.
std::map<QString, int> filesSyncedIn(const SyncRecord& record, const QString& folder)
{
    std::map<QString, int> synced;
    // Paths are compared as absolute paths, so folder may be written in another form; only direct
    // children count, and folders are skipped. For example, names /w/a, /w/a and /w/s/b with
    // folder /w give {a: 2}.
    for (const std::string& name : record.Names()) {
        const QFileInfo info(QString::fromStdString(name));
        if (info.absolutePath() == QDir(folder).absolutePath() && !info.isDir())
            ++synced[info.fileName()];
    }
    return synced;
}

class SaveAllWorksheets : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        file = TestEnvironment::programDir() + QStringLiteral("/site.kpj");
        TformDocument* first = openSavedWorksheet(*program, file);
        ASSERT_NE(first, nullptr);
        project = program->content->ActiveProject();
        windows.emplace_back(first);
        // One saved worksheet plus two from templates gives three windows for every check below.
        for (const QString& title : {lotTemplate, excavation}) {
            TformDocument* added = addFromTemplate(*program, title);
            ASSERT_NE(added, nullptr);
            windows.emplace_back(added);
        }
        for (size_t k = 0; k < windows.size(); ++k) {
            const QList<QPoint> cells = plainCells(*windows[k], 1);
            ASSERT_EQ(cells.size(), 1);
            // Each window gets its own text, v0, v1 or v2, in one plain cell, so all three start
            // modified with different content.
            type(*windows[k], cells[0].x(), cells[0].y(), QStringLiteral("v%1").arg(k));
            ASSERT_TRUE(windows[k]->IsModified());
        }
    }
    void TearDown() override
    {
        // The project is marked unmodified before the base teardown, whatever state the test left
        // it in.
        if (project)
            project->SetModified(false);
        ProgramTest::TearDown();
    }

    QString file;
    ProjectFile* project = nullptr;
    // QPointer reads null if a window is deleted, so the tests can assert a window still exists
    // instead of touching a dangling pointer.
    std::vector<QPointer<TformDocument>> windows;
};

} // namespace

TEST_F(SaveAllWorksheets, WritesTheWorkingCopyOnceWithEveryWorksheet)
{
    const QString copy = project->GetWorkingCopy();
    std::map<QString, int> copies;
    std::map<QString, int> sheets;
    int workFolderSyncs = 0;
    {
        // The counts are read inside this block, while the record is still alive, right after the
        // one save.
        const SyncRecord record;
        program->main->mnuSaveAllDoc->trigger();
        // The working copy's folder should show exactly one file, synced once.
        copies = filesSyncedIn(record, QFileInfo(copy).absolutePath());
        sheets = filesSyncedIn(record, project->GetWorkDir());
        const std::vector<std::string> names = record.Names();
        // The work folder itself is counted by its path here, because filesSyncedIn skips folders.
        workFolderSyncs = int(std::count(names.begin(), names.end(),
                                         QDir(project->GetWorkDir()).absolutePath().toStdString()));
    }
    for (const auto& window : windows) {
        ASSERT_FALSE(window.isNull());
        EXPECT_FALSE(window->IsModified());
        const QString name = QFileInfo(window->cellFileName).fileName();
        // The entry stored in the working copy must equal the bytes of the worksheet file on disk.
        EXPECT_EQ(storedEntry(copy, name), ReadAll(window->cellFileName)) << name.toStdString();
    }
    EXPECT_EQ(copies.size(), 1u) << "one working copy written";
    for (const auto& [name, count] : copies)
        EXPECT_EQ(count, 1) << name.toStdString();
    // One synced file per window, three in all.
    EXPECT_EQ(sheets.size(), windows.size());
    for (const auto& [name, count] : sheets)
        EXPECT_EQ(count, 1) << name.toStdString();
    EXPECT_EQ(workFolderSyncs, 1);
}

TEST_F(SaveAllWorksheets, SavingTheProjectSyncsTheNewFileOnce)
{
    std::map<QString, int> synced;
    {
        const SyncRecord record;
        program->main->FileSaveAction->trigger();
        synced = filesSyncedIn(record, QFileInfo(file).absolutePath());
    }
    ASSERT_FALSE(project->IsModified());
    // The check must not pass merely because nothing in the project's folder was synced.
    EXPECT_FALSE(synced.empty());
    for (const auto& [name, count] : synced)
        EXPECT_EQ(count, 1) << name.toStdString();
}
