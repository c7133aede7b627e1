/*
 * Keeps one open project and hands almost every job to a short-lived helper (opener, saver,
 * auto-save, recovery, tree, converter) built over this object and the shared ProjectFileState,
 * which holds all lasting state. Document windows are made by factories registered for ranges of
 * node kinds and are kept in state.documents, each knowing its index there. StartAutoSave,
 * WaitForAutoSave, GetWorkingCopy and WorksheetSaved call SettleWorkingCopy first. A saved
 * worksheet reaches the working copy at once, after its batch ends, or through the next save when
 * one is running. Close asks its questions, saves, closes the windows, tears the project down and
 * lets the controller delete it.
 */
#include "core/ProjectFile.h"

#include "archive/TFXCFile.h"
#include "core/BusyCursor.h"
#include "core/CenterController.h"
#include "core/EvaluationScores.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/OldFormatConverter.h"
#include "core/ProjectAutoSave.h"
#include "core/ProjectOpener.h"
#include "core/ProjectRecovery.h"
#include "core/ProjectSaveJob.h"
#include "core/ProjectSaver.h"
#include "core/ProjectTree.h"
#include "core/Prompt.h"
#include "core/RecentLists.h"
#include "core/ScoreSources.h"
#include "core/TformWithButton.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "core/WorkingCopyJob.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/WholeFileBatch.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTreeWidget>
#include <optional>
#include <utility>

namespace {

// A factory with the inclusive range of node kinds it opens.
struct KindFactory
{
    qint16 firstKind;
    qint16 lastKind;
    ProjectFile::DocumentFactory factory;
};

// Function-local static, so the list exists on first use whatever the order of static
// initialisation; it is shared by every project.
std::vector<KindFactory>& documentFactories()
{
    static std::vector<KindFactory> factories;
    return factories;
}

// Returns the first registered range holding kind, so overlapping ranges go to the earlier entry;
// an empty function when none matches, which OpenDocument treats as not openable.
ProjectFile::DocumentFactory documentFactory(qint16 kind)
{
    for (const KindFactory& f : documentFactories()) {
        if (kind >= f.firstKind && kind <= f.lastKind)
            return f.factory;
    }
    return {};
}

} // namespace

int ProjectFile::Open()
{
    return ProjectOpener(*this, state).Open();
}

bool ProjectFile::OpenForReading(bool sysPropOnly)
{
    return ProjectOpener(*this, state).OpenForReading(sysPropOnly);
}

bool ProjectFile::ReadProperties(bool sysPropOnly)
{
    return ProjectOpener(*this, state).ReadProperties(sysPropOnly);
}

int ProjectFile::CreateNew()
{
    return ProjectOpener(*this, state).CreateNew();
}

bool ProjectFile::WriteProperties()
{
    return ProjectSaver(*this, state).WriteProperties();
}

int ProjectFile::Save(bool autoSave)
{
    return ProjectSaver(*this, state).Save(autoSave);
}

int ProjectFile::SaveAs(const QString& target)
{
    return ProjectSaver(*this, state).SaveAs(target);
}

void ProjectFile::SetBeforeReplaceHook(std::function<void(const QString& target)> hook)
{
    ProjectSaver::SetBeforeReplaceHook(std::move(hook));
}

void ProjectFile::RemoveDeadLeftovers()
{
    ProjectRecovery::RemoveDeadLeftovers();
}

void ProjectFile::RegisterOpenProject()
{
    ProjectRecovery(*this, state).RegisterOpenProject();
}

void ProjectFile::UnregisterOpenProject()
{
    ProjectRecovery(*this, state).UnregisterOpenProject();
}

// Only an entry with exactly the same range is replaced, and the new one goes to the end. After
// registering 0..0, 50..57 and then 50..50, kind 50 still opens through 50..57 because it comes
// first.
void ProjectFile::SetDocumentFactory(DocumentFactory factory, qint16 firstKind, qint16 lastKind)
{
    std::vector<KindFactory>& factories = documentFactories();
    std::erase_if(factories, [&](const KindFactory& f) {
        return f.firstKind == firstKind && f.lastKind == lastKind;
    });
    // An empty factory only removes the range's entry.
    if (factory)
        factories.push_back({firstKind, lastKind, std::move(factory)});
}

