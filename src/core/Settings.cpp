/*
 * Reads and writes typed keys of the user's settings file through an IniFile opened over the
 * shipped defaults, turning each UTF-8 section and key name into a QString on every call. Folder
 * settings fall back along a chain of other folder settings to a folder under
 * UserFolders::writableBase(). Integer settings are clamped into their declared range.
 */
#include "core/Settings.h"

#include "core/UserFolders.h"
#include "core/Utility.h"
#include "platform/paths/PathUtil.h"

#include <algorithm>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

Settings::Settings() : m_ini(fileName(), defaultsFileName()) {}

QString Settings::fileName()
{
    return UserFolders::configDir() + QStringLiteral("tolvane.INI");
}

QString Settings::defaultsFileName()
{
    // An installation may carry the file under another letter case.
    const QString name = QStringLiteral("tolvane.INI");
    const QString existing = PathUtil::findCaseInsensitive(GetAppDir(), name);
    // When no file of that name exists in any letter case, the plain name under the program folder
    // is still returned.
    return existing.isEmpty() ? GetAppDir() + name : existing;
}

bool Settings::read(const BoolSetting& setting) const
{
    return read(setting, setting.fallback);
}

bool Settings::read(const BoolSetting& setting, bool fallback) const
{
    return m_ini.readBool(text(setting.section), text(setting.key), fallback);
}

int Settings::read(const IntSetting& setting) const
{
    return read(setting, setting.fallback);
}

int Settings::read(const IntSetting& setting, int fallback) const
{
    const int value = m_ini.readInteger(text(setting.section), text(setting.key), fallback);
    // For AutoSaveInterval (2..120), a stored 500 reads as 120 and a stored 0 as 2; the clamp
    // applies to the default too.
    return std::clamp(value, setting.minimum, setting.maximum);
}

QString Settings::read(const TextSetting& setting) const
{
    return m_ini.readString(text(setting.section), text(setting.key), text(setting.fallback));
}

QString Settings::read(const FolderSetting& setting) const
{
    if (setting.fallbackSetting)
        return read(setting, *setting.fallbackSetting);
    return read(setting, UserFolders::writableBase() + text(setting.appDirFallback));
}

QString Settings::read(const FolderSetting& setting, const FolderSetting& fallback) const
{
    // Presence decides, not emptiness: a key stored with an empty value is returned empty. For
    // LastProjectDir with no key, DefaultProjectPath is read, and without that key writableBase()
    // + "projects".
    if (m_ini.valueExists(text(setting.section), text(setting.key)))
        return m_ini.readString(text(setting.section), text(setting.key));
    return read(fallback);
}

QString Settings::read(const FolderSetting& setting, const QString& fallback) const
{
    return m_ini.readString(text(setting.section), text(setting.key), fallback);
}

bool Settings::write(const BoolSetting& setting, bool value)
{
    return m_ini.writeBool(text(setting.section), text(setting.key), value);
}

bool Settings::write(const IntSetting& setting, int value)
{
    return m_ini.writeInteger(text(setting.section), text(setting.key), value);
}

bool Settings::write(const TextSetting& setting, const QString& value)
{
    return m_ini.writeString(text(setting.section), text(setting.key), value);
}

bool Settings::write(const FolderSetting& setting, const QString& value)
{
    return m_ini.writeString(text(setting.section), text(setting.key), value);
}

QString ReadSysPropertyTail(const QString& key)
{
    const QString value = Settings().ini().readString(text(SettingKeys::SysProperty), key);
    const qsizetype separator = value.indexOf(QLatin1Char(';'));
    // For "a;b;c" the result is "b;c"; only the first separator counts.
    return separator < 0 ? value : value.mid(separator + 1);
}
