#pragma once

#include "core/NodeTree.h"
#include "core/ProjectLock.h"
#include "core/ProjectPropertyLists.h"
#include "platform/paths/FileIdentity.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QTabWidget;

class ProjectSaveJob;
class WorkingCopyJob;
struct FileRequest;
class QTreeWidgetItem;
class Table;
class TformWithButton;

// One open project: its project file (".kpj"), the work folder it is unpacked into, the
// working copy (".kpt") and recovery entry that survive a crash, the two property lists,
// the project table, the tab and tree that show it and its open document windows.
class ProjectFile
{
public:
    static constexpr int disciplineCount = 18;

    // Opens the window of a tree node of kind 0 (worksheet) or 50 and above (outside
    // document), loaded and shown; null when it could not be opened. The worksheet window
    // registers kind 0, the outside-document window kinds 50 to 57; an empty factory
    // removes the range's.
    using DocumentFactory = std::function<TformWithButton*(ProjectFile& project, double key,
                                                           QTreeWidgetItem* node, qint16 kind)>;
    static void SetDocumentFactory(DocumentFactory factory, qint16 firstKind = 0,
                                   qint16 lastKind = 0);
    // Called right before a save replaces the project file, for tests of what happens to a
    // file replaced from outside at that moment.
    static void SetBeforeReplaceHook(std::function<void(const QString& target)> hook);
    // Removes what runs that have ended left behind: temporaries in the working-copy folder
    // and their temporary folders, except work folders a recovery entry still names.
    static void RemoveDeadLeftovers();
    // The file dialogs' filter of project files, one type name wherever they are chosen.
    static QString FileFilter();
    // A save dialog for a project file: that filter, ".kpj" added to a bare name.
    static FileRequest SaveRequest(QWidget* parent, const QString& title);

    // The tab sheet and the tree are the navigator's; neither is owned.
    ProjectFile(QWidget* tabSheet, QTreeWidget* treeView);
    ~ProjectFile();
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;

    // Opens the project file: 1 opened; 0 refused or failed, after a message, with nothing
    // left behind (no work folder, working copy or recovery entry).
    int Open();
    // Opens the project file only to read it, with every check Open makes, into a private
    // work folder removed with this object: no lock, working copy or recovery entry.
    // False (with errorText) when refused. sysPropOnly as for ReadProperties.
    bool OpenForReading(bool sysPropOnly = false);
    // Reads "properties" and "sysProp"; false (with errorText) when they cannot be read.
    // With sysPropOnly a missing "properties" leaves the user properties empty.
    bool ReadProperties(bool sysPropOnly = false);
    // Whether the read "version" marks the old format (worksheets kept in the table).
    bool IsOldFormat() const;
    // Converts the old-format project fileName into a current one at target and makes
    // target the fileName: 1 done; 0 failed after a message, with target unchanged.
    int ConvertOldFormat(const QString& target);
    // Makes an untitled project from the library's empty project table: 1 done, 0 failed.
    int CreateNew();
    // 1 written; 0 when there was nothing to write, the user cancelled or the save failed
    // (LastSaveFailed tells which). A save never replaces the project file with less than a
    // complete archive. An auto-save is StartAutoSave followed by WaitForAutoSave.
    int Save(bool autoSave);
    // Saves the open worksheets into the work folder and starts writing the working copy on
    // a worker thread from a snapshot of the work folder. 1 started (or, without a working
    // copy, nothing to write for a modified project); 0 when there was nothing to write, a
    // save was under way or it failed (LastSaveFailed, after the message). A worksheet
    // saved or a tick that comes while it runs leads to one more when it ends. A failure is
    // reported when the job ends, as a save's failure is.
    int StartAutoSave();
    bool IsAutoSaving() const;
    // Waits for a running auto-save with the busy cursor, serving events but no user input.
    void WaitForAutoSave();
    enum class AutoSaveEvent { Ended, WaitStarted, WaitEnded };
    // Told when the last auto-save job ended and when waiting for one starts and ends.
    void SetAutoSaveListener(std::function<void(AutoSaveEvent)> listener)
    {
        autoSaveListener = std::move(listener);
    }
    // Copies the project file to target, makes target the project's file and saves the
    // project there: 1 done; 0 refused or failed after a message, with the project going
    // on in its previous file.
    int SaveAs(const QString& target);
    // A worksheet window saved its file in the work folder: the working copy takes it at
    // once, so a crash brings back what the user saw saved.
    void WorksheetSaved(const QString& cellFile);
    // 1 closed and deleted (through CenterController::RemoveProject); 0 the project stays.
    int Close();

