/*
 * Reads and writes a cell's print state in its note, and maps states to colours and painter
 * filters. Both filters read through state, so the read-only fallback applies wherever they are
 * used.
 */
#include "worksheet/PrintStates.h"

#include "core/CellNoteProps.h"
#include "platform/cell/CellDocument.h"

const QString PrintStates::key = QStringLiteral("PrintVisible");

int PrintStates::state(const CellDocument& doc, int sheet, int col, int row)
{
    const QString value = CellNoteProps::GetCellNoteValue(doc, sheet, col, row, key).trimmed();
    bool ok = false;
    const int number = value.toInt(&ok);
    // A non-number or a value outside 0..3 falls through to the fallback. For example, " 2 " trims
    // to 2 and is used, while "4" gives 1 for a read-only cell and 0 for any other.
    if (ok && number >= 0 && number <= 3)
        return number;
    return CellNoteProps::IsReadOnlyCell(doc, sheet, col, row) ? 1 : 0;
}

bool PrintStates::setState(CellDocument& doc, int sheet, int col, int row, int state)
{
    return CellNoteProps::SetCellNoteValue(doc, sheet, col, row, key, QString::number(state));
}

QColor PrintStates::color(int state)
{
    switch (state) {
    case 1:
        return QColor(0xEE, 0xEE, 0xEE);
    case 2:
        return QColor(0xFF, 0xFF, 0x00);
    case 3:
        return QColor(0x99, 0x99, 0x99);
    default:
        return QColor(Qt::white);
    }
}

std::function<bool(int, int, int)> PrintStates::printFilter(const CellDocument& doc)
{
    // The lambda captures the document by reference and reads the note on every call, so it sees
    // changes made after the filter was built.
    return
        [&doc](int sheet, int col, int row) { return hiddenInPrint(state(doc, sheet, col, row)); };
}

std::function<bool(int, int, int)> PrintStates::overlayFilter(const CellDocument& doc)
{
    return [&doc](int sheet, int col, int row) {
        return hiddenInOverlay(state(doc, sheet, col, row));
    };
}
