/*
 * Keeps sample texts in two tables in one folder. samplesTable rows hold an id and content, and
 * indexTable rows link a cell (template id, sheet, col, row) to a sample id. Each method opens its
 * own Table for the call, so nothing is shared between calls except the folder. Cell lookups
 * filter the index on all four cell fields, and counts are the filtered record count. Deleting a
 * text and removing its links are separate calls.
 */
#include "worksheet/CellSampleStore.h"

#include "core/Sysdatadef.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableFilter.h"

#include <QSet>
#include <utility>

namespace {

const QString samplesTable = QStringLiteral("CellSample");
const QString indexTable = QStringLiteral("CellSampleIndex");
const QString idField = QStringLiteral("SampleId");

TableFilter sampleCellFilter(const SampleCell& cell)
{
    return TableFilter::Equals(QStringLiteral("TemplateId"), cell.templateId) &&
           TableFilter::Equals(QStringLiteral("Sheet"), cell.sheet) &&
           TableFilter::Equals(QStringLiteral("Col"), cell.col) &&
           TableFilter::Equals(QStringLiteral("Row"), cell.row);
}

TableFilter linkFilter(const SampleCell& cell, qint64 id)
{
    return sampleCellFilter(cell) && TableFilter::Equals(idField, id);
}

// Counts index rows, that is links, not distinct cells or texts.
int countWhere(const QString& folder, const TableFilter& filter)
{
    Table table(folder, indexTable);
    table.Open();
    table.SetFilter(filter);
    table.SetFiltered(true);
    return table.RecordCount();
}

} // namespace

QString CellSampleStore::defaultFolder()
{
    return UserFolders::libraryFolder({samplesTable, indexTable});
}

CellSampleStore::CellSampleStore(QString folder) : folder(std::move(folder)) {}

QList<qint64> CellSampleStore::linkedIds(const SampleCell& cell) const
{
    Table index(folder, indexTable);
    index.Open();
    index.SetFilter(sampleCellFilter(cell));
    index.SetFiltered(true);
    QList<qint64> ids;
    for (index.First(); !index.Eof(); index.Next())
        ids << index.FieldByName(idField).AsInteger();
    return ids;
}

// FindKey takes the id as a double. A link whose text row is missing is skipped, so the list can
// be shorter than the cell's links.
QList<CellSampleStore::Sample> CellSampleStore::Linked(const SampleCell& cell) const
{
    Table samples(folder, samplesTable);
    samples.SetIndexFieldNames(idField);
    samples.Open();
    QList<Sample> list;
    for (qint64 id : linkedIds(cell))
        if (samples.FindKey(double(id)))
            list << Sample{id, samples.FieldByName(QStringLiteral("content")).AsString()};
    return list;
}

QList<CellSampleStore::Sample> CellSampleStore::Unlinked(const SampleCell& cell) const
{
    const QList<qint64> linked = linkedIds(cell);
    // A set makes each membership test cheap. Texts no cell links are included too.
    const QSet<qint64> skip(linked.begin(), linked.end());
    Table samples(folder, samplesTable);
    samples.SetIndexFieldNames(idField);
    samples.Open();
    QList<Sample> list;
    for (samples.First(); !samples.Eof(); samples.Next()) {
        const qint64 id = samples.FieldByName(idField).AsInteger();
        if (!skip.contains(id))
            list << Sample{id, samples.FieldByName(QStringLiteral("content")).AsString()};
    }
    return list;
}

QList<SampleCell> CellSampleStore::LinkedCells(double templateId) const
{
    Table index(folder, indexTable);
    index.Open();
    index.SetFilter(TableFilter::Equals(QStringLiteral("TemplateId"), templateId));
    index.SetFiltered(true);
    QList<SampleCell> cells;
    // One entry is made per link row, so a cell with two texts appears twice.
    for (index.First(); !index.Eof(); index.Next())
        cells << SampleCell{templateId, int(index.FieldByName(QStringLiteral("Sheet")).AsInteger()),
                            int(index.FieldByName(QStringLiteral("Col")).AsInteger()),
                            int(index.FieldByName(QStringLiteral("Row")).AsInteger())};
    return cells;
}

qint64 CellSampleStore::Insert(const QString& content)
{
    Table samples(folder, samplesTable);
    samples.Open();
    samples.Append();
    samples.FieldByName(QStringLiteral("content")).SetString(content);
    samples.Post();
    // The id is read back from the posted row, so it is whatever the table gave the new record.
    return samples.FieldByName(idField).AsInteger();
}

void CellSampleStore::Update(qint64 id, const QString& content)
{
    Table(folder, samplesTable)
        .UpdateWhere({{QStringLiteral("content"), content}}, TableFilter::Equals(idField, id));
}

void CellSampleStore::Delete(qint64 id)
{
    Table(folder, samplesTable).DeleteWhere(TableFilter::Equals(idField, id));
}

void CellSampleStore::Link(const SampleCell& cell, qint64 id)
{
    // No check is made for an existing link, so linking the same pair twice adds two rows, and
    // LinkCount counts both.
    Table index(folder, indexTable);
    index.Open();
    index.Append();
    index.FieldByName(QStringLiteral("TemplateId")).SetFloat(cell.templateId);
    index.FieldByName(QStringLiteral("Sheet")).SetInteger(cell.sheet);
    index.FieldByName(QStringLiteral("Col")).SetInteger(cell.col);
    index.FieldByName(QStringLiteral("Row")).SetInteger(cell.row);
    index.FieldByName(idField).SetInteger(id);
    index.Post();
}

void CellSampleStore::Unlink(const SampleCell& cell, qint64 id)
{
    // Removes every row for that cell and id pair.
    Table(folder, indexTable).DeleteWhere(linkFilter(cell, id));
}

void CellSampleStore::UnlinkAll(qint64 id)
{
    Table(folder, indexTable).DeleteWhere(TableFilter::Equals(idField, id));
}

int CellSampleStore::LinkCount(qint64 id) const
{
    // This count includes the asking cell's own link, so callers subtract it themselves.
    return countWhere(folder, TableFilter::Equals(idField, id));
}

bool CellSampleStore::IsLinked(const SampleCell& cell, qint64 id) const
{
    return countWhere(folder, linkFilter(cell, id)) > 0;
}
