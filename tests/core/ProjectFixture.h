/*
 * Provides a gtest base for project tests: SetUp makes sure the template table exists, clears the
 * opening and recent-project registry keys, builds a main window with a tab widget, and installs a
 * document factory that yields FakeWorksheet windows. Tests create or open projects through the
 * fixture, which adds a tab and tree for each and hands the project to the main window's
 * controller. Helpers read archive entries exactly as stored, add table rows, list rows and recent
 * projects, and fake a crash by giving the recovery entry a dead owner. TearDown removes the
 * factory before the window it captures is destroyed.
 */
#pragma once

#include "app/mainwindow/TformMain.h"
#include "app/mainwindow/TformRecoveryProject.h"
#include "archive/FXCNames.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFlexCompress.h"
#include "core/CenterController.h"
#include "core/NodeTableFields.h"
#include "core/ProjectFile.h"
#include "core/Sysdatadef.h"
#include "core/TformWithButton.h"
#include "core/Utility.h"
#include "platform/paths/FileReplace.h"
#include "platform/settings/RegistryStore.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// A worksheet window without the worksheet editor: it saves fixed bytes into the work
// folder and can be told to fail.
class FakeWorksheet : public TformWithButton
{
public:
    using TformWithButton::TformWithButton;
    bool IsWorksheet() const override { return true; }
    bool IsEditing() const override { return true; }
    bool IsModified() const override { return modified; }
    void SetModified(bool value) override { modified = value; }
    // Returns 1 or 0; after a successful write it reports the file to the project so the working
    // copy takes it.
    int SaveDocument(bool keepModified) override
    {
        // Counted before any outcome, so a save that throws or fails still shows up in saves.
        ++saves;
        if (throwOnSave)
            throw std::runtime_error("worksheet not saved");
        // An unmodified window reports success without touching the file.
        if (!modified)
            return 1;
        // Any saveResult other than 1 fails before a byte is written, so the old file stays.
        if (saveResult != 1)
            return 0;
        // Replaced whole, as the worksheet window does.
        QSaveFile file(project->GetWorkDir() + fileName + QStringLiteral(".cll"));
        // A failed open, a short write or a failed commit returns 0 without calling
        // WorksheetSaved; QSaveFile leaves the previous file in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
            !file.commit())
            return 0;
        // As the worksheet window does: the working copy takes the saved worksheet.
        project->WorksheetSaved(file.fileName());
        // With keepModified the window stays modified after a successful write.
        if (!keepModified)
            modified = false;
        return 1;
    }

    bool modified = false;
    int saveResult = 1;
    bool throwOnSave = false;
    int saves = 0;
    // Base name without extension: "W1" is written as W1.cll in the work folder.
    QString fileName;
    QByteArray content;
};

// The owner tag of a process of this host that has ended.
inline QString DeadOwnerTag()
{
    // A plain fork: ThreadSanitizer loses track of locks after QProcess's spawn.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    // The child is reaped here, so its pid no longer names a running process when the tag is used.
    EXPECT_EQ(::waitpid(pid, nullptr, 0), pid);
    // Keeps everything after the first '@' of the real tag: pid 4321 with tag "100@host" gives
    // "4321@host".
    return QString::number(pid) + QLatin1Char('@') +
           FileReplace::OwnerTag().section(QLatin1Char('@'), 1);
}

class ProjectFixture : public ::testing::Test
{
protected:
    // Holds one subkey per opened project, named by its recovery key.
    static const QString openingKey()
    {
        return QStringLiteral("SOFTWARE\\DAIHENG\\KESTRIN\\OPENDINGPROJECT");
    }
    static const QString recentKey()
    {
        return QStringLiteral("SOFTWARE\\DAIHENG\\KESTRIN\\RECENT\\PROJECTS");
    }

    // The data of the entry of exactly that name in file, "(missing)" without one.
    static std::string extractExact(const QString& file, const std::string& name)
    {
        TFlexCompress archive;
        archive.FileName = file.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        const TFXCDirArray& items = archive.DirManager()->CurrentDir;
        for (size_t i = 0; i < items.size(); ++i) {
            // Exact, case-sensitive match: "NOTES.TXT" and "notes.txt" are distinct here, and of
            // two equal names the first in the directory wins.
            if (items[i].Name != name)
                continue;
            std::ostringstream data;
            archive.ExtractItemToStream(i, data);
            return data.str();
        }
        return "(missing)";
    }

