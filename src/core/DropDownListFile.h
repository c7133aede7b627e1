#pragma once

#include "core/CustomDropDownList.h"

#include <optional>

// The export form of the drop-down lists (".dpd"): the layout of "CustomDropDownList.ini".
class DropDownListFile
{
public:
    // The lists of the file, checked: a file that cannot be read, holds no list or names a
    // list that cannot be stored gives nothing, with the reason in error.
    static std::optional<DropDownLists> Read(const QString& path, QString& error);
    // Each list's section is erased and written anew, in order; other sections of an
    // existing file stay. One write: false (error) leaves the file as it was.
    static bool Write(const QString& path, const DropDownLists& lists, QString& error);
};
