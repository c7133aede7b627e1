#pragma once

#include <QString>

// Copies a table's file while no commit can pass, so the copy holds the last committed
// state even while another connection is inside a transaction.
class TableSnapshot
{
public:
    // Copies the table N of folder to the new file target; throws TableError.
    static void Copy(const QString& folder, const QString& name, const QString& target);
};
