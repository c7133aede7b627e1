/*
 * A Table is a cursor over one table file reached through a lazily opened TableConnection. Open
 * reads the selected rows into rows_, sorted by the index fields with rowid as the tie-break.
 * view_ lists the rows_ positions that pass the filter, and pos_ indexes view_, so navigation only
 * moves pos_. Edit and Insert copy into buffer_ and flag each field set in changed_. Post writes
 * only the flagged fields, reads that row back and re-inserts it in sorted place. Any call that
 * moves or rereads first posts a pending edit through checkBrowseMode.
 */
#include "platform/table/Table.h"

#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/TableConnection.h"
#include "platform/table/TableError.h"
#include "platform/table/TableValue.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>

namespace {

// The extension is appended to base names, and BaseName strips it in any letter case.
const QString kExtension = QStringLiteral(".DB");

bool isIdentifier(const QString& name)
{
    // This is stricter than BaseName: the name must start with a letter or underscore, and 64
    // characters is the maximum in all.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return pattern.match(name).hasMatch();
}

} // namespace

Table::Table() = default;

Table::Table(const QString& folder, const QString& name) : folder_(folder), name_(name) {}

Table::~Table() = default;

void Table::SetDatabaseName(const QString& folder)
{
    // fail throws, so an open table keeps its folder.
    if (Active())
        fail(QStringLiteral("表 %1 已打开，不能改变它的文件夹。").arg(name_));
    folder_ = folder;
    // Dropping the connection makes the next connection() look the file up again in the new
    // folder.
    connection_.reset();
}

void Table::SetTableName(const QString& name)
{
    if (Active())
        fail(QStringLiteral("表 %1 已打开，不能改变它的名称。").arg(name_));
    name_ = name;
    connection_.reset();
}

void Table::SetIndexFieldNames(const QString& names)
{
    // The names are stored even when the table is closed; Open resolves them later.
    indexNames_ = names;
    if (Active()) {
        // An open table posts any pending edit, then re-sorts the rows already in memory without
        // rereading the file, and returns to the first record.
        checkBrowseMode();
        resolveIndex();
        std::stable_sort(rows_.begin(), rows_.end(),
                         [this](const TableRow& a, const TableRow& b) { return lessRow(a, b); });
        rebuildView();
        First();
    }
}

QString Table::BaseName(const QString& name)
{
    // Unlike isIdentifier, a leading digit is allowed. For example, "Orders.db" gives "Orders",
    // while "a.b.DB" leaves "a.b" and throws.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    QString base = name;
    if (base.endsWith(kExtension, Qt::CaseInsensitive))
        base.chop(kExtension.size());
    if (!pattern.match(base).hasMatch())
        throw TableError(
            QStringLiteral("表名“%1”不合法：只能由 1 到 64 个字母、数字或下划线组成。").arg(name));
    return base;
}

QString Table::FindTableFile(const QString& folder, const QString& name)
{
    return PathUtil::findCaseInsensitive(folder, BaseName(name) + kExtension);
}

bool Table::Exists(const QString& folder, const QString& name)
{
    return !FindTableFile(folder, name).isEmpty();
}

QString Table::FileName() const
{
    const QString found = FindTableFile(folder_, name_);
    // This uses the existing file's real letter case, otherwise the path the file would have with
    // the upper-case extension.
    return found.isEmpty() ? PathUtil::join(folder_, BaseName(name_) + kExtension) : found;
}

void Table::fail(const QString& text) const
{
    throw TableError(text);
}

TableConnection& Table::connection()
{
    // The connection is created on first use and reused after that; a missing file throws and
    // nothing is kept.
    if (!connection_) {
        const QString path = FindTableFile(folder_, name_);
        if (path.isEmpty())
            fail(QStringLiteral("找不到表 %1（文件夹 %2）。")
                     .arg(BaseName(name_) + kExtension, QDir::toNativeSeparators(folder_)));
        connection_ = std::make_unique<TableConnection>(path);
    }
    return *connection_;
}

void Table::checkActive() const
{
    if (!Active())
        fail(QStringLiteral("表 %1 没有打开。").arg(name_));
}

void Table::checkBrowseMode()
{
    checkActive();
    // A pending edit is posted rather than dropped. If Post throws, the calling navigation or
    // reread does not happen.
    if (state_ == State::Edit || state_ == State::Insert)
        Post();
}

