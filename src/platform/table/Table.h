#pragma once

#include "platform/table/FieldDef.h"
#include "platform/table/IndexDef.h"
#include "platform/table/TableFilter.h"
#include "platform/table/TableRow.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Field;
class TableConnection;

// A cursor over one table: the file N.DB in a folder (named without regard to case), in
// the order of its index fields. The records of the filtered set are kept in memory; every
// Post and Delete is written to the file at once.
class Table
{
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Bookmark = qint64;
    using FieldValues = QList<std::pair<QString, QVariant>>;

    // A table file cannot drive memory beyond this many records.
    static constexpr qsizetype kMaxRecords = 2000000;

    Table();
    // name may carry the extension ".DB" in any letter case.
    Table(const QString& folder, const QString& name);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    void SetDatabaseName(const QString& folder);
    const QString& DatabaseName() const { return folder_; }
    void SetTableName(const QString& name);
    const QString& TableName() const { return name_; }
    // Field names separated by ";"; empty means the primary key (or insertion order).
    void SetIndexFieldNames(const QString& names);
    const QString& IndexFieldNames() const { return indexNames_; }
    // The table's file: the existing one, else where it would lie.
    QString FileName() const;

    // The table name without its extension; throws TableError unless it is 1 to 64
    // letters, digits or "_".
    static QString BaseName(const QString& name);
    // The file of the table N in folder, found without regard to case; empty when missing.
    static QString FindTableFile(const QString& folder, const QString& name);
    static bool Exists(const QString& folder, const QString& name);

    void Open();
    // Opens on the records passing where alone: the file selects them, so no other record
    // is read. Filter and Filtered apply on top; Refresh reads the same records again.
    void OpenWhere(const TableFilter& where);
    void Close();
    bool Active() const { return state_ != State::Inactive; }
    State GetState() const { return state_; }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return view_.empty(); }
    // Of the filtered set; RecNo counts from 1 and is 0 on an empty set.
    int RecordCount() const;
    int RecNo() const;
    // Repositions on the n-th record (from 1) of the filtered set.
    void SetRecNo(int recNo);
    // 0 when there is no current record.
    Bookmark GetBookmark() const;
    bool GotoBookmark(Bookmark bookmark);
    // Reads the file again and stays on the current record when it still passes.
    void Refresh();

    // Key search on the first index field: SetKey, then GotoKey stands on the record with
    // exactly that key and returns true, or leaves the cursor where it was.
    void SetKey(double key);
    bool GotoKey();
    bool FindKey(double key);

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    // Deletes the current record; the cursor stands on the record that followed it.
    void Delete();

    // Fields by name without regard to case; FieldByName throws for a missing field.
    Field FieldByName(const QString& name);
    std::optional<Field> FindField(const QString& name);
    const std::vector<FieldDef>& Fields();

    // Filters apply while Filtered is on; either change stands on the first passing record.
    void SetFilter(const TableFilter& filter);
    const TableFilter& Filter() const { return filter_; }
    void SetFiltered(bool filtered);
    bool Filtered() const { return filtered_; }

    // Every change is already in the file; kept for callers that flush before copying.
    void FlushBuffers() {}

    // Statements on the whole table, open or not; they return the number of records
    // changed. An open cursor reads the table again (after the transaction, within one).
    int UpdateWhere(const FieldValues& values, const TableFilter& where = {});
    int DeleteWhere(const TableFilter& where);

    // Adds a field to a closed table; existing records hold null in it.
    static void AddColumn(const QString& folder, const QString& name, const FieldDef& field);
    // Makes the new table N.DB in folder; fails when it exists.
    static void CreateTable(const QString& folder, const QString& name,
                            const QList<FieldDef>& fields, const QList<IndexDef>& indexes);

private:
    // A Field is a handle on the current record of its table, and a TableTransaction the one
    // way to begin and end a transaction in pairs: both work the cursor's own steps.
    friend class Field;
    friend class TableTransaction;

    TableConnection& connection();
    void checkActive() const;
    void checkBrowseMode();
    void resolveIndex();
    void load();
    bool lessRow(const TableRow& a, const TableRow& b) const;
    void rebuildView();
    void reloadAt(qint64 rowid, int fallbackPos);
    void placeAt(int pos, bool eof);
    void placeRow(TableRow row);
    int viewIndexOf(qint64 rowid) const;
    const TableRow* currentRow() const;
    QVariant valueAt(int field);
    void setValueAt(int field, const QVariant& value);
    void beginTransaction();
    void endTransaction(bool commit);
    void closeAfterFailure() noexcept;
    [[noreturn]] void fail(const QString& text) const;

    QString folder_;
    QString name_;
    QString indexNames_;
    std::unique_ptr<TableConnection> connection_;
    QList<int> indexFields_;
    std::vector<TableRow> rows_;
    std::vector<int> view_;
    int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;
    TableRow buffer_;
    std::vector<bool> changed_;
    TableFilter filter_;
    TableFilter boundFilter_;
    // Bound; chooses the records read from the file.
    TableFilter where_;
    bool filtered_ = false;
    double key_ = 0;
    bool inTransaction_ = false;
};
