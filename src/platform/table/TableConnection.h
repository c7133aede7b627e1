#pragma once

#include "platform/table/FieldDef.h"
#include "platform/table/TableFilter.h"
#include "platform/table/TableRow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One open table file: the database handle, the field list of its table and the
// statements prepared on it. Every failure becomes a TableError naming the file.
class TableConnection
{
public:
    // The name of the one table inside every table file.
    static const QString kTableName;

    // Opens an existing file; with create, makes a new empty one.
    TableConnection(const QString& filePath, bool create = false);
    ~TableConnection();
    TableConnection(const TableConnection&) = delete;
    TableConnection& operator=(const TableConnection&) = delete;

    const QString& filePath() const { return filePath_; }
    const std::vector<FieldDef>& fields() const { return fields_; }
    // Fields of the primary key in key order.
    const QList<int>& primaryKey() const { return primaryKey_; }
    // Index of the field, without regard to case; -1 when missing.
    int fieldIndex(const QString& name) const;
    void readSchema();

    // Runs a statement with bound parameters; returns the number of changed rows.
    int run(const QString& sql, const QList<QVariant>& params = {});
    qint64 lastInsertRowId() const;
    // The records passing where (bound to fields()), with every field but the blobs; at
    // most maxRows of them.
    std::vector<TableRow> readRows(qsizetype maxRows, const TableFilter& where = {});
    // One record; false when it no longer exists.
    bool readRow(qint64 rowid, TableRow& row);
    QVariant readBlob(qint64 rowid, int field);

    static QString quoted(const QString& identifier);
    static FieldType typeFromDeclaration(const QString& declared, bool integerKey);
    static QString declaration(const FieldDef& field);

private:
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* statement, const QList<QVariant>& params);
    QVariant columnValue(sqlite3_stmt* statement, int column, FieldType type) const;
    int step(sqlite3_stmt* statement);
    [[noreturn]] void fail(int code) const;
    QString selectList() const;

    QString filePath_;
    sqlite3* db_ = nullptr;
    QHash<QString, sqlite3_stmt*> statements_;
    std::vector<FieldDef> fields_;
    QList<int> primaryKey_;
};
