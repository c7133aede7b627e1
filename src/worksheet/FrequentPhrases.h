#pragma once

#include <QString>
#include <QStringList>

// The clerk's frequent phrases: the key names of the settings section "常用短语", in file
// order, each with an empty value.
class FrequentPhrases
{
public:
    static QStringList Read();
    // Replaces the section by the rows whose trimmed text is not empty, each as typed.
    // Rows the settings file cannot hold as a key ("=", a leading "[" or ";", a line
    // break) are left out and returned; the others are written. False when the file could
    // not be written.
    static bool Write(const QStringList& rows, QStringList* refused);
    // Whether the settings file can hold text as a key name.
    static bool Storable(const QString& text);
};
