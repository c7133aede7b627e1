#include "platform/picture/FontNames.h"

QString FontNames::family(const QString& name)
{
    const QString trimmed = name.trimmed();
    static const struct
    {
        const char16_t* windowsName;
        const char16_t* installed;
    } map[] = {
        {u"宋体", u"Noto Serif CJK SC"},    {u"SimSun", u"Noto Serif CJK SC"},
        {u"新宋体", u"Noto Serif CJK SC"},  {u"NSimSun", u"Noto Serif CJK SC"},
        {u"仿宋", u"Noto Serif CJK SC"},    {u"仿宋_GB2312", u"Noto Serif CJK SC"},
        {u"楷体", u"Noto Serif CJK SC"},    {u"楷体_GB2312", u"Noto Serif CJK SC"},
        {u"黑体", u"Noto Sans CJK SC"},     {u"SimHei", u"Noto Sans CJK SC"},
        {u"微软雅黑", u"Noto Sans CJK SC"}, {u"Microsoft YaHei", u"Noto Sans CJK SC"},
        {u"幼圆", u"Noto Sans CJK SC"},     {u"隶书", u"Noto Serif CJK SC"},
    };
    for (const auto& entry : map) {
        if (trimmed.compare(QString::fromUtf16(entry.windowsName), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(entry.installed);
    }
    if (trimmed.isEmpty())
        return QStringLiteral("Noto Serif CJK SC");
    return trimmed;
}
