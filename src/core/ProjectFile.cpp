#include "core/ProjectFile.h"
#include "core/RecentLists.h"
#include "core/UserFolders.h"

#include "archive/EFXCException.h"
#include "archive/TFXCDirManager.h"
#include "archive/TFXCFile.h"
#include "archive/TFlexCompress.h"
#include "core/ArchiveProgress.h"
#include "core/CellFilePassword.h"
#include "core/CenterController.h"
#include "core/EvaluationScores.h"
#include "core/LongStep.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/ProjectPassword.h"
#include "core/ProjectSaveJob.h"
#include "core/Prompt.h"
#include "core/RecoveryEntry.h"
#include "core/ScoreSources.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/TformWithButton.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"
#include "platform/paths/BackgroundCopy.h"
#include "platform/paths/FileChangeCheck.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/PathUtil.h"
#include "platform/settings/RegistryStore.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "platform/text/Gb18030.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimeZone>
#include <QTreeWidget>
#include <cerrno>
#include <cstdio>
#include <future>
#include <optional>
#include <sstream>
#include <system_error>

namespace {

void showProgress(int percent)
{
    MainWindowHost::current().ShowProgress(percent);
}

// The hourglass while it lives.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

const QString openingKey = QStringLiteral("SOFTWARE\\DAIHENG\\KESTRIN\\OPENDINGPROJECT");
const QString badFormat = QStringLiteral("工程文件的格式不正确！");
// The two text entries are a few lines each; anything larger is no project of ours.
constexpr uint64_t maxPropertyEntry = 4 << 20;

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

std::string toStd(const QString& text)
{
    return text.toStdString();
}

std::function<void(const QString&)>& beforeReplaceHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// Days since 30 December 1899, the registry's date-time.
double dateTimeValue(const QDateTime& time)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), time.timeZone());
    return double(epoch.msecsTo(time)) / 86400000.0;
}

QStringList parseLines(const std::string& legacy)
{
    QString text = QString::fromStdString(Gb18030::toUtf8(legacy));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::string joinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return Gb18030::fromUtf8(text.toStdString());
}

QString valueOf(const QStringList& list, const QString& name)
{
    for (const QString& line : list) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void setValue(QStringList& list, const QString& name, const QString& value)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        const qsizetype eq = list[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && list[i].left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (value.isEmpty())
                list.removeAt(i);
            else
                list[i] = name + QLatin1Char('=') + value;
            return;
        }
    }
    list << name + QLatin1Char('=') + value;
}

void removeValue(QStringList& list, const QString& name)
{
    list.removeIf([&](const QString& line) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        return eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0;
    });
}

// A stored name that stays inside the folder it is extracted to: relative, no drive, no
// empty, "." or ".." part, no backslash or control character.
bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos ||
        name.find('\\') != std::string::npos)
        return false;
    for (unsigned char c : name) {
        if (c < 0x20)
            return false;
    }
    std::string part;
    std::istringstream parts(name);
    bool first = true;
    while (std::getline(parts, part, '/')) {
        if ((part.empty() && first) || part == "." || part == "..")
            return false;
        first = false;
    }
    return true;
}

bool IsPlainBaseName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

bool WriteEmptyFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

void FreeNodes(QTreeWidget* tree)
{
    // Nodes hold their NodeRec by value: clearing the tree frees them.
    if (tree)
        tree->clear();
}

} // namespace

void ProjectFile::SetDocumentFactory(DocumentFactory factory, qint16 firstKind, qint16 lastKind)
{
    std::vector<KindFactory>& factories = documentFactories();
    std::erase_if(factories, [&](const KindFactory& f) {
        return f.firstKind == firstKind && f.lastKind == lastKind;
    });
    if (factory)
        factories.push_back({firstKind, lastKind, std::move(factory)});
}

void ProjectFile::ResolveFileName()
{
    shownName = QFileInfo(fileName).absoluteFilePath();
    fileName = PathUtil::realPath(shownName);
}

bool ProjectFile::OpenForReading(bool sysPropOnly)
{
    ResolveFileName();
    if (!QFileInfo(fileName).isFile())
        return Fail(QStringLiteral("严重错误：没有找到项目文件！"));
    return ReadProperties(sysPropOnly) && ExtractArchive();
}

void ProjectFile::RemoveDeadLeftovers()
{
    RecoveryEntry::DropEmpty();
    const QString copies = UserFolders::workingCopyDir();
    if (!copies.isEmpty()) {
        FileReplace::RemoveDeadTemporaries(copies);
        // A working copy is named by its entry before it is written: one no entry names
        // is left over (from a run of an older build killed while it opened a project).
        const QStringList kept = RecoveryEntry::WorkingCopies();
        const QDir folder(copies);
        for (const QString& name :
             folder.entryList({QStringLiteral("~*.kpt")}, QDir::Files | QDir::Hidden)) {
            const QString path = folder.absoluteFilePath(name);
            if (!kept.contains(path))
                QFile::remove(path);
        }
    }
    FileReplace::RemoveDeadTemporaries(QDir::tempPath(), RecoveryEntry::WorkFolders());
}

ProjectFile::ProjectFile(QWidget* tabSheet, QTreeWidget* treeView)
    : table(std::make_unique<Table>()), lookupTable(std::make_unique<Table>()), tabSheet(tabSheet),
      treeView(treeView)
{
    // The archive's own temporaries beside a project file or working copy are named by
    // their owner, so the next start or opening removes those a killed run left.
    TFXCFile::setTempPrefix(
        toStd(QStringLiteral(".tolvane-") + FileReplace::OwnerTag() + QStringLiteral("-FC")));
    if (treeView)
        QObject::connect(treeView, &QTreeWidget::itemDoubleClicked, treeView,
                         [this] { TreeDblClick(); });
}

