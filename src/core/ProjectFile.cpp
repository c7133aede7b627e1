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
#include "core/Utility.h"
#include "core/WorkingCopyJob.h"
#include "platform/paths/FileReplace.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTreeWidget>
#include <optional>

namespace {

struct KindFactory
{
    qint16 firstKind;
    qint16 lastKind;
    ProjectFile::DocumentFactory factory;
};

std::vector<KindFactory>& documentFactories()
{
    static std::vector<KindFactory> factories;
    return factories;
}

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
    return ProjectOpener(*this).Open();
}

bool ProjectFile::OpenForReading(bool sysPropOnly)
{
    return ProjectOpener(*this).OpenForReading(sysPropOnly);
}

bool ProjectFile::ReadProperties(bool sysPropOnly)
{
    return ProjectOpener(*this).ReadProperties(sysPropOnly);
}

int ProjectFile::CreateNew()
{
    return ProjectOpener(*this).CreateNew();
}

bool ProjectFile::WriteProperties()
{
    return ProjectSaver(*this).WriteProperties();
}

int ProjectFile::Save(bool autoSave)
{
    return ProjectSaver(*this).Save(autoSave);
}

int ProjectFile::SaveAs(const QString& target)
{
    return ProjectSaver(*this).SaveAs(target);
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
    ProjectRecovery(*this).RegisterOpenProject();
}

void ProjectFile::UnregisterOpenProject()
{
    ProjectRecovery(*this).UnregisterOpenProject();
}

void ProjectFile::SetDocumentFactory(DocumentFactory factory, qint16 firstKind, qint16 lastKind)
{
    std::vector<KindFactory>& factories = documentFactories();
    std::erase_if(factories, [&](const KindFactory& f) {
        return f.firstKind == firstKind && f.lastKind == lastKind;
    });
    if (factory)
        factories.push_back({firstKind, lastKind, std::move(factory)});
}

ProjectFile::ProjectFile(QWidget* tabSheet, QTreeWidget* treeView)
    : table(std::make_unique<Table>()), lookupTable(std::make_unique<Table>()), tabSheet(tabSheet),
      treeView(treeView)
{
    // The archive's own temporaries beside a project file or working copy are named by
    // their owner, so the next start or opening removes those a killed run left.
    TFXCFile::setTempPrefix(
        (QStringLiteral(".tolvane-") + FileReplace::OwnerTag() + QStringLiteral("-FC"))
            .toStdString());
    if (treeView)
        QObject::connect(treeView, &QTreeWidget::itemDoubleClicked, treeView,
                         [this] { TreeDblClick(); });
}

ProjectFile::~ProjectFile()
{
    // Its worker writes the working copy to the end; no result is taken any more.
    saveJob.reset();
    copyJob.reset();
    for (const auto& window : documents) {
        if (window)
            window->project = nullptr;
    }
    if (treeView)
        QObject::disconnect(treeView, &QTreeWidget::itemDoubleClicked, treeView, nullptr);
    CloseTables();
    RemoveWorkDir();
}

bool ProjectFile::Fail(const QString& text)
{
    errorText = text;
    errorTold = false;
    return false;
}

void ProjectFile::CloseTables()
{
    if (table)
        table->Close();
    if (lookupTable)
        lookupTable->Close();
}

bool ProjectFile::OpenTables()
{
    try {
        if (!table->Active())
            table->Open();
        if (!lookupTable->Active())
            lookupTable->Open();
        return true;
    } catch (const TableError& error) {
        return Fail(error.text());
    }
}

void ProjectFile::RemoveWorkDir()
{
    if (ownsWorkDir && !workDir.isEmpty())
        DeleteDirTree(workDir);
    ownsWorkDir = false;
}

QString ProjectFile::GetProperty(const QString& name) const
{
    return props.Get(name);
}

QString ProjectFile::GetSysProperty(const QString& name) const
{
    return props.GetSys(name);
}

void ProjectFile::SetProperty(const QString& name, const QString& value)
{
    props.Set(name, value);
}

void ProjectFile::SetProperties(const QStringList& lines)
{
    props.SetLines(lines);
    ShowCaption();
}

