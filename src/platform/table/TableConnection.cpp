/*
 * Wraps one SQLite file that holds a single table. The constructor opens and configures the handle
 * and, for an existing file, reads the column list into fields_ and primaryKey_. Every statement
 * passes through prepare, which caches it by its SQL text for the life of the connection, then
 * through bind and step. A StatementUse resets the statement when the calling method returns, so
 * the cached statement is ready for its next caller. Rows come back through selectList and
 * columnValue, which shape each value by its field's FieldType, and every SQLite failure reaches
 * fail, which throws a TableError naming the file.
 */
#include "platform/table/TableConnection.h"

#include "platform/table/TableError.h"
#include "platform/table/TableValue.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sqlite3.h>

// Every query names the table through quoted(kTableName), so a file without a table of this name
// yields no columns in readSchema and is rejected there.
const QString TableConnection::kTableName = QStringLiteral("data");

namespace {

// Resets a prepared statement when its use ends, so that no read keeps the file locked.
class StatementUse
{
public:
    // Holds the statement without owning it; finalizing is left to the connection, which keeps
    // every prepared statement in statements_.
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse()
    {
        // Resetting ends the statement's run and releases the read lock it holds. Clearing the
        // bindings means a later use of the same cached statement that binds fewer values reads
        // the rest as NULL rather than as stale values.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

} // namespace

TableConnection::TableConnection(const QString& filePath, bool create) : filePath_(filePath)
{
    // NOMUTEX leaves the handle unserialized by SQLite, so one connection must not be used from
    // two threads at once. Without create, a missing file fails to open instead of becoming a new
    // empty database.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 leaves db_ null only when it could not allocate a handle; otherwise the
        // handle exists even on failure and carries the error code and message.
        if (!db_)
            throw TableError(
                QStringLiteral("不能打开表文件 %1。").arg(QDir::toNativeSeparators(filePath)));
        const int code = sqlite3_extended_errcode(db_);
        // fail always throws. The catch closes the half-open handle before rethrowing, because the
        // destructor does not run for a constructor that throws.
        try {
            fail(code);
        } catch (...) {
            sqlite3_close_v2(db_);
            throw;
        }
    }
    // With extended codes on, errors arrive as values such as SQLITE_CONSTRAINT_PRIMARYKEY, which
    // fail uses to tell a duplicate key from other constraint failures.
    sqlite3_extended_result_codes(db_, 1);
    // A statement that meets a lock held by another connection retries for up to 5000 ms before
    // the busy error reaches fail.
    sqlite3_busy_timeout(db_, 5000);
    // Table files come inside project archives from other machines: their schema must not
    // run anything beyond plain data access.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    try {
        // A rollback journal is removed at each commit, so the table is its one file.
        if (!sqlite3_db_readonly(db_, "main"))
            run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // A new file has no table yet, so fields_ stays empty until readSchema is called after the
        // table is made.
        if (!create)
            readSchema();
    } catch (...) {
        for (sqlite3_stmt* statement : std::as_const(statements_))
            sqlite3_finalize(statement);
        sqlite3_close_v2(db_);
        throw;
    }
}

TableConnection::~TableConnection()
{
    for (sqlite3_stmt* statement : std::as_const(statements_))
        sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

// Doubling each embedded quote keeps any name a single identifier, for example a"b becomes "a""b".
QString TableConnection::quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The order of the checks decides overlapping names: BOOLEAN stops at the first check, BIGINT
// gives Integer, DATETIME and TIMESTAMP give DateTime before the CHAR and TEXT checks, VARCHAR(20)
// gives Text, an empty declaration gives Blob, and names such as REAL, DOUBLE or NUMERIC fall
// through to Float. An INT type becomes AutoInc only when the caller passes integerKey.
FieldType TableConnection::typeFromDeclaration(const QString& declared, bool integerKey)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("LOGICAL")))
        return FieldType::Boolean;
    if (t.contains(QLatin1String("INT")))
        return integerKey ? FieldType::AutoInc : FieldType::Integer;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldType::DateTime;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
        t.contains(QLatin1String("CLOB")))
        return FieldType::Text;
    if (t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return FieldType::Blob;
    return FieldType::Float;
}

QString TableConnection::declaration(const FieldDef& field)
{
    QString type;
    switch (field.type) {
    case FieldType::Float:
        type = QStringLiteral("REAL");
        break;
    case FieldType::Integer:
        type = QStringLiteral("INTEGER");
        break;
    case FieldType::AutoInc:
        type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        break;
    case FieldType::Boolean:
        type = QStringLiteral("BOOLEAN");
        break;
    case FieldType::Text:
        // For example, a size of 40 gives VARCHAR(40), which readSchema reads back as size 40, and
        // a size of 0 gives TEXT.
        type =
            field.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(field.size) : QStringLiteral("TEXT");
        break;
    case FieldType::DateTime:
        type = QStringLiteral("DATETIME");
        break;
    case FieldType::Blob:
        type = QStringLiteral("BLOB");
        break;
    }
    QString sql = quoted(field.name) + QLatin1Char(' ') + type;
    if (field.required)
        sql += QLatin1String(" NOT NULL");
    return sql;
}