ProjectFile::~ProjectFile()
{
    // Its worker writes the working copy to the end; no result is taken any more.
    saveJob.reset();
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

bool ProjectFile::MakeWorkDir()
{
    const QString base = GetTempDir();
    if (base.isEmpty() || !QDir().mkpath(base + projectDirName))
        return Fail(QStringLiteral("无法创建临时文件夹。"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString dir = base + projectDirName + QLatin1Char('/') + RandomLetters(7);
        // mkdir fails on an existing name, so the folder is ours alone.
        if (QDir().mkdir(dir)) {
            workDir = dir + QLatin1Char('/');
            ownsWorkDir = true;
            return true;
        }
    }
    return Fail(QStringLiteral("无法创建临时文件夹。"));
}

bool ProjectFile::MakeWorkingCopyName()
{
    const QString dir = UserFolders::workingCopyDir();
    if (dir.isEmpty())
        return Fail(QStringLiteral("无法创建文件夹") + UserFolders::writableBase() +
                    projectDirName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = dir + QStringLiteral("/~") + RandomLetters(7) + QStringLiteral(".kpt");
        if (!QFileInfo::exists(name)) {
            workingCopy = name;
            return true;
        }
    }
    return Fail(QStringLiteral("无法创建工作副本。"));
}

static void SetTabCaption(QWidget* tabSheet, const QString& caption);

QString ProjectFile::GetProperty(const QString& name) const
{
    return valueOf(properties, name);
}

QString ProjectFile::GetSysProperty(const QString& name) const
{
    return valueOf(sysProps, name);
}

void ProjectFile::SetProperty(const QString& name, const QString& value)
{
    setValue(properties, name, value);
}

void ProjectFile::SetProperties(const QStringList& lines)
{
    properties = lines;
    SetTabCaption(tabSheet, ProjectCaption());
}

bool ProjectFile::AppendProperty(const QString& name)
{
    for (const QString& line : std::as_const(properties)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    properties << name + QLatin1Char('=');
    return true;
}

void ProjectFile::SetSysProperty(const QString& name, const QString& value)
{
    setValue(sysProps, name, value);
}

bool ProjectFile::HasProjectPassword() const
{
    return !GetSysProperty(ProjectPassword::hashKey).isEmpty() ||
           !GetSysProperty(QStringLiteral("Password")).isEmpty();
}

bool ProjectFile::CheckProjectPassword(const QString& password) const
{
    const QString hash = GetSysProperty(ProjectPassword::hashKey);
    if (!hash.isEmpty())
        return ProjectPassword::Verify(password, hash);
    return ProjectPassword::EqualPlain(password, GetSysProperty(QStringLiteral("Password")));
}

void ProjectFile::SetProjectPassword(const QString& password)
{
    removeValue(sysProps, QStringLiteral("Password"));
    removeValue(sysProps, ProjectPassword::hashKey);
    if (!password.isEmpty())
        SetSysProperty(ProjectPassword::hashKey, ProjectPassword::Hash(password));
}

bool ProjectFile::UpdateProperties(const QString& target, FileChangeCheck* check)
{
    // A project opened without a working copy has none to update.
    if (target.isEmpty())
        return true;
    const QString temp = FileReplace::TempBeside(target);
    if (temp.isEmpty())
        return Fail(QStringLiteral("无法写入文件") + target);
    QFile::remove(temp);
    bool ok = QFile::copy(target, temp);
    std::istringstream props(joinLines(properties));
    std::istringstream sys(joinLines(sysProps));
    try {
        TFlexCompress archive;
        archive.FileName = toStd(temp);
        if (ok) {
            archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
            ok = archive.AddFromStream("properties", props, 0, 0, TFlexCompress::faArchive, 0) ==
                     TFXCOutcome::Completed &&
                 archive.AddFromStream("sysProp", sys, 0, 0, TFlexCompress::faArchive, 0) ==
                     TFXCOutcome::Completed;
            archive.CloseArchive();
        }
    } catch (const std::exception& error) {
        ok = Fail(QString::fromStdString(error.what()));
    }
    // As a save does: the last look at the file and the lock comes right before the rename.
    const auto ready = [&] {
        return !check || (check->StillSame() && (!lock.Held() || lock.StillHeld()));
    };
    if (ok && !FileReplace::Commit(temp, target, ready))
        ok = Fail(errno == ESTALE ? QStringLiteral("工程文件在打开之后已被其他程序或用户修改。")
                                  : GetLastErrorText());
    if (!ok) {
        QFile::remove(temp);
        return Fail(QStringLiteral("无法写入文件") + target + QStringLiteral("\r\n") + errorText);
    }
    return true;
}

bool ProjectFile::WriteProperties()
{
    // A working copy being written is not updated beside it.
    WaitForAutoSave();
    SetSysProperty(QStringLiteral("version"), QStringLiteral("2"));
    MigratePassword();
    if (named && fileName != workingCopy && !readOnly) {
        if (FileReplace::IsReadOnly(fileName))
            return Fail(QStringLiteral("工程文件\"%1\"是只读的。").arg(fileName));
        FileChangeCheck check(fileName, knownIdentity);
        if (check.ChangedAtOnce() || !check.Unchanged())
            return Fail(
                QStringLiteral("工程文件\"%1\"在打开之后已被其他程序或用户修改。").arg(fileName));
        // The working copy first: it is never older than the project file.
        if (!UpdateProperties(workingCopy) || !UpdateProperties(fileName, &check))
            return false;
        knownIdentity = FileIdentity::Of(fileName);
        RecordFileIdentity();
        return true;
    }
    return UpdateProperties(workingCopy);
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

void ProjectFile::MigratePassword()
{
    const QString plain = GetSysProperty(QStringLiteral("Password"));
    if (plain.isEmpty())
        return;
    SetSysProperty(ProjectPassword::hashKey, ProjectPassword::Hash(plain));
    removeValue(sysProps, QStringLiteral("Password"));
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

static void SetTabCaption(QWidget* tabSheet, const QString& caption)
{
    if (!tabSheet)
        return;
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

bool ProjectFile::ReadProperties(bool sysPropOnly)
{
    try {
        TFlexCompress archive;
        archive.FileName = toStd(fileName);
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        QStringList* lists[] = {&properties, &sysProps};
        const char* names[] = {"properties", "sysProp"};
        for (int i = 0; i < 2; ++i) {
            TFXCArchiveItem item;
            const bool found = archive.FindFirst(names[i], item);
            if (!found && i == 0 && sysPropOnly) {
                properties.clear();
                continue;
            }
            if (!found || item.UncompressedSize > maxPropertyEntry) {
                archive.CloseArchive();
                return Fail(badFormat);
            }
            std::ostringstream stream;
            archive.ExtractToStream(names[i], stream);
            *lists[i] = parseLines(stream.str());
        }
        archive.CloseArchive();
        return true;
    } catch (const std::exception& error) {
        return Fail(QString::fromStdString(error.what()));
    }
}

bool ProjectFile::CheckEntries(TFlexCompress& archive, QString& foundTable)
{
    static const QRegularExpression tableName(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    // The names as stored, which extraction uses: the listing shows folders with "\\".
    std::vector<std::string> names;
    for (const TDirItem& item : archive.DirManager()->CurrentDir)
        names.push_back(item.Name);
    foundTable.clear();
    for (const std::string& name : names) {
        const QString text = QString::fromStdString(name);
        if (foundTable.isEmpty() && text.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive) &&
            !text.contains(QLatin1Char('/')))
            foundTable = text.left(text.size() - 3);
    }
    if (foundTable.isEmpty() || !tableName.match(foundTable).hasMatch())
        return Fail(badFormat);
    for (const std::string& name : names) {
        if (!IsSafeEntryName(name))
            return Fail(badFormat);
    }
    return true;
}

bool ProjectFile::CheckWorksheetNames()
{
    try {
        table->Open();
        if (!table->FindField(QStringLiteral("FileName")))
            return true;
        for (table->First(); !table->Eof(); table->Next()) {
            const QString name = table->FieldByName(QStringLiteral("FileName")).AsString();
            if (!name.isEmpty() && !IsPlainBaseName(name))
                return Fail(badFormat);
        }
        return true;
    } catch (const TableError& error) {
        return Fail(badFormat + QStringLiteral("\r\n") + error.text());
    }
}

bool ProjectFile::ExtractArchive()
{
    CloseTables();
    if (!MakeWorkDir())
        return false;
    try {
        TFlexCompress archive;
        archive.FileName = toStd(fileName);
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        QString base;
        if (!CheckEntries(archive, base)) {
            archive.CloseArchive();
            return false;
        }
        archive.BaseDir = toStd(workDir);
        // Without a failure box the first failing entry aborts, so a broken archive is
        // never half extracted without our knowing.
        archive.OnProcessFileFailure = nullptr;
        const std::string t = toStd(base);
        const std::string masks[] = {t + ".*", t + "/*", std::string("*.cll")};
        uint64_t total = 0;
        for (const std::string& mask : masks)
            total += ArchiveProgress::MatchingSize(archive, mask.c_str());
        ArchiveProgress progress(archive, total, showProgress);
        for (const std::string& mask : masks) {
            TFXCArchiveItem item;
            if (!archive.FindFirst(mask, item))
                continue;
            progress.BeginStep(ArchiveProgress::MatchingSize(archive, mask.c_str()));
            if (archive.ExtractFiles(mask) != TFXCOutcome::Completed) {
                archive.CloseArchive();
                return Fail(badFormat);
            }
        }
        archive.CloseArchive();
        tableName = base + QStringLiteral(".DB");
    } catch (const std::exception& error) {
        return Fail(badFormat + QStringLiteral("\r\n") + QString::fromStdString(error.what()));
    }
    try {
        table->SetDatabaseName(workDir);
        table->SetTableName(tableName);
        table->SetIndexFieldNames(QStringLiteral("Pt"));
        table->Open();
        if (!table->FindField(QStringLiteral("DirCode"))) {
            table->Close();
            Table::AddColumn(workDir, tableName,
                             FieldDef{QStringLiteral("DirCode"), FieldType::Text, 20, false});
            table->Open();
        }
        lookupTable->SetDatabaseName(workDir);
        lookupTable->SetTableName(tableName);
        lookupTable->SetIndexFieldNames(QStringLiteral("Pt"));
        lookupTable->Open();
    } catch (const TableError& error) {
        CloseTables();
        return Fail(badFormat + QStringLiteral("\r\n") + error.text());
    }
    return CheckWorksheetNames();
}

int ProjectFile::Open()
{
    if (!QFileInfo(fileName).isFile()) {
        ShowMessageBox(QString(), QStringLiteral("严重错误：没有找到项目文件！"),
                       MessageKind::Error, MessageButton::OK);
        return 0;
    }
    const LongStep step(QStringLiteral("打开工程"));
    // A link is followed once: the real file is locked and written, its name stays shown.
    ResolveFileName();
    FileReplace::RemoveDeadTemporaries(QFileInfo(fileName).absolutePath());
    if (!TakeLock(fileName))
        return 0;
    if (!readOnly)
        ResolveLeftEntries();
    // The unpacking moves the progress bar itself.
    MainWindowHost::current().SetStatus(QStringLiteral("正在打开文件..."), 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool copied = false;
    const bool ok = UnpackWithWorkingCopy(copied);
    if (!ok && !workDir.isEmpty()) {
        // A full temporary folder is no damaged project.
        const QString shortage = SpaceShortage(workDir, QFileInfo(fileName).size());
        if (!shortage.isEmpty())
            errorText = QStringLiteral("无法打开工程：") + shortage;
    }
    if (ok && !copied) {
        if (!workingCopy.isEmpty())
            QFile::remove(workingCopy);
        workingCopy.clear();
        UnregisterOpenProject();
        recoveryKey.clear();
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // A broken project is not half opened: nothing of it stays behind.
        UnregisterOpenProject();
        recoveryKey.clear();
        lock.Release();
        CloseTables();
        RemoveWorkDir();
        workDir.clear();
        if (!workingCopy.isEmpty())
            QFile::remove(workingCopy);
        workingCopy.clear();
        MainWindowHost::current().StopBusy(QString());
        ShowSystemMessageBox(errorText.isEmpty() ? badFormat : errorText, QStringLiteral("错误"),
                             QMessageBox::Critical);
        return 0;
    }
    MainWindowHost::current().StopBusy(QStringLiteral("打开完成。"));
    if (!copied)
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("无法建立本工程的工作副本，本工程的崩溃恢复功能已关闭。"),
                       MessageKind::Warning, MessageButton::OK, errorText);
    SetTabCaption(tabSheet, ProjectCaption());
    SetModified(false);
    RegisterOpenProject();
    MainWindowHost::current().EnableProjectPassword();
    return 1;
}

bool ProjectFile::UnpackWithWorkingCopy(bool& copied)
{
    // The working copy is written while the archive unpacks; the file's identity comes
    // from the bytes copied.
    std::optional<BackgroundCopy> copy;
    if (MakeWorkingCopyName()) {
        // The entry names the copy before the copy exists: no run leaves a copy that no
        // entry names, and one that ends before the copy is complete leaves an entry
        // without a copy, which the next start drops.
        RegisterOpenProject();
        copy.emplace(fileName, workingCopy);
    }
    const QString nameError = copy ? QString() : errorText;
    bool ok = ReadProperties() && ExtractArchive();
    copied = copy && copy->Wait();
    knownIdentity = copied ? copy->SourceIdentity() : FileIdentity::Of(fileName);
    if (!ok && copied && !workDir.isEmpty() &&
        !SpaceShortage(workDir, QFileInfo(fileName).size()).isEmpty()) {
        // The copy may have taken the space the unpacking needed: the project comes first.
        QFile::remove(workingCopy);
        copied = false;
        CloseTables();
        RemoveWorkDir();
        workDir.clear();
        ok = ReadProperties() && ExtractArchive();
        copied = ok && FileReplace::CopyOver(fileName, workingCopy);
    }
    // Without a working copy the project still opens, with crash recovery off.
    if (ok && !copied)
        Fail(copy ? QStringLiteral("无法创建工作副本：") + workingCopy + QStringLiteral("\r\n") +
                        SpaceShortage(workingCopy, QFileInfo(fileName).size())
                  : nameError);
    return ok;
}

namespace {

// "张三（计算机 pc1，进程 42，自 2026-12-13 08:00 起，已 3 小时）"
QString holderText(const ProjectLock::Holder& holder)
{
    QString text = QStringLiteral("%1（计算机 %2，进程 %3")
                       .arg(holder.user, holder.host, QString::number(holder.pid));
    if (holder.since.isValid()) {
        const qint64 minutes =
            std::max<qint64>(0, holder.since.secsTo(QDateTime::currentDateTimeUtc()) / 60);
        const QString age = minutes < 60     ? QStringLiteral("%1 分钟").arg(minutes)
                            : minutes < 2880 ? QStringLiteral("%1 小时").arg(minutes / 60)
                                             : QStringLiteral("%1 天").arg(minutes / 1440);
        text +=
            QStringLiteral("，自 %1 起，已 %2")
                .arg(holder.since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), age);
    }
    return text + QStringLiteral("）");
}

} // namespace

bool ProjectFile::TakeLock(const QString& target)
{
    ProjectLock::Holder holder;
    ProjectLock::Result result = lock.Acquire(target, holder);
    while (result == ProjectLock::Result::Busy) {
        QString text =
            QStringLiteral("工程文件\"%1\"正被%2打开。\r\n").arg(target, holderText(holder));
        MessageButtons buttons = MessageButton::Yes | MessageButton::No;
        if (holder.elsewhere) {
            // Nothing here can tell whether a program of another computer still runs.
            text += QStringLiteral("无法判断那台计算机上的程序是否还在运行。\r\n"
                                   "是：以只读方式打开（只能另存为其他文件）；否：不打开；\r\n"
                                   "忽略：接管这个工程（只在确认那台计算机上的程序已经退出时"
                                   "使用）。");
            buttons |= MessageButton::Ignore;
        } else {
            text += QStringLiteral("是否以只读方式打开？（只读打开的工程只能另存为其他文件）");
        }
        const MessageResult answer =
            ShowMessageBox(QStringLiteral("确认"), text, MessageKind::Confirmation, buttons);
        if (answer == MessageResult::Yes)
            break;
        if (answer != MessageResult::Ignore ||
            ShowMessageBox(QStringLiteral("警告"),
                           QStringLiteral("确定接管工程\"%1\"？\r\n如果%2上的程序仍在使用这个"
                                          "工程，两边的保存会互相覆盖，资料将会丢失。")
                               .arg(target, holderText(holder)),
                           MessageKind::Warning, MessageButton::Yes | MessageButton::No, {},
                           MessageUse::DestroysData) != MessageResult::Yes)
            return false;
        result = lock.TakeOver(target, holder);
    }
    if (result == ProjectLock::Result::FolderReadOnly)
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("工程文件所在的文件夹\"%1\"不能写入，工程以只读方式打开"
                                      "（只能另存为其他文件）。")
                           .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())),
                       MessageKind::Warning, MessageButton::OK);
    readOnly = result != ProjectLock::Result::Taken;
    return true;
}

void ProjectFile::ResolveLeftEntries()
{
    // A backup a crashed run left for this file is settled before the file is used, so it
    // cannot come back over later work unnoticed.
    for (const RecoveryEntry& entry : RecoveryEntry::LeftFor(fileName)) {
        if (entry.copyName.isEmpty() || !QFileInfo(entry.copyName).isFile()) {
            // Nothing is left to recover: the file is the latest the crashed run kept.
            entry.Discard();
            continue;
        }
        const MessageResult answer = ShowMessageBox(
            QStringLiteral("确认"),
            QStringLiteral("工程\"%1\"有一份程序上次异常退出时留下的备份。\r\n"
                           "是：用备份恢复工程；否：丢弃备份；取消：保留两者（把备份另存为"
                           "其他文件）。")
                .arg(fileName),
            MessageKind::Confirmation,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        if (answer == MessageResult::Yes) {
            entry.Restore(nullptr, nullptr);
        } else if (answer == MessageResult::No) {
            if (ShowMessageBox(QStringLiteral("警告"),
                               QStringLiteral("确定丢弃备份？丢弃后它将不能恢复。"),
                               MessageKind::Warning, MessageButton::Yes | MessageButton::No, {},
                               MessageUse::DestroysData) == MessageResult::Yes)
                entry.Discard();
        } else {
            // A cancelled name keeps the backup for later.
            entry.Restore(nullptr, nullptr, false);
        }
    }
}

int ProjectFile::CreateNew()
{
    named = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = [](int result) {
        QApplication::restoreOverrideCursor();
        return result;
    };
    if (!MakeWorkingCopyName() || !MakeWorkDir())
        return done(0);
    fileName = workingCopy;
    tableName = RandomLetters(8) + QStringLiteral(".DB");
    const QString source =
        Table::FindTableFile(TemplateLibraryFolder::Read(), projectTableTemplateName);
    if (source.isEmpty() || !QFile::copy(source, workDir + tableName)) {
        Fail(QStringLiteral("没有找到空工程表：") + projectTableTemplateName);
        RemoveWorkDir();
        return done(0);
    }
    QFile::setPermissions(workDir + tableName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    CloseTables();
    for (Table* t : {table.get(), lookupTable.get()}) {
        t->SetDatabaseName(workDir);
        t->SetTableName(tableName);
        t->SetIndexFieldNames(QStringLiteral("Pt"));
    }
    // The entry first: no working copy is ever left that no entry names.
    RegisterOpenProject();
    if (!OpenTables() || !WriteArchive(workingCopy)) {
        UnregisterOpenProject();
        recoveryKey.clear();
        CloseTables();
        RemoveWorkDir();
        QFile::remove(workingCopy);
        return done(0);
    }
    modified = true;
    MainWindowHost::current().EnableProjectPassword();
    return done(1);
}

ProjectArchiveWriter::Content ProjectFile::ArchiveContent(const QString& target)
{
    SetSysProperty(QStringLiteral("version"), QStringLiteral("2"));
    MigratePassword();
    // Every change of the table is in its file once it is closed.
    table->FlushBuffers();
    CloseTables();
    // What the project file holds beyond the program's own entries stays in it: the file
    // itself when it is replaced, else the working copy, a copy of it kept current.
    QString carryFrom = workingCopy;
    if (named && (target == fileName || workingCopy.isEmpty()))
        carryFrom = fileName;
    return {workDir, tableName, joinLines(properties), joinLines(sysProps), carryFrom};
}

QString ProjectFile::WriteArchiveTemp(const QString& target)
{
    return ProjectArchiveWriter::WriteTemp(ArchiveContent(target), target, showProgress, errorText);
}

bool ProjectFile::WriteArchive(const QString& target)
{
    return ProjectArchiveWriter::Write(ArchiveContent(target), target, showProgress, errorText);
}

bool ProjectFile::WriteProjectFile(const QString& target, bool& copyUpdated, FileChangeCheck* check)
{
    writtenIdentity = {};
    const QString temp = WriteArchiveTemp(target);
    if (temp.isEmpty())
        return false;
    // The target's content was hashed while the archive was written.
    if (check && !check->Unchanged()) {
        QFile::remove(temp);
        targetWasChanged = true;
        return false;
    }
    // While the working copy is written, the new archive goes to the disk and its identity
    // is taken; nothing else writes the temporary file.
    std::future<int> synced =
        std::async(std::launch::async, [temp] { return FileReplace::SyncFile(temp) ? 0 : errno; });
    std::future<FileIdentity> identity =
        std::async(std::launch::async, [temp] { return FileIdentity::Of(temp); });
    // The working copy first: whatever a crash leaves, it is never older than the file. A
    // project opened without one has nothing to mirror.
    copyUpdated = workingCopy.isEmpty() || FileReplace::CopyOver(temp, workingCopy);
    writtenIdentity = identity.get();
    // A failed sync is reported once: its error is the one to show.
    const int syncError = synced.get();
    if (syncError != 0)
        QFile::remove(temp);
    if (const std::function<void(const QString&)>& hook = beforeReplaceHook())
        hook(target);
    // The last look before the rename, under the lock: the file is still the one whose
    // content was checked, and the lock is still ours. Nothing but the rename follows.
    const auto ready = [&] {
        targetWasChanged = (target == fileName && lock.Held() && !lock.StillHeld()) ||
                           (check && !check->StillSame());
        return !targetWasChanged;
    };
    if (syncError != 0 || !FileReplace::Commit(temp, target, ready)) {
        writtenIdentity = {};
        if (targetWasChanged)
            return false;
        if (syncError != 0)
            errno = syncError;
        if (errno == EPERM && !FileReplace::MayKeepGroup(target))
            return Fail(GroupRefusal(target));
        return Fail(QStringLiteral("无法写入文件") + target + QStringLiteral("\r\n") +
                    GetLastErrorText());
    }
    // Renaming keeps size and time: anything else at target now is not what was hashed.
    if (!writtenIdentity.MatchesStat(target))
        writtenIdentity = {};
    return true;
}

qint64 ProjectFile::WorkDirBytes() const
{
    qint64 total = 0;
    if (workDir.isEmpty())
        return total;
    QDirIterator it(workDir, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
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

bool ProjectFile::AskRetry(const QString& target)
{
    // The target's folder, or the temporary folder a save also writes to.
    QString shortage = SpaceShortage(target, WorkDirBytes());
    if (shortage.isEmpty() && !GetTempDir().isEmpty())
        shortage = SpaceShortage(GetTempDir(), WorkDirBytes());
    QString text = QStringLiteral("保存工程失败，原文件没有改变。");
    if (shortage.isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), text, MessageKind::Error, MessageButton::OK,
                       errorText);
        return false;
    }
    text += QStringLiteral("\r\n") + shortage + QStringLiteral("\r\n请腾出空间后重试。");
    return ShowMessageBox(QStringLiteral("错误"), text, MessageKind::Error,
                          MessageButton::Retry | MessageButton::Cancel,
                          errorText) == MessageResult::Retry;
}

int ProjectFile::WriteAndReport(const QString& target, FileChangeCheck* check)
{
    bool copyUpdated = false;
    for (;;) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        targetWasChanged = false;
        const bool ok = WriteProjectFile(target, copyUpdated, check);
        QApplication::restoreOverrideCursor();
        if (ok)
            break;
        if (targetWasChanged)
            return targetChanged;
        if (!AskRetry(target)) {
            lastSaveFailed = true;
            return 0;
        }
    }
    if (!copyUpdated) {
        // An older copy must not come back over the saved file after a crash.
        const QString reason = SpaceShortage(workingCopy, QFileInfo(target).size());
        QFile::remove(workingCopy);
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("工程已保存到\"%1\"。\r\n但是崩溃恢复用的备份没有更新；万一"
                                      "程序异常退出，将以已保存的工程文件为准。")
                           .arg(target),
                       MessageKind::Warning, MessageButton::OK,
                       reason.isEmpty() ? QStringLiteral("无法写入") + workingCopy : reason);
    }
    return 1;
}

bool ProjectFile::SaveWorksheets(bool autoSave)
{
    const std::vector<QPointer<TformWithButton>> windows = documents;
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        TformWithButton* window = windows[size_t(i)];
        if (!window)
            continue;
        MainWindowHost::current().SetStatus(
            QStringLiteral("正在保存工作表\"%1\"").arg(window->title), i * 100 / n);
        if (window->SaveDocument(autoSave) != 1)
            return false;
    }
    MainWindowHost::current().SetStatus(QStringLiteral("已保存工作表。"), 0);
    return true;
}

int ProjectFile::Save(bool autoSave)
{
    if (autoSave) {
        const int result = StartAutoSave();
        WaitForAutoSave();
        return lastSaveFailed ? 0 : result;
    }
    // A question box of the save serves events; a second save must not start inside it.
    if (saving)
        return 0;
    const LongStep step(QStringLiteral("保存工程"));
    // Never two writers on the working copy.
    WaitForAutoSave();
    saving = true;
    lastSaveFailed = false;
    sheetsPending = false;
    const auto finish = [this](int result) {
        saving = false;
        return result;
    };
    if (!SaveWorksheets(false)) {
        lastSaveFailed = true;
        return finish(0);
    }
    if (!modified) {
        // Worksheets saved on their own still reach the working copy.
        if (sheetsPending && !workingCopy.isEmpty())
            WriteArchive(workingCopy);
        return finish(0);
    }
    if (!named)
        return finish(FirstSave());
    return finish(SaveNamed());
}

int ProjectFile::StartAutoSave()
{
    if (saving)
        return 0;
    if (IsAutoSaving()) {
        // What changed since its snapshot goes into the next one.
        autoSaveAgain = true;
        return 1;
    }
    saving = true;
    lastSaveFailed = false;
    const bool saved = SaveWorksheets(true);
    saving = false;
    if (!saved) {
        lastSaveFailed = true;
        return 0;
    }
    // Crash recovery is off for a project opened without a working copy.
    if (workingCopy.isEmpty())
        return modified ? 1 : 0;
    // Worksheets saved on their own while a save ran still reach the working copy.
    if (!modified && !sheetsPending)
        return 0;
    if (!saveJob) {
        saveJob = std::make_unique<ProjectSaveJob>();
        QObject::connect(saveJob.get(), &ProjectSaveJob::Finished, saveJob.get(),
                         [this] { AutoSaveEnded(); });
    }
    // The snapshot takes every worksheet saved so far.
    sheetsPending = false;
    saveJob->Start(ArchiveContent(workingCopy), workingCopy);
    return modified ? 1 : 0;
}

bool ProjectFile::IsAutoSaving() const
{
    return saveJob && saveJob->IsRunning();
}

void ProjectFile::AutoSaveEnded()
{
    bool again = autoSaveAgain || sheetsPending;
    autoSaveAgain = false;
    if (!saveJob->Succeeded()) {
        // The working copy misses what the snapshot held until a save writes it.
        sheetsPending = true;
        errorText = saveJob->ErrorText();
        again = AskRetry(workingCopy);
        if (!again)
            lastSaveFailed = true;
    }
    if (again)
        StartAutoSave();
    if (!IsAutoSaving())
        NotifyAutoSave(AutoSaveEvent::Ended);
}

void ProjectFile::WaitForAutoSave()
{
    if (!IsAutoSaving())
        return;
    NotifyAutoSave(AutoSaveEvent::WaitStarted);
    {
        const BusyCursor cursor;
        saveJob->Wait();
    }
    NotifyAutoSave(AutoSaveEvent::WaitEnded);
}

void ProjectFile::NotifyAutoSave(AutoSaveEvent event)
{
    if (autoSaveListener)
        autoSaveListener(event);
}

QString ProjectFile::GroupRefusal(const QString& target)
{
    return QStringLiteral("工程文件\"%1\"属于用户组\"%2\"，当前用户不是该组的成员，保存后的文件"
                          "将不再属于该组，组内其他用户将无法打开它，所以本次没有保存。")
        .arg(target, FileReplace::GroupName(target));
}

void ProjectFile::SetBeforeReplaceHook(std::function<void(const QString& target)> hook)
{
    beforeReplaceHook() = std::move(hook);
}

int ProjectFile::SaveNamed()
{
    if (readOnly)
        return OfferSaveAs(
            QStringLiteral("工程是以只读方式打开的，不能保存到\"%1\"。").arg(fileName));
    if (FileReplace::IsReadOnly(fileName))
        return OfferSaveAs(QStringLiteral("工程文件\"%1\"是只读的，不能保存。").arg(fileName));
    if (!FileReplace::MayKeepGroup(fileName))
        return OfferSaveAs(GroupRefusal(fileName));
    const QString changed = QStringLiteral("工程文件\"%1\"在打开之后已被其他程序或用户修改，为了不"
                                           "覆盖别人的改动，本次没有保存。")
                                .arg(fileName);
    // The file's content is hashed while the new archive is written beside it.
    FileChangeCheck check(fileName, knownIdentity);
    if (check.ChangedAtOnce())
        return OfferSaveAs(changed);
    const int written = WriteAndReport(fileName, &check);
    if (written == targetChanged)
        return OfferSaveAs(changed);
    if (written != 1)
        return 0;
    knownIdentity = writtenIdentity.IsValid() ? writtenIdentity : FileIdentity::Of(fileName);
    RecordFileIdentity();
    SetModified(false);
    return 1;
}

int ProjectFile::OfferSaveAs(const QString& text)
{
    lastSaveFailed = true;
    if (ShowMessageBox(
            QStringLiteral("警告"), text + QStringLiteral("\r\n是否把工程另存为其他文件？"),
            MessageKind::Warning, MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
        return 0;
    const QString chosen = AskSaveAsName();
    if (chosen.isEmpty())
        return 0;
    const int result = SaveAsTarget(chosen);
    if (result == 1)
        lastSaveFailed = false;
    return result;
}

QString ProjectFile::FileFilter()
{
    return QStringLiteral("资料管理工程文件(*.kpj)|*.kpj|所有文件(*.*)|*.*");
}

QString ProjectFile::AskSaveAsName()
{
    Settings settings;
    FileRequest request;
    request.title = QStringLiteral("请指定文件名:");
    request.directory = UserFolders::projectDialogDir();
    request.fileName = GetProperty(QStringLiteral("工程名称")) + QStringLiteral(".kpj");
    request.filter = FileFilter();
    request.defaultSuffix = QStringLiteral("kpj");
    request.overwritePrompt = true;
    QString chosen = MainWindowHost::current().dlgSave(request);
    if (chosen.isEmpty())
        return {};
    QFileInfo info(chosen);
    if (info.suffix().toUpper() != QLatin1String("KPJ"))
        chosen = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".kpj");
    settings.write(SettingKeys::LastProjectDir, QFileInfo(chosen).path());
    return QFileInfo(chosen).absoluteFilePath();
}

int ProjectFile::FirstSave()
{
    const QString chosen = AskSaveAsName();
    if (chosen.isEmpty()) {
        SetModified(true);
        return 0;
    }
    if (SaveAsTarget(chosen) != 1) {
        SetModified(true);
        return 0;
    }
    return 1;
}

int ProjectFile::SaveAs(const QString& chosen)
{
    if (saving)
        return 0;
    const LongStep step(QStringLiteral("保存工程"));
    // The project file of a project never saved is its working copy.
    WaitForAutoSave();
    lastSaveFailed = false;
    const QString shown = QFileInfo(chosen).absoluteFilePath();
    const QString target = PathUtil::realPath(shown);
    ProjectLock next;
    if (!CheckSaveTarget(target, next))
        return 0;
    // The project file is copied first, so whatever the project file holds beyond the
    // project's own entries goes along.
    if (!FileReplace::CopyOver(fileName, target)) {
        const QString shortage = SpaceShortage(target, QFileInfo(fileName).size());
        ShowMessageBox({}, QStringLiteral("无法把工程文件复制为“%1”。").arg(target),
                       MessageKind::Error, MessageButton::OK,
                       shortage.isEmpty() ? GetLastErrorText() : shortage);
        lastSaveFailed = true;
        return 0;
    }
    const QString previous = fileName;
    const QString previousShown = shownName;
    const FileIdentity previousIdentity = knownIdentity;
    ProjectLock previousLock = std::move(lock);
    const auto follow = [this](const QString& name, const QString& shown) {
        fileName = name;
        shownName = shown;
        knownIdentity = FileIdentity::Of(fileName);
        // A crash from now on restores to this file, never over the other one.
        WriteEntryValue(QStringLiteral("FileName"), fileName);
        RecordFileIdentity();
    };
    lock = std::move(next);
    readOnly = false;
    follow(target, shown);
    if (Save(false) != 1 && lastSaveFailed) {
        // The copy stays usable; the project goes on in its previous file.
        lock = std::move(previousLock);
        follow(previous, previousShown);
        knownIdentity = previousIdentity;
        RecordFileIdentity();
        return 0;
    }
    return 1;
}

bool ProjectFile::CheckSaveTarget(const QString& target, ProjectLock& next)
{
    const CenterController* controller = MainWindowHost::current().Controller();
    if (controller && target != fileName && controller->IndexOfProject(target) >= 0) {
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("工程\"%1\"已经打开，不能覆盖。").arg(target),
                       MessageKind::Warning, MessageButton::OK);
        lastSaveFailed = true;
        return false;
    }
    if (QFileInfo::exists(target) && FileReplace::IsReadOnly(target)) {
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("文件\"%1\"是只读的，不能覆盖。").arg(target),
                       MessageKind::Warning, MessageButton::OK);
        lastSaveFailed = true;
        return false;
    }
    ProjectLock::Holder holder;
    const ProjectLock::Result taken =
        target != fileName ? next.Acquire(target, holder) : ProjectLock::Result::Taken;
    if (taken != ProjectLock::Result::Taken) {
        ShowMessageBox(QStringLiteral("警告"),
                       taken == ProjectLock::Result::Busy
                           ? QStringLiteral("工程文件\"%1\"正被%2打开，不能覆盖。")
                                 .arg(target, holderText(holder))
                           : QStringLiteral("文件夹\"%1\"不能写入。")
                                 .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())),
                       MessageKind::Warning, MessageButton::OK);
        lastSaveFailed = true;
        return false;
    }
    return true;
}

