#pragma once

#include <QString>

class CellDocument;

// Writes a document as an Excel workbook (.xlsx, through libxlsxwriter): every sheet with
// its texts and numbers, merged areas, fonts, colours, fills, borders, diagonals,
// alignment, wrapping, orientation, column widths, row heights, pictures (as PNG) and its
// print setup. Cell notes hold the template's rules and are never written.
//
// The old binary .xls format cannot be written with a maintained library here; the export
// writes .xlsx, so callers offer fileFilter() and defaultSuffix().
class ExcelExporter
{
public:
    // 1 written, 0 failed (the target is then unchanged and `error` says why). The file is
    // written beside the target and renamed over it.
    static int ExportExcelFile(const CellDocument& document, const QString& path,
                               QString* error = nullptr);

    static QString fileFilter();
    static QString defaultSuffix();
};
