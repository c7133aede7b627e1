/*
 * Makes template cells read-only on each sheet, then refreshes property cells once for the whole
 * document.
 */
#include "navigator/PrintPreparation.h"

#include "platform/cell/CellDocument.h"

void PrintPreparation::PrepareForPrint(CellDocument& doc, const CellRules::PropertyLookup& property)
{
    for (int s = 0; s < doc.GetTotalSheets(); ++s)
        CellRules::MarkTemplateSheetReadOnly(doc, s);
    CellRules::RefreshPropertyCells(doc, property);
}