int ProjectFile::SaveAsTarget(const QString& chosen)
{
    const QString shown = QFileInfo(chosen).absoluteFilePath();
    const QString target = PathUtil::realPath(shown);
    ProjectLock next;
    if (!CheckSaveTarget(target, next))
        return 0;
    if (WriteAndReport(target) != 1)
        return 0;
    const bool wasNamed = named;
    if (target != fileName)
        lock = std::move(next);
    fileName = target;
    shownName = shown;
    named = true;
    readOnly = false;
    knownIdentity = writtenIdentity.IsValid() ? writtenIdentity : FileIdentity::Of(fileName);
    // A crash from now on restores to the new file, never over the previous one.
    WriteEntryValue(QStringLiteral("FileName"), fileName);
    if (!wasNamed)
        WriteEntryValue(QStringLiteral("ProjectName"), fileName);
    RecordFileIdentity();
    SetModified(false);
    SetTabCaption(tabSheet, ProjectCaption());
    return 1;
}

void ProjectFile::WorksheetSaved(const QString& cellFile)
{
    if (saving || IsAutoSaving()) {
        // The save under way writes the whole working copy, or one more follows it.
        sheetsPending = true;
        return;
    }
    if (workingCopy.isEmpty() || !QFileInfo(cellFile).isFile() || !QFileInfo(workingCopy).isFile())
        return;
    const QString temp = FileReplace::TempBeside(workingCopy);
    if (temp.isEmpty())
        return;
    QFile::remove(temp);
    bool ok = QFile::copy(workingCopy, temp);
    try {
        if (ok) {
            TFlexCompress archive;
            archive.FileName = toStd(temp);
            archive.BaseDir = toStd(QFileInfo(cellFile).absolutePath() + QLatin1Char('/'));
            archive.OnProcessFileFailure = nullptr;
            archive.Options.Recurse = false;
            archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
            ok = archive.AddFiles(toStd(QFileInfo(cellFile).fileName())) == TFXCOutcome::Completed;
            archive.CloseArchive();
        }
    } catch (const std::exception&) {
        ok = false;
    }
    // A copy that could not take the worksheet stays as it was; the next save writes it.
    if (!ok || !FileReplace::Commit(temp, workingCopy))
        QFile::remove(temp);
}

