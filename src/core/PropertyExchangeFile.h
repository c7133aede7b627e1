#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Properties in the exchange form (".prp"): an INI file with the property definitions in
// [可用类型] and the property values in [Properties], both as name=value lines.
struct PropertyExchange
{
    QStringList definitions;
    QStringList properties;
};

class PropertyExchangeFile
{
public:
    // The two sections of the file; lines whose name cannot be a property name, or whose
    // value holds a line break, are left out and a name listed twice counts once. Nothing,
    // with the reason in error, when the file cannot be read.
    static std::optional<PropertyExchange> Read(const QString& path, QString& error);
    // Writes every line as a key of its section, replacing keys of the same name; the rest
    // of an existing file stays. One write: false (error) leaves the file as it was.
    static bool Write(const QString& path, const PropertyExchange& exchange, QString& error);

    static constexpr char definitionsSection[] = "可用类型";
    static constexpr char propertiesSection[] = "Properties";
};