void Table::resolveIndex()
{
    indexFields_.clear();
    // It uses connection_ directly, so a connection must already exist. An empty list takes the
    // file's primary key.
    if (indexNames_.trimmed().isEmpty()) {
        indexFields_ = connection_->primaryKey();
        return;
    }
    // Parts are split on ";" with empty parts skipped and names trimmed. For example, "Name; Id"
    // gives the indexes of Name and then Id, and an unknown name fails.
    for (const QString& part : indexNames_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int field = connection_->fieldIndex(part.trimmed());
        if (field < 0)
            fail(QStringLiteral("表 %1 没有索引字段 %2。").arg(name_, part.trimmed()));
        indexFields_.append(field);
    }
}

bool Table::lessRow(const TableRow& a, const TableRow& b) const
{
    for (int field : indexFields_) {
        const int c = TableValue::compare(a.values[size_t(field)], b.values[size_t(field)]);
        if (c != 0)
            return c < 0;
    }
    // The rowid tie-break makes the order strict and total. With no index fields, rows run in
    // rowid order.
    return a.rowid < b.rowid;
}

void Table::load()
{
    // Only rows passing where_ are read, capped at kMaxRecords; sorting follows the current index
    // fields.
    rows_ = connection_->readRows(kMaxRecords, where_);
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this](const TableRow& a, const TableRow& b) { return lessRow(a, b); });
}

void Table::rebuildView()
{
    view_.clear();
    view_.reserve(rows_.size());
    // view_ keeps rows_ order. For example, with four rows where only rows 1 and 3 pass, view_ is
    // [1, 3]; with filtering off it lists every row.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!filtered_ || boundFilter_.matches(rows_[i].values))
            view_.push_back(int(i));
    }
}

int Table::viewIndexOf(qint64 rowid) const
{
    // This is a linear scan; it gives -1 when the rowid is filtered out or no longer loaded.
    for (size_t i = 0; i < view_.size(); ++i) {
        if (rows_[size_t(view_[i])].rowid == rowid)
            return int(i);
    }
    return -1;
}

void Table::placeAt(int pos, bool eof)
{
    if (view_.empty()) {
        pos_ = -1;
        eof_ = bof_ = true;
        return;
    }
    // An out-of-range position is clamped, for example 5 with three visible rows becomes 2. An
    // empty view leaves no current record, with both Bof and Eof set.
    pos_ = std::clamp(pos, 0, int(view_.size()) - 1);
    eof_ = eof;
    bof_ = false;
}

void Table::reloadAt(qint64 rowid, int fallbackPos)
{
    load();
    rebuildView();
    const int found = viewIndexOf(rowid);
    // If the record is gone or filtered out, the cursor falls back to the old position, clamped.
    placeAt(found >= 0 ? found : fallbackPos, false);
}

const TableRow* Table::currentRow() const
{
    // This is null on an empty view or a closed table, and callers treat that as "no current
    // record".
    if (pos_ < 0 || pos_ >= int(view_.size()))
        return nullptr;
    return &rows_[size_t(view_[size_t(pos_)])];
}

void Table::Open()
{
    OpenWhere({});
}

void Table::OpenWhere(const TableFilter& where)
{
    // An already open table ignores the new where and keeps its rows.
    if (Active())
        return;
    // This runs outside the try: a missing file throws before anything needs undoing.
    connection();
    try {
        resolveIndex();
        boundFilter_ = filter_.bound(connection_->fields());
        where_ = where.bound(connection_->fields());
        load();
    } catch (...) {
        // Any failure while resolving, binding or loading drops the rows and the connection, so
        // the table stays Inactive.
        rows_.clear();
        connection_.reset();
        throw;
    }
    // State becomes Browse only after loading succeeds; First needs it, because checkBrowseMode
    // checks Active.
    state_ = State::Browse;
    rebuildView();
    First();
}

void Table::Close()
{
    if (!Active())
        return;
    // A pending edit is posted. If Post throws, the table stays open with its edit.
    if (state_ == State::Edit || state_ == State::Insert)
        Post();
    state_ = State::Inactive;
    rows_.clear();
    view_.clear();
    pos_ = -1;
    eof_ = bof_ = true;
    inTransaction_ = false;
    // Closing the file leaves nothing beside it and lets it be copied or archived.
    connection_.reset();
}

void Table::First()
{
    checkBrowseMode();
    // Eof is set only when the view is empty, but Bof is always set.
    placeAt(0, view_.empty());
    bof_ = true;
}

void Table::Last()
{
    checkBrowseMode();
    // Last sets Eof even when records exist, so Eof is already true while standing on the last
    // record.
    placeAt(int(view_.size()) - 1, true);
    bof_ = view_.empty();
}