void ProjectFile::WriteEntryValue(const QString& name, const QString& value)
{
    RegistryStore registry;
    if (!recoveryKey.isEmpty() &&
        registry.openKey(QLatin1Char('\\') + openingKey + QLatin1Char('\\') + recoveryKey, true))
        registry.writeString(name, value);
}

void ProjectFile::RecordFileIdentity()
{
    if (named)
        WriteEntryValue(QStringLiteral("FileIdentity"), knownIdentity.ToText());
}

void ProjectFile::RegisterOpenProject()
{
    // Without a working copy there is nothing to recover.
    if (workingCopy.isEmpty())
        return;
    RegistryStore registry;
    if (recoveryKey.isEmpty()) {
        if (!registry.openKey(openingKey, true))
            return;
        do {
            recoveryKey = RandomLetters(8);
        } while (registry.keyExists(openingKey + QLatin1Char('\\') + recoveryKey));
    }
    // The whole entry in one write: a kill never leaves half of one.
    std::vector<std::pair<QString, RegistryStore::Value>> values = {
        {QStringLiteral("ProjectName"), GetProperty(QStringLiteral("工程名称"))}};
    if (named) {
        values.emplace_back(QStringLiteral("FileName"), QFileInfo(fileName).absoluteFilePath());
        values.emplace_back(QStringLiteral("FileIdentity"), knownIdentity.ToText());
    }
    values.emplace_back(QStringLiteral("TempFileName"), workingCopy);
    values.emplace_back(QStringLiteral("Owner"), FileReplace::OwnerTag());
    values.emplace_back(QStringLiteral("WorkDir"), workDir);
    values.emplace_back(QStringLiteral("Time"), dateTimeValue(QDateTime::currentDateTime()));
    registry.writeKey(QLatin1Char('\\') + openingKey + QLatin1Char('\\') + recoveryKey, values);
}

