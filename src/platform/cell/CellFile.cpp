#include "platform/cell/CellFile.h"

#include "platform/cell/CellBook.h"

CellFileError CellFile::read(const QByteArray&, const QString&, CellBook&, bool* protectedOut)
{
    if (protectedOut)
        *protectedOut = false;
    return CellFileError::Damaged;
}

QByteArray CellFile::write(const CellBook&, const QString&)
{
    return QByteArray();
}

CellFileError CellFile::readFile(const QString&, const QString&, CellBook&, bool* protectedOut)
{
    if (protectedOut)
        *protectedOut = false;
    return CellFileError::Unreadable;
}

CellFileError CellFile::writeFile(const QString&, const CellBook&, const QString&)
{
    return CellFileError::WriteFailed;
}
