/*
 * Chooses the password worksheet files are opened with: the CellFilePassword value from the
 * settings file's system-property section when the project's system or user property HasPassword
 * is "y" in any case, otherwise empty.
 */
#include "navigator/WorksheetPasswords.h"

#include "core/ProjectFile.h"
#include "core/Settings.h"

QString WorksheetPasswords::BuiltIn()
{
    const Settings settings;
    return settings.ini().readString(QString::fromUtf8(SettingKeys::SysProperty),
                                     QStringLiteral("CellFilePassword"));
}

QString WorksheetPasswords::ForProject(const ProjectFile& project)
{
    const auto asks = [](const QString& value) { return value.toLower() == QLatin1String("y"); };
    if (asks(project.GetSysProperty(QStringLiteral("HasPassword"))) ||
        asks(project.GetProperty(QStringLiteral("HasPassword"))))
        return BuiltIn();
    return {};
}
