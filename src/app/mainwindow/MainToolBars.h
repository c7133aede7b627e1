#pragma once

#include "core/ViewSettings.h"

#include <QString>

class QMainWindow;
class QToolBar;
struct MainWindowParts;

// The main window's tool bars with their boxes and drop-down buttons, and the 查看 switches
// that show or hide the bars, the status bar and the row of document buttons.
class MainToolBars
{
public:
    MainToolBars(QMainWindow& window, MainWindowParts& parts);

    void createToolBars();
    // Ties the 查看 items to their settings keys and to what they show.
    void bindViewSettings();
    // Sets the switches and what they show from the settings file.
    void applyViewSettings() const { viewSettings.apply(); }
    void saveViewSettings() const { viewSettings.saveAtExit(); }
    // A bar the user closed by its own handle unchecks its 查看 item.
    void syncViewChecks();

private:
    QToolBar* makeToolBar(const char* name, const QString& title);

    QMainWindow& window;
    MainWindowParts& parts;
    ViewSettings viewSettings;
};
