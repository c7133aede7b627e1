/*
 * setWritable walks every entry below root, hidden ones included, and gives each read for
 * everyone. Folders and executables also get execute, and the owner gets write only when asked.
 * listing gives a sorted recursive list of paths, so a tree can be compared before and after.
 */
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

// A folder tree installed the way /opt and /usr are: readable by all, written by nobody.
namespace FolderPermissions {

inline void setWritable(const QString& root, bool writable)
{
    // A folder without write gets r-xr-xr-x (0555). A plain file with write gets rw-r--r-- (0644).
    const auto mode = [writable](bool folder) {
        QFileDevice::Permissions p =
            QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (folder)
            p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (writable)
            p |= QFileDevice::WriteOwner;
        return p;
    };
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo info = it.fileInfo();
        // The file info is read before any change, so a program keeps its execute bits whatever
        // mode it ends up with.
        QFileDevice::Permissions p = mode(info.isDir());
        // Programs stay programs.
        if (!info.isDir() && info.isExecutable())
            p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QFile::setPermissions(entry, p);
    }
    // The iterator never yields root itself, so root gets the folder mode separately, after
    // everything below it.
    QFile::setPermissions(root, mode(true));
}

// Every entry below root, sorted.
inline QStringList listing(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    // Sorting makes the result independent of the order in which the file system returns entries.
    out.sort();
    return out;
}

} // namespace FolderPermissions
