// Reads arbitrary bytes as an INI file, walks every section and key, then rewrites one key.
#include "platform/settings/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The folder is static, so it lasts across runs and every input overwrites the same file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.INI"));
    {
        // The inner scope closes the file, flushing its bytes before IniFile reads the path. An
        // input whose file cannot be opened is skipped.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    IniFile ini(path);
    for (const QString& section : ini.readSections()) {
        for (const QString& key : ini.readSection(section))
            ini.readInteger(section, key, 0);
        ini.readSectionValues(section);
    }
    // Writing after the reads also exercises rewriting a file whose content is arbitrary.
    ini.writeString(QStringLiteral("SysProperty"), QStringLiteral("LastProjectDir"),
                    QStringLiteral("/tmp"));
    return 0;
}