void TableConnection::readSchema()
{
    // Clearing first makes a second call, after the table is created or changed, rebuild both
    // lists instead of appending to them.
    fields_.clear();
    primaryKey_.clear();
    struct Column
    {
        FieldDef def;
        QString declared;
        int pk = 0;
    };
    std::vector<Column> columns;
    sqlite3_stmt* statement =
        prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(kTableName)));
    StatementUse use(statement);
    int pkCount = 0;
    while (step(statement) == SQLITE_ROW) {
        Column c;
        c.def.name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                              sqlite3_column_bytes(statement, 1));
        c.declared =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)),
                              sqlite3_column_bytes(statement, 2));
        c.def.required = sqlite3_column_int(statement, 3) != 0;
        c.pk = sqlite3_column_int(statement, 5);
        if (c.pk > 0)
            ++pkCount;
        columns.push_back(c);
    }
    if (columns.empty())
        throw TableError(QStringLiteral("文件 %1 不是本程序的表文件。")
                             .arg(QDir::toNativeSeparators(filePath_)));
    std::vector<std::pair<int, int>> keyOrder;
    for (size_t i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        // Only a single-column key declared exactly INTEGER aliases SQLite's rowid. INT PRIMARY
        // KEY and keys spanning several columns stay plain Integer fields.
        const bool integerKey =
            c.pk > 0 && pkCount == 1 &&
            c.declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        c.def.type = typeFromDeclaration(c.declared, integerKey);
        // For VARCHAR(40), open is 7, mid gives "40)" and the section before ')' gives 40. For
        // DECIMAL(10,2), toInt fails on "10,2" and size is 0. A declaration that starts with '('
        // is skipped.
        const int open = c.declared.indexOf(QLatin1Char('('));
        if (open > 0)
            c.def.size = c.declared.mid(open + 1).section(QLatin1Char(')'), 0, 0).toInt();
        fields_.push_back(c.def);
        if (c.pk > 0)
            keyOrder.emplace_back(c.pk, int(i));
    }
    // Pairs sort by key position. For example, pk 2 on column 0 and pk 1 on column 3 give
    // primaryKey_ = [3, 0].
    std::sort(keyOrder.begin(), keyOrder.end());
    for (const auto& [order, field] : keyOrder)
        primaryKey_.append(field);
}

int TableConnection::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Statements are cached by their exact SQL text and finalized only by the destructor, so callers
// never finalize them. readRows binds filter values as parameters, so filters of the same shape
// reuse one statement, and each new shape adds a cache entry. A failed prepare throws through
// fail.
sqlite3_stmt* TableConnection::prepare(const QString& sql)
{
    if (sqlite3_stmt* cached = statements_.value(sql))
        return cached;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    statements_.insert(sql, statement);
    return statement;
}

// Parameter i fills placeholder i+1, because SQLite numbers placeholders from 1. Double and Float
// are tested before isNumber so reals keep their fraction. isNumber then covers the integer types
// and Bool, so true binds as 1.
void TableConnection::bind(sqlite3_stmt* statement, const QList<QVariant>& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(statement, i + 1);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            rc = sqlite3_bind_double(statement, i + 1, v.toDouble());
        } else if (TableValue::isNumber(v)) {
            rc = sqlite3_bind_int64(statement, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(statement, i + 1, bytes.constData(),
                                     sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(statement, i + 1, text.constData(),
                                     sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }
}

// Only ROW and DONE count as success. Any other result throws, with the handle's extended code
// passed to fail.
int TableConnection::step(sqlite3_stmt* statement)
{
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(sqlite3_extended_errcode(db_));
    return rc;
}

int TableConnection::run(const QString& sql, const QList<QVariant>& params)
{
    sqlite3_stmt* statement = prepare(sql);
    StatementUse use(statement);
    bind(statement, params);
    while (step(statement) == SQLITE_ROW) {
    }
    return sqlite3_changes(db_);
}

qint64 TableConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

// Column 0 is rowid and field i is column i+1. Blob fields are selected as NULL, so their bytes
// are not read for every row but the positions stay aligned; for example, fields name (Text) and
// photo (Blob) give rowid,"name",NULL.
QString TableConnection::selectList() const
{
    QString list = QStringLiteral("rowid");
    for (const FieldDef& field : fields_) {
        list += QLatin1Char(',');
        list += field.type == FieldType::Blob ? QStringLiteral("NULL") : quoted(field.name);
    }
    return list;
}

// Chooses by the storage class of the stored value, not by the declared type, and then adjusts for
// the field. An integer 3 in a Float field gives 3.0, an integer 0 in a Boolean field gives false
// and 2.5 in a Boolean field gives true. A number in a Text field stays a number, and text in a
// numeric field comes back as QString.
QVariant TableConnection::columnValue(sqlite3_stmt* statement, int column, FieldType type) const
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_column_int64(statement, column);
        if (type == FieldType::Float)
            return double(n);
        if (type == FieldType::Boolean)
            return n != 0;
        return n;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(statement, column);
        if (type == FieldType::Boolean)
            return d != 0;
        return d;
    }
    // A blob in a non-blob field falls through and is read as text. In a blob field, a stored text
    // value comes back as its UTF-8 bytes.
    case SQLITE_BLOB:
        if (type == FieldType::Blob) {
            const void* data = sqlite3_column_blob(statement, column);
            return QByteArray(static_cast<const char*>(data),
                              sqlite3_column_bytes(statement, column));
        }
        [[fallthrough]];
    default: {
        // The pointer stays valid only until the next step or reset, so the returned QString or
        // QByteArray copies it. Reading the text before its byte count follows SQLite's required
        // order.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        if (type == FieldType::Blob)
            return QByteArray(text, size);
        return QString::fromUtf8(text, size);
    }
    }
}

