#pragma once

#include <QString>
#include <QStringList>

// An index of a new table: the primary index (unique, at most one per table) or a secondary
// one over the given fields.
struct IndexDef
{
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
};
