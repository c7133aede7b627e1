#pragma once

#include "platform/table/FieldDef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The stored forms of field values and their order. A stored value is null, a number
// (double, qint64 or bool), a text or bytes; date-times are stored as ISO text.
class TableValue
{
public:
    // The stored form of value for a field of the given type; throws TableError when the
    // value cannot be read as that type.
    static QVariant canonical(FieldType type, const QVariant& value, const QString& fieldName);
    // Order of stored values: null, then numbers, then texts, then bytes.
    static int compare(const QVariant& a, const QVariant& b);
    static bool isNumber(const QVariant& value);
    // Shortest text that reads back as the same double, in the C locale.
    static QString floatText(double value);
    static double textToFloat(const QString& text, bool* ok);
    static QString dateTimeText(const QDateTime& value);
    static QDateTime textToDateTime(const QString& text);
};
