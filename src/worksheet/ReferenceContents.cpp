/*
 * Builds name=value lines from label cells: Collect walks the rectangle column by column and picks
 * each read-only cell that starts its merged area and has a writable area just right of it, then
 * hands the label text and that area's text to Set, which replaces, removes or appends the
 * matching line in the caller's list.
 */
#include "worksheet/ReferenceContents.h"

#include "core/CellNoteProps.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"
#include "worksheet/FrequentPhrases.h"

void ReferenceContents::Set(QStringList& list, const QString& name, const QString& value)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A line's name is its text before the first "=", and a line without "=" is compared
        // whole; only the first matching line is changed.
        if (list[i].section(QLatin1Char('='), 0, 0) != name)
            continue;
        if (value.isEmpty())
            list.removeAt(i);
        else
            list[i] = name + QLatin1Char('=') + value;
        return;
    }
    if (!value.isEmpty())
        list << name + QLatin1Char('=') + value;
}

void ReferenceContents::Collect(const CellDocument& doc, int sheet, int col1, int row1, int col2,
                                int row2, QStringList& list)
{
    for (int col = col1; col <= col2; ++col) {
        for (int row = row1; row <= row2; ++row) {
            int mc1, mr1, mc2, mr2;
            doc.GetMergeRange(col, row, sheet, mc1, mr1, mc2, mr2);
            if (mc1 != col || mr1 != row || !CellNoteProps::IsReadOnlyCell(doc, sheet, col, row))
                continue;
            // right is the column just past the label's whole merged area, so a label merged over
            // columns 2 to 3 looks at column 4.
            const int right = mc2 + 1;
            if (right >= doc.GetCols(sheet) ||
                CellNoteProps::IsReadOnlyCell(doc, sheet, right, row))
                continue;
            const QString name = RemoveLineBreaks(doc.GetCellString(col, row, sheet));
            // An empty cell names nothing; a name the settings file cannot keep as a key
            // ("=" inside, "[" or ";" in front) is not taken.
            if (name.isEmpty() || !FrequentPhrases::Storable(name))
                continue;
            int vc1, vr1, vc2, vr2;
            doc.GetMergeRange(right, row, sheet, vc1, vr1, vc2, vr2);
            // The value comes from the first cell of the merged area holding (right, row), which
            // may start above row.
            Set(list, name, RemoveLineBreaks(doc.GetCellString(vc1, vr1, sheet)));
        }
    }
}