void Table::Next()
{
    checkBrowseMode();
    // At the last record the cursor does not move; only Eof is set.
    if (view_.empty() || pos_ >= int(view_.size()) - 1) {
        eof_ = true;
        bof_ = view_.empty();
        return;
    }
    placeAt(pos_ + 1, false);
}

void Table::Prior()
{
    checkBrowseMode();
    // At the first record the cursor does not move; only Bof is set.
    if (view_.empty() || pos_ <= 0) {
        bof_ = true;
        eof_ = view_.empty();
        return;
    }
    placeAt(pos_ - 1, false);
}

int Table::RecordCount() const
{
    checkActive();
    return int(view_.size());
}

int Table::RecNo() const
{
    checkActive();
    return currentRow() ? pos_ + 1 : 0;
}

void Table::SetRecNo(int recNo)
{
    checkBrowseMode();
    // An out-of-range number leaves the cursor where it is, though a pending edit has still been
    // posted.
    if (recNo >= 1 && recNo <= int(view_.size()))
        placeAt(recNo - 1, false);
}

Table::Bookmark Table::GetBookmark() const
{
    checkActive();
    const TableRow* row = currentRow();
    // The bookmark is the record's rowid, so it stays valid across re-sorting and filtering as
    // long as the record remains in the view.
    return row ? row->rowid : 0;
}

bool Table::GotoBookmark(Bookmark bookmark)
{
    checkBrowseMode();
    const int found = viewIndexOf(bookmark);
    if (found < 0)
        return false;
    placeAt(found, false);
    return true;
}

void Table::Refresh()
{
    checkBrowseMode();
    const TableRow* row = currentRow();
    // With no current record, rowid 0 is searched and the cursor falls back to the old position.
    reloadAt(row ? row->rowid : 0, pos_);
}

void Table::SetKey(double key)
{
    key_ = key;
}

bool Table::GotoKey()
{
    checkBrowseMode();
    // GotoKey needs an index, because the search below assumes order on the first index field.
    if (indexFields_.isEmpty())
        fail(QStringLiteral("表 %1 没有索引，不能按键值查找。").arg(name_));
    const size_t field = size_t(indexFields_.first());
    const QVariant key(key_);
    // A binary search over view_ is valid because rows_ is sorted first by that field and view_
    // keeps rows_ order. With duplicate keys it lands on the first of them. The key is compared as
    // a double QVariant.
    const auto it =
        std::lower_bound(view_.begin(), view_.end(), key, [&](int row, const QVariant& k) {
            return TableValue::compare(rows_[size_t(row)].values[field], k) < 0;
        });
    if (it == view_.end() || TableValue::compare(rows_[size_t(*it)].values[field], key) != 0)
        return false;
    placeAt(int(it - view_.begin()), false);
    return true;
}

bool Table::FindKey(double key)
{
    SetKey(key);
    return GotoKey();
}

void Table::Edit()
{
    checkActive();
    // A second Edit or Insert keeps the buffer already being edited.
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    const TableRow* row = currentRow();
    if (!row)
        fail(QStringLiteral("表 %1 没有当前记录，不能编辑。").arg(name_));
    buffer_ = *row;
    // All flags start cleared, so Post writes only the fields set after this point.
    changed_.assign(buffer_.values.size(), false);
    state_ = State::Edit;
}

void Table::Insert()
{
    checkBrowseMode();
    // The new buffer has rowid 0 and one null per field; Post takes the real rowid from the file.
    buffer_ = TableRow{0, std::vector<QVariant>(connection_->fields().size())};
    changed_.assign(buffer_.values.size(), false);
    state_ = State::Insert;
}

void Table::Append()
{
    // Append is the same as Insert: where the record lands is decided by the sort when it is
    // posted.
    Insert();
}

void Table::Cancel()
{
    checkActive();
    // Leaving Edit or Insert is enough to cancel, because buffer_ is read only in those states;
    // the file is never touched.
    state_ = State::Browse;
}

void Table::placeRow(TableRow row)
{
    // The stale copy with the same rowid is removed first, so an edited record is not listed
    // twice.
    const auto old = std::find_if(rows_.begin(), rows_.end(),
                                  [&](const TableRow& r) { return r.rowid == row.rowid; });
    if (old != rows_.end())
        rows_.erase(old);
    // upper_bound finds the sorted place without re-sorting rows_.
    const auto at =
        std::upper_bound(rows_.begin(), rows_.end(), row,
                         [this](const TableRow& a, const TableRow& b) { return lessRow(a, b); });
    rows_.insert(at, std::move(row));
}

