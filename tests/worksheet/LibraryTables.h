/*
 * Builds empty copies of the remark table and the two cell-sample tables in a given folder, and
 * appends remark rows to them. field and keyOn shorten the definitions passed to
 * Table::CreateTable. createRemarks must run on a folder before addRemark writes to it.
 */
#pragma once

#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QDateTime>
#include <QString>

// Small copies of the library's remark and cell-sample tables, made in a test's folder.
namespace LibraryTables {

// size defaults to 0, which the non-text fields below rely on. Text fields pass their width.
inline FieldDef field(const char* name, FieldType type, int size = 0)
{
    return FieldDef{QString::fromLatin1(name), type, size, false};
}

// Gives each table the index named "primary" over one field, which is always its auto-increment
// number here.
inline IndexDef keyOn(const char* name)
{
    return IndexDef{QStringLiteral("primary"), {QString::fromLatin1(name)}, true, true};
}

inline void createRemarks(const QString& dir)
{
    Table::CreateTable(dir, QStringLiteral("remark"),
                       {field("sn", FieldType::AutoInc), field("remarks", FieldType::Text, 255),
                        field("qualified", FieldType::Text, 10),
                        field("LastUseTime", FieldType::DateTime),
                        field("Frequency", FieldType::Integer), field("type", FieldType::Integer),
                        field("templatePt", FieldType::Float), field("col", FieldType::Integer),
                        field("row", FieldType::Integer)},
                       {keyOn("sn")});
}

// Opens the table, appends one row and posts it. sn is auto-increment and is never set. The
// trailing template, column and row arguments default to 0 and are written only for type 2.
inline void addRemark(const QString& dir, int type, const QString& text, const QString& verdict,
                      const QDateTime& lastUse, int frequency, double templatePt = 0, int col = 0,
                      int row = 0)
{
    Table t(dir, QStringLiteral("remark"));
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("remarks")).SetString(text);
    t.FieldByName(QStringLiteral("qualified")).SetString(verdict);
    t.FieldByName(QStringLiteral("LastUseTime")).SetDateTime(lastUse);
    t.FieldByName(QStringLiteral("Frequency")).SetInteger(frequency);
    t.FieldByName(QStringLiteral("type")).SetInteger(type);
    // Only type 2 rows carry the template number and cell position. Other types leave those fields
    // untouched.
    if (type == 2) {
        t.FieldByName(QStringLiteral("templatePt")).SetFloat(templatePt);
        t.FieldByName(QStringLiteral("col")).SetInteger(col);
        t.FieldByName(QStringLiteral("row")).SetInteger(row);
    }
    t.Post();
}

// CellSample holds the text. CellSampleIndex maps a template number, sheet, column and row to a
// SampleId in it.
inline void createSamples(const QString& dir)
{
    Table::CreateTable(
        dir, QStringLiteral("CellSample"),
        {field("SampleId", FieldType::AutoInc), field("content", FieldType::Text, 2000)},
        {keyOn("SampleId")});
    Table::CreateTable(dir, QStringLiteral("CellSampleIndex"),
                       {field("Id", FieldType::AutoInc), field("TemplateId", FieldType::Float),
                        field("Sheet", FieldType::Integer), field("Col", FieldType::Integer),
                        field("Row", FieldType::Integer), field("SampleId", FieldType::Integer)},
                       {keyOn("Id")});
}

} // namespace LibraryTables
