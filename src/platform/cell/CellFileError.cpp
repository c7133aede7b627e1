/*
 * Maps each CellFileError to a fixed message for the user in the program's language; None gives
 * the empty string.
 */
#include "platform/cell/CellFileError.h"

QString cellFileErrorText(CellFileError error)
{
    switch (error) {
    case CellFileError::None:
        return QString();
    case CellFileError::Unreadable:
        return QStringLiteral("无法读取工作表文件。");
    case CellFileError::NotCellFile:
        return QStringLiteral("文件不是工作表文件。");
    case CellFileError::NewerVersion:
        return QStringLiteral("工作表文件由更新版本的程序保存，不能打开。");
    case CellFileError::PasswordRequired:
        return QStringLiteral("工作表文件有密码保护，需要密码才能打开。");
    case CellFileError::WrongPassword:
        return QStringLiteral("工作表文件的密码不正确。");
    case CellFileError::Damaged:
        return QStringLiteral("工作表文件已损坏。");
    case CellFileError::WriteFailed:
        return QStringLiteral("无法保存工作表文件。");
    }
    // Reached only for a value outside the enumerators, which also gives no text.
    return QString();
}
