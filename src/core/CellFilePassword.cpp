/*
 * Turns the enciphered password kept in the settings into plain text and hands it out only for
 * projects marked as protected. GetCellFilePassword checks the project's flags and, when one is
 * set, calls GetBuiltInCellPassword, which reads the setting and deciphers it with DecipherString.
 */
#include "core/CellFilePassword.h"

#include "core/ProjectFile.h"
#include "core/Settings.h"
#include "core/TVaskEncryption.h"

#include <stdexcept>

namespace {

constexpr char fixedKey[] = "Qv7#tLn9Xe2!Kd5w";
// Worksheet files and templates saved with this password open only with it.
constexpr TextSetting CellFilePasswordSetting{SettingKeys::SysProperty, "CellFilePassword",
                                              "6BEE130060B152D03A32010509"};

} // namespace

QByteArray DecipherString(const QByteArray& enciphered)
{
    TVaskEncryption cipher;
    cipher.SetInputString(enciphered);
    cipher.SetAction(TVaskEncryption::atDecryption);
    cipher.SetKeyString(fixedKey);
    cipher.Execute();
    return cipher.Output();
}

QString GetBuiltInCellPassword()
{
    const QString stored = Settings().read(CellFilePasswordSetting);
    try {
        // Latin-1 maps each character to one byte and back, which is the form the cipher reads and
        // writes.
        return QString::fromLatin1(DecipherString(stored.toLatin1()));
    } catch (const std::invalid_argument&) {
        // A damaged setting falls back to the built-in value.
        return QString::fromLatin1(DecipherString(CellFilePasswordSetting.fallback));
    }
}

QString GetCellFilePassword(const ProjectFile* project)
{
    if (!project)
        return {};
    // The system property is checked first, and letter case is ignored, so "Y" counts as well.
    if (project->GetSysProperty(QStringLiteral("HasPassword")).toLower() == QLatin1String("y") ||
        project->GetProperty(QStringLiteral("HasPassword")).toLower() == QLatin1String("y"))
        return GetBuiltInCellPassword();
    return {};
}
