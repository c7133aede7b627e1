#pragma once

#include <QString>
#include <functional>

class CellDocument;

struct ExcelExportOptions
{
    // Cells the caller leaves out besides the document's print-hidden ones.
    std::function<bool(int sheet, int col, int row)> hiddenCell;
    // Resolution of the rendered pictures (the writer knows no vector format).
    double pictureDpi = 300;
};

// Writes a document as an Excel workbook (.xlsx, through libxlsxwriter) as it prints: every
// sheet with its texts, numbers (as numbers, in the look they were typed, at a size at which
// they fit their cells), check boxes, formulas with their values, drop-down lists, merged
// areas, fonts, colours, fills, borders, diagonals, alignment, wrapping, orientation, column
// widths, row heights, pictures (as PNG) and its print setup; print-hidden cells are left out.
// Cell notes hold the template's rules and are never written.
//
// The old binary .xls format cannot be written with a maintained library here; the export
// writes .xlsx, so callers offer fileFilter() ("name(*.x)|*.x|...", as file requests take
// it) and defaultSuffix().
class ExcelExporter
{
public:
    // 1 written, 0 failed (the target is then unchanged and `error` says why). The file is
    // written beside the target and renamed over it.
    static int ExportExcelFile(const CellDocument& document, const QString& path,
                               QString* error = nullptr, const ExcelExportOptions& options = {});

    static QString fileFilter();
    static QString defaultSuffix();
};