void ProjectFile::UnregisterOpenProject()
{
    if (recoveryKey.isEmpty())
        return;
    RegistryStore registry;
    registry.deleteKey(openingKey + QLatin1Char('\\') + recoveryKey);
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
    FreeNodes(treeView);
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

int ProjectFile::CheckStatus() const
{
    bool ok = false;
    const int value = GetSysProperty(QStringLiteral("CheckStatus")).toInt(&ok);
    return ok ? value : 0;
}

void ProjectFile::BuildTree()
{
    if (!treeView)
        return;
    if (treeMode) {
        FreeNodes(treeView);
        if (!OpenTables())
            return;
        BuildDbTree(treeView, *table, QStringLiteral("Title"), 0, treeOptions());
        const int status = CheckStatus();
        for (int k = 0; k < disciplineCount; ++k) {
            if (status & (1 << k))
                continue;
            for (int i = treeView->topLevelItemCount() - 1; i >= 0; --i) {
                if (GetNodeRec(treeView->topLevelItem(i)).Pt == rootKeys[size_t(k)] &&
                    rootKeys[size_t(k)] != 0)
                    delete treeView->takeTopLevelItem(i);
            }
        }
    } else {
        BuildCheckedTree();
        if (treeOptions().alphaSort)
            SortTreeByName(treeView);
    }
    treeView->setVisible(true);
}

void ProjectFile::BuildCheckedTree()
{
    if (!treeView)
        return;
    FreeNodes(treeView);
    if (!OpenTables())
        return;
    // 土建, 电气, 空调, 电梯, 给排水, 钢结构, 智能化, 幕墙, 桩基, 管道, 道路, 桥梁, 节能,
    // 分户, 监理, 建设单位, 竣工, 安全.
    static const int order[] = {2, 7, 9, 11, 6, 4, 8, 5, 3, 15, 14, 16, 10, 13, 1, 0, 12, 17};
    const int status = CheckStatus();
    for (int k : order) {
        if (status & (1 << k))
            AddSubtree(treeView, rootKeys[size_t(k)]);
    }
}

void ProjectFile::AddSubtree(QTreeWidget* tree, double key)
{
    const QList<QIcon> images = treeOptions().images;
    std::vector<double> worksheets;
    std::vector<double> others;
    table->SetFilter(TableFilter::Equals(QStringLiteral("Fpt"), key));
    table->SetFiltered(true);
    for (table->First(); !table->Eof(); table->Next()) {
        const double pt = table->FieldByName(QStringLiteral("Pt")).AsFloat();
        if (table->FieldByName(QStringLiteral("Type")).AsInteger() == NodeType::Worksheet)
            worksheets.push_back(pt);
        else
            others.push_back(pt);
    }
    table->SetFiltered(false);
    table->SetFilter(TableFilter());
    for (double pt : worksheets) {
        if (!table->FindKey(pt))
            continue;
        NodeRec rec;
        rec.Pt = pt;
        rec.Fpt = table->FieldByName(QStringLiteral("Fpt")).AsFloat();
        rec.OriginPt = table->FieldByName(QStringLiteral("OriginPt")).AsFloat();
        rec.Jj = table->FieldByName(QStringLiteral("Jj")).AsBoolean();
        rec.Type = qint16(table->FieldByName(QStringLiteral("Type")).AsInteger());
        rec.Deleted = table->FieldByName(QStringLiteral("Deleted")).AsBoolean();
        auto* item =
            new QTreeWidgetItem(tree, {table->FieldByName(QStringLiteral("Title")).AsString()});
        SetNodeRec(item, rec);
        SetNodeImage(item, rec.Deleted ? 6 : (rec.Jj ? 2 : 11), images);
    }
    for (double pt : others)
        AddSubtree(tree, pt);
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

void ProjectFile::SetDocTitle(double key, const QString& title)
{
    if (!OpenTables() || !table->FindKey(key))
        return;
    table->Edit();
    table->FieldByName(QStringLiteral("Title")).SetString(title);
    table->Post();
    SetModified(true);
}

void ProjectFile::MoveToRecycleBin(QTreeWidgetItem* node)
{
    if (!node)
        return;
    NodeRec rec = GetNodeRec(node);
    if (!OpenTables() || !table->FindKey(rec.Pt))
        return;
    table->Edit();
    table->FieldByName(QStringLiteral("Deleted")).SetBoolean(true);
    table->Post();
    const NodeTreeOptions options = treeOptions();
    SetNodeImage(node, 6, options.images);
    if (options.showDeletedDocs) {
        rec.Deleted = true;
        SetNodeRec(node, rec);
    } else {
        delete node;
        if (TformWithButton* window = WindowOf(rec.Pt))
            window->CloseWindow();
    }
    SetModified(true);
}

void ProjectFile::DeleteDocument(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const NodeRec rec = GetNodeRec(node);
    if (!OpenTables() || !table->FindKey(rec.Pt))
        return;
    table->Delete();
    delete node;
    if (TformWithButton* window = WindowOf(rec.Pt))
        window->CloseWindow();
    SetModified(true);
}

void ProjectFile::RestoreFromRecycleBin()
{
    if (!treeView || !treeView->currentItem())
        return;
    QTreeWidgetItem* node = treeView->currentItem();
    NodeRec rec = GetNodeRec(node);
    if (!OpenTables() || !table->FindKey(rec.Pt))
        return;
    rec.Deleted = false;
    SetNodeRec(node, rec);
    table->Edit();
    table->FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
    table->Post();
    SetNodeImage(node, 2, treeOptions().images);
    SetModified(true);
}

void ProjectFile::RemoveNodes(QTreeWidgetItem* node)
{
    for (int i = node->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = node->child(i);
        if (GetNodeRec(child).Deleted)
            delete child;
        else
            RemoveNodes(child);
    }
}

int ProjectFile::EmptyRecycleBin()
{
    try {
        if (!OpenTables())
            return -1;
        const int count = table->DeleteWhere(TableFilter::Equals(QStringLiteral("Deleted"), true));
        table->Close();
        table->Open();
        if (treeView) {
            for (int i = treeView->topLevelItemCount() - 1; i >= 0; --i) {
                QTreeWidgetItem* item = treeView->topLevelItem(i);
                if (GetNodeRec(item).Deleted)
                    delete item;
                else
                    RemoveNodes(item);
            }
        }
        SetModified(true);
        return count;
    } catch (const TableError&) {
        return -1;
    }
}

bool ProjectFile::IsOldFormat() const
{
    const QString version = GetSysProperty(QStringLiteral("version"));
    return version.isEmpty() || version == QLatin1String("0") || version == QLatin1String("1");
}

bool ProjectFile::ConvertRecords(const QString& folder, Table& target, bool protect)
{
    const QString password = GetBuiltInCellPassword();
    table->SetFiltered(false);
    table->Refresh();
    const int count = table->RecordCount();
    int number = 0;
    int nextName = 1;
    const auto copyField = [&](const QString& to, const QString& from) {
        if (target.FindField(to) && table->FindField(from))
            target.FieldByName(to).SetValue(table->FieldByName(from).Value());
    };
    for (table->First(); !table->Eof(); table->Next()) {
        ++number;
        const Field type = table->FieldByName(QStringLiteral("Type"));
        const qint64 kind = type.AsInteger();
        const bool worksheet = !type.IsNull() && kind == NodeType::Worksheet;
        const bool document = !type.IsNull() && kind >= NodeType::FirstDocument;
        if (worksheet || document) {
            QString baseName;
            if (worksheet) {
                do {
                    baseName = QStringLiteral("W%1").arg(nextName++);
                } while (QFileInfo::exists(folder + baseName + QStringLiteral(".cll")));
                const QString file = folder + baseName + QStringLiteral(".cll");
                if (table->FindField(QStringLiteral("Content")))
                    table->FieldByName(QStringLiteral("Content")).SaveToFile(file);
                if (!QFileInfo::exists(file) && !WriteEmptyFile(file))
                    return Fail(QStringLiteral("无法写入文件") + file);
                if (protect && QFileInfo(file).size() > 0) {
                    CellDocument cell;
                    if (cell.OpenFile(file, QString()) != 1 ||
                        cell.SetFilePassword(password) != 1 || cell.SaveFile(file, 0) != 1)
                        return Fail(QStringLiteral("工作表转换失败：") +
                                    table->FieldByName(QStringLiteral("Title")).AsString());
                }
            }
            target.Append();
            for (const char* name :
                 {"Pt", "Fpt", "TempID", "Jj", "Title", "Deleted", "Type", "OriginPt"})
                copyField(QString::fromLatin1(name), QString::fromLatin1(name));
            copyField(QStringLiteral("CreateTime"), QStringLiteral("ModifyTime"));
            if (worksheet)
                target.FieldByName(QStringLiteral("FileName")).SetString(baseName);
            else if (target.FindField(QStringLiteral("LinkResource")) &&
                     table->FindField(QStringLiteral("Content")) &&
                     !table->FieldByName(QStringLiteral("Content")).AsBytes().isEmpty())
                copyField(QStringLiteral("LinkResource"), QStringLiteral("Content"));
            target.Post();
        }
        const int p = count > 0 ? number * 100 / count : 100;
        MainWindowHost::current().SetStatus(
            QStringLiteral("正在转换...") + QString::number(double(p), 'f', 2) + QLatin1Char('%'),
            p);
    }
    return true;
}

int ProjectFile::ConvertOldFormat(const QString& target)
{
    const LongStep step(QStringLiteral("转换工程"));
    const auto fail = [this]() {
        CloseTables();
        RemoveWorkDir();
        workDir.clear();
        MainWindowHost::current().StopBusy(QString());
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工程格式转换失败。"),
                       MessageKind::Error, MessageButton::OK, errorText);
        return 0;
    };
    if (!ReadProperties() || !ExtractArchive())
        return fail();
    const BusyCursor cursor;
    // A private folder of our own, removed with this object.
    QTemporaryDir conversion(GetTempDir() + projectDirName + QStringLiteral("/XXXXXXXX"));
    if (!conversion.isValid())
        return fail();
    const QString folder = conversion.path() + QLatin1Char('/');
    const QString newTable = RandomLetters(8) + QStringLiteral(".DB");
    const QString source =
        Table::FindTableFile(TemplateLibraryFolder::Read(), projectTableTemplateName);
    if (source.isEmpty() || !QFile::copy(source, folder + newTable)) {
        Fail(QStringLiteral("没有找到空工程表：") + projectTableTemplateName);
        return fail();
    }
    QFile::setPermissions(folder + newTable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool hadPassword =
        GetSysProperty(QStringLiteral("HasPassword")).toLower() == QLatin1String("y") ||
        GetProperty(QStringLiteral("HasPassword")).toLower() == QLatin1String("y");
    MainWindowHost::current().StartBusy(QStringLiteral("正在转换"));
    try {
        Table converted(folder, newTable);
        converted.SetIndexFieldNames(QStringLiteral("Pt"));
        converted.Open();
        if (!ConvertRecords(folder, converted, !hadPassword))
            return fail();
        converted.Close();
    } catch (const TableError& error) {
        Fail(error.text());
        return fail();
    }
    MainWindowHost::current().StopBusy(QStringLiteral("转换完成"));
    removeValue(properties, QStringLiteral("HasPassword"));
    SetSysProperty(QStringLiteral("version"), QStringLiteral("2"));
    SetSysProperty(QStringLiteral("HasPassword"), QStringLiteral("y"));
    MigratePassword();
    // The converted archive replaces the target only when it is complete.
    const QString temp = FileReplace::TempBeside(target);
    bool ok = !temp.isEmpty();
    std::istringstream props(joinLines(properties));
    std::istringstream sys(joinLines(sysProps));
    try {
        if (ok)
            ok = ProjectArchiveWriter::WriteUpdate(temp, folder, {}, [&](TFlexCompress& archive) {
                const auto complete = [](TFXCOutcome outcome) {
                    return outcome == TFXCOutcome::Completed;
                };
                return complete(archive.AddFiles("*.*")) &&
                       complete(archive.AddFromStream("properties", props, 0, 0,
                                                      TFlexCompress::faArchive, 0)) &&
                       complete(archive.AddFromStream("sysProp", sys, 0, 0,
                                                      TFlexCompress::faArchive, 0));
            });
    } catch (const std::exception& error) {
        ok = Fail(QString::fromStdString(error.what()));
    }
    if (ok && !FileReplace::Commit(temp, target)) {
        ShowSystemMessageBox(QStringLiteral("删除文件失败."), TolvaneApplication::title(),
                             QMessageBox::Critical);
        CloseTables();
        RemoveWorkDir();
        workDir.clear();
        return 0;
    }
    if (!ok) {
        QFile::remove(temp);
        return fail();
    }
    // The old project's work folder has served; Open makes the project's own.
    CloseTables();
    RemoveWorkDir();
    workDir.clear();
    fileName = target;
    return 1;
}
