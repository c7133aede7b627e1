/*
 * Reads tips from a table keyed by a numeric Sn field and keeps a cursor on one record, whose
 * Title and Content are read through title and content. The record count is taken once at
 * construction. m_valid says whether the cursor sits on a chosen tip. randomTip, next and previous
 * set it, and next and previous wrap around at either end.
 */
#include "core/TipsTable.h"

#include "core/RandomSource.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QList>

TipsTable::TipsTable(const QString& folder) : m_table(std::make_unique<Table>(folder, tableName()))
{
    m_table->Open();
    m_count = m_table->RecordCount();
    m_valid = !m_table->IsEmpty();
}

TipsTable::~TipsTable() = default;

bool TipsTable::randomTip()
{
    m_valid = false;
    if (m_count <= 0)
        return false;
    // The draw aims at a key from 1 to m_count, which works directly only when keys run from 1
    // with no gaps.
    const auto sn = double(RandomSource::bounded(0, quint32(m_count)) + 1);
    if (m_table->FindKey(sn)) {
        m_valid = true;
        return true;
    }
    // A gapped table: choose among the numbers that are there instead of drawing again.
    QList<double> present;
    // A full scan collects the keys that lie in 1..m_count, so the tip is drawn only from numbers
    // that exist.
    for (m_table->First(); !m_table->Eof(); m_table->Next()) {
        const double key = m_table->FieldByName(QStringLiteral("Sn")).AsFloat();
        if (key >= 1 && key <= m_count)
            present << key;
    }
    if (present.isEmpty())
        return false;
    m_valid = m_table->FindKey(present.at(RandomSource::bounded(0, quint32(present.size()))));
    return m_valid;
}

void TipsTable::next()
{
    if (m_table->IsEmpty())
        return;
    // Moving past the last record goes back to the first one. previous likewise goes from the
    // first record to the last.
    m_table->Next();
    if (m_table->Eof())
        m_table->First();
    m_valid = true;
}

void TipsTable::previous()
{
    if (m_table->IsEmpty())
        return;
    m_table->Prior();
    if (m_table->Bof())
        m_table->Last();
    m_valid = true;
}

void TipsTable::refresh()
{
    m_table->Refresh();
}

bool TipsTable::hasCurrent() const
{
    return m_valid && !m_table->IsEmpty();
}

QString TipsTable::title() const
{
    return hasCurrent() ? m_table->FieldByName(QStringLiteral("Title")).AsString() : QString();
}

QString TipsTable::content() const
{
    return hasCurrent() ? m_table->FieldByName(QStringLiteral("Content")).AsString() : QString();
}
