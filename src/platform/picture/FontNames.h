#pragma once

#include <QString>

// Font names of the worksheets are Windows names ("宋体", "黑体", "Arial"); the installed
// CJK fonts stand in for the Chinese ones.
class FontNames
{
public:
    // The installed family to use for a font name; unknown names pass through unchanged.
    static QString family(const QString& name);
};