void Table::Post()
{
    checkActive();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const std::vector<FieldDef>& fields = connection_->fields();
    QStringList names;
    QList<QVariant> params;
    // Only flagged fields become columns and parameters, in field order.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (changed_[i]) {
            names.append(TableConnection::quoted(fields[i].name));
            params.append(buffer_.values[i]);
        }
    }
    const QString table = TableConnection::quoted(TableConnection::kTableName);
    qint64 rowid = buffer_.rowid;
    if (state_ == State::Edit) {
        if (!names.isEmpty()) {
            params.append(rowid);
            // The names are joined with "=?,", and the template adds the last "=?": for example, a
            // and b give "a=?,b=?". The rowid parameter goes last, to match.
            connection_->run(QStringLiteral("UPDATE %1 SET %2=? WHERE rowid=?")
                                 .arg(table, names.join(QLatin1String("=?,"))),
                             params);
        }
    } else {
        // An insert with no field set takes every column default.
        if (names.isEmpty()) {
            connection_->run(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        } else {
            // For three names this gives "?,?,?," and then, after chopping, "?,?,?".
            const QString marks = QStringLiteral("?,").repeated(names.size()).chopped(1);
            connection_->run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, names.join(QLatin1Char(',')), marks),
                             params);
        }
        rowid = connection_->lastInsertRowId();
    }
    // Browse is set only after the statement succeeds, so a failing write keeps the edit buffer
    // for a retry or Cancel.
    state_ = State::Browse;
    TableRow row;
    // The row is read back so that memory holds what the file stored, such as defaults and
    // assigned keys.
    if (connection_->readRow(rowid, row))
        placeRow(std::move(row));
    const int oldPos = pos_;
    rebuildView();
    const int found = viewIndexOf(rowid);
    // A posted record that the filter rejects is not in the view, so the cursor stays at its old
    // position, clamped.
    placeAt(found >= 0 ? found : oldPos, false);
}

void Table::Delete()
{
    checkActive();
    // Deleting during Insert only discards the new record.
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    // A pending Edit is discarded, not posted, before the delete.
    state_ = State::Browse;
    const TableRow* row = currentRow();
    if (!row)
        fail(QStringLiteral("表 %1 没有可删除的记录。").arg(name_));
    const qint64 rowid = row->rowid;
    connection_->run(QStringLiteral("DELETE FROM %1 WHERE rowid=?")
                         .arg(TableConnection::quoted(TableConnection::kTableName)),
                     {rowid});
    // view_[pos_] gives the rows_ position. Erasing shifts later positions, so view_ must be
    // rebuilt before it is used again.
    rows_.erase(rows_.begin() + view_[size_t(pos_)]);
    const int oldPos = pos_;
    rebuildView();
    // The cursor stays at the same position, which now holds the following record. After deleting
    // the last record it clamps to the new last and sets Eof.
    placeAt(oldPos, oldPos >= int(view_.size()));
}

Field Table::FieldByName(const QString& name)
{
    if (std::optional<Field> field = FindField(name))
        return *field;
    // fail never returns, so no return value is needed here.
    fail(QStringLiteral("表 %1 没有字段 %2。").arg(name_, name));
}

std::optional<Field> Table::FindField(const QString& name)
{
    // connection() lets fields be found on a closed table whose file exists.
    const int index = connection().fieldIndex(name);
    if (index < 0)
        return std::nullopt;
    return Field(this, index);
}

const std::vector<FieldDef>& Table::Fields()
{
    return connection().fields();
}

QVariant Table::valueAt(int field)
{
    const FieldDef& def = connection().fields()[size_t(field)];
    if (state_ == State::Edit || state_ == State::Insert) {
        // In Edit, a blob not set since Edit is read from the file by the record's rowid. During
        // Insert there is no row yet, so the buffer is used.
        if (def.type == FieldType::Blob && !changed_[size_t(field)] && state_ == State::Edit)
            return connection_->readBlob(buffer_.rowid, field);
        return buffer_.values[size_t(field)];
    }
    // A closed table or a missing current record gives a null QVariant.
    const TableRow* row = Active() ? currentRow() : nullptr;
    if (!row)
        return {};
    if (def.type == FieldType::Blob)
        return connection_->readBlob(row->rowid, field);
    return row->values[size_t(field)];
}

