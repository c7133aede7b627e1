#pragma once

#include "support/DiskFill.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs mounted at a folder for one test (root only: Mounted() is false otherwise),
// which can be filled to its last byte and emptied again; unmounted when the object goes.
class TmpfsDisk
{
public:
    explicit TmpfsDisk(const QString& folder, const char* options = "size=1m") : folder(folder)
    {
        QDir().mkpath(folder);
        mounted = ::geteuid() == 0 &&
                  ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) == 0;
    }
    ~TmpfsDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }
    TmpfsDisk(const TmpfsDisk&) = delete;
    TmpfsDisk& operator=(const TmpfsDisk&) = delete;

    bool Mounted() const { return mounted; }
    // No byte is left free.
    bool Fill() { return FillDisk(filler(), 0); }
    // The room Fill took is free again.
    void Free() { QFile::remove(filler()); }

private:
    QString filler() const { return folder + QStringLiteral("/.filler"); }

    QString folder;
    bool mounted = false;
};
