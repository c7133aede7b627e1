#pragma once

#include <QString>

// Asks for the name of a project property.
class PropertyNameQuery
{
public:
    // The name typed, trimmed; false when the user cancels or after an error box for a name
    // that cannot be one.
    static bool Ask(const QString& caption, const QString& prompt, QString& name);
};
