/*
 * Tells the user that saving a worksheet failed and returns whether to try again. A full disk, as
 * FileReplace::NoSpace judges the error number, gets a Retry/Cancel box naming the folder to
 * clear. Any other error gets an OK box and never asks for a retry.
 */
#include "worksheet/WorksheetSaveFailure.h"

#include "core/MessageBox.h"
#include "platform/paths/FileReplace.h"

#include <QDir>
#include <QFileInfo>

bool WorksheetSaveFailure::Tell(const QString& title, const QString& file, const QString& what,
                                int error)
{
    const QString failed = QStringLiteral("保存工作表") + title + QStringLiteral("发生错误。");
    const QString detail = what + QStringLiteral("\r\nfilename=") + file;
    if (!FileReplace::NoSpace(error)) {
        ShowMessageBox(QStringLiteral("警告"), failed + QStringLiteral("\r\n") + what,
                       MessageKind::Error, MessageButton::OK, detail);
        return false;
    }
    // The folder is the file's absolute directory in native separators, for example C:/data/w.cll
    // gives C:\data on Windows.
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    const QString text = failed + QStringLiteral("工作表文件没有改变。\r\n磁盘空间不足：") +
                         folder + QStringLiteral("\r\n请腾出空间后重试。");
    // True only when the user presses Retry.
    return ShowMessageBox(QStringLiteral("错误"), text, MessageKind::Error,
                          MessageButton::Retry | MessageButton::Cancel,
                          detail) == MessageResult::Retry;
}
