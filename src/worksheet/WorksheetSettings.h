#pragma once

// The worksheet editor's commands of the main window's settings menu.
class WorksheetSettings
{
public:
    // Registers them with the main window's settings menu; run before the main window is
    // made.
    static void RegisterSettingsLaunchers();
};
