/*
 * A no-space error names the file's folder in native separators; any other error passes the system
 * reason through.
 */
#include "core/WriteFailure.h"

#include "platform/paths/FileReplace.h"

#include <QDir>
#include <QFileInfo>

QString WriteFailure::Why(const QString& path, int error, const QString& reason)
{
    if (!FileReplace::NoSpace(error))
        return reason;
    return QStringLiteral("磁盘空间不足：") +
           QDir::toNativeSeparators(QFileInfo(path).absolutePath()) +
           QStringLiteral("\r\n请腾出空间后重试。");
}