    void SetUp() override
    {
        // The template table is made once in the application folder and reused by later tests.
        const QString lib = GetAppDir() + templateLibDir;
        QDir().mkpath(lib);
        if (!Table::Exists(lib, projectTableTemplateName))
            Table::CreateTable(lib, projectTableTemplateName, NodeTableFields(),
                               {{QString(), {QStringLiteral("Pt")}, true, true}});
        RegistryStore registry;
        // Cleared so entries left by earlier tests are not seen as recoverable or recent.
        registry.deleteKey(openingKey());
        registry.deleteKey(recentKey());
        ASSERT_TRUE(dir.isValid());
        main = std::make_unique<TformMain>();
        tabs = std::make_unique<QTabWidget>();
        main->controller->SetPageControl(tabs.get());
        // For a key k the window is titled "表k", saves to "Wk.cll" with content "sheet k"; the key
        // is truncated for the file name, so 2.7 gives W2.
        ProjectFile::SetDocumentFactory(
            [this](ProjectFile&, double key, QTreeWidgetItem*, qint16) -> TformWithButton* {
                auto* window = new FakeWorksheet;
                window->setWindowTitle(QStringLiteral("表%1").arg(key));
                window->title = window->windowTitle();
                window->fileName = QStringLiteral("W%1").arg(int(key));
                window->content = "sheet " + QByteArray::number(key);
                main->mdiArea->addSubWindow(window);
                main->controller->AddDocButton(window);
                window->ShowDocument();
                return window;
            });
    }