// where must already be bound, because toSql reads each leaf's resolved column. Reaching the limit
// throws rather than truncating: with maxRows 1000, a table of exactly 1000 matching rows is read,
// and a 1001st row throws.
std::vector<TableRow> TableConnection::readRows(qsizetype maxRows, const TableFilter& where)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(), quoted(kTableName));
    QList<QVariant> params;
    // toSql appends values in the order it writes its "?" placeholders, which is the order bind
    // numbers them.
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where.toSql(fields_, params);
    sqlite3_stmt* statement = prepare(sql);
    StatementUse use(statement);
    bind(statement, params);
    std::vector<TableRow> rows;
    const size_t count = fields_.size();
    while (step(statement) == SQLITE_ROW) {
        if (qsizetype(rows.size()) >= maxRows)
            throw TableError(QStringLiteral("表 %1 的记录超过 %2 条，不能打开。")
                                 .arg(QDir::toNativeSeparators(filePath_))
                                 .arg(maxRows));
        TableRow row;
        row.rowid = sqlite3_column_int64(statement, 0);
        // resize leaves every value null, so blob fields stay null, as TableRow expects.
        row.values.resize(count);
        for (size_t i = 0; i < count; ++i) {
            if (fields_[i].type != FieldType::Blob)
                row.values[i] = columnValue(statement, int(i) + 1, fields_[i].type);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool TableConnection::readRow(qint64 rowid, TableRow& row)
{
    sqlite3_stmt* statement = prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(selectList(), quoted(kTableName)));
    StatementUse use(statement);
    bind(statement, {rowid});
    // DONE means no row has this rowid; the result is false and row is left unchanged.
    if (step(statement) != SQLITE_ROW)
        return false;
    row.rowid = rowid;
    // assign clears any values left in a reused row, including the blob entries that the loop
    // skips.
    row.values.assign(fields_.size(), QVariant());
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].type != FieldType::Blob)
            row.values[i] = columnValue(statement, int(i) + 1, fields_[i].type);
    }
    return true;
}

// field must be a valid index into fields(). Each blob field gets its own cached statement. The
// result is null both when the row is missing and when the stored value is NULL.
QVariant TableConnection::readBlob(qint64 rowid, int field)
{
    const FieldDef& def = fields_[size_t(field)];
    sqlite3_stmt* statement = prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                                          .arg(quoted(def.name), quoted(kTableName)));
    StatementUse use(statement);
    bind(statement, {rowid});
    if (step(statement) != SQLITE_ROW)
        return {};
    return columnValue(statement, 0, FieldType::Blob);
}

// Always throws. The message detail comes from the handle when it exists, otherwise from the code
// alone.
void TableConnection::fail(int code) const
{
    const QString file = QDir::toNativeSeparators(filePath_);
    const QString detail = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    QString text;
    // The low byte is the primary result code. For example, SQLITE_CONSTRAINT_NOTNULL lands in the
    // SQLITE_CONSTRAINT case and gets the general constraint message, while a primary-key or
    // unique failure gets the duplicate-key message.
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
            text = QStringLiteral("表 %1 中已有相同键值的记录。").arg(file);
        else
            text = QStringLiteral("写入表 %1 的记录不符合表的约束。").arg(file);
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        text = QStringLiteral("表文件 %1 已损坏或不是表文件。").arg(file);
        break;
    case SQLITE_READONLY:
        text = QStringLiteral("表文件 %1 是只读的，不能写入。").arg(file);
        break;
    case SQLITE_FULL:
        text = QStringLiteral("磁盘已满，不能写入表文件 %1。").arg(file);
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        text = QStringLiteral("不能打开表文件 %1。").arg(file);
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text = QStringLiteral("表文件 %1 正被其他程序使用。").arg(file);
        break;
    case SQLITE_IOERR:
        text = QStringLiteral("读写表文件 %1 时出错。").arg(file);
        break;
    default:
        text = QStringLiteral("表文件 %1 出错。").arg(file);
        break;
    }
    // SQLite's own message follows the text in parentheses.
    throw TableError(text + QStringLiteral("（%1）").arg(detail));
}
