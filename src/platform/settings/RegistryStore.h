#pragma once

#include "platform/settings/IniFile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// The per-user key tree in place of the system registry: one INI-like file in which every
// key is a section named by its full path ("SOFTWARE\DAIHENG\KESTRIN\RECENT\PROJECTS") and
// every value a line "name=type:data". Key and value names match without regard to case,
// like the registry's. Names and data are escaped, so any text round-trips.
//
// Like a registry object it has one current key: openKey with a path that does
// not start with "\" opens below the current key, otherwise below the root.
class RegistryStore
{
public:
    // The user's store: $XDG_CONFIG_HOME/tolvane/registry.ini (default ~/.config/tolvane/).
    RegistryStore();
    explicit RegistryStore(const QString& fileName);

    static QString defaultFileName();
    QString fileName() const { return m_ini.fileName(); }

    // Opens a key, creating it and the keys above it when canCreate is set.
    bool openKey(const QString& path, bool canCreate);
    void closeKey() { m_current.clear(); }
    // Full path of the current key, without a leading "\"; empty for the root.
    QString currentPath() const { return m_current; }

    bool keyExists(const QString& path) const;
    // Deletes the key with every key below it.
    bool deleteKey(const QString& path);
    // Names of the keys directly below the current key, in the order they were made.
    QStringList getKeyNames() const;
    bool hasSubKeys() const { return !getKeyNames().isEmpty(); }

    QStringList getValueNames() const;
    bool valueExists(const QString& name) const;
    // Empty when the value is missing or holds no text.
    std::optional<QString> readString(const QString& name) const;
    // Empty when the value is missing or holds no number.
    std::optional<double> readFloat(const QString& name) const;
    bool writeString(const QString& name, const QString& value);
    // Writes the key path (relative as openKey takes it) with exactly these values, text or
    // number, in one step: a crash leaves the whole key or none of it. The key becomes the
    // current key.
    using Value = std::variant<QString, double>;
    bool writeKey(const QString& path, const std::vector<std::pair<QString, Value>>& values);
    bool writeFloat(const QString& name, double value);
    bool deleteValue(const QString& name);

    // Error code of the last failure (an errno value; 2 for a key that does not exist) and
    // its text.
    int lastError() const { return m_lastError; }
    QString errorString() const { return m_errorText; }

private:
    QString resolve(const QString& path) const;
    bool writeRaw(const QString& name, const QString& data);
    bool fail(int code, const QString& text) const;

    IniFile m_ini;
    QString m_current;
    mutable int m_lastError = 0;
    mutable QString m_errorText;
};
