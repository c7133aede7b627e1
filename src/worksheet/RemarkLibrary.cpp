/*
 * Reads and writes the remark table in one library folder through Table. Each query builds a
 * TableFilter and goes through read, which turns every matching row into a Remark and sorts the
 * list. Each add, update or delete opens its own Table for that one change, and no Table outlives
 * a call. General rows carry type, verdict and text; specific rows also carry the template point
 * and cell position that remarkCellFilter matches on.
 */
#include "worksheet/RemarkLibrary.h"

#include "core/Sysdatadef.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableFilter.h"

#include <algorithm>
#include <utility>

namespace {

const QString tableName = QStringLiteral("remark");

// All four columns must be equal, with templatePt compared as a double, so the caller must pass
// the same value that AddSpecific stored.
TableFilter remarkCellFilter(double templatePt, int col, int row)
{
    return TableFilter::Equals(QStringLiteral("type"), RemarkLibrary::Specific) &&
           TableFilter::Equals(QStringLiteral("templatePt"), templatePt) &&
           TableFilter::Equals(QStringLiteral("col"), col) &&
           TableFilter::Equals(QStringLiteral("row"), row);
}

} // namespace

const QStringList& RemarkLibrary::verdicts()
{
    static const QStringList list = {QStringLiteral("合格"), QStringLiteral("不合格"),
                                     QStringLiteral("/")};
    return list;
}

QString RemarkLibrary::defaultFolder()
{
    return UserFolders::libraryFolder({tableName});
}

RemarkLibrary::RemarkLibrary(QString folder) : folder(std::move(folder)) {}

QList<RemarkLibrary::Remark> RemarkLibrary::SpecificRemarks(double templatePt, int col, int row,
                                                            Order order) const
{
    return read(remarkCellFilter(templatePt, col, row), order);
}

QList<RemarkLibrary::Remark> RemarkLibrary::GeneralRemarks(Order order) const
{
    return read(TableFilter::Equals(QStringLiteral("type"), General), order);
}

bool RemarkLibrary::IsKnown(const QString& text, double templatePt, int col, int row) const
{
    // The text is trimmed before comparing; a general remark matches at any cell, and a specific
    // one only at this template point and position.
    const TableFilter filter = TableFilter::Equals(QStringLiteral("remarks"), text.trimmed()) &&
                               (TableFilter::Equals(QStringLiteral("type"), General) ||
                                remarkCellFilter(templatePt, col, row));
    // The order plays no part here: any matching row gives true.
    return !read(filter, Order::LastUse).isEmpty();
}

void RemarkLibrary::AddGeneral(const QString& qualified, const QString& text)
{
    // A null template point makes add skip templatePt, col and row, so these zeros are never
    // stored.
    add(General, qualified, text, nullptr, 0, 0);
}

void RemarkLibrary::AddSpecific(const QString& qualified, const QString& text, double templatePt,
                                int col, int row)
{
    add(Specific, qualified, text, &templatePt, col, row);
}

void RemarkLibrary::UpdateRemark(qint64 sn, const QString& text, const QString& qualified)
{
    Table table(folder, tableName);
    table.UpdateWhere({{QStringLiteral("remarks"), text}, {QStringLiteral("qualified"), qualified}},
                      TableFilter::Equals(QStringLiteral("sn"), sn));
}

void RemarkLibrary::DeleteRemark(qint64 sn)
{
    Table table(folder, tableName);
    table.DeleteWhere(TableFilter::Equals(QStringLiteral("sn"), sn));
}

QList<RemarkLibrary::Remark> RemarkLibrary::read(const TableFilter& filter, Order order) const
{
    Table table(folder, tableName);
    table.Open();
    table.SetFilter(filter);
    table.SetFiltered(true);
    QList<Remark> list;
    for (table.First(); !table.Eof(); table.Next()) {
        Remark r;
        r.sn = table.FieldByName(QStringLiteral("sn")).AsInteger();
        r.remarks = table.FieldByName(QStringLiteral("remarks")).AsString();
        r.qualified = table.FieldByName(QStringLiteral("qualified")).AsString();
        r.lastUseTime = table.FieldByName(QStringLiteral("LastUseTime")).AsDateTime();
        r.frequency = table.FieldByName(QStringLiteral("Frequency")).AsInteger();
        list << r;
    }
    // stable_sort keeps rows that tie in the chosen key in the order the table returned them; both
    // orders put the largest first, so frequencies 3, 7, 7 become 7, 7, 3 with the two 7s in table
    // order.
    std::stable_sort(list.begin(), list.end(), [order](const Remark& a, const Remark& b) {
        if (order == Order::Frequency)
            return a.frequency > b.frequency;
        return a.lastUseTime > b.lastUseTime;
    });
    return list;
}

void RemarkLibrary::add(int type, const QString& qualified, const QString& text,
                        const double* templatePt, int col, int row)
{
    Table table(folder, tableName);
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("type")).SetInteger(type);
    table.FieldByName(QStringLiteral("qualified")).SetString(qualified);
    table.FieldByName(QStringLiteral("remarks")).SetString(text);
    // Only specific remarks get a cell position; general rows leave those fields as Append left
    // them.
    if (templatePt) {
        table.FieldByName(QStringLiteral("templatePt")).SetFloat(*templatePt);
        table.FieldByName(QStringLiteral("col")).SetInteger(col);
        table.FieldByName(QStringLiteral("row")).SetInteger(row);
    }
    // add sets no sn, LastUseTime or Frequency, so read reports whatever the table holds for them.
    table.Post();
    table.Close();
}