    void TearDown() override
    {
        // Reset first: the factory captures this and main, which is destroyed next.
        ProjectFile::SetDocumentFactory(nullptr);
        // The controller holds the tab widget given in SetUp, so main goes before tabs.
        main.reset();
        tabs.reset();
        // Flushes deleteLater calls so windows are gone before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A tab and tree for a project, as the navigator makes them.
    std::unique_ptr<ProjectFile> makeProject()
    {
        // The tab widget owns the page, and the page owns the tree.
        auto* sheet = new QWidget;
        tabs->addTab(sheet, QString());
        auto* tree = new QTreeWidget(sheet);
        return std::make_unique<ProjectFile>(sheet, tree);
    }

    ProjectFile* createProject(const QString& name)
    {
        std::unique_ptr<ProjectFile> project = makeProject();
        project->SetProperty(QStringLiteral("工程名称"), name);
        project->SetSysProperty(QStringLiteral("HasPassword"), QStringLiteral("y"));
        // On failure the unique_ptr destroys the project; on success the controller owns it and
        // the returned pointer stays valid until it is removed.
        if (project->CreateNew() != 1) {
            ADD_FAILURE() << project->ErrorText().toStdString();
            return nullptr;
        }
        return main->controller->AddProject(std::move(project));
    }

    ProjectFile* openProject(const QString& path)
    {
        std::unique_ptr<ProjectFile> project = makeProject();
        project->SetFileName(path);
        if (project->Open() != 1) {
            // Kept for the test's messages; the tab added by makeProject is removed so tabs match
            // the projects the controller holds.
            lastError = project->ErrorText();
            tabs->removeTab(tabs->count() - 1);
            return nullptr;
        }
        return main->controller->AddProject(std::move(project));
    }

    static void addRecord(ProjectFile& project, double pt, double fpt, const QString& title,
                          const QString& fileName, int type = 0, bool deleted = false)
    {
        Table& table = *project.table;
        if (!table.Active())
            table.Open();
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(pt);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(fpt);
        // OriginPt is always pt + 1000, so pt 2 stores 1002.
        table.FieldByName(QStringLiteral("OriginPt")).SetFloat(pt + 1000);
        table.FieldByName(QStringLiteral("Title")).SetString(title);
        table.FieldByName(QStringLiteral("FileName")).SetString(fileName);
        table.FieldByName(QStringLiteral("Type")).SetInteger(type);
        table.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
        table.FieldByName(QStringLiteral("Deleted")).SetBoolean(deleted);
        table.Post();
        // Marks the project so a later save writes the table.
        project.SetModified(true);
    }

    static QStringList rows(ProjectFile& project)
    {
        Table& table = *project.table;
        if (!table.Active())
            table.Open();
        QStringList out;
        // One "Pt|Title|FileName|Deleted" string per row in table order, deleted rows included.
        for (table.First(); !table.Eof(); table.Next())
            out << table.FieldByName(QStringLiteral("Pt")).AsString() + QLatin1Char('|') +
                       table.FieldByName(QStringLiteral("Title")).AsString() + QLatin1Char('|') +
                       table.FieldByName(QStringLiteral("FileName")).AsString() + QLatin1Char('|') +
                       table.FieldByName(QStringLiteral("Deleted")).AsString();
        return out;
    }

    static bool recoveryEntryExists(const QString& key)
    {
        RegistryStore registry;
        // An empty key is false without a registry lookup.
        return !key.isEmpty() && registry.keyExists(openingKey() + QLatin1Char('\\') + key);
    }

    // Ends the project as a crash would: its entry and working copy stay, its run is gone.
    void crash(ProjectFile* project)
    {
        // Read before RemoveProject, after which the project is gone.
        const QString key = project->GetRecoveryKey();
        main->controller->RemoveProject(project->GetFileName());
        RegistryStore registry;
        // The entry must survive the removal as after a crash; the test stops otherwise.
        ASSERT_TRUE(registry.openKey(openingKey() + QLatin1Char('\\') + key, false));
        // A dead owner makes the entry look like a project whose run ended.
        registry.writeString(QStringLiteral("Owner"), DeadOwnerTag());
    }

    // Restores the only row of the recovery window; the script answers its questions.
    void restoreOnlyRow()
    {
        TformRecoveryProject window;
        // Routed through the fixture so lastError and the tab bookkeeping apply to the restore.
        window.openProject = [this](const QString& fileName) {
            return openProject(fileName) != nullptr;
        };
        ASSERT_EQ(window.strgridProjects->rowCount(), 1);
        window.strgridProjects->selectRow(0);
        // Questions raised by the restore are answered by a ScriptedPrompt the caller has set up.
        QTest::mouseClick(window.OKBtn, Qt::LeftButton);
    }

    static QStringList recentProjects()
    {
        RegistryStore registry;
        QStringList out;
        // An empty list when the key does not exist; values come in getValueNames order.
        if (!registry.openKey(recentKey(), false))
            return out;
        for (const QString& name : registry.getValueNames())
            out << registry.readString(name).value_or(QString());
        return out;
    }

    // The stored names of an archive in its order.
    static std::vector<std::string> entryOrder(const QString& archivePath)
    {
        TFlexCompress archive;
        archive.FileName = archivePath.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        TFXCArchiveItem item;
        std::vector<std::string> names;
        // "*.*" walks every entry; the stored path with slashes plus the file name gives names
        // such as a folder entry ending in '/'.
        for (bool found = archive.FindFirst("*.*", item); found; found = archive.FindNext(item))
            names.push_back(FXCNames::withSlashes(item.StoredPath) + item.FileName);
        archive.CloseArchive();
        return names;
    }

    // Every entry of an archive with its bytes, by stored name.
    static std::map<std::string, std::string> entries(const QString& archivePath)
    {
        std::map<std::string, std::string> out;
        const std::vector<std::string> names = entryOrder(archivePath);
        TFlexCompress archive;
        archive.FileName = archivePath.toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        for (const std::string& name : names) {
            // Folder entries, ending in '/', carry no data and are skipped.
            if (!name.empty() && name.back() == '/')
                continue;
            std::ostringstream data;
            archive.ExtractToStream(name, data);
            // Entries sharing a name keep only one value in the map.
            out[name] = data.str();
        }
        archive.CloseArchive();
        return out;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString lastError;
    std::unique_ptr<TformMain> main;
    std::unique_ptr<QTabWidget> tabs;
};
