#pragma once

class QWidget;

// The settings commands of the worksheet editor that the main window's settings menu runs:
// registered once at start-up, before the main window is made.
class WorksheetSettingsCommands
{
public:
    static void Register();

    // The commands; parent is the main window.
    static void mnuAutoEvaluateSetupClick(QWidget* parent);
    static void mnuAutoFillNumClick(QWidget* parent);
};
