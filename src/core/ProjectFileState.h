#pragma once

#include "core/NodeTree.h"
#include "core/ProjectLock.h"
#include "core/ProjectPropertyLists.h"
#include "platform/paths/FileIdentity.h"
#include "platform/paths/FileMark.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ProjectSaveJob;
class Table;
class TformWithButton;
class WholeFileBatch;
class WorkingCopyJob;

enum class ProjectAutoSaveEvent { Ended, WaitStarted, WaitEnded };

// The state of one open project that ProjectFile keeps and hands to the classes that do
// its jobs (opening, saving, auto-saving, recovery, the tree, converting the old format):
// its files and folders, its lock, its property lists, its windows and what the last step
// left to tell. Nobody but the project and those classes holds it.
struct ProjectFileState
{
    static constexpr int disciplineCount = 18;

    // The tables are the project's own, which live as long as it does; the tab sheet and
    // the tree are the navigator's.
    ProjectFileState(Table& projectTable, Table& projectLookupTable, QWidget* projectTabSheet,
                     QTreeWidget* projectTreeView);
    ~ProjectFileState();
    ProjectFileState(const ProjectFileState&) = delete;
    ProjectFileState& operator=(const ProjectFileState&) = delete;

    // Sets the error text, not told yet; false.
    bool Fail(const QString& text);
    void RemoveWorkDir();
    void CloseTables();
    // False (with the error text) when a table cannot be opened.
    bool OpenTables();
    // The project file itself unless the user chose another name for it.
    QString ShownName() const;
    // The tab's caption: "工程名称", the file's name or "新工程" and the tab's position.
    QString ProjectCaption() const;
    // The tab of the project shows its caption.
    void ShowCaption();
    // Why folder cannot take needed bytes more; empty when it can (or nobody knows).
    static QString SpaceShortage(const QString& folder, qint64 needed);
    static void ShowProgress(int percent);

    Table& table;
    Table& lookupTable;
    bool named = true;
    QString fileName;
    QString shownName;
    QString workingCopy;
    QPointer<QWidget> tabSheet;
    QPointer<QTreeWidget> treeView;
    ProjectPropertyLists props;
    std::vector<QPointer<TformWithButton>> documents;
    bool modified = false;
    QString recoveryKey;
    QString workDir;
    QString tableName;
    bool ownsWorkDir = false;
    bool saving = false;
    bool sheetsPending = false;
    // Worksheet files saved in a batch of many (sheetBatch), which the working copy takes
    // all at once when the batch ends.
    QStringList batchSheets;
    WholeFileBatch* sheetBatch = nullptr;
    // The working copy was complete once: an entry left without it has lost it.
    bool copyMade = false;
    // Worksheet files removed for good with their records: no save carries them from the
    // project file or the working copy.
    QStringList removedSheets;
    // Entries the opening left in the project file, their files too long for a save to read
    // them back from the work folder: every save carries them as stored.
    std::set<std::string> unextracted;
    // Entries beyond the project's own (another program's, and the unextracted ones) that
    // its file held when it was opened or last saved: a save that cannot carry one names it.
    std::set<std::string> carried;
    // A tick came while an auto-save ran: one more follows it.
    bool autoSaveAgain = false;
    // The auto-save under way tries again what failed: its failure is told.
    bool autoSaveRetried = false;
    // The working copy under way is written for a worksheet saved in its window: a failure
    // is told as the worksheet's backup, not as the project's save.
    bool worksheetBackup = false;
    // The clerk let a worksheet's backup fail: later ones fail unasked until a working copy
    // is written.
    bool backupDeclined = false;
    std::unique_ptr<ProjectSaveJob> saveJob;
    // The working copy an opening makes while the project is already in use.
    std::unique_ptr<WorkingCopyJob> copyJob;
    std::function<void(ProjectAutoSaveEvent)> autoSaveListener;
    bool lastSaveFailed = false;
    bool readOnly = false;
    // What this run last read from or wrote to the project file.
    FileIdentity knownIdentity;
    // The project file as its opening found it: what the opening read, and the working copy
    // made from it, come from that file only while it is still this.
    FileMark openedMark;
    ProjectLock lock;
    QString errorText;
    bool errorTold = false;
    bool treeMode = true;
    std::array<double, disciplineCount> rootKeys{};
    std::function<NodeTreeOptions()> treeOptions = [] { return NodeTreeOptions(); };
};
