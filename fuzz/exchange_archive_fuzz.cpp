// Reads the input as an exported worksheet and as an exported template: entries found,
// sizes checked, the property parsed and the worksheet bytes tried with both passwords.
#include "navigator/ExchangeArchive.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("exchange_archive_fuzz_" + std::to_string(getpid()) + ".kwt"))
                                 .string();
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const QString path = QString::fromStdString(file);
    for (const bool worksheet : {true, false}) {
        ExchangeContent content;
        QString reason;
        const QString mask = worksheet ? QStringLiteral("*.cll") : QStringLiteral("cell");
        if (ExchangeArchive::Read(path, mask, content, reason, worksheet, worksheet))
            (void)ExchangeArchive::MakeReadable(content.cell, QString(), reason);
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}
