/*
 * Runs the Excel export command. A dialog picks the target file, and the exporter writes the
 * document while a callback drops cells hidden for printing. A message box then reports the target
 * or the exporter's error.
 */
#include "worksheet/WorksheetExcelExport.h"

#include "core/CellNoteProps.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/ExcelExporter.h"
#include "worksheet/TformExportExcel.h"

#include <QApplication>
#include <QDir>

int WorksheetExcelExport::Run(QWidget* parent, const CellDocument& document, const QString& title)
{
    TformExportExcel dialog(parent);
    dialog.SetDocumentName(title);
    // Cancelling returns 0 before anything is written.
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return 0;
    const QString target = dialog.TargetFile();
    ExcelExportOptions options;
    options.hiddenCell = [&document](int sheet, int col, int row) {
        return HiddenInPrint(document, sheet, col, row);
    };
    QString error;
    // The cursor is restored before any message box, so the box does not appear under the wait
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int written = ExcelExporter::ExportExcelFile(document, target, &error, options);
    QApplication::restoreOverrideCursor();
    if (!written) {
        ShowMessageBox(QStringLiteral("错误"), error, MessageKind::Error, MessageButton::OK);
        return 0;
    }
    ShowMessageBox(QStringLiteral("导出为Excel"),
                   QStringLiteral("工作表已导出到“%1”。").arg(QDir::toNativeSeparators(target)),
                   MessageKind::Information, MessageButton::OK);
    return 1;
}

bool WorksheetExcelExport::HiddenInPrint(const CellDocument& document, int sheet, int col, int row)
{
    bool number = false;
    int state =
        CellNoteProps::GetCellNoteValue(document, sheet, col, row, QStringLiteral("PrintVisible"))
            .trimmed()
            .toInt(&number);
    // Text that is not a number, or a value outside 0 to 3, falls back to the read-only rule. For
    // example, "abc" on a read-only cell gives 1, so the cell is not hidden.
    if (!number || state < 0 || state > 3)
        state = CellNoteProps::IsReadOnlyCell(document, sheet, col, row) ? 1 : 0;
    return state == 2 || state == 3;
}
