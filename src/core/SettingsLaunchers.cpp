/*
 * Keeps launchers in a function-local static table, so registering works from any start-up code;
 * registering a name again replaces it.
 */
#include "core/SettingsLaunchers.h"

#include <QHash>

namespace {

QHash<QString, SettingsLaunchers::Launcher>& launchers()
{
    static QHash<QString, SettingsLaunchers::Launcher> registered;
    return registered;
}

} // namespace

void SettingsLaunchers::Register(const QString& actionName, Launcher launcher)
{
    launchers().insert(actionName, std::move(launcher));
}

SettingsLaunchers::Launcher SettingsLaunchers::Find(const QString& actionName)
{
    return launchers().value(actionName);
}
