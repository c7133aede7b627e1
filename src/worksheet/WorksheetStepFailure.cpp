/*
 * Shows an error box for a failed cell step: a full disk names the folder that needs room, and any
 * other failure shows the step's own reason.
 */
#include "worksheet/WorksheetStepFailure.h"

#include "core/MessageBox.h"
#include "platform/paths/FileReplace.h"

#include <QDir>
#include <QFileInfo>

void WorksheetStepFailure::Tell(const CellOwnStep::Failure& failure, const QString& what)
{
    // A step that did not fail produces no box.
    if (!failure.Failed())
        return;
    // The visible text swaps the raw reason for the folder message when the disk is full. The
    // details keep the reason and path either way.
    const QString why = FileReplace::NoSpace(failure.error)
                            ? QStringLiteral("磁盘空间不足：") +
                                  QDir::toNativeSeparators(QFileInfo(failure.path).absolutePath()) +
                                  QStringLiteral("\r\n请腾出空间后重试。")
                            : failure.reason;
    ShowMessageBox(QStringLiteral("错误"), what + QStringLiteral("\r\n") + why, MessageKind::Error,
                   MessageButton::OK,
                   failure.reason + QStringLiteral("\r\nfilename=") + failure.path);
}
