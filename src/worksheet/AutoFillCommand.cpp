/*
 * Runs the sample-fill command. The confirm dialog supplies the range, precision and overwrite
 * choice, and the settings file supplies the two sign options. AutoNumberFill then plans values
 * for the selected cells, and the plan is written inside one applySheet call. The sheet is
 * recalculated and the view redrawn even when nothing was filled.
 */
#include "worksheet/AutoFillCommand.h"

#include "core/Prompt.h"
#include "core/Settings.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "worksheet/AutoNumberFill.h"
#include "worksheet/CellJudge.h"
#include "worksheet/DocumentHost.h"
#include "worksheet/TformAutoFillConfirm.h"

#include <QCheckBox>
#include <QList>
#include <QPoint>

void AutoFillCommand::Execute()
{
    TCell* docCell = host.HostCell();
    CellDocument* doc = docCell->document();
    TformAutoFillConfirm dialog(host.DialogParent());
    const int sheet = doc->GetCurSheet();
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    dialog.SaveSettings();
    AutoNumberFill::Options options;
    options.range = dialog.Range();
    options.precision = dialog.Precision();
    options.overwrite = dialog.chkOverwrite->isChecked();
    {
        const Settings settings;
        const QString section = QString::fromUtf8(SettingKeys::AutoFillNumbers);
        options.isSigned = settings.ini().readBool(section, QStringLiteral("Signed"), true);
        options.signNewLine = settings.ini().readBool(section, QStringLiteral("SignNewLine"), true);
    }
    QList<QPoint> cells;
    int col = -1;
    int row = -1;
    docCell->GetFirstSelectedCell(col, row);
    // The walk over the selection stops at a negative column or row, or when GetNextSelectedCell
    // returns nonzero. With no selection the list stays empty and the plan is empty.
    while (col >= 0 && row >= 0) {
        cells << QPoint(col, row);
        if (docCell->GetNextSelectedCell(col, row) != 0)
            break;
    }

    const QList<AutoNumberFill::Fill> fills =
        AutoNumberFill(*doc, judge).Plan(cells, sheet, options);
    if (!fills.isEmpty()) {
        docCell->applySheet(
            sheet,
            [&] {
                // Each value is judged right after it is written, inside the same applySheet call
                // as the write.
                for (const AutoNumberFill::Fill& fill : fills) {
                    doc->S(fill.col, fill.row, sheet, fill.value);
                    judge.EvaluateCellValue(fill.col, fill.row, sheet, QString(), true);
                }
            },
            QStringLiteral("自动填写样板数据"));
        // The document is marked modified only when at least one cell was filled.
        host.SetModified(true);
    }
    doc->CalculateAll();
    docCell->Invalidate();
}
