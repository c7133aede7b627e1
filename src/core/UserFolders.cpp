#include "core/UserFolders.h"

#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool programDirWritable()
{
    const QFileInfo info(GetAppDir());
    // A folder without any write permission is meant read-only, even for root.
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isDir() && info.isWritable() && info.permissions().testAnyFlags(writeBits);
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
    QDir().mkpath(folder);
    return folder;
}
