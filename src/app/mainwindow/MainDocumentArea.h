#pragma once

#include <QObject>

class CenterController;
class MainWindowHost;
class ProjectNavigator;
class QMainWindow;
class QWidget;
struct MainWindowParts;

// The main window's document area: the MDI area with its window commands, the row of
// document buttons below it with the menu opened on a button, and the dock panel of the
// navigation window on the left.
class MainDocumentArea : public QObject
{
public:
    MainDocumentArea(QMainWindow& frame, MainWindowParts& parts, MainWindowHost& host);

    void createPanels();

    // The navigation window; its status reports go to the status bar.
    void SetContent(ProjectNavigator* navigator);
    // Shows the left panel at 30 % of the width (with window, docked into it) or hides it.
    void ShowNavigator(bool show, QWidget* window = nullptr);
    void ShowContentActionExecute();

    // Document button pop-up, on the button at the menu's "Tag".
    void openedDocsPopupPopup();
    void menuDocSaveClick();
    void menuDocCloseClick();
    void mnuSaveAllDocClick();
    void mnuCloseAllDocClick();
    void mnuDocSaveOtherClick();
    void mnuDocCloseOtherClick();
    void mnuCascade1Click();

private:
    void connectActions();
    CenterController* controller() const;

    QMainWindow& frame;
    MainWindowParts& parts;
    MainWindowHost& host;
};
