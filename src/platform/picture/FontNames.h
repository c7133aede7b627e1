#pragma once

#include <QString>
#include <QStringList>

// Font names of the worksheets are Windows names ("宋体", "黑体", "Arial"); the installed
// CJK fonts stand in for the Chinese ones: AR PL UMing for the Song and Kai styles,
// WenQuanYi Zen Hei for the Hei styles. Both map each code point to a glyph of its own, so
// the PDFs Qt writes with them can be searched (Noto CJK shares glyphs with the Kangxi
// radicals, and "工" came out as U+2F2F).
class FontNames
{
public:
    // The installed family to use for a font name; unknown names pass through unchanged.
    static QString family(const QString& name);
    // What font boxes offer: the Chinese names the worksheets use, 宋体 first.
    static QStringList boxNames();
};
