/*
 * Finds the library template file behind a worksheet window's project record and appends that
 * file's sheet to the window's cell document. The new last sheet is then made read-only as a
 * template sheet and given the first sheet's scale, row and column labels and a page label.
 */
#include "navigator/TemplateSheetAppender.h"

#include "core/CellFilePassword.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "navigator/WorksheetReader.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "worksheet/CellRules.h"
#include "worksheet/TformDocument.h"

#include <QGuiApplication>

namespace {

// Looks up the record keyed pt in the project table with its filter turned off, so a record hidden
// by the current filter is still found. It returns the template file named by that record's
// OriginPt, or empty when no record has the key. A closed table is opened here and left open.
QString templateFileOf(ProjectFile& project, double pt)
{
    Table& table = *project.table;
    if (!table.Active())
        table.Open();
    table.SetFiltered(false);
    if (!table.FindKey(pt))
        return QString();
    return WorksheetReader::TemplateFile(table.FieldByName(QStringLiteral("OriginPt")).AsFloat());
}

} // namespace

bool TemplateSheetAppender::Append(TformDocument& window)
{
    CellDocument* doc = window.docCell ? window.docCell->document() : nullptr;
    if (!doc || !window.project)
        return false;
    QString file;
    // A table error counts as a missing template: the empty name leads to the same message below.
    try {
        file = templateFileOf(*window.project, window.pt);
    } catch (const TableError&) {
        file.clear();
    }
    // The count taken before is checked afterwards as well, so a call that reports success but
    // adds no sheet still fails.
    const int before = doc->GetTotalSheets();
    if (file.isEmpty() || doc->AppendSheetFromFileEx(file, GetBuiltInCellPassword(), 0, 1) != 1 ||
        doc->GetTotalSheets() <= before) {
        ShowMessageBox(QGuiApplication::applicationDisplayName(),
                       QStringLiteral("无法定位到节点。"), MessageKind::Error, MessageButton::OK);
        return false;
    }
    // Index of the appended sheet; with two sheets before, last is 2 and its label reads 第3页.
    const int last = doc->GetTotalSheets() - 1;
    CellRules::MarkTemplateSheetReadOnly(*doc, last);
    doc->SetScreenScale(last, doc->GetScreenScale(0));
    doc->ShowTopLabel(doc->IsTopLabelShown(0), last);
    doc->ShowSideLabel(doc->IsSideLabelShown(0), last);
    doc->SetSheetLabel(last, QStringLiteral("第%1页").arg(last + 1));
    window.SetModified(true);
    window.RefreshPropertyCells();
    return true;
}
