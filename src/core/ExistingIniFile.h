#pragma once

#include "platform/settings/IniFile.h"

#include <QString>
#include <optional>

// An INI file the user names to read from: it must be there and readable.
class ExistingIniFile
{
public:
    // The file, or nothing with the reason in `error`.
    static std::optional<IniFile> Open(const QString& path, QString& error);
};
