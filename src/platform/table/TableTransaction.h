#pragma once

class Table;

// A transaction on one table's file: every statement, Post and Delete in its scope is kept
// or dropped together. It rolls back unless committed.
class TableTransaction
{
public:
    explicit TableTransaction(Table& table);
    ~TableTransaction();
    TableTransaction(const TableTransaction&) = delete;
    TableTransaction& operator=(const TableTransaction&) = delete;

    void Commit();

private:
    Table& table_;
    bool done_ = false;
};
