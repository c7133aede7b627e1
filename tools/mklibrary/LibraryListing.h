#pragma once

#include <QString>
#include <QStringList>

// A short account of an installed library: each discipline with its count of templates.
class LibraryListing
{
public:
    // Lines "<discipline>\t<templates>" for the top-level records in key order, then a total.
    static QStringList list(const QString& libDir, const QString& tableName);
};
