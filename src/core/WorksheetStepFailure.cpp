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