bool ProjectFile::AppendProperty(const QString& name)
{
    return props.Append(name);
}

void ProjectFile::SetSysProperty(const QString& name, const QString& value)
{
    props.SetSys(name, value);
}

bool ProjectFile::HasProjectPassword() const
{
    return props.HasPassword();
}

bool ProjectFile::CheckProjectPassword(const QString& password) const
{
    return props.CheckPassword(password);
}

void ProjectFile::SetProjectPassword(const QString& password)
{
    props.SetPassword(password);
}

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

void ProjectFile::SetModified(bool value)
{
    modified = value;
    if (!tabSheet)
        return;
    for (QWidget* w = tabSheet->parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            const int index = tabs->indexOf(tabSheet);
            if (index >= 0)
                tabs->setTabIcon(index, treeOptions().images.value(value ? 1 : 0));
            tabSheet->setProperty("ImageIndex", value ? 1 : 0);
            return;
        }
    }
    tabSheet->setProperty("ImageIndex", value ? 1 : 0);
}

QString ProjectFile::ProjectCaption() const
{
    const QString name = GetProperty(QStringLiteral("工程名称"));
    if (!name.isEmpty())
        return name;
    if (named)
        return QFileInfo(GetShownName()).fileName();
    int position = 1;
    if (tabSheet) {
        for (QWidget* w = tabSheet->parentWidget(); w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                position = tabs->indexOf(tabSheet) + 1;
                break;
            }
        }
    }
    return QStringLiteral("新工程") + QString::number(position);
}

void ProjectFile::ShowProgress(int percent)
{
    MainWindowHost::current().ShowProgress(percent);
}

void ProjectFile::ShowCaption()
{
    if (!tabSheet)
        return;
    const QString caption = ProjectCaption();
    tabSheet->setWindowTitle(caption);
    for (QWidget* w = tabSheet->parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            const int index = tabs->indexOf(tabSheet);
            if (index >= 0)
                tabs->setTabText(index, caption);
            return;
        }
    }
}

QString ProjectFile::SpaceShortage(const QString& path, qint64 needed) const
{
    // Archive overhead and the folder's own blocks.
    constexpr qint64 slack = 256 * 1024;
    const qint64 free = FileReplace::FreeBytes(path);
    if (free < 0 || free >= needed + slack)
        return {};
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QStringLiteral("磁盘空间不足：") + QDir::toNativeSeparators(folder);
}

int ProjectFile::StartAutoSave()
{
    SettleWorkingCopy();
    return ProjectAutoSave(*this).StartAutoSave();
}

bool ProjectFile::IsAutoSaving() const
{
    return saveJob && saveJob->IsRunning();
}

void ProjectFile::WaitForAutoSave()
{
    SettleWorkingCopy();
    ProjectAutoSave(*this).WaitForAutoSave();
}

void ProjectFile::SettleWorkingCopy()
{
    ProjectOpener(*this).SettleWorkingCopy();
}

