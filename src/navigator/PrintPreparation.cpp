#include "navigator/PrintPreparation.h"

#include "core/CellNoteProps.h"
#include "platform/cell/CellDocument.h"

void PrintPreparation::PrepareForPrint(CellDocument& doc, const CellRules::PropertyLookup& property)
{
    for (int s = 0; s < doc.GetTotalSheets(); ++s)
        CellRules::MarkTemplateSheetReadOnly(doc, s);
    CellRules::RefreshPropertyCells(doc, property);
}

void PrintPreparation::PrepareOverlay(CellDocument& doc, int bindingWidth)
{
    // A worksheet never opened in its window still has its template's labels unmarked.
    CellRules::MarkTemplateReadOnlyCells(doc);
    for (int s = 0; s < doc.GetTotalSheets(); ++s) {
        for (int c = 0; c < doc.GetCols(s); ++c) {
            for (int r = 0; r < doc.GetRows(s); ++r) {
                QString visible =
                    CellNoteProps::GetCellNoteValue(doc, s, c, r, QStringLiteral("PrintVisible"));
                if (visible.isEmpty())
                    visible = CellNoteProps::IsReadOnlyCell(doc, s, c, r) ? QStringLiteral("1")
                                                                          : QStringLiteral("0");
                if (visible == QLatin1String("1") || visible == QLatin1String("3"))
                    doc.SetCellPrintHide(c, r, s, 1);
                for (int side = 0; side < 4; ++side)
                    doc.SetCellBorder(c, r, s, side, 1);
            }
        }
    }
    doc.PrintSetMargin(doc.PrintGetMargin(1), bindingWidth, doc.PrintGetMargin(3), 0);
    doc.PrintSetScale(1);
    doc.PrintSetSheetOpt(3);
}
