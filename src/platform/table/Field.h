#pragma once

#include "platform/table/FieldDef.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

class QIODevice;
class Table;

// One field of a table's current record (or of the record being edited). Reads of a null
// field give 0, false, an empty text or an invalid date-time; writes need Edit or Insert.
class Field
{
public:
    Field(Table* table, int index) : table_(table), index_(index) {}

    QString FieldName() const;
    FieldType DataType() const;
    int Index() const { return index_; }

    QVariant Value() const;
    bool IsNull() const;
    double AsFloat() const;
    qint64 AsInteger() const;
    bool AsBoolean() const;
    // Floats as the shortest text that reads back as the same value (C locale).
    QString AsString() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

    void SetValue(const QVariant& value);
    void SetFloat(double value) { SetValue(value); }
    void SetInteger(qint64 value) { SetValue(value); }
    void SetBoolean(bool value) { SetValue(value); }
    void SetString(const QString& value) { SetValue(value); }
    void SetDateTime(const QDateTime& value) { SetValue(value); }
    void SetBytes(const QByteArray& value) { SetValue(value); }
    void Clear() { SetValue(QVariant()); }

    // Blob contents to and from files and streams, byte for byte. A file is replaced
    // atomically.
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;

    // The largest blob read from a file or stream.
    static constexpr qint64 kMaxBlobSize = qint64(1) << 30;

private:
    Table* table_;
    int index_;
};
