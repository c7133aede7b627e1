#include "core/ProjectSaveJob.h"

#include "core/Utility.h"
#include "platform/paths/FileReplace.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "platform/table/TableSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

// A hard link where the file system allows one, else a copy. A file removed meanwhile is
// no longer part of the project.
bool LinkOrCopy(const QString& source, const QString& target)
{
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (errno == ENOENT && !QFileInfo::exists(source))
        return true;
    return QFile::copy(source, target) || !QFileInfo::exists(source);
}

// The files of a work folder that a project archive takes besides the table itself:
// worksheets, the table's companions and the table folder with all below it.
bool LinkFiles(const QString& folder, const QString& tableBase, const QString& into)
{
    const QStringList names = QDir(folder).entryList(
        {QStringLiteral("*.cll"), tableBase + QStringLiteral(".MB"),
         tableBase + QStringLiteral(".PX"), tableBase + QStringLiteral(".VAL")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!LinkOrCopy(folder + name, into + name))
            return false;
    }
    if (!QFileInfo(folder + tableBase).isDir())
        return true;
    if (!QDir().mkdir(into + tableBase))
        return false;
    QDirIterator it(folder + tableBase,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const qsizetype skip = folder.size();
    while (it.hasNext()) {
        const QString path = it.next();
        const QString copy = into + path.mid(skip);
        const bool folderEntry = it.fileInfo().isDir() && !it.fileInfo().isSymLink();
        if (!(folderEntry ? QDir().mkpath(copy) : LinkOrCopy(path, copy)))
            return false;
    }
    return true;
}

std::function<void(const QString&)>& storedListedHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void ProjectSaveJob::SetListedHook(std::function<void(const QString& snapshot)> hook)
{
    storedListedHook() = std::move(hook);
}

ProjectSaveJob::ProjectSaveJob() : ended(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (ended >= 0) {
        auto* notifier = new QSocketNotifier(ended, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &ProjectSaveJob::Done);
    }
}

ProjectSaveJob::~ProjectSaveJob()
{
    if (worker.joinable())
        worker.join();
    if (ended >= 0)
        ::close(ended);
}

bool ProjectSaveJob::Start(const ProjectArchiveWriter::Content& content, const QString& target)
{
    if (running)
        return false;
    this->content = content;
    this->target = target;
    // The program's own temporary folder holds the work folders: links stay on one disk.
    snapshotBase = GetTempDir() + QStringLiteral("snapshot-XXXXXX");
    listedHook = storedListedHook();
    succeeded = false;
    errorText.clear();
    leftOut.clear();
    fullAt.clear();
    running = true;
    try {
        worker = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Ends as a failed job, from the event loop or Wait, as if its worker had run.
        errorText = QStringLiteral("保存工程文件时发生错误：") + target + QStringLiteral("\r\n") +
                    ThreadStartFailedText();
        startFailed = true;
        SignalEnd();
    }
    return true;
}

void ProjectSaveJob::SignalEnd()
{
    const quint64 one = 1;
    if (ended < 0 || ::write(ended, &one, sizeof one) != sizeof one)
        QMetaObject::invokeMethod(this, &ProjectSaveJob::Done, Qt::QueuedConnection);
}

void ProjectSaveJob::Run()
{
    QTemporaryDir snapshot(snapshotBase);
    const QString into = snapshot.path() + QLatin1Char('/');
    const QString failed =
        QStringLiteral("保存工程文件时发生错误：") + target + QStringLiteral("\r\n");
    if (!snapshot.isValid()) {
        errorText = failed + QStringLiteral("无法创建临时文件夹。");
    } else {
        try {
            // The table first: every record it holds then finds its file.
            const QString table = Table::FindTableFile(content.folder, content.tableName);
            if (!table.isEmpty())
                TableSnapshot::Copy(content.folder, content.tableName,
                                    into + QFileInfo(table).fileName());
            if (!LinkFiles(content.folder, QFileInfo(content.tableName).completeBaseName(), into)) {
                if (FileReplace::NoSpace(errno))
                    fullAt = GetTempDir();
                errorText = failed + GetLastErrorText();
            }
        } catch (const TableError& error) {
            errorText = failed + error.text();
        }
    }
    if (errorText.isEmpty()) {
        ProjectArchiveWriter::Content copy = content;
        copy.folder = into;
        if (listedHook)
            copy.listed = [this, &into] { listedHook(into); };
        succeeded = ProjectArchiveWriter::Write(copy, target, {}, errorText, &leftOut);
        if (!succeeded && FileReplace::NoSpace(errno))
            fullAt = target;
    }
    snapshot.remove();
    SignalEnd();
}

void ProjectSaveJob::Done()
{
    // Clears the counter for the next job.
    quint64 count = 0;
    const ssize_t read = ended >= 0 ? ::read(ended, &count, sizeof count) : 0;
    Q_UNUSED(read);
    if (!worker.joinable() && !startFailed)
        return;
    if (worker.joinable())
        worker.join();
    startFailed = false;
    running = false;
    emit Finished();
}

void ProjectSaveJob::Wait()
{
    // No event runs meanwhile: one could close the project whose archive is written.
    while (running) {
        if (ended >= 0) {
            pollfd end{ended, POLLIN, 0};
            while (::poll(&end, 1, -1) < 0 && errno == EINTR) {
            }
        }
        // Joins the worker; a job started from Finished is waited for in the next round.
        Done();
    }
}
