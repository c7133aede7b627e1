#include "platform/table/TableSnapshot.h"

#include "platform/table/Table.h"
#include "platform/table/TableConnection.h"
#include "platform/table/TableError.h"

#include <QDir>
#include <QFile>

void TableSnapshot::Copy(const QString& folder, const QString& name, const QString& target)
{
    const QString path = Table::FindTableFile(folder, name);
    if (path.isEmpty())
        throw TableError(QStringLiteral("找不到表 %1（文件夹 %2）。")
                             .arg(name, QDir::toNativeSeparators(folder)));
    TableConnection db(path);
    // The first read of a transaction takes the shared lock, which keeps every commit out
    // until the transaction ends.
    db.run(QStringLiteral("BEGIN"));
    db.run(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const bool copied = QFile::copy(path, target);
    db.run(QStringLiteral("COMMIT"));
    if (!copied)
        throw TableError(
            QStringLiteral("无法复制表文件 %1。").arg(QDir::toNativeSeparators(target)));
}
