/*
 * Reads and writes the .prp exchange file. Reading keeps only the lines of each section that pass
 * the property name and value checks. Writing batches every line of both sections into one apply
 * on the target file.
 */
#include "core/PropertyExchangeFile.h"

#include "core/ExistingIniFile.h"
#include "core/NameValueList.h"
#include "core/PropertyDefinitions.h"

namespace {

QStringList validLines(const IniFile& ini, const QString& section)
{
    NameValueList lines;
    // The first line for a name wins. For example, "A=1" then "A=2" keeps "A=1".
    for (const QString& line : ini.readSectionValues(section)) {
        const QString name = NameValueList::nameOf(line);
        const QString value = NameValueList::valueOf(line);
        if (PropertyDefinitions::IsValidName(name) && PropertyDefinitions::IsValidValue(value) &&
            !lines.contains(name))
            lines.append(name, value);
    }
    return lines.lines();
}

} // namespace

std::optional<PropertyExchange> PropertyExchangeFile::Read(const QString& path, QString& error)
{
    // A file that cannot be opened returns nothing, with its reason already in error.
    const std::optional<IniFile> ini = ExistingIniFile::Open(path, error);
    if (!ini)
        return std::nullopt;
    return PropertyExchange{validLines(*ini, QString::fromUtf8(definitionsSection)),
                            validLines(*ini, QString::fromUtf8(propertiesSection))};
}

bool PropertyExchangeFile::Write(const QString& path, const PropertyExchange& exchange,
                                 QString& error)
{
    IniFile::Batch batch;
    const auto add = [&batch](const char* section, const QStringList& lines) {
        for (const QString& line : lines) {
            const QString name = NameValueList::nameOf(line);
            // Writing checks only that the name is not blank, not the full name rules that reading
            // applies.
            if (!name.trimmed().isEmpty())
                batch.writeString(QString::fromUtf8(section), name, NameValueList::valueOf(line));
        }
    };
    add(definitionsSection, exchange.definitions);
    add(propertiesSection, exchange.properties);
    IniFile ini(path);
    if (ini.apply(batch))
        return true;
    error = ini.errorString();
    return false;
}
