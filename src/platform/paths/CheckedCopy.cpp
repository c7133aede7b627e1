/*
 * Reads the source whole into memory and hands its bytes to a WholeFileWriter for the target. A
 * read failure is kept in readError and readReason, and once one has happened, Write and Commit
 * both refuse with that errno. Otherwise Error and Reason report the writer's own failure.
 */
#include "platform/paths/CheckedCopy.h"

#include "platform/paths/FileReplace.h"

#include <QFile>
#include <cerrno>

CheckedCopy::CheckedCopy(const QString& source, const QString& target, WholeFileBatch* batch)
    : source(source), writer(target, batch)
{
}

bool CheckedCopy::Write()
{
    if (readError != 0) {
        errno = readError;
        return false;
    }
    QFile file(source);
    // errno is cleared before each step, so a Qt failure that sets no errno leaves zero, which
    // Fail turns into EIO with Qt's text.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return Fail(errno, file.errorString());
    errno = 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Fail(errno, file.errorString());
    return writer.Write(bytes);
}

bool CheckedCopy::Commit()
{
    if (readError != 0) {
        errno = readError;
        return false;
    }
    return writer.Commit();
}

bool CheckedCopy::Run()
{
    // Commit runs only after Write succeeded.
    return Write() && Commit();
}

int CheckedCopy::Error() const
{
    return readError != 0 ? readError : writer.Error();
}

QString CheckedCopy::Reason() const
{
    return readError != 0 ? readReason : writer.Reason();
}

bool CheckedCopy::NoSpace() const
{
    return FileReplace::NoSpace(Error());
}

bool CheckedCopy::Fail(int number, const QString& text)
{
    // For example, an open failing with ENOENT keeps ENOENT and the system's text; with errno
    // still 0, the error becomes EIO and the reason is file.errorString().
    readError = number != 0 ? number : EIO;
    readReason = number != 0 ? qt_error_string(number) : text;
    errno = readError;
    return false;
}
