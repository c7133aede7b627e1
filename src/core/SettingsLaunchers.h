#pragma once

#include <QString>
#include <functional>

class QWidget;

// Commands of the settings menu whose dialogs live above the core (the worksheet editor's
// settings). The upper floor registers them at start-up; the main window enables an item
// only when its command is registered and runs it with itself as the dialogs' parent.
class SettingsLaunchers
{
public:
    using Launcher = std::function<void(QWidget* parent)>;

    // actionName is the object name of the main window's menu item.
    static void Register(const QString& actionName, Launcher launcher);
    // The registered command, or an empty function.
    static Launcher Find(const QString& actionName);
};