// The two tables are declared before state, so they already exist when state takes references to
// them.
ProjectFile::ProjectFile(QWidget* tabSheet, QTreeWidget* treeView)
    : table(std::make_unique<Table>()), lookupTable(std::make_unique<Table>()),
      state(*table, *lookupTable, tabSheet, treeView)
{
    // The archive's own temporaries beside a project file or working copy are named by
    // their owner, so the next start or opening removes those a killed run left.
    TFXCFile::setTempPrefix(
        (QStringLiteral(".tolvane-") + FileReplace::OwnerTag() + QStringLiteral("-FC"))
            .toStdString());
    // The tree is the connection's context, so the connection ends with the tree; the destructor
    // also disconnects it, since the lambda holds this.
    if (treeView)
        QObject::connect(treeView, &QTreeWidget::itemDoubleClicked, treeView,
                         [this] { TreeDblClick(); });
}

// The save job's Finished connection has the job as its context, so destroying the job first
// leaves no callback pointing at this object or its state.
ProjectFile::~ProjectFile()
{
    // Its worker writes the working copy to the end; no result is taken any more.
    state.saveJob.reset();
    state.copyJob.reset();
    // A batch still running holds an end callback that captures this.
    if (state.sheetBatch)
        state.sheetBatch->Forget(this);
    // Windows may outlive the project; their back pointer is cleared so they do not use a deleted
    // object.
    for (const auto& window : state.documents) {
        if (window)
            window->project = nullptr;
    }
    if (state.treeView)
        QObject::disconnect(state.treeView, &QTreeWidget::itemDoubleClicked, state.treeView,
                            nullptr);
    // The tables are closed before the work folder holding them is removed.
    state.CloseTables();
    state.RemoveWorkDir();
}

QString ProjectFile::GetProperty(const QString& name) const
{
    return state.props.Get(name);
}

QString ProjectFile::GetSysProperty(const QString& name) const
{
    return state.props.GetSys(name);
}

void ProjectFile::SetProperty(const QString& name, const QString& value)
{
    state.props.Set(name, value);
}

void ProjectFile::SetProperties(const QStringList& lines)
{
    state.props.SetLines(lines);
    state.ShowCaption();
}

bool ProjectFile::AppendProperty(const QString& name)
{
    return state.props.Append(name);
}

quint64 ProjectFile::PropertyRevision(const QString& name) const
{
    return state.props.Revision(name);
}

void ProjectFile::PutPropertyLine(const QString& name, const std::optional<QString>& line,
                                  quint64 revision)
{
    state.props.PutLine(name, line, revision);
    state.ShowCaption();
}

void ProjectFile::SetSysProperty(const QString& name, const QString& value)
{
    state.props.SetSys(name, value);
}

bool ProjectFile::HasProjectPassword() const
{
    return state.props.HasPassword();
}

bool ProjectFile::CheckProjectPassword(const QString& password) const
{
    return state.props.CheckPassword(password);
}

void ProjectFile::SetProjectPassword(const QString& password)
{
    state.props.SetPassword(password);
}

// All scores are computed before any is set, so an exception thrown by the evaluation leaves every
// property unchanged.
bool ProjectFile::EvaluateScores()
{
    try {
        ScoreSources sources(*this);
        const auto scores =
            EvaluationScores::Evaluate([&sources](const QList<double>& parents, double* parentPt) {
                return sources.Fetch(parents, parentPt);
            });
        for (const auto& [name, value] : scores)
            SetProperty(name, value);
        return true;
    } catch (const std::exception& error) {
        qWarning("evaluation scores: %s", error.what());
        return false;
    }
}

