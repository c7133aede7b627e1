#pragma once

#include <QStringList>

class CellDocument;

// The worksheet reference contents: name=value lines of read-only label cells and the
// value cells right of them, collected from a selection (command 1208).
class ReferenceContents
{
public:
    // Each first cell of a merged area (or single cell) in the range that is read-only and
    // has a writable cell right of its area gives name = its text, value = the text of that
    // neighbour's area, both without blanks and line breaks. A new name is appended; a known
    // one gets the value. An empty value is never kept: a known name goes, a new one is not
    // added, so collecting the same area again leaves the list as it is. Names the settings
    // file cannot keep are left out.
    static void Collect(const CellDocument& doc, int sheet, int col1, int row1, int col2, int row2,
                        QStringList& list);
    // Sets name to value in the list as above.
    static void Set(QStringList& list, const QString& name, const QString& value);
};
