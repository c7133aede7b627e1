/*
 * Decides where the program reads and writes its files. It uses the program folder while that can
 * be written, and otherwise per-user XDG data and configuration folders. Shipped files and library
 * tables are copied into the user's folders when first needed and given owner read and write bits,
 * so later writes go to the user's copy. libraryReadOnly decides which folder libraryFolder
 * returns, and writableBase chooses the base for working copies.
 */
#include "core/UserFolders.h"

#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "platform/paths/CheckedCopy.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool writable(const QString& path)
{
    const QFileInfo info(path);
    // Without any write permission it is meant read-only, even for root.
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // isWritable reports access for the current user, and root has access whatever the mode. So
    // the mode bits are tested as well: a 0444 file passes isWritable for root but still counts as
    // read-only.
    return info.isWritable() && info.permissions().testAnyFlags(writeBits);
}

bool programDirWritable()
{
    // A program folder that is missing counts as not writable.
    return QFileInfo(GetAppDir()).isDir() && writable(GetAppDir());
}

} // namespace

QString UserFolders::writableBase()
{
    return programDirWritable() ? GetAppDir() : dataDir();
}

QString UserFolders::dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tolvane/");
}

QString UserFolders::configDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tolvane/");
}

QString UserFolders::readableFile(const QString& name)
{
    const QString own = configDir() + name;
    // The shipped path is returned without checking that it exists.
    return QFileInfo::exists(own) ? own : GetAppDir() + name;
}

QString UserFolders::writableFile(const QString& name)
{
    const QString own = configDir() + name;
    if (QFileInfo::exists(own))
        return own;
    // The parent folder is made first because name may include subfolders, and the copy below
    // needs the folder to exist.
    if (!QDir().mkpath(QFileInfo(own).absolutePath()))
        return {};
    const QString shipped = GetAppDir() + name;
    // With no shipped file the path is still returned, and the caller creates the file there.
    if (QFileInfo::exists(shipped)) {
        if (!CheckedCopy(shipped, own).Run())
            return {};
        // The copy of a read-only installation's file is the user's to change.
        QFile::setPermissions(own, QFile::permissions(own) | QFileDevice::WriteOwner |
                                       QFileDevice::ReadOwner);
    }
    return own;
}

bool UserFolders::libraryReadOnly(const QStringList& tables)
{
    const QString shipped = GetAppDir() + templateLibDir;
    bool readOnly = !writable(shipped);
    for (const QString& table : tables) {
        const QString file = Table::FindTableFile(shipped, table);
        // A table missing from the shipped folder does not make the library read-only. Once
        // readOnly is true, the short-circuit skips the checks for the remaining tables.
        readOnly = readOnly || (!file.isEmpty() && !writable(file));
    }
    return readOnly;
}

QString UserFolders::ownLibraryFolder()
{
    return configDir() + templateLibDir;
}

QString UserFolders::libraryFolder(const QStringList& tables)
{
    const QString shipped = GetAppDir() + templateLibDir;
    if (!libraryReadOnly(tables))
        return shipped;
    const QString folder = ownLibraryFolder();
    QDir().mkpath(folder);
    for (const QString& table : tables) {
        const QString file = Table::FindTableFile(shipped, table);
        // A user copy that already exists is never overwritten, so rows the clerk added survive.
        // Tables the program does not ship are skipped.
        if (file.isEmpty() || Table::Exists(folder, table))
            continue;
        const QString copy = folder + QLatin1Char('/') + QFileInfo(file).fileName();
        // A failed copy is skipped without notice, and the folder is returned all the same.
        if (CheckedCopy(file, copy).Run())
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner |
                                            QFileDevice::ReadOwner);
    }
    return folder;
}

QString UserFolders::workingCopyDir()
{
    const QString dir = writableBase() + projectDirName;
    return QDir().mkpath(dir) ? dir : QString();
}

QString UserFolders::projectDialogDir()
{
    const Settings settings;
    if (settings.read(SettingKeys::RememberLastPath)) {
        const QString last = settings.read(SettingKeys::LastProjectDir);
        if (QFileInfo(last).isDir())
            return last;
    }
    const QString folder = settings.read(SettingKeys::DefaultProjectPath);
    // The result of mkpath is ignored, so the folder is returned even when it could not be made.
    QDir().mkpath(folder);
    return folder;
}