// Walks up from the tab sheet to the first enclosing QTabWidget and sets its tab's icon: image 1
// when modified, 0 when not. "ImageIndex" is set whether or not a tab widget is found.
void ProjectFile::SetModified(bool value)
{
    state.modified = value;
    if (!state.tabSheet)
        return;
    for (QWidget* w = state.tabSheet->parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            const int index = tabs->indexOf(state.tabSheet);
            if (index >= 0)
                tabs->setTabIcon(index, state.treeOptions().images.value(value ? 1 : 0));
            state.tabSheet->setProperty("ImageIndex", value ? 1 : 0);
            return;
        }
    }
    state.tabSheet->setProperty("ImageIndex", value ? 1 : 0);
}

// The working copy is settled first so the auto-save writes to the one in place.
int ProjectFile::StartAutoSave()
{
    SettleWorkingCopy();
    return ProjectAutoSave(*this, state).StartAutoSave();
}

// True only while a job exists and its worker runs.
bool ProjectFile::IsAutoSaving() const
{
    return state.saveJob && state.saveJob->IsRunning();
}

void ProjectFile::WaitForAutoSave()
{
    SettleWorkingCopy();
    ProjectAutoSave(*this, state).WaitForAutoSave();
}

void ProjectFile::SettleWorkingCopy()
{
    ProjectOpener(*this, state).SettleWorkingCopy();
}

QString ProjectFile::GetWorkingCopy()
{
    SettleWorkingCopy();
    return state.workingCopy;
}

QString ProjectFile::FileFilter()
{
    return QStringLiteral("资料管理工程文件(*.kpj)|*.kpj|所有文件(*.*)|*.*");
}

FileRequest ProjectFile::SaveRequest(QWidget* parent, const QString& title)
{
    FileRequest request;
    request.parent = parent;
    request.title = title;
    request.filter = FileFilter();
    request.defaultSuffix = QStringLiteral("kpj");
    return request;
}

FileRequest ProjectFile::FirstSaveRequest(QWidget* parent, const QString& title,
                                          const QString& projectName)
{
    FileRequest request = SaveRequest(parent, title);
    // With an empty project name the dialog proposes no file name.
    request.directory = UserFolders::projectDialogDir();
    if (!projectName.isEmpty())
        request.fileName = projectName + QStringLiteral(".kpj");
    return request;
}

// Three paths: while a save runs the sheet is only marked pending; alone it is backed up at once;
// in a batch it is collected and backed up with the rest when the batch ends.
void ProjectFile::WorksheetSaved(const QString& cellFile, WholeFileBatch* batch)
{
    SettleWorkingCopy();
    if (state.saving || IsAutoSaving()) {
        // The save under way writes the whole working copy, or one more follows it.
        state.sheetsPending = true;
        return;
    }
    if (!batch) {
        BackUpWorksheets({cellFile});
        return;
    }
    // A file saved twice in one batch is backed up once.
    if (!state.batchSheets.contains(cellFile))
        state.batchSheets << cellFile;
    // The end callback is registered only once per batch.
    if (state.sheetBatch == batch)
        return;
    state.sheetBatch = batch;
    batch->AtEnd(this, [this] {
        state.sheetBatch = nullptr;
        // The list is emptied before the backup, so sheets saved meanwhile start a new list.
        const QStringList saved = std::exchange(state.batchSheets, {});
        if (state.saving || IsAutoSaving())
            state.sheetsPending = true;
        else
            BackUpWorksheets(saved);
    });
}

// UpdateWorkingCopy puts the named files into the working copy; when it fails, the whole working
// copy is written instead.
void ProjectFile::BackUpWorksheets(const QStringList& cellFiles)
{
    if (ProjectRecovery(*this, state).UpdateWorkingCopy(cellFiles)) {
        state.backupDeclined = false;
        return;
    }
    // The working copy is written whole at once instead; a failure leaves the project marked
    // for the next save and is told.
    state.worksheetBackup = true;
    ProjectAutoSave(*this, state).StartWorkingCopyWrite();
}

// Adding a name already held does nothing.
void ProjectFile::ForgetWorksheetFile(const QString& name)
{
    if (!state.removedSheets.contains(name))
        state.removedSheets << name;
}

