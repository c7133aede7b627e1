#include "platform/paths/FileIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>

FileIdentity FileIdentity::Of(const QString& path)
{
    FileIdentity id;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return id;
    struct stat st = {};
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return id;
    id.size = qint64(st.st_size);
    id.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.hash = QString::fromLatin1(hash.result().toHex());
    return id;
}

FileIdentity FileIdentity::FromText(const QString& text)
{
    FileIdentity id;
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts[2].size() != 64)
        return id;
    bool sizeOk = false;
    bool timeOk = false;
    const qint64 size = parts[0].toLongLong(&sizeOk);
    const qint64 mtime = parts[1].toLongLong(&timeOk);
    if (!sizeOk || !timeOk || size < 0)
        return id;
    id.size = size;
    id.mtime = mtime;
    id.hash = parts[2].toLower();
    return id;
}

QString FileIdentity::ToText() const
{
    if (!IsValid())
        return {};
    return QString::number(size) + QLatin1Char(':') + QString::number(mtime) + QLatin1Char(':') +
           hash;
}
