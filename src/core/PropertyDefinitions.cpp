/*
 * Reads and writes the shared property definitions section of the settings file. Every call makes
 * its own Settings, so each one sees the file as it is at that moment. Writers report failure
 * through report, which copies the settings' error text. Name and value checks here are also used
 * by the exchange file and the name query.
 */
#include "core/PropertyDefinitions.h"

#include "core/NameValueList.h"
#include "core/Settings.h"

namespace {

QString section()
{
    return QString::fromUtf8(SettingKeys::PropertyTypes);
}

bool report(Settings& settings, bool ok, QString* error)
{
    // error is filled only on failure and only when a place for it was given.
    if (!ok && error)
        *error = settings.errorString();
    return ok;
}

} // namespace

QStringList PropertyDefinitions::Names()
{
    return Settings().ini().readSection(section());
}

QStringList PropertyDefinitions::Lines()
{
    return Settings().ini().readSectionValues(section());
}

std::optional<QString> PropertyDefinitions::Find(const QString& name)
{
    const Settings settings;
    // A blank name returns nothing without reading the file. A key that exists with an empty value
    // gives an empty string, not nothing.
    if (name.trimmed().isEmpty() || !settings.ini().valueExists(section(), name))
        return std::nullopt;
    return settings.ini().readString(section(), name);
}

QString PropertyDefinitions::ListNameOf(const QString& name)
{
    return Find(name).value_or(name);
}

bool PropertyDefinitions::Define(const QString& name, const QString& list, QString* error)
{
    Settings settings;
    return report(settings, settings.ini().writeString(section(), name, list), error);
}

bool PropertyDefinitions::Remove(const QString& name, QString* error)
{
    Settings settings;
    return report(settings, settings.ini().deleteKey(section(), name), error);
}

bool PropertyDefinitions::Redefine(const QStringList& lines, QString* error)
{
    Settings settings;
    IniFile::Batch batch;
    bool any = false;
    for (const QString& line : lines) {
        const QString name = NameValueList::nameOf(line);
        // A line is skipped when its name is unfit or its current list reads empty. For example,
        // with A=L1 and B= defined, "A=L2" is written and "B=L2" is not.
        if (!IsValidName(name) || settings.ini().readString(section(), name).isEmpty())
            continue;
        batch.writeString(section(), name, NameValueList::valueOf(line));
        any = true;
    }
    // When no line qualifies, nothing is written and the result is true; otherwise all qualifying
    // lines go in one apply.
    return !any || report(settings, settings.ini().apply(batch), error);
}

bool PropertyDefinitions::IsValidName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Comparing with the trimmed text rejects leading or trailing spaces; IsValidValue also rules
    // out line breaks and NUL.
    return !trimmed.isEmpty() && trimmed == name && IsValidValue(name) &&
           !name.contains(QLatin1Char('=')) && !name.contains(QLatin1Char(']')) &&
           !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';'));
}

bool PropertyDefinitions::IsValidValue(const QString& value)
{
    return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')) &&
           !value.contains(QChar(0));
}

QString PropertyDefinitions::InvalidNameText()
{
    return QStringLiteral("工程属性的名称不正确。");
}

QString PropertyDefinitions::ExistsText(const QString& name)
{
    return QStringLiteral("属性\"") + name + QStringLiteral("\"已经存在。");
}
