#pragma once

#include <QString>

class CellDocument;
class QWidget;

// The command "工作表导出为Excel": asks for the target, writes the worksheet as it prints
// (cells hidden for printing left out) and tells where it went or why it failed.
class WorksheetExcelExport
{
public:
    // 1 written, 0 cancelled or failed.
    static int Run(QWidget* parent, const CellDocument& document, const QString& title);
    // Whether an ordinary print leaves the cell out: its "PrintVisible" state is 2 or 3
    // (a missing or unknown state counts as 1 for a read-only cell, else 0).
    static bool HiddenInPrint(const CellDocument& document, int sheet, int col, int row);
};