QString ProjectFile::GetWorkingCopy()
{
    SettleWorkingCopy();
    return workingCopy;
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

void ProjectFile::WorksheetSaved(const QString& cellFile)
{
    SettleWorkingCopy();
    if (saving || IsAutoSaving()) {
        // The save under way writes the whole working copy, or one more follows it.
        sheetsPending = true;
        return;
    }
    ProjectRecovery(*this).AddToWorkingCopy(cellFile);
}

int ProjectFile::Close()
{
    if (saving)
        return 0;
    WaitForAutoSave();
    const std::vector<QPointer<TformWithButton>> windows = documents;
    for (const auto& window : windows) {
        if (!window || !window->IsModified())
            continue;
        const MessageResult answer =
            ShowMessageBox(QStringLiteral("确认"),
                           QStringLiteral("是否保存工作表\"%1\"的改动？").arg(window->title),
                           MessageKind::Confirmation, MessageButton::Yes | MessageButton::No);
        // A worksheet that could not be saved keeps its window and the project open.
        if (answer == MessageResult::Yes && window->SaveDocument(false) != 1)
            return 0;
        if (answer != MessageResult::Yes)
            window->DiscardUnsaved();
        window->SetModified(false);
    }
    const auto closeWindows = [this] {
        const std::vector<QPointer<TformWithButton>> open = documents;
        for (const auto& window : open) {
            if (window)
                window->CloseWindow();
        }
    };
    std::optional<BusyCursor> cursor;
    if (modified) {
        const MessageResult answer = ShowMessageBox(
            QString(), QStringLiteral("文件还没有保存,是否保存?"), MessageKind::Warning,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        if (answer == MessageResult::Cancel || answer == MessageResult::None)
            return 0;
        cursor.emplace();
        closeWindows();
        if (answer == MessageResult::Yes && Save(false) != 1)
            return 0;
    } else {
        cursor.emplace();
        closeWindows();
    }
    if (!documents.empty())
        return 0;
    // A tick may have started one while the questions were open.
    WaitForAutoSave();
    ProjectTree::FreeNodes(treeView);
    if (tabSheet) {
        for (QWidget* w = tabSheet->parentWidget(); w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                const int index = tabs->indexOf(tabSheet);
                if (index >= 0)
                    tabs->removeTab(index);
                break;
            }
        }
    }
    if (named) {
        RecentLists::AddProject(GetShownName());
        MainWindowHost::current().LoadRecentMenus();
    }
    if (treeView)
        treeView->deleteLater();
    UnregisterOpenProject();
    QFile::remove(workingCopy);
    CloseTables();
    lock.Release();
    const QString key = fileName;
    MainWindowHost& host = MainWindowHost::current();
    if (CenterController* controller = host.Controller()) {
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
    ProjectTree(*this).BuildTree();
}

void ProjectFile::BuildCheckedTree()
{
    ProjectTree(*this).BuildCheckedTree();
}

void ProjectFile::AddSubtree(QTreeWidget* tree, double key)
{
    ProjectTree(*this).AddSubtree(tree, key);
}

void ProjectFile::SetDocTitle(double key, const QString& title)
{
    ProjectTree(*this).SetDocTitle(key, title);
}

void ProjectFile::MoveToRecycleBin(QTreeWidgetItem* node)
{
    ProjectTree(*this).MoveToRecycleBin(node);
}

void ProjectFile::DeleteDocument(QTreeWidgetItem* node)
{
    ProjectTree(*this).DeleteDocument(node);
}

void ProjectFile::RestoreFromRecycleBin()
{
    ProjectTree(*this).RestoreFromRecycleBin();
}

int ProjectFile::EmptyRecycleBin()
{
    return ProjectTree(*this).EmptyRecycleBin();
}

TformWithButton* ProjectFile::WindowOf(double key) const
{
    for (const auto& window : documents) {
        if (window && window->pt == key)
            return window;
    }
    return nullptr;
}

TformWithButton* ProjectFile::OpenDocument(double key, QTreeWidgetItem* node, qint16 kind)
{
    if (TformWithButton* open = WindowOf(key)) {
        open->ShowDocument();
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
    documents.emplace_back(window);
    window->SetDocIndex(int(documents.size()) - 1);
    return window;
}

void ProjectFile::TreeDblClick()
{
    if (!treeView || !treeView->currentItem())
        return;
    const NodeRec rec = GetNodeRec(treeView->currentItem());
    if (rec.Type == NodeType::Worksheet || rec.Type >= NodeType::FirstDocument)
        OpenDocument(rec.Pt, treeView->currentItem(), rec.Type);
}

void ProjectFile::RemoveDocument(int index)
{
    if (index < 0 || index >= int(documents.size()))
        return;
    documents.erase(documents.begin() + index);
    for (size_t i = size_t(index); i < documents.size(); ++i) {
        if (documents[i])
            documents[i]->SetDocIndex(int(i));
    }
}

int ProjectFile::ConvertOldFormat(const QString& target)
{
    return OldFormatConverter(*this).ConvertOldFormat(target);
}

bool ProjectFile::IsOldFormat() const
{
    const QString version = GetSysProperty(QStringLiteral("version"));
    return version.isEmpty() || version == QLatin1String("0") || version == QLatin1String("1");
}
