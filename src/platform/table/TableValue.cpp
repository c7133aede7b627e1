/*
 * Converts values into the stored form of each FieldType and orders stored values. canonical is
 * the entry point: numbers become double or qint64, booleans bool, text QString, date-times a
 * fixed text form and blobs QByteArray. Anything that cannot be converted throws a TableError
 * naming the field. compare orders values first by class and then within the class, and the
 * filter's matchNode uses it once both sides are of the same kind.
 */
#include "platform/table/TableValue.h"

#include "platform/table/TableError.h"

#include <QLocale>

namespace {

// The classes are null 0, number 1, text 2 and bytes 3, giving the cross-class order null < number
// < text < bytes that SQLite uses. Any type that is not a number or bytes, such as a QDateTime,
// counts as text.
int valueClass(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (TableValue::isNumber(v))
        return 1;
    if (v.typeId() == QMetaType::QByteArray)
        return 3;
    return 2;
}

[[noreturn]] void conversionError(const QVariant& value, const QString& fieldName, const char* kind)
{
    throw TableError(QStringLiteral("“%1”不是字段 %2 的有效%3值。")
                         .arg(value.toString(), fieldName, QString::fromUtf8(kind)));
}

// Text is trimmed before parsing, so " 2.5 " gives 2.5 and "x" throws.
double toDouble(const QVariant& value, const QString& fieldName)
{
    if (TableValue::isNumber(value))
        return value.toDouble();
    bool ok = false;
    const double d = TableValue::textToFloat(value.toString().trimmed(), &ok);
    if (!ok)
        conversionError(value, fieldName, "浮点数");
    return d;
}

} // namespace

bool TableValue::isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

QVariant TableValue::canonical(FieldType type, const QVariant& value, const QString& fieldName)
{
    // A null or invalid input stays null for every type.
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case FieldType::Float:
        return toDouble(value, fieldName);
    case FieldType::Integer:
    case FieldType::AutoInc: {
        // Reals are rounded, so 2.6 gives 3 and 2.4 gives 2.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return qint64(qRound64(value.toDouble()));
        if (isNumber(value))
            return value.toLongLong();
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            conversionError(value, fieldName, "整数");
        return n;
    }
    case FieldType::Boolean: {
        // Any nonzero number is true. Only the texts true and false, in any case, are accepted, so
        // the text "1" throws.
        if (isNumber(value))
            return value.toDouble() != 0;
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        conversionError(value, fieldName, "逻辑");
    }
    case FieldType::Text:
        // A double is written by floatText, so 0.1 becomes "0.1".
        if (value.typeId() == QMetaType::Double)
            return floatText(value.toDouble());
        return value.toString();
    case FieldType::DateTime: {
        // A QDate becomes midnight of that day, and an invalid date gives null rather than an
        // error.
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
            const QDateTime dt = value.toDateTime();
            return dt.isValid() ? QVariant(dateTimeText(dt)) : QVariant();
        }
        const QDateTime dt = textToDateTime(value.toString());
        if (!dt.isValid())
            conversionError(value, fieldName, "日期时间");
        return dateTimeText(dt);
    }
    case FieldType::Blob:
        // Any other value is stored as the UTF-8 of its text.
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        return value.toString().toUtf8();
    }
    return value;
}

int TableValue::compare(const QVariant& a, const QVariant& b)
{
    const int ca = valueClass(a);
    const int cb = valueClass(b);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    switch (ca) {
    case 0:
        return 0;
    case 1: {
        // Two LongLong values are compared exactly; through double, 9007199254740993 and
        // 9007199254740992 would compare equal.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2:
        // Text is compared by UTF-16 code units and is case-sensitive.
        return a.toString().compare(b.toString());
    default: {
        const QByteArray x = a.toByteArray();
        const QByteArray y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

QString TableValue::floatText(double value)
{
    // Gives the shortest text that reads back to the same double, so 0.1 gives "0.1".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double TableValue::textToFloat(const QString& text, bool* ok)
{
    return text.toDouble(ok);
}

QString TableValue::dateTimeText(const QDateTime& value)
{
    // Fixed-width fields with milliseconds make the text order of stored values follow time order
    // for four-digit years.
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QDateTime TableValue::textToDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // The formats are tried in order and the first valid parse wins; the date-only form gives
    // midnight.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                               "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return {};
}
