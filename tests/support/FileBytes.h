#pragma once

#include "platform/text/Gb18030.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// A file's bytes, read or written whole; text as the GBK bytes older files hold.

// Empty when the file cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the folder when it is missing.
inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray gbk(const QString& text)
{
    const std::string bytes = Gb18030::fromUtf8(text.toStdString());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}
