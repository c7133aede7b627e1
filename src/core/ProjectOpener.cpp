#include "core/ProjectOpener.h"

#include "archive/TFXCDirManager.h"
#include "archive/TFXCFile.h"
#include "archive/TFlexCompress.h"
#include "core/ArchiveProgress.h"
#include "core/LongStep.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/ProjectLockPrompt.h"
#include "core/ProjectOwnEntries.h"
#include "core/ProjectRecovery.h"
#include "core/ProjectSaver.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/Utility.h"
#include "core/WorkingCopyJob.h"
#include "platform/paths/FileMark.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>
#include <system_error>

namespace {

const QString badFormat = QStringLiteral("工程文件的格式不正确！");
// The two text entries are a few lines each; anything larger is no project of ours.
constexpr uint64_t maxPropertyEntry = 4 << 20;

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

// The names in folder, as the file system holds them.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

bool isFolder(const std::string& path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Puts what the folder from holds into the folder to, merging folders of one name; false
// when a name is taken there by another kind of entry or a file.
bool moveInto(const std::string& from, const std::string& to)
{
    if (!isFolder(from))
        return true;
    struct stat st = {};
    if (::lstat(to.c_str(), &st) != 0)
        return ::rename(from.c_str(), to.c_str()) == 0;
    if (!S_ISDIR(st.st_mode))
        return false;
    for (const std::string& name : folderEntries(from)) {
        const std::string source = from + "/" + name;
        const std::string target = to + "/" + name;
        if (isFolder(source) ? !moveInto(source, target)
                             : ::lstat(target.c_str(), &st) == 0 ||
                                   ::rename(source.c_str(), target.c_str()) != 0)
            return false;
    }
    return ::rmdir(from.c_str()) == 0;
}

bool IsPlainBaseName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

} // namespace

void ProjectOpener::ResolveFileName()
{
    state.shownName = QFileInfo(state.fileName).absoluteFilePath();
    state.fileName = PathUtil::realPath(state.shownName);
}

bool ProjectOpener::OpenForReading(bool sysPropOnly)
{
    ResolveFileName();
    if (!QFileInfo(state.fileName).isFile())
        return state.Fail(QStringLiteral("严重错误：没有找到项目文件！"));
    return ReadProperties(sysPropOnly) && ExtractArchive();
}

bool ProjectOpener::MakeWorkDir()
{
    const QString base = GetTempDir();
    if (base.isEmpty() || !QDir().mkpath(base + projectDirName))
        return state.Fail(QStringLiteral("无法创建临时文件夹。"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString dir = base + projectDirName + QLatin1Char('/') + RandomLetters(7);
        // mkdir fails on an existing name, so the folder is ours alone.
        if (QDir().mkdir(dir)) {
            state.workDir = dir + QLatin1Char('/');
            state.ownsWorkDir = true;
            return true;
        }
    }
    return state.Fail(QStringLiteral("无法创建临时文件夹。"));
}

bool ProjectOpener::OpenShared(TFlexCompress& archive)
{
    for (;;) {
        try {
            archive.OpenArchive(TFlexCompress::fmOpenRead);
            return true;
        } catch (const std::system_error& error) {
            if (!TFXCFile::isBusy(error))
                throw;
        }
        const QString text =
            QStringLiteral("工程文件\"%1\"正被其他程序或用户写入，现在不能读取。\r\n请稍候重试。")
                .arg(QDir::toNativeSeparators(project.GetShownName()));
        if (ShowMessageBox(QStringLiteral("提示"), text, MessageKind::Warning,
                           MessageButton::Retry | MessageButton::Cancel) != MessageResult::Retry) {
            state.Fail(text);
            state.errorTold = true;
            return false;
        }
    }
}

bool ProjectOpener::ReadProperties(bool sysPropOnly)
{
    try {
        TFlexCompress archive;
        archive.FileName = state.fileName.toStdString();
        if (!OpenShared(archive))
            return false;
        const char* names[] = {"properties", "sysProp"};
        for (int i = 0; i < 2; ++i) {
            // The entry spelled as the program writes it, wherever it stands; else the first
            // of its name in another letter case.
            int index = archive.DirManager()->FileSpelt(names[i]);
            TFXCArchiveItem item;
            if (index < 0 && archive.FindFirst(names[i], item))
                index = item.Handle.Index;
            if (index < 0 && i == 0 && sysPropOnly) {
                state.props.SetLines({});
                continue;
            }
            if (index < 0 || archive.DirManager()->CurrentDir[size_t(index)].uncompressedSize() >
                                 maxPropertyEntry) {
                archive.CloseArchive();
                return state.Fail(badFormat);
            }
            std::ostringstream stream;
            archive.ExtractItemToStream(size_t(index), stream);
            const QStringList lines = ProjectPropertyLists::Parse(stream.str());
            if (i == 0)
                state.props.SetLines(lines);
            else
                state.props.SetSysLines(lines);
        }
        archive.CloseArchive();
        return true;
    } catch (const std::exception& error) {
        return state.Fail(QString::fromStdString(error.what()));
    }
}

bool ProjectOpener::CheckEntries(TFlexCompress& archive, QString& foundTable)
{
    static const QRegularExpression tableName(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    // The names as stored, which extraction uses: the listing shows folders with "\\".
    const TFXCDirArray& entries = archive.DirManager()->CurrentDir;
    const int table = ProjectOwnEntries::Table(entries);
    foundTable.clear();
    if (table >= 0)
        foundTable = QString::fromStdString(entries[size_t(table)].Name).chopped(3);
    if (foundTable.isEmpty() || !tableName.match(foundTable).hasMatch())
        return state.Fail(badFormat);
    for (const TDirItem& item : entries) {
        if (!IsSafeEntryName(item.Name))
            return state.Fail(badFormat);
    }
    return true;
}

bool ProjectOpener::CheckWorksheetNames(ProjectOwnEntries::Names& worksheets)
{
    try {
        project.table->Open();
        if (!project.table->FindField(QStringLiteral("FileName")))
            return true;
        for (project.table->First(); !project.table->Eof(); project.table->Next()) {
            const QString name = project.table->FieldByName(QStringLiteral("FileName")).AsString();
            if (!name.isEmpty() && !IsPlainBaseName(name))
                return state.Fail(badFormat);
            if (!name.isEmpty())
                worksheets.insert((name + QStringLiteral(".cll")).toStdString());
        }
        return true;
    } catch (const TableError& error) {
        return state.Fail(badFormat + QStringLiteral("\r\n") + error.text());
    }
}

bool ProjectOpener::ExtractArchive()
{
    state.CloseTables();
    if (!MakeWorkDir())
        return false;
    try {
        TFlexCompress archive;
        archive.FileName = state.fileName.toStdString();
        if (!OpenShared(archive))
            return false;
        QString base;
        if (!CheckEntries(archive, base)) {
            archive.CloseArchive();
            return false;
        }
        archive.BaseDir = state.workDir.toStdString();
        // The first failing entry aborts, so a broken archive is never half extracted
        // without our knowing; a failed write keeps its cause for the message.
        extractionError = 0;
        archive.OnProcessFileFailure = [this](const TFXCFailure& failure) {
            extractionError = failure.SystemError;
            return fxaAbort;
        };
        const std::string t = base.toStdString();
        const std::vector<std::string> tableMasks = {t + ".*", t + "/*"};
        const std::vector<std::string> worksheetMasks = {"*.cll"};
        uint64_t total = 0;
        for (const auto& masks : {tableMasks, worksheetMasks})
            for (const std::string& mask : masks)
                total += ArchiveProgress::MatchingSize(archive, mask.c_str());
        ArchiveProgress progress(archive, total, ProjectFileState::ShowProgress);
        state.tableName = base + QStringLiteral(".DB");
        // The table first: its records name the worksheets' files.
        ProjectOwnEntries::Names worksheets;
        extractedFiles.clear();
        extractedFolders.clear();
        extractedEntries.clear();
        state.unextracted.clear();
        // The folder is adopted last: "*.cll" also matches names in it.
        if (!ExtractMatching(archive, progress, tableMasks, ProjectOwnEntries(t)) ||
            !OpenProjectTable(worksheets) ||
            !ExtractMatching(archive, progress, worksheetMasks, ProjectOwnEntries(t, worksheets)) ||
            !AdoptTableFolder(t)) {
            archive.CloseArchive();
            return false;
        }
        NoteCarried(archive);
        archive.CloseArchive();
    } catch (const std::exception& error) {
        return state.Fail(badFormat + QStringLiteral("\r\n") +
                          QString::fromStdString(error.what()));
    }
    return true;
}

bool ProjectOpener::ExtractMatching(TFlexCompress& archive, ArchiveProgress& progress,
                                    const std::vector<std::string>& masks,
                                    const ProjectOwnEntries& own)
{
    // An entry named like the project's own in another letter case is another program's:
    // beside it in the work folder, a save would take either for the project's own. Where
    // none is spelled as the program writes it, the first stands for the name.
    const TFXCDirArray& all = archive.DirManager()->CurrentDir;
    const std::vector<bool> lookalikes = own.Lookalikes(all);
    const std::string folder = state.workDir.toStdString();
    for (const std::string& mask : masks) {
        std::vector<size_t> entries;
        TFXCArchiveItem item;
        for (bool found = archive.FindFirst(mask, item); found; found = archive.FindNext(item)) {
            const size_t index = size_t(item.Handle.Index);
            if (lookalikes[index])
                continue;
            // A file no save could read back from the work folder stays in the project
            // file, carried as stored.
            if (ProjectOwnEntries::FitsBelow(folder, all[index].Name))
                entries.push_back(index);
            else
                state.unextracted.insert(all[index].Name);
        }
        if (entries.empty())
            continue;
        for (const size_t entry : entries)
            if (PathsClash(own.Respelt(all[entry].Name)))
                return state.Fail(badFormat);
        extractedEntries.insert(entries.begin(), entries.end());
        progress.BeginStep(ArchiveProgress::MatchingSize(archive, mask.c_str()));
        if (archive.ExtractItems(entries) != TFXCOutcome::Completed)
            return state.Fail(ExtractionFailure());
    }
    return true;
}

void ProjectOpener::NoteCarried(const TFlexCompress& archive)
{
    const TFXCDirArray& all = archive.DirManager()->CurrentDir;
    state.carried.clear();
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string& name = all[i].Name;
        if (!name.empty() && name.back() != '/' && !extractedEntries.contains(i) &&
            name != "properties" && name != "sysProp")
            state.carried.insert(name);
    }
}

bool ProjectOpener::PathsClash(const std::string& name)
{
    const bool folder = name.ends_with('/');
    const std::string path = folder ? name.substr(0, name.size() - 1) : name;
    for (size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string above = path.substr(0, slash);
        if (extractedFiles.contains(above))
            return true;
        extractedFolders.insert(above);
    }
    if (folder) {
        extractedFolders.insert(path);
        return extractedFiles.contains(path);
    }
    extractedFiles.insert(path);
    return extractedFolders.contains(path);
}

bool ProjectOpener::AdoptTableFolder(const std::string& table)
{
    const std::string work = QFile::encodeName(state.workDir).toStdString();
    const std::string key = TFXCDirManager::IndexKey(table);
    for (const std::string& name : folderEntries(work)) {
        if (name != table && TFXCDirManager::IndexKey(name) == key &&
            !moveInto(work + name, work + table))
            return state.Fail(badFormat);
    }
    return true;
}

QString ProjectOpener::ExtractionFailure() const
{
    // A write into the work folder that failed is no damaged project.
    if (extractionError != 0)
        return QStringLiteral("无法打开工程：") + qt_error_string(extractionError);
    return badFormat;
}

bool ProjectOpener::OpenProjectTable(ProjectOwnEntries::Names& worksheets)
{
    try {
        project.table->SetDatabaseName(state.workDir);
        project.table->SetTableName(state.tableName);
        project.table->SetIndexFieldNames(QStringLiteral("Pt"));
        project.table->Open();
        if (!project.table->FindField(QStringLiteral("DirCode"))) {
            project.table->Close();
            Table::AddColumn(state.workDir, state.tableName,
                             FieldDef{QStringLiteral("DirCode"), FieldType::Text, 20, false});
            project.table->Open();
        }
        project.lookupTable->SetDatabaseName(state.workDir);
        project.lookupTable->SetTableName(state.tableName);
        project.lookupTable->SetIndexFieldNames(QStringLiteral("Pt"));
        project.lookupTable->Open();
    } catch (const TableError& error) {
        state.CloseTables();
        return state.Fail(badFormat + QStringLiteral("\r\n") + error.text());
    }
    return CheckWorksheetNames(worksheets);
}

int ProjectOpener::Open()
{
    if (!QFileInfo(state.fileName).isFile()) {
        ShowMessageBox(QString(), QStringLiteral("严重错误：没有找到项目文件！"),
                       MessageKind::Error, MessageButton::OK);
        return 0;
    }
    const LongStep step(QStringLiteral("打开工程"));
    // A link is followed once: the real file is locked and written, its name stays shown.
    ResolveFileName();
    FileReplace::RemoveDeadTemporaries(QFileInfo(state.fileName).absolutePath());
    if (!ProjectLockPrompt::Take(state.lock, state.fileName, state.readOnly))
        return 0;
    if (!state.readOnly)
        ProjectRecovery(project, state).ResolveLeftEntries();
    // The unpacking moves the progress bar itself.
    MainWindowHost::current().SetStatus(QStringLiteral("正在打开文件..."), 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool copied = false;
    const bool ok = UnpackWithWorkingCopy(copied);
    if (!ok && !state.workDir.isEmpty()) {
        // A full temporary folder is no damaged project.
        const QString shortage =
            state.SpaceShortage(state.workDir, QFileInfo(state.fileName).size());
        if (!shortage.isEmpty())
            state.errorText = QStringLiteral("无法打开工程：") + shortage;
    }
    if (ok && !copied) {
        if (!state.workingCopy.isEmpty())
            QFile::remove(state.workingCopy);
        state.workingCopy.clear();
        project.UnregisterOpenProject();
        state.recoveryKey.clear();
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // A broken project is not half opened: nothing of it stays behind.
        project.UnregisterOpenProject();
        state.recoveryKey.clear();
        state.lock.Release();
        state.CloseTables();
        state.RemoveWorkDir();
        state.workDir.clear();
        if (!state.workingCopy.isEmpty())
            QFile::remove(state.workingCopy);
        state.workingCopy.clear();
        MainWindowHost::current().StopBusy(QString());
        if (!state.errorTold)
            ShowSystemMessageBox(state.errorText.isEmpty() ? badFormat : state.errorText,
                                 QStringLiteral("错误"), QMessageBox::Critical);
        return 0;
    }
    MainWindowHost::current().StopBusy(QStringLiteral("打开完成。"));
    if (!copied)
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("无法建立本工程的工作副本，本工程的崩溃恢复功能已关闭。"),
                       MessageKind::Warning, MessageButton::OK, state.errorText);
    state.ShowCaption();
    project.SetModified(false);
    project.RegisterOpenProject();
    MainWindowHost::current().EnableProjectPassword();
    return 1;
}

void ProjectOpener::StartWorkingCopy()
{
    state.copyJob = std::make_unique<WorkingCopyJob>(state.fileName, state.workingCopy);
    // Put in place as soon as it is made, so a crash from then on finds it.
    QObject::connect(state.copyJob.get(), &WorkingCopyJob::Ended, state.copyJob.get(),
                     [owner = &project, shared = &state] {
                         ProjectOpener(*owner, *shared).SettleWorkingCopy();
                     });
}

bool ProjectOpener::UnpackWithWorkingCopy(bool& copied)
{
    // The working copy is made on a thread once the archive is unpacked: the project is in
    // use before the copy is complete, and the copy takes no time, space or disk from the
    // unpacking. The file's identity comes from the bytes copied.
    copied = false;
    if (ProjectRecovery(project, state).MakeWorkingCopyName()) {
        // The entry names the copy before the copy exists: no run leaves a copy that no
        // entry names, and one that ends before the copy is complete leaves an entry
        // without a copy, which the next start drops.
        project.RegisterOpenProject();
        copied = true;
    }
    const QString nameError = copied ? QString() : state.errorText;
    // The file is read twice here and copied afterwards: each reads what stands at the path,
    // which must stay the file this opening began with.
    state.openedMark = FileMark::Of(state.fileName);
    const bool read = ReadProperties() && ExtractArchive();
    // A file changed under the reading is told as such, not as the damage it may look like.
    const bool ok = StillTheFileOpened() && read;
    if (ok && copied)
        StartWorkingCopy();
    copied = copied && ok;
    if (!copied) {
        state.knownIdentity = OpenedIdentity();
        // Without a working copy the project still opens, with crash recovery off.
        if (ok)
            state.Fail(nameError);
    }
    return ok;
}

void ProjectOpener::SettleWorkingCopy()
{
    if (!state.copyJob)
        return;
    // Deleted later: this may run from the job's own signal.
    const std::unique_ptr<WorkingCopyJob, void (*)(WorkingCopyJob*)> job(
        state.copyJob.release(), [](WorkingCopyJob* ended) { ended->deleteLater(); });
    // Settled here, perhaps before its own signal came: that signal, still to come from the
    // event loop, must not reach a project that may be gone by then.
    QObject::disconnect(job.get(), &WorkingCopyJob::Ended, nullptr, nullptr);
    bool copied = job->Wait();
    if (copied && FileMark::Of(state.fileName) != state.openedMark) {
        // Another file was put at the path, or the file written, since it was opened: what
        // was copied may not be what was opened.
        DropWorkingCopy(QStringLiteral("工程文件在打开之后已被其他程序或用户修改：") +
                        state.fileName);
        return;
    }
    if (copied) {
        state.knownIdentity = job->SourceIdentity();
        // The entry says what the copy was made from before the copy appears.
        ProjectRecovery(project, state).RecordFileIdentity();
        copied = job->Commit();
    }
    if (copied) {
        ProjectRecovery(project, state).RecordCopyMade();
        return;
    }
    const int error = errno;
    const QString reason = state.SpaceShortage(state.workingCopy, QFileInfo(state.fileName).size());
    errno = error;
    DropWorkingCopy(QStringLiteral("无法创建工作副本：") + state.workingCopy +
                    QStringLiteral("\r\n") + (reason.isEmpty() ? GetLastErrorText() : reason));
}

bool ProjectOpener::StillTheFileOpened()
{
    if (FileMark::Of(state.fileName) == state.openedMark)
        return true;
    return state.Fail(
        QStringLiteral("工程文件\"%1\"在打开时被其他程序或用户修改或替换。\r\n请重新打开。")
            .arg(QDir::toNativeSeparators(project.GetShownName())));
}

FileIdentity ProjectOpener::OpenedIdentity() const
{
    const FileIdentity identity = FileIdentity::Of(state.fileName);
    // Marked again after the read: the bytes hashed were the opened file's only if it stood
    // there, untouched, all along.
    return FileMark::Of(state.fileName) == state.openedMark ? identity : FileIdentity::NoFile();
}

void ProjectOpener::DropWorkingCopy(const QString& detail)
{
    state.knownIdentity = OpenedIdentity();
    project.UnregisterOpenProject();
    state.recoveryKey.clear();
    state.workingCopy.clear();
    ShowMessageBox(QStringLiteral("警告"),
                   QStringLiteral("无法建立本工程的工作副本，本工程的崩溃恢复功能已关闭。"),
                   MessageKind::Warning, MessageButton::OK, detail);
}

int ProjectOpener::CreateNew()
{
    state.named = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = [](int result) {
        QApplication::restoreOverrideCursor();
        return result;
    };
    if (!ProjectRecovery(project, state).MakeWorkingCopyName() || !MakeWorkDir())
        return done(0);
    state.fileName = state.workingCopy;
    state.tableName = RandomLetters(8) + QStringLiteral(".DB");
    const QString source =
        Table::FindTableFile(TemplateLibraryFolder::Read(), projectTableTemplateName);
    if (source.isEmpty() || !QFile::copy(source, state.workDir + state.tableName)) {
        state.Fail(QStringLiteral("没有找到空工程表：") + projectTableTemplateName);
        state.RemoveWorkDir();
        return done(0);
    }
    QFile::setPermissions(state.workDir + state.tableName,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    state.CloseTables();
    for (Table* t : {project.table.get(), project.lookupTable.get()}) {
        t->SetDatabaseName(state.workDir);
        t->SetTableName(state.tableName);
        t->SetIndexFieldNames(QStringLiteral("Pt"));
    }
    // The entry first: no working copy is ever left that no entry names.
    project.RegisterOpenProject();
    if (!state.OpenTables() || !ProjectSaver(project, state).WriteArchive(state.workingCopy)) {
        project.UnregisterOpenProject();
        state.recoveryKey.clear();
        state.CloseTables();
        state.RemoveWorkDir();
        QFile::remove(state.workingCopy);
        return done(0);
    }
    ProjectRecovery(project, state).RecordCopyMade();
    state.modified = true;
    MainWindowHost::current().EnableProjectPassword();
    return done(1);
}
