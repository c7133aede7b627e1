#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// The worksheet files of a work folder: names that stay inside it, fresh names, and copies
// that never replace an existing file.
class WorksheetFiles
{
public:
    // A bare file name: not empty, no separator, drive, "." or "..", no control character.
    static bool IsPlainBaseName(const QString& name);
    // folder + base + ".cll", found without regard to case; empty when missing.
    static QString FindCll(const QString& folder, const QString& base);
    // A base name that no file of folder has with ".cll" (in any letter case).
    static QString NewBaseName(const QString& folder);
    // The names of folder's entries, case-folded: read once for many new names.
    static QSet<QString> FoldedNames(const QString& folder);
    // A base name whose ".cll" file is not among taken (case-folded); it joins them.
    static QString NewBaseName(QSet<QString>& taken);
    // Copies source to target, which must not exist yet, whole or not at all (CheckedCopy); on
    // failure errno tells why.
    static bool CopyNew(const QString& source, const QString& target);
    // Writes bytes to target, which must not exist yet, whole or not at all; on failure errno
    // tells why.
    static bool WriteNew(const QString& target, const QByteArray& bytes);
};