void Table::setValueAt(int field, const QVariant& value)
{
    const FieldDef& def = connection().fields()[size_t(field)];
    if (state_ != State::Edit && state_ != State::Insert)
        fail(QStringLiteral("表 %1 不在编辑状态，不能写入字段 %2。").arg(name_, def.name));
    // If canonical throws for an unconvertible value, neither the buffer nor the flag changes.
    buffer_.values[size_t(field)] = TableValue::canonical(def.type, value, def.name);
    changed_[size_t(field)] = true;
}

void Table::SetFilter(const TableFilter& filter)
{
    // The filter is bound before it is stored, so a filter that fails to bind leaves the old one
    // in place. On a closed table Open binds it.
    if (Active()) {
        checkBrowseMode();
        boundFilter_ = filter.bound(connection_->fields());
    }
    filter_ = filter;
    // The view changes only while filtering is on; otherwise only the stored filter changes.
    if (Active() && filtered_) {
        rebuildView();
        First();
    }
}

void Table::SetFiltered(bool filtered)
{
    if (Active())
        checkBrowseMode();
    filtered_ = filtered;
    if (Active()) {
        rebuildView();
        First();
    }
}

int Table::UpdateWhere(const FieldValues& values, const TableFilter& where)
{
    if (Active())
        checkBrowseMode();
    TableConnection& db = connection();
    const std::vector<FieldDef>& fields = db.fields();
    QStringList sets;
    QList<QVariant> params;
    // Each name must exist, and its value is converted to the field's type before any statement
    // runs.
    for (const auto& [name, value] : values) {
        const int field = db.fieldIndex(name);
        if (field < 0)
            fail(QStringLiteral("表 %1 没有字段 %2。").arg(name_, name));
        const FieldDef& def = fields[size_t(field)];
        sets.append(TableConnection::quoted(def.name) + QLatin1String("=?"));
        params.append(TableValue::canonical(def.type, value, def.name));
    }
    // With nothing to set, the file is left untouched.
    if (sets.isEmpty())
        return 0;
    // toSql appends the condition's parameters after the SET values, matching placeholder order.
    const QString condition = where.bound(fields).toSql(fields, params);
    const int changed = db.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                   .arg(TableConnection::quoted(TableConnection::kTableName),
                                        sets.join(QLatin1Char(',')), condition),
                               params);
    // Inside a transaction the reread is deferred; endTransaction refreshes instead.
    if (Active() && !inTransaction_)
        Refresh();
    return changed;
}

int Table::DeleteWhere(const TableFilter& where)
{
    if (Active())
        checkBrowseMode();
    TableConnection& db = connection();
    QList<QVariant> params;
    const QString condition = where.bound(db.fields()).toSql(db.fields(), params);
    const int changed =
        db.run(QStringLiteral("DELETE FROM %1 WHERE %2")
                   .arg(TableConnection::quoted(TableConnection::kTableName), condition),
               params);
    if (Active() && !inTransaction_)
        Refresh();
    return changed;
}

void Table::beginTransaction()
{
    if (Active())
        checkBrowseMode();
    if (inTransaction_)
        fail(QStringLiteral("表 %1 已在事务中。").arg(name_));
    // A nested begin fails before this statement runs.
    connection().run(QStringLiteral("BEGIN IMMEDIATE"));
    inTransaction_ = true;
}

void Table::endTransaction(bool commit)
{
    // Without a transaction or a connection this does nothing, so it can run after a failure.
    if (!inTransaction_ || !connection_)
        return;
    connection_->run(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    inTransaction_ = false;
    if (Active()) {
        // Any pending edit is dropped, then the rows are read again, since the commit or rollback
        // may have changed them.
        state_ = State::Browse;
        Refresh();
    }
}

void Table::closeAfterFailure() noexcept
{
    // Unlike Close, no pending edit is posted, so this cannot throw.
    state_ = State::Inactive;
    rows_.clear();
    view_.clear();
    pos_ = -1;
    eof_ = bof_ = true;
    inTransaction_ = false;
    // Closing the file drops whatever the transaction left undone.
    connection_.reset();
}

void Table::AddColumn(const QString& folder, const QString& name, const FieldDef& field)
{
    if (!isIdentifier(field.name))
        throw TableError(QStringLiteral("字段名“%1”不合法。").arg(field.name));
    // Auto-number and required fields are refused before the file is opened.
    if (field.type == FieldType::AutoInc || field.required)
        throw TableError(
            QStringLiteral("不能向已有的表加入自动编号或必填字段 %1。").arg(field.name));
    const QString path = FindTableFile(folder, name);
    if (path.isEmpty())
        throw TableError(QStringLiteral("找不到表 %1（文件夹 %2）。")
                             .arg(BaseName(name) + kExtension, QDir::toNativeSeparators(folder)));
    // This opens its own connection, separate from any Table cursor on the same file.
    TableConnection db(path);
    if (db.fieldIndex(field.name) >= 0)
        throw TableError(QStringLiteral("表 %1 已有字段 %2。").arg(BaseName(name), field.name));
    db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
               .arg(TableConnection::quoted(TableConnection::kTableName),
                    TableConnection::declaration(field)));
}