    void SetFileName(const QString& path)
    {
        fileName = path;
        shownName.clear();
    }
    // The project file itself, every symbolic link followed: what is locked and written.
    QString GetFileName() const { return fileName; }
    // The name the user chose for it, shown in captions and lists.
    QString GetShownName() const { return shownName.isEmpty() ? fileName : shownName; }
    QString GetWorkDir() const { return workDir; }
    // The working copy once it is complete (waiting for the one an opening makes); empty
    // without one.
    QString GetWorkingCopy();
    QString GetTableName() const { return tableName; }
    QString GetRecoveryKey() const { return recoveryKey; }
    bool IsNamed() const { return named; }
    bool IsModified() const { return modified; }
    bool IsSaving() const { return saving; }
    // Opened while another user held the project: saves go to another file only.
    bool IsReadOnly() const { return readOnly; }
    bool LastSaveFailed() const { return lastSaveFailed; }
    QString ErrorText() const { return errorText; }
    // The user has already been told why the last step failed, or chose to stop it: no
    // second message follows.
    bool ErrorTold() const { return errorTold; }
    void SetModified(bool value);
    QWidget* TabSheet() const { return tabSheet; }
    QTreeWidget* TreeView() const { return treeView; }

    QString GetProperty(const QString& name) const;
    QString GetSysProperty(const QString& name) const;
    void SetProperty(const QString& name, const QString& value);
    void SetSysProperty(const QString& name, const QString& value);
    const QStringList& Properties() const { return props.Lines(); }
    // Replaces the property lines, kept as given (empty values too); the tab caption follows
    // "工程名称".
    void SetProperties(const QStringList& lines);
    // Appends name= unless the project already holds the name; false then.
    bool AppendProperty(const QString& name);
    const QStringList& SysProperties() const { return props.SysLines(); }

    // The project password: kept only as a salted hash; a legacy plain "Password" is
    // accepted and replaced by its hash on the next save.
    bool HasProjectPassword() const;
    bool CheckProjectPassword(const QString& password) const;
    // An empty text removes the password; WriteProperties stores it.
    void SetProjectPassword(const QString& password);
    // Replaces "properties" and "sysProp" in the project file (when it has one) and the
    // working copy, each through a complete temporary copy.
    bool WriteProperties();
    // Works out the evaluation scores from the project's source worksheets and sets them as
    // properties. An error ends the evaluation only: false, the properties keep their values.
    bool EvaluateScores();

    // How the navigator shows the tree: tree view (its toggle down) or list view, and the
    // key of each discipline's top record.
    void SetTreeMode(bool treeMode) { this->treeMode = treeMode; }
    void SetDisciplineRoots(const std::array<double, disciplineCount>& roots) { rootKeys = roots; }
    // The tree options are asked for whenever a tree is built or changed, so the view switches
    // act on open projects at once.
    void SetTreeOptions(std::function<NodeTreeOptions()> source)
    {
        treeOptions = std::move(source);
    }
    void SetTreeOptions(const NodeTreeOptions& options)
    {
        treeOptions = [options] { return options; };
    }
    void BuildTree();
    void BuildCheckedTree();
    void AddSubtree(QTreeWidget* tree, double key);

    TformWithButton* OpenDocument(double key, QTreeWidgetItem* node, qint16 kind);
    void TreeDblClick();
    void RemoveDocument(int index);
    const std::vector<QPointer<TformWithButton>>& Documents() const { return documents; }
    // The open window of the node keyed key, if any.
    TformWithButton* WindowOf(double key) const;
    void SetDocTitle(double key, const QString& title);
    void MoveToRecycleBin(QTreeWidgetItem* node);
    void DeleteDocument(QTreeWidgetItem* node);
    void RestoreFromRecycleBin();
    int EmptyRecycleBin();

    void RegisterOpenProject();
    void UnregisterOpenProject();

    // Both on the project table in the work folder; other subsystems use them directly.
    std::unique_ptr<Table> table;
    std::unique_ptr<Table> lookupTable;

private:
    // The classes of the project's jobs work on its state.
    friend class OldFormatConverter;
    friend class ProjectAutoSave;
    friend class ProjectOpener;
    friend class ProjectRecovery;
    friend class ProjectSaver;
    friend class ProjectTree;

    void RemoveWorkDir();
    // Waits for the working copy an opening makes and puts it in place; every user of the
    // working copy or of knownIdentity calls it first.
    void SettleWorkingCopy();
    QString SpaceShortage(const QString& folder, qint64 needed) const;
    QString ProjectCaption() const;
    // The tab of the project shows its caption.
    void ShowCaption();
    static void ShowProgress(int percent);
    void CloseTables();
    bool OpenTables();
    bool Fail(const QString& text);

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
    // A tick came while an auto-save ran: one more follows it.
    bool autoSaveAgain = false;
    std::unique_ptr<ProjectSaveJob> saveJob;
    // The working copy an opening makes while the project is already in use.
    std::unique_ptr<WorkingCopyJob> copyJob;
    std::function<void(AutoSaveEvent)> autoSaveListener;
    bool lastSaveFailed = false;
    bool readOnly = false;
    // What this run last read from or wrote to the project file.
    FileIdentity knownIdentity;
    ProjectLock lock;
    QString errorText;
    bool errorTold = false;
    bool treeMode = true;
    std::array<double, disciplineCount> rootKeys{};
    std::function<NodeTreeOptions()> treeOptions = [] { return NodeTreeOptions(); };
};
