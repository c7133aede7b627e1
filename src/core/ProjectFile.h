#pragma once

#include "core/NodeTree.h"
#include "core/ProjectFileState.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct FileRequest;
class QTreeWidgetItem;
class Table;
class TformWithButton;
class WholeFileBatch;

// One open project: its project file (".kpj"), the work folder it is unpacked into, the
// working copy (".kpt") and recovery entry that survive a crash, the two property lists,
// the project table, the tab and tree that show it and its open document windows.
class ProjectFile
{
public:
    static constexpr int disciplineCount = ProjectFileState::disciplineCount;

    // Opens the window of a tree node of kind 0 (worksheet) or 50 and above (outside
    // document), loaded and shown; null when it could not be opened. The worksheet window
    // registers kind 0, the outside-document window kinds 50 to 57; an empty factory
    // removes the range's. A window keeps the key, never the node: the navigator builds its
    // tree anew under open windows.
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
    // The save dialog of a project that has no file yet: in the folder of the project
    // dialogs, proposing the project's name.
    static FileRequest FirstSaveRequest(QWidget* parent, const QString& title,
                                        const QString& projectName);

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
    using AutoSaveEvent = ProjectAutoSaveEvent;
    // Told when the last auto-save job ended and when waiting for one starts and ends.
    void SetAutoSaveListener(std::function<void(AutoSaveEvent)> listener)
    {
        state.autoSaveListener = std::move(listener);
    }
    // Copies the project file to target, makes target the project's file and saves the
    // project there: 1 done; 0 refused or failed after a message, with the project going
    // on in its previous file.
    int SaveAs(const QString& target);
    // A worksheet window saved its file in the work folder: the working copy takes it at
    // once, with the table that names it, so a crash brings back what the user saw saved.
    // Saved as one of a batch of many, it takes them all at once when the batch ends.
    void WorksheetSaved(const QString& cellFile, WholeFileBatch* batch = nullptr);
    // The worksheet file name (in the work folder) was removed for good with its record: no
    // later save writes it into the project file or the working copy.
    void ForgetWorksheetFile(const QString& name);
    // 1 closed and deleted (through CenterController::RemoveProject); 0 the project stays.
    int Close();

    void SetFileName(const QString& path)
    {
        state.fileName = path;
        state.shownName.clear();
    }
    // The project file itself, every symbolic link followed: what is locked and written.
    QString GetFileName() const { return state.fileName; }
    // The name the user chose for it, shown in captions and lists.
    QString GetShownName() const { return state.ShownName(); }
    QString GetWorkDir() const { return state.workDir; }
    // The working copy once it is complete (waiting for the one an opening makes); empty
    // without one.
    QString GetWorkingCopy();
    QString GetTableName() const { return state.tableName; }
    QString GetRecoveryKey() const { return state.recoveryKey; }
    bool IsNamed() const { return state.named; }
    bool IsModified() const { return state.modified; }
    bool IsSaving() const { return state.saving; }
    // Opened while another user held the project: saves go to another file only.
    bool IsReadOnly() const { return state.readOnly; }
    bool LastSaveFailed() const { return state.lastSaveFailed; }
    QString ErrorText() const { return state.errorText; }
    // The user has already been told why the last step failed, or chose to stop it: no
    // second message follows.
    bool ErrorTold() const { return state.errorTold; }
    void SetModified(bool value);
    QWidget* TabSheet() const { return state.tabSheet; }
    QTreeWidget* TreeView() const { return state.treeView; }

    QString GetProperty(const QString& name) const;
    QString GetSysProperty(const QString& name) const;
    void SetProperty(const QString& name, const QString& value);
    void SetSysProperty(const QString& name, const QString& value);
    const QStringList& Properties() const { return state.props.Lines(); }
    // Replaces the property lines, kept as given (empty values too); the tab caption follows
    // "工程名称".
    void SetProperties(const QStringList& lines);
    // Appends name= unless the project already holds the name; false then.
    bool AppendProperty(const QString& name);
    // Whether a property changed since: ProjectPropertyLists::Revision.
    quint64 PropertyRevision(const QString& name) const;
    // Puts back a line of the property with its revision (ProjectPropertyLists::PutLine);
    // the tab caption follows "工程名称".
    void PutPropertyLine(const QString& name, const std::optional<QString>& line, quint64 revision);
    const QStringList& SysProperties() const { return state.props.SysLines(); }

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
    void SetTreeMode(bool treeMode) { state.treeMode = treeMode; }
    void SetDisciplineRoots(const std::array<double, disciplineCount>& roots)
    {
        state.rootKeys = roots;
    }
    // The tree options are asked for whenever a tree is built or changed, so the view switches
    // act on open projects at once.
    void SetTreeOptions(std::function<NodeTreeOptions()> source)
    {
        state.treeOptions = std::move(source);
    }
    void SetTreeOptions(const NodeTreeOptions& options)
    {
        state.treeOptions = [options] { return options; };
    }
    void BuildTree();
    void BuildCheckedTree();
    void AddSubtree(QTreeWidget* tree, double key);

    TformWithButton* OpenDocument(double key, QTreeWidgetItem* node, qint16 kind);
    void TreeDblClick();
    void RemoveDocument(int index);
    const std::vector<QPointer<TformWithButton>>& Documents() const { return state.documents; }
    // The open window of the node keyed key, if any.
    TformWithButton* WindowOf(double key) const;
    void SetDocTitle(double key, const QString& title);
    // The tree's node of key, when it shows one, takes the worksheet's qualified flag and the
    // picture of the tree's own list for it (a worksheet in the recycle bin keeps its own).
    void ShowNodeJj(double key, bool jj);
    // Nodes of worksheets open in a window show the window's verdict rather than the saved one.
    void ShowOpenVerdicts();
    void MoveToRecycleBin(QTreeWidgetItem* node);
    void DeleteDocument(QTreeWidgetItem* node);
    void RestoreFromRecycleBin();
    // 1 done (removed tells how many), 0 when a window stayed open, -1 on failure.
    int EmptyRecycleBin(int& removed);

    void RegisterOpenProject();
    void UnregisterOpenProject();

    // Both on the project table in the work folder; other subsystems use them directly.
    std::unique_ptr<Table> table;
    std::unique_ptr<Table> lookupTable;

private:
    // Waits for the working copy an opening makes and puts it in place; every user of the
    // working copy or of knownIdentity calls it first.
    void SettleWorkingCopy();
    // The working copy takes the worksheet files saved in their windows; where it cannot,
    // it is written whole on a worker, which tells of a failure.
    void BackUpWorksheets(const QStringList& cellFiles);

    // Shared with the classes that do the project's jobs.
    ProjectFileState state;
};
