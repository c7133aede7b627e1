/*
 * Generates the data every benchmark here runs on. CreateTable makes an empty node table keyed on
 * "Pt". Tree and Flat build the record lists, and Append writes one of those lists into a table
 * the caller has already opened. FillWorksheet fills a reused CellDocument with seeded contents,
 * and RandomFile builds raw bytes. The expected order is CreateTable, then open the table, then
 * Append.
 */
#include "BenchProject.h"

#include "core/NodeTableFields.h"
#include "platform/cell/CellDocument.h"
#include "platform/table/Table.h"
#include "platform/table/TableTransaction.h"

#include <QRandomGenerator>

void BenchProject::CreateTable(const QString& folder, const QString& name)
{
    Table::CreateTable(folder, name, NodeTableFields(),
                       {{QString(), {QStringLiteral("Pt")}, true, true}});
}

std::vector<BenchProject::Record> BenchProject::Tree(int worksheets)
{
    constexpr int disciplines = 18;
    constexpr int folders = 10;
    constexpr int perTemplate = 9;
    // This is the number of templates per folder: worksheets divided by 18*10*9 = 1620, rounded
    // up. For example, 300 gives (300+1619)/1620 = 1, and 17820 gives 11.
    const int perFolder = (worksheets + disciplines * folders * perTemplate - 1) /
                          (disciplines * folders * perTemplate);
    std::vector<Record> records;
    double key = 0;
    int sheets = 0;
    // A record's file name and dir code come from its index n in the list. jj is false only for
    // every 17th record (n = 0, 17, 34...).
    const auto add = [&](double pt, double fpt, qint16 type, const QString& title) {
        const int n = int(records.size());
        records.push_back({pt, fpt, type, title, QStringLiteral("T%1").arg(n), n % 17 != 0,
                           QStringLiteral("D%1").arg(n)});
    };
    for (int d = 0; d < disciplines; ++d) {
        // Keys are pre-incremented, so they start at 1 and rise by one per record. Disciplines and
        // folders are always emitted: Tree(0) still yields 18 + 180 = 198 records.
        const double root = ++key;
        add(root, 0, 1, QStringLiteral("分部%1").arg(d));
        for (int f = 0; f < folders; ++f) {
            const double folder = ++key;
            add(folder, root, 1, QStringLiteral("分项%1-%2").arg(d).arg(f));
            for (int m = 0; m < perFolder && sheets < worksheets; ++m) {
                const double tmpl = ++key;
                add(tmpl, folder, 2, QStringLiteral("检验批质量验收记录表%1").arg(records.size()));
                for (int w = 0; w < perTemplate && sheets < worksheets; ++w, ++sheets) {
                    // A worksheet landing at a list index that is a multiple of 50 is keyed half a
                    // step below its template. If the template is keyed 7, the worksheet gets 6.5,
                    // which sorts before its parent in Pt order. key is not advanced in that case.
                    const double sheet = records.size() % 50 == 0 ? tmpl - 0.5 : ++key;
                    add(sheet, tmpl, 0, QStringLiteral("工作表%1").arg(records.size()));
                }
            }
        }
    }
    return records;
}

std::vector<BenchProject::Record> BenchProject::Flat(int count)
{
    std::vector<Record> records;
    for (int i = 0; i < count; ++i)
        records.push_back({double(i + 1), 0, 0, QStringLiteral("表%1").arg(i),
                           QStringLiteral("W%1").arg(i), false, QString()});
    return records;
}

void BenchProject::Append(Table& table, const std::vector<Record>& records)
{
    // Every row is posted inside one transaction, which is committed after the last Post.
    TableTransaction transaction(table);
    for (const Record& record : records) {
        table.Append();
        table.FieldByName(QStringLiteral("Pt")).SetFloat(record.pt);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(record.fpt);
        table.FieldByName(QStringLiteral("OriginPt")).SetFloat(record.pt);
        table.FieldByName(QStringLiteral("Title")).SetString(record.title);
        table.FieldByName(QStringLiteral("FileName")).SetString(record.fileName);
        table.FieldByName(QStringLiteral("Type")).SetInteger(record.type);
        table.FieldByName(QStringLiteral("Jj")).SetBoolean(record.jj);
        table.FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
        table.FieldByName(QStringLiteral("DirCode")).SetString(record.dirCode);
        table.Post();
    }
    transaction.Commit();
}

void BenchProject::FillWorksheet(CellDocument& doc, int seed, int sheets)
{
    constexpr int rows = 60;
    constexpr int cols = 20;
    // Clearing the document first matters because callers reuse one document across seeds. Without
    // it, earlier contents would carry over.
    doc.ResetContent();
    doc.InsertSheet(1, sheets - 1);
    for (int s = 0; s < sheets; ++s) {
        doc.SetCols(cols, s);
        doc.SetRows(rows, s);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                // n mixes seed, sheet, row and column, and n % 4 picks the cell. Case 0 is text
                // with the suffix n % 997, case 1 is the number (n % 1000)/10, case 2 is the fixed
                // text, and case 3 leaves the cell empty. With seed 0, cell (1,0) on sheet 0 gets
                // n=1, which is "0.1".
                const int n = seed * 7919 + s * 131 + r * 31 + c;
                switch (n % 4) {
                case 0:
                    doc.SetCellString(c, r, s, QStringLiteral("检验批%1").arg(n % 997));
                    break;
                case 1:
                    doc.SetCellString(c, r, s, QString::number((n % 1000) / 10.0));
                    break;
                case 2:
                    doc.SetCellString(c, r, s, QStringLiteral("合格"));
                    break;
                default:
                    break;
                }
                // Notes follow n % 3 regardless of the content choice, so empty cells can carry
                // notes too.
                if (n % 3 == 0)
                    doc.SetCellNote(c, r, s,
                                    QStringLiteral("Type=工程名称\r\nmax=%1\r\n").arg(n % 50));
            }
        }
    }
}

QByteArray BenchProject::RandomFile(QRandomGenerator& random, int size)
{
    QByteArray bytes(size, '\0');
    // This fills size/4 32-bit words, which leaves the last size % 4 bytes zero. The first third
    // is then overwritten with a repeating A..G run. For size 10: 8 random bytes, 2 zero bytes,
    // and bytes 0-2 become "ABC".
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    for (int i = 0; i < size / 3; ++i)
        bytes[i] = char('A' + i % 7);
    return bytes;
}