int ProjectFile::Close()
{
    // A save under way refuses the close; a running auto-save is waited for instead.
    if (state.saving)
        return 0;
    WaitForAutoSave();
    // The windows whose changes the clerk refused give them up only once the close goes
    // ahead: a cancel or a failed save leaves them as they were.
    std::vector<QPointer<TformWithButton>> refused;
    // Copied, since saving a worksheet or showing it may change state.documents while it is
    // walked.
    const std::vector<QPointer<TformWithButton>> windows = state.documents;
    for (const auto& window : windows) {
        // Pending input is committed first so IsModified sees it.
        if (window)
            window->FinishEntry();
        if (!window || !window->IsModified())
            continue;
        // The clerk sees the worksheet the question names, whichever was in front.
        window->ShowDocument();
        const MessageResult answer =
            ShowMessageBox(QStringLiteral("确认"),
                           QStringLiteral("是否保存工作表\"%1\"的改动？").arg(window->title),
                           MessageKind::Confirmation, MessageButton::Yes | MessageButton::No);
        // A worksheet that could not be saved keeps its window and the project open.
        if (answer == MessageResult::Yes && window->SaveDocument(false) != 1)
            return 0;
        // Windows refused here keep their changes until the project close goes ahead.
        if (answer != MessageResult::Yes)
            refused.push_back(window);
    }
    // Puts the refused windows back to their saved files and marks them unmodified.
    const auto discardRefused = [&refused] {
        for (const auto& window : refused) {
            if (window) {
                window->DiscardUnsaved();
                window->SetModified(false);
            }
        }
    };
    // Undoes discardRefused when the project save fails, so the windows again show the unsaved
    // work.
    const auto resumeRefused = [&refused] {
        for (const auto& window : refused) {
            if (window) {
                window->ResumeUnsaved();
                window->SetModified(true);
            }
        }
    };
    // The busy cursor appears only after the last question has been answered.
    std::optional<BusyCursor> cursor;
    if (state.modified) {
        const MessageResult answer = ShowMessageBox(
            QString(), QStringLiteral("文件还没有保存,是否保存?"), MessageKind::Warning,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        // A dialog closed without a choice counts as a cancel.
        if (answer == MessageResult::Cancel || answer == MessageResult::None)
            return 0;
        cursor.emplace();
        // The refused files go back before the project is written; the windows stay open
        // until it is.
        discardRefused();
        // With No the project is left unsaved and the close goes on; only a failed Yes stops it.
        if (answer == MessageResult::Yes && Save(false) != 1) {
            resumeRefused();
            return 0;
        }
    } else {
        cursor.emplace();
        discardRefused();
    }
    // Iterates over a copy, since a window that closes takes itself out of state.documents.
    for (const auto& window : std::vector<QPointer<TformWithButton>>(state.documents)) {
        if (window)
            window->CloseWindow();
    }
    // A window that stayed open stops the close, with nothing torn down yet.
    if (!state.documents.empty())
        return 0;
    // A tick may have started one while the questions were open.
    WaitForAutoSave();
    ProjectTree::FreeNodes(state.treeView);
    if (state.tabSheet) {
        for (QWidget* w = state.tabSheet->parentWidget(); w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                const int index = tabs->indexOf(state.tabSheet);
                if (index >= 0)
                    tabs->removeTab(index);
                break;
            }
        }
    }
    // Only a project with a file of its own goes into the recent list.
    if (state.named) {
        RecentLists::AddProject(GetShownName());
        MainWindowHost::current().LoadRecentMenus();
    }
    if (state.treeView)
        state.treeView->deleteLater();
    // The recovery entry is removed before the working copy, so no entry names a file that is
    // gone.
    UnregisterOpenProject();
    if (!state.workingCopy.isEmpty())
        QFile::remove(state.workingCopy);
    state.CloseTables();
    state.lock.Release();
    // Copied because RemoveProject deletes this object, state.fileName with it.
    const QString key = state.fileName;
    MainWindowHost& host = MainWindowHost::current();
    if (CenterController* controller = host.Controller()) {
        // Taken before the removal: with one project left, removing it leaves none and the project
        // actions are switched off.
        const bool last = controller->ProjectCount() <= 1;
        // Deletes this object: nothing of it is used below.
        controller->RemoveProject(key);
        if (last && controller->ProjectCount() == 0)
            host.EnableProjectActions(false);
    }
    return 1;
}

