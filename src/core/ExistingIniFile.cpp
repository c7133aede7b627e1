/*
 * Opens an INI file only when the path names an existing regular file and IniFile reports it
 * readable; otherwise it fills error and returns nothing.
 */
#include "core/ExistingIniFile.h"

#include <QFileInfo>

std::optional<IniFile> ExistingIniFile::Open(const QString& path, QString& error)
{
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("文件“%1”不存在。").arg(path);
        return std::nullopt;
    }
    IniFile ini(path);
    if (!ini.isReadable()) {
        error = ini.errorString();
        return std::nullopt;
    }
    return ini;
}
