/*
 * Builds a tips table for tests: makeTipsTable recreates "tips.db" in the program's lib folder
 * with Sn, Title and Content fields keyed on Sn, and appends one row per given number. It returns
 * the folder.
 */
#pragma once

#include "core/Utility.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFile>
#include <QList>

// A small "tips.db" in the program's library folder with the given numbers; tip n is
// titled "提示n".
inline QString makeTipsTable(const QList<int>& numbers)
{
    const QString folder = GetAppDir() + QStringLiteral("lib");
    QDir().mkpath(folder);
    // Any existing table file is removed first, so no rows from an earlier call remain.
    const QString existing = Table::FindTableFile(folder, QStringLiteral("tips.db"));
    if (!existing.isEmpty())
        QFile::remove(existing);
    Table::CreateTable(folder, QStringLiteral("tips.db"),
                       {{QStringLiteral("Sn"), FieldType::Integer, 0, true},
                        {QStringLiteral("Title"), FieldType::Text, 100, false},
                        {QStringLiteral("Content"), FieldType::Text, 255, false}},
                       {{QString(), {QStringLiteral("Sn")}, true, true}});
    Table table(folder, QStringLiteral("tips.db"));
    table.Open();
    // Numbers {3, 1} give rows titled 提示3 and 提示1 with contents 内容3 and 内容1; each row is saved by
    // Post.
    for (int n : numbers) {
        table.Append();
        table.FieldByName(QStringLiteral("Sn")).SetInteger(n);
        table.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("提示%1").arg(n));
        table.FieldByName(QStringLiteral("Content")).SetString(QStringLiteral("内容%1").arg(n));
        table.Post();
    }
    return folder;
}