void ProjectFile::BuildTree()
{
    ProjectTree(*this, state).BuildTree();
}

void ProjectFile::BuildCheckedTree()
{
    ProjectTree(*this, state).BuildCheckedTree();
}

void ProjectFile::AddSubtree(QTreeWidget* tree, double key)
{
    ProjectTree(*this, state).AddSubtree(tree, key);
}

void ProjectFile::SetDocTitle(double key, const QString& title)
{
    ProjectTree(*this, state).SetDocTitle(key, title);
}

void ProjectFile::ShowNodeJj(double key, bool jj)
{
    ProjectTree(*this, state).ShowNodeJj(key, jj);
}

void ProjectFile::ShowOpenVerdicts()
{
    ProjectTree(*this, state).ShowOpenVerdicts();
}

void ProjectFile::MoveToRecycleBin(QTreeWidgetItem* node)
{
    ProjectTree(*this, state).MoveToRecycleBin(node);
}

void ProjectFile::DeleteDocument(QTreeWidgetItem* node)
{
    ProjectTree(*this, state).DeleteDocument(node);
}

void ProjectFile::RestoreFromRecycleBin()
{
    ProjectTree(*this, state).RestoreFromRecycleBin();
}

int ProjectFile::EmptyRecycleBin(int& removed)
{
    return ProjectTree(*this, state).EmptyRecycleBin(removed);
}

TformWithButton* ProjectFile::WindowOf(double key) const
{
    // Keys are compared exactly; the first window with that key wins.
    for (const auto& window : state.documents) {
        if (window && window->pt == key)
            return window;
    }
    return nullptr;
}

TformWithButton* ProjectFile::OpenDocument(double key, QTreeWidgetItem* node, qint16 kind)
{
    // A window already open is brought forward rather than opened twice.
    if (TformWithButton* open = WindowOf(key)) {
        open->ShowDocument();
        open->TakeKeyboard();
        return open;
    }
    const DocumentFactory factory = documentFactory(kind);
    if (!factory)
        return nullptr;
    TformWithButton* window = factory(*this, key, node, kind);
    if (!window)
        return nullptr;
    window->project = this;
    window->pt = key;
    state.documents.emplace_back(window);
    // The index is the window's place in state.documents; RemoveDocument keeps it current.
    window->SetDocIndex(int(state.documents.size()) - 1);
    return window;
}

void ProjectFile::TreeDblClick()
{
    if (!state.treeView || !state.treeView->currentItem())
        return;
    const NodeRec rec = GetNodeRec(state.treeView->currentItem());
    // Only worksheets and outside documents open a window; other node kinds do nothing.
    if (rec.Type == NodeType::Worksheet || rec.Type >= NodeType::FirstDocument)
        OpenDocument(rec.Pt, state.treeView->currentItem(), rec.Type);
}

void ProjectFile::RemoveDocument(int index)
{
    // An index out of range is ignored.
    if (index < 0 || index >= int(state.documents.size()))
        return;
    state.documents.erase(state.documents.begin() + index);
    // Later windows move down: removing index 1 of four renumbers the former 2 and 3 as 1 and 2.
    for (size_t i = size_t(index); i < state.documents.size(); ++i) {
        if (state.documents[i])
            state.documents[i]->SetDocIndex(int(i));
    }
}

int ProjectFile::ConvertOldFormat(const QString& target)
{
    return OldFormatConverter(*this, state).ConvertOldFormat(target);
}

bool ProjectFile::IsOldFormat() const
{
    const QString version = GetSysProperty(QStringLiteral("version"));
    // An empty, "0" or "1" version is old; "2" or any other value is current.
    return version.isEmpty() || version == QLatin1String("0") || version == QLatin1String("1");
}
