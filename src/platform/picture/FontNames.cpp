/*
 * Turns the font names that worksheets and metafiles carry into families installed here, and lists
 * the Chinese names font boxes offer. family trims the name and compares it case-insensitively
 * against a fixed table of Chinese and English Windows names, so "simsun " and "SimSun" both give
 * the same family; names outside the table are returned trimmed but otherwise unchanged.
 */
#include "platform/picture/FontNames.h"

QString FontNames::family(const QString& name)
{
    const QString trimmed = name.trimmed();
    static const struct
    {
        const char16_t* windowsName;
        const char16_t* installed;
    } map[] = {
        {u"宋体", u"AR PL UMing CN"},        {u"SimSun", u"AR PL UMing CN"},
        {u"新宋体", u"AR PL UMing CN"},      {u"NSimSun", u"AR PL UMing CN"},
        {u"仿宋", u"AR PL UMing CN"},        {u"仿宋_GB2312", u"AR PL UMing CN"},
        {u"楷体", u"AR PL UMing CN"},        {u"楷体_GB2312", u"AR PL UMing CN"},
        {u"黑体", u"WenQuanYi Zen Hei"},     {u"SimHei", u"WenQuanYi Zen Hei"},
        {u"微软雅黑", u"WenQuanYi Zen Hei"}, {u"Microsoft YaHei", u"WenQuanYi Zen Hei"},
        {u"幼圆", u"WenQuanYi Zen Hei"},     {u"隶书", u"AR PL UMing CN"},
    };
    // A linear scan is enough for a table of this size; the first matching entry wins.
    for (const auto& entry : map) {
        if (trimmed.compare(QString::fromUtf16(entry.windowsName), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(entry.installed);
    }
    // A blank or whitespace-only name is checked only after the table, so it falls back to the
    // Song-style family instead of passing through as an empty family.
    if (trimmed.isEmpty())
        return QStringLiteral("AR PL UMing CN");
    return trimmed;
}

QStringList FontNames::boxNames()
{
    // The order matters, since the first entry is the one a box shows first.
    return {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
            QStringLiteral("仿宋")};
}
