#pragma once

#include "platform/table/Field.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <vector>

class CellDocument;
class QRandomGenerator;
class Table;

// What the benchmarks generate: the project table's fields, a tree of records and the
// contents of worksheet files.
class BenchProject
{
public:
    struct Record
    {
        double pt = 0;
        double fpt = 0;
        qint16 type = 0;
        QString title;
        QString fileName;
        bool jj = false;
        QString dirCode;
    };

    // Creates an empty table of those fields keyed on "Pt" in folder.
    static void CreateTable(const QString& folder, const QString& name);

    // A tree in key order: 18 disciplines of 10 folders, templates of 9 worksheets each, as
    // many templates per folder as worksheets needs; every 50th record, when a worksheet,
    // is keyed below its template, as inserted records can be.
    static std::vector<Record> Tree(int worksheets);
    // A flat list of worksheets keyed 1..count, titled "表<i>" in files "W<i>".
    static std::vector<Record> Flat(int count);
    // Appends records to table (open) in one transaction.
    static void Append(Table& table, const std::vector<Record>& records);

    // A worksheet of sheets sheets of 60 rows x 20 columns: texts, numbers, "合格" and notes,
    // varied by seed.
    static void FillWorksheet(CellDocument& doc, int seed, int sheets = 10);
    // Random bytes with a compressible third, like a compressed worksheet file.
    static QByteArray RandomFile(QRandomGenerator& random, int size);
};
