#pragma once

#include "platform/cell/CellRange.h"
#include "platform/cellprint/CellPrintJob.h"

class CellDocument;
class QWidget;

// The worksheet window's print commands. Each prints the window's document as it is on
// screen, unsaved changes included, without changing it: paper colours (read-only and
// coloured cells white), the cells the print states leave out, margins and scale are this
// print's own. Dialogs go through the program's prompt, one printer dialog per command.
//
//   WorksheetPrintJob job(*doc, printScale, window);
//   job.print(WorksheetPrintJob::Command::Worksheet);
class WorksheetPrintJob
{
public:
    enum class Command {
        // 打印工作表 and its preview: every sheet at 1.0, centred, the binding margin left.
        Worksheet,
        // 打印本页: one sheet at the window's print scale, placed as the whole worksheet.
        CurrentSheet,
        // 打印选择区域: the selected cells of one sheet, each framed.
        Selection,
        // 套打: sheet 0 for pre-printed paper, the form's fixed texts left out.
        Overlay,
    };

    WorksheetPrintJob(const CellDocument& document, double printScale, QWidget* parent);

    // The document as the command prints it.
    CellPrintJob::Document document(Command command, int sheet = 0,
                                    const CellRange& range = {}) const;
    // The print dialog, then the print. 1 printed, 0 cancelled or nothing to print.
    int print(Command command, int sheet = 0, const CellRange& range = {});
    // The preview of what the command prints; its "打印" prints it. 1 printed from it.
    int preview(Command command, int sheet = 0, const CellRange& range = {});
    // The page-setup dialog over the document's paper and margins. 1 on OK.
    static int pageSetup(CellDocument& document, QWidget* parent);
    // Where a worksheet lies on its paper, whatever prints it (its window, the tree, a
    // selection of the tree, the overlay print): the binding margin on the left and none on
    // the right, centred both ways, at 1.0.
    static void placeOnPaper(CellPrintSetup& setup);

private:
    CellPrintJob job(Command command, int sheet, const CellRange& range) const;

    const CellDocument& m_document;
    double m_printScale;
    QWidget* m_parent;
};
