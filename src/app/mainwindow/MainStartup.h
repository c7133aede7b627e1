#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class MainDocumentArea;
class MainMenuCommands;
class MainStatusBar;
class MainToolBars;
class QMainWindow;
class Table;
class TformRecoveryProject;
struct MainWindowParts;

// The main window's start-up: the library tables it opens while it is built, and at its
// first showing the view switches, the recovery offer, the project named on the command
// line, the rotating tips and the tip of the day.
class MainStartup : public QObject
{
public:
    MainStartup(QMainWindow& frame, MainWindowParts& parts, MainStatusBar& statusBar,
                MainToolBars& toolBars, MainDocumentArea& area, MainMenuCommands& commands);

    // Throws StartupError, with a message for the user, when the library lacks a table the
    // program needs; run before the window is built.
    static void CheckLibrary();
    // Opens the tips and the sample tables; throws StartupError when one cannot be read.
    void openLibraryTables(std::unique_ptr<Table>& tblSysSample,
                           std::unique_ptr<Table>& tblUserSample);
    // The window's first showing.
    void FormShow();
    // The project named on a command line, or empty: the arguments joined by blanks when
    // they end in ".kpj".
    static QString ProjectArgument(const QStringList& arguments);

private:
    void applyCommandLine();
    TformRecoveryProject* offerRecovery();
    void showStartTip();

    QMainWindow& frame;
    MainWindowParts& parts;
    MainStatusBar& statusBar;
    MainToolBars& toolBars;
    MainDocumentArea& area;
    MainMenuCommands& commands;
};
