/*
 * Builds one error box for a failed write of cells' drawing files: the given sentence and the
 * readable reason as text, the system's reason and path as detail.
 */
#include "core/WorksheetStepFailure.h"

#include "core/MessageBox.h"
#include "core/WriteFailure.h"

void WorksheetStepFailure::Tell(const CellOwnStep::Failure& failure, const QString& what)
{
    if (!failure.Failed())
        return;
    ShowMessageBox(QStringLiteral("错误"),
                   what + QStringLiteral("\r\n") +
                       WriteFailure::Why(failure.path, failure.error, failure.reason),
                   MessageKind::Error, MessageButton::OK,
                   failure.reason + QStringLiteral("\r\nfilename=") + failure.path);
}

void WorksheetStepFailure::TellRefused(const CellOwnStep::Failure& failure, const QString& step)
{
    // failure.partial picks the sentence: it means the step was refused and some drawing files
    // could not be put back.
    Tell(failure,
         QStringLiteral("没有") + step +
             (failure.partial ? QStringLiteral("：单元格的绘图文件无法写入，工作表没有改变，但有的"
                                               "绘图文件没能复原。")
                              : QStringLiteral("：单元格的绘图文件无法写入，工作表和绘图文件都没有"
                                               "改变。")));
}
