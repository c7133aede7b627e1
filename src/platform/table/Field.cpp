/*
 * A Field stores only a table pointer and a column index, so it always shows whatever record its
 * Table currently stands on, or the table's edit buffer. Every read goes through Table::valueAt
 * and every write through Table::setValueAt. The typed readers convert through
 * TableValue::canonical and check for null first, so a null field gives 0, false or an invalid
 * date-time. The blob helpers move raw bytes between a file or stream and the field, and a read
 * never stores more than kMaxBlobSize bytes.
 */
#include "platform/table/Field.h"

#include "platform/paths/WholeFileWriter.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "platform/table/TableValue.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

QString Field::FieldName() const
{
    // index_ is used unchecked as a position in the table's field list; Fields() opens the table's
    // connection when none is open yet.
    return table_->Fields()[size_t(index_)].name;
}

FieldType Field::DataType() const
{
    return table_->Fields()[size_t(index_)].type;
}

QVariant Field::Value() const
{
    // In Edit or Insert this returns the buffered value; otherwise it returns the current record's
    // value, and a blob is read from the file.
    return table_->valueAt(index_);
}

bool Field::IsNull() const
{
    return Value().isNull();
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    // The null check comes first, so a null gives 0.0 and never reaches canonical, which could
    // throw for a value it cannot convert.
    return v.isNull() ? 0.0 : TableValue::canonical(FieldType::Float, v, FieldName()).toDouble();
}

qint64 Field::AsInteger() const
{
    const QVariant v = Value();
    return v.isNull() ? 0 : TableValue::canonical(FieldType::Integer, v, FieldName()).toLongLong();
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    return !v.isNull() && TableValue::canonical(FieldType::Boolean, v, FieldName()).toBool();
}

QString Field::AsString() const
{
    const QVariant v = Value();
    // The result depends on the stored variant type: a double goes through floatText, a bool
    // becomes capitalised True or False, and bytes are decoded as UTF-8; anything else, null
    // included, goes through QVariant::toString.
    switch (v.typeId()) {
    case QMetaType::Double:
        return TableValue::floatText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    // The stored value is turned into text and then parsed, so a stored QDateTime also passes
    // through textToDateTime.
    return v.isNull() ? QDateTime() : TableValue::textToDateTime(v.toString());
}

QByteArray Field::AsBytes() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // A non-blob value becomes the UTF-8 of its AsString text, so a float field yields its
    // shortest round-trip text.
    return AsString().toUtf8();
}

void Field::SetValue(const QVariant& value)
{
    table_->setValueAt(index_, value);
}

void Field::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TableError(QStringLiteral("不能读取文件 %1。").arg(QDir::toNativeSeparators(path)));
    LoadFromStream(file);
}

void Field::SaveToFile(const QString& path) const
{
    WholeFileWriter file(path);
    // The Save result is checked, and Reason() goes into the thrown message.
    if (!file.Save(AsBytes()))
        throw TableError(QStringLiteral("不能写入文件 %1：%2")
                             .arg(QDir::toNativeSeparators(path), file.Reason()));
}

void Field::LoadFromStream(QIODevice& stream)
{
    // For a device of known size the check runs before any read, so an oversized blob is never
    // buffered. A sequential device has no usable size, so it relies on the per-chunk check below.
    if (!stream.isSequential() && stream.size() - stream.pos() > kMaxBlobSize)
        throw TableError(QStringLiteral("数据太大，不能存入字段 %1。").arg(FieldName()));
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const qint64 n = stream.read(chunk, sizeof chunk);
        if (n < 0)
            throw TableError(QStringLiteral("读取数据时出错，字段 %1 没有改变。").arg(FieldName()));
        if (n == 0)
            break;
        // The check runs before appending, so the total never exceeds kMaxBlobSize. With 1 GiB -
        // 10 bytes already held, a 64 KiB chunk throws.
        if (bytes.size() + n > kMaxBlobSize)
            throw TableError(QStringLiteral("数据太大，不能存入字段 %1。").arg(FieldName()));
        bytes.append(chunk, n);
    }
    // The value is stored only after the whole stream has been read, so a read error or an
    // oversize blob leaves the field unchanged. Storing needs Edit or Insert, or setValueAt
    // throws.
    SetBytes(bytes);
}

void Field::SaveToStream(QIODevice& stream) const
{
    const QByteArray bytes = AsBytes();
    // A short write counts as a failure, the same as -1.
    if (stream.write(bytes) != bytes.size())
        throw TableError(QStringLiteral("写出字段 %1 的数据时出错。").arg(FieldName()));
}