void Table::CreateTable(const QString& folder, const QString& name, const QList<FieldDef>& fields,
                        const QList<IndexDef>& indexes)
{
    const QString base = BaseName(name);
    if (fields.isEmpty())
        throw TableError(QStringLiteral("表 %1 没有字段。").arg(base));
    // Names are compared in lower case, so "Id" and "ID" clash.
    QSet<QString> seen;
    QStringList columns;
    for (const FieldDef& field : fields) {
        if (!isIdentifier(field.name) || seen.contains(field.name.toLower()))
            throw TableError(QStringLiteral("字段名“%1”不合法或重复。").arg(field.name));
        seen.insert(field.name.toLower());
        columns.append(TableConnection::declaration(field));
    }
    QStringList statements;
    int count = 0;
    for (const IndexDef& index : indexes) {
        QStringList keys;
        // Every index field must be one of the table's fields; keys are quoted as the index spells
        // them.
        for (const QString& key : index.fields) {
            if (!seen.contains(key.toLower()))
                throw TableError(QStringLiteral("索引字段 %1 不在表 %2 中。").arg(key, base));
            keys.append(TableConnection::quoted(key));
        }
        if (keys.isEmpty())
            throw TableError(QStringLiteral("表 %1 的索引没有字段。").arg(base));
        // A primary index on a single AutoInc field gets no table-level PRIMARY KEY clause.
        const bool autoKey = std::any_of(fields.begin(), fields.end(), [&](const FieldDef& f) {
            return f.type == FieldType::AutoInc && index.fields.size() == 1 &&
                   f.name.compare(index.fields.first(), Qt::CaseInsensitive) == 0;
        });
        // A primary index becomes part of the column list and produces no CREATE INDEX.
        if (index.primary) {
            if (!autoKey)
                columns.append(QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1Char(','))));
            continue;
        }
        // Secondary indexes are named after the table and numbered from 1 in order, for example
        // Orders_1, Orders_2.
        statements.append(
            QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                     TableConnection::quoted(QStringLiteral("%1_%2").arg(base).arg(++count)),
                     TableConnection::quoted(TableConnection::kTableName),
                     keys.join(QLatin1Char(','))));
    }
    // This check comes after all validation, so a bad definition is reported even when the table
    // exists.
    if (Exists(folder, base))
        throw TableError(QStringLiteral("表 %1 已经存在。").arg(base + kExtension));
    // Built under a temporary name and renamed, so that a failure leaves no half table.
    QTemporaryFile temp(PathUtil::join(folder, base + QStringLiteral(".XXXXXX.tmp")));
    if (!temp.open())
        throw TableError(QStringLiteral("不能在文件夹 %1 中创建表 %2。")
                             .arg(QDir::toNativeSeparators(folder), base + kExtension));
    temp.close();
    // The owner may read and write; group and others may only read.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    {
        // The block closes this connection before the file is renamed.
        TableConnection db(temp.fileName(), true);
        db.run(QStringLiteral("CREATE TABLE %1 (%2)")
                   .arg(TableConnection::quoted(TableConnection::kTableName),
                        columns.join(QLatin1Char(','))));
        for (const QString& statement : statements)
            db.run(statement);
    }
    // The temporary file must survive its QTemporaryFile so it can be renamed. On failure it is
    // removed by hand.
    temp.setAutoRemove(false);
    // QFile::rename does not overwrite, so a table that appeared in the meantime under the same
    // name makes this fail instead of being replaced.
    if (!QFile::rename(temp.fileName(), PathUtil::join(folder, base + kExtension))) {
        QFile::remove(temp.fileName());
        throw TableError(QStringLiteral("不能在文件夹 %1 中创建表 %2。")
                             .arg(QDir::toNativeSeparators(folder), base + kExtension));
    }
}
