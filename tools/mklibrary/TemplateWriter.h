#pragma once

#include "mklibrary/TemplateSpec.h"

#include <QRgb>

class CellDocument;

// Turns a TemplateSpec into the content of a CellDocument: sheets, sizes, merges, fonts,
// borders, label colours, notes, drop-down and check-box cells and the print setup.
class TemplateWriter
{
public:
    // Background of label cells; any colour but white makes them read-only in a worksheet.
    static constexpr QRgb kLabelColor = 0xFFEAF1F8;
    static constexpr double kFontSize = 9;
    static constexpr double kSmallFontSize = 8;
    static constexpr double kTitleFontSize = 16;

    // Throws SourceError for a sheet wider than the page.
    static void write(const TemplateSpec& layout, CellDocument& doc);

private:
    // Forms print at 100 %: a sheet wider than the page between the margins is refused.
    static void checkWidth(const TemplateSpec& layout);
    static void writeSheet(const TemplateSheet& sheet, int index, CellDocument& doc);
    static void writeCell(const TemplateCell& cell, int sheet, CellDocument& doc);
    static void drawFrame(const TemplateCell& cell, int sheet, CellDocument& doc);
};
