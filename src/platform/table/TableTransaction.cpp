/*
 * Ties a Table transaction to a scope: the constructor begins it, Commit keeps the changes, and
 * otherwise the destructor rolls back, closing the table if the rollback throws.
 */
#include "platform/table/TableTransaction.h"

#include "platform/table/Table.h"

TableTransaction::TableTransaction(Table& table) : table_(table)
{
    table_.beginTransaction();
}

TableTransaction::~TableTransaction()
{
    // If Commit throws, done_ stays false, so the rollback is still tried here.
    if (done_)
        return;
    try {
        table_.endTransaction(false);
    } catch (...) {
        table_.closeAfterFailure();
    }
}

void TableTransaction::Commit()
{
    table_.endTransaction(true);
    done_ = true;
}
