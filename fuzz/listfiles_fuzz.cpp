// Reads arbitrary bytes as a drop-down list file (".dpd") and as a property file (".prp"),
// then writes what was read back into a second file and reads it again.
#include "core/DropDownListFile.h"
#include "core/PropertyExchangeFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.dpd"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    QString error;
    const QString copy = dir.filePath(QStringLiteral("copy.dpd"));
    QFile::remove(copy);
    if (const auto lists = DropDownListFile::Read(path, error)) {
        if (!DropDownListFile::Write(copy, *lists, error))
            std::abort();
        const auto again = DropDownListFile::Read(copy, error);
        if (!again || *again != *lists)
            std::abort();
    }
    const QString prp = dir.filePath(QStringLiteral("copy.prp"));
    QFile::remove(prp);
    if (const auto exchange = PropertyExchangeFile::Read(path, error)) {
        if (!PropertyExchangeFile::Write(prp, *exchange, error))
            std::abort();
        const auto again = PropertyExchangeFile::Read(prp, error);
        if (!again || again->definitions.size() != exchange->definitions.size() ||
            again->properties.size() != exchange->properties.size())
            std::abort();
    }
    return 0;
}
