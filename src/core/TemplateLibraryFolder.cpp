/*
 * Decides which folder holds the template library and, when the program's own folder cannot be
 * written, copies it into the user's folder before the first change. Read uses the user's folder
 * once its library table exists, and the program's lib folder until then. ForChange goes through
 * copyLibrary, which copies the .cll worksheet files and then both tables through copyWritable.
 * Every failure becomes a message from failureOf that the caller receives through the reason
 * pointer.
 */
#include "core/TemplateLibraryFolder.h"

#include "core/Sysdatadef.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "core/WriteFailure.h"
#include "platform/paths/CheckedCopy.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace {

// Why path could not be written, and which file it is.
QString failureOf(const QString& path, int error, const QString& reason)
{
    // The reason comes first, then a CR-LF and a line naming the file in the platform's
    // separators, so the message shows the file on its own line.
    return WriteFailure::Why(path, error, reason) + QStringLiteral("\r\nfilename=") +
           QDir::toNativeSeparators(path);
}

// Copies source to target whole or not at all (a copy cut short never stands under its
// name), and makes the copy the user's to change.
bool copyWritable(const QString& source, const QString& target, QString& why)
{
    CheckedCopy copy(source, target);
    if (!copy.Run()) {
        why = failureOf(target, copy.Error(), copy.Reason());
        return false;
    }
    // Copied files keep the source's permissions, which on a read-only installation may lack write
    // access; owner read and write are added so the user's copy can be changed.
    QFile::setPermissions(target, QFile::permissions(source) | QFileDevice::ReadOwner |
                                      QFileDevice::WriteOwner);
    return true;
}

// The templates first, the library table last: a copy cut short is not taken for one, and
// the next change completes it.
bool copyLibrary(const QString& from, const QString& to, QString& why)
{
    // errno is cleared first so an earlier value is not reported; if mkpath fails without setting
    // it, EIO is reported instead.
    errno = 0;
    if (!QDir().mkpath(to)) {
        const int error = errno != 0 ? errno : EIO;
        why = failureOf(to, error, qt_error_string(error));
        return false;
    }
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        // Only files whose suffix is cll in any letter case are copied; everything else in the
        // folder is skipped.
        if (file.suffix().compare(QLatin1String("cll"), Qt::CaseInsensitive) != 0)
            continue;
        const QString target = to + QLatin1Char('/') + file.fileName();
        // A template already in the target is not copied again, so a run that stopped halfway is
        // completed on the next call without redoing finished files.
        if (!QFileInfo::exists(target) && !copyWritable(file.filePath(), target, why))
            return false;
    }
    // A table missing from the source is skipped; one left in the target by an earlier run is
    // removed first, so the copy starts from no table.
    for (const QString& table : {projectTableTemplateName, templateTableName}) {
        const QString source = Table::FindTableFile(from, table);
        if (source.isEmpty())
            continue;
        const QString leftover = Table::FindTableFile(to, table);
        QFile old(leftover);
        if (!leftover.isEmpty() && !old.remove()) {
            why = failureOf(leftover, EIO, old.errorString());
            return false;
        }
        if (!copyWritable(source, to + QLatin1Char('/') + QFileInfo(source).fileName(), why))
            return false;
    }
    return true;
}

} // namespace

QString TemplateLibraryFolder::Read()
{
    const QString own = UserFolders::ownLibraryFolder();
    return Table::Exists(own, templateTableName) ? own : GetAppDir() + templateLibDir;
}

QString TemplateLibraryFolder::ForChange(QString* reason)
{
    const QString own = UserFolders::ownLibraryFolder();
    const QString shipped = GetAppDir() + templateLibDir;
    // A change goes where reads go when the user already has a library table, or when the
    // installation's library can be written; only otherwise is the program's folder copied.
    if (Table::Exists(own, templateTableName) ||
        !UserFolders::libraryReadOnly({templateTableName, projectTableTemplateName}))
        return Read();
    // Without the program's own library table there is nothing to copy, so the path comes back
    // empty with a reason naming the missing folder.
    if (!Table::Exists(shipped, templateTableName)) {
        if (reason)
            *reason = QStringLiteral("没有找到模板库：") + QDir::toNativeSeparators(shipped);
        return {};
    }
    QString why;
    // On failure the reason names the user's folder and adds the detail from failureOf, and the
    // returned path is empty.
    if (!copyLibrary(shipped, own, why)) {
        if (reason)
            *reason = QStringLiteral("无法在“%1”中建立模板库的副本。\r\n")
                          .arg(QDir::toNativeSeparators(own)) +
                      why;
        return {};
    }
    return own;
}
