#pragma once

#include <QStringList>

class CellDocument;

// Fills the fields of a new worksheet that stand right of its read-only label cells: from
// the cells right of the same labels in another worksheet, or from the stored reference
// contents (name=value lines, the label as name).
class ReferenceFiller
{
public:
    // Labels that are not in labels are left alone; a label found twice in the reference
    // takes the value next to its first occurrence in sheet, column, row order. The number
    // of fields written.
    static int FromWorksheet(CellDocument& doc, const CellDocument& reference,
                             const QStringList& labels);
    static int FromContents(CellDocument& doc, const QStringList& contents);
};
