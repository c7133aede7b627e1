#pragma once

#include <QString>

// Where an Excel export goes. Folders may be written with "\" or "/".
class ExcelExportTarget
{
public:
    // The folder of exports from the setting "默认Excel路径": an absolute folder as it
    // stands, a relative one under the program folder, "excel" there when unset.
    static QString DefaultFolder(const QString& setting, const QString& appDir);
    // The title as a file name: characters no file name may hold become "_".
    static QString SafeFileName(const QString& title);
    // The file a typed target names: under the default folder unless it names its own
    // absolute folder; ".xlsx" added when it has no suffix and put in place of ".xls".
    // Empty when nothing was typed.
    static QString Resolve(const QString& typed, const QString& defaultFolder);
};
