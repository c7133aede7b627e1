/*
 * Reads the worksheet's evaluation settings from the AutoEvaluate section of the settings file and
 * replaces an out-of-range mark or depth with its default. read fills the whole struct from one
 * Settings object, while circleDepth and triangleDepth each open their own Settings and read a
 * single key.
 */
#include "worksheet/AutoEvaluateSettings.h"

#include "core/Settings.h"

#include <QString>

namespace {

const QString evaluateSection = QString::fromUtf8(SettingKeys::AutoEvaluate);

// A missing key and a stored 0, 6 or negative depth all read as 3.
int depth(const char* key)
{
    const Settings settings;
    const int value = settings.ini().readInteger(evaluateSection, QString::fromUtf8(key), 3);
    // The pictures exist for depths 1 to 5 only.
    return value >= 1 && value <= 5 ? value : 3;
}

// A value that names no mark reads as the default.
int mark(const IniFile& ini, const QString& key, int fallback)
{
    const int value = ini.readInteger(evaluateSection, key, fallback);
    // With NoMark -1 and Circle 1, only -1, 0 and 1 are kept, so a stored 2 falls back to the
    // caller's default.
    return value >= AutoEvaluateSettings::NoMark && value <= AutoEvaluateSettings::Circle
               ? value
               : fallback;
}

} // namespace

AutoEvaluateSettings AutoEvaluateSettings::read()
{
    const Settings settings;
    const IniFile& ini = settings.ini();
    AutoEvaluateSettings result;
    result.qualifiedMark = mark(ini, QStringLiteral("合格"), Circle);
    result.unqualifiedMark = mark(ini, QStringLiteral("不合格"), Triangle);
    // When the warning switch is off, warningMultiple becomes 0 whatever the multiple key holds.
    if (ini.readBool(evaluateSection, QStringLiteral("警告限制"), true))
        result.warningMultiple =
            ini.readFloat(evaluateSection, QStringLiteral("警告倍数限制"), 1.5);
    else
        result.warningMultiple = 0;
    result.criticalColor = ini.readInteger(evaluateSection, QStringLiteral("临界数字颜色"), 255);
    result.unqualifiedColor =
        ini.readInteger(evaluateSection, QStringLiteral("不合格数字颜色"), 255);
    return result;
}

int AutoEvaluateSettings::circleDepth()
{
    return depth("圆颜色深度");
}

int AutoEvaluateSettings::triangleDepth()
{
    return depth("三角颜色深度");
}
