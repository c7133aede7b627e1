/*
 * Refreshes cells that follow an outside source. A cell taken out at mark since is refreshed only
 * if the owner has shown the sources anew after that mark; otherwise its kept text is still
 * current. Refreshing looks up the cell's source name and replaces its text.
 */
#include "platform/cellview/CellSourceTexts.h"

#include "platform/cell/Cell.h"
#include "platform/cell/CellSheet.h"

#include <vector>

void CellSourceTexts::putBack(Cell& cell, quint64 since) const
{
    if (since != m_shown)
        show(cell);
}

void CellSourceTexts::show(Cell& cell) const
{
    if (!m_source || !m_text)
        return;
    const QString name = m_source(cell);
    if (name.isEmpty())
        return;
    cell.text = m_text(name);
    // A non-formula cell's value is cleared along with the text it no longer matches.
    if (!cell.isFormula())
        cell.value.clear();
}

void CellSourceTexts::putBack(CellSheet& sheet, quint64 since,
                              const std::function<bool(int, int)>& stayed) const
{
    if (since == m_shown || !m_source || !m_text)
        return;
    // The keys are gathered first because the loop below writes and tidies cells instead of
    // walking storedCells while it changes them.
    std::vector<CellSheet::Key> keys;
    for (const auto& [key, cell] : sheet.storedCells())
        if (!m_source(cell).isEmpty() &&
            !(stayed && stayed(CellSheet::colOf(key), CellSheet::rowOf(key))))
            keys.push_back(key);
    for (const CellSheet::Key key : keys) {
        const int col = CellSheet::colOf(key);
        const int row = CellSheet::rowOf(key);
        Cell& cell = sheet.at(col, row);
        putBack(cell, since);
        sheet.noteTextChanged(col, row, cell.isFormula());
        sheet.tidy(col, row);
    }
}
