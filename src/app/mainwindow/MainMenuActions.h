#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
struct MainWindowParts;

// The main window's actions (names, captions, shortcuts, hints and first states) and its
// menu bar and pop-up menus. What the actions run is wired by the helpers that own the
// commands.
class MainMenuActions
{
public:
    MainMenuActions(QMainWindow& frame, MainWindowParts& parts);

    void createActions();
    void createMenus();

    // The active document window's own menu stands in the menu bar after 文件(&F), in place
    // of the one shown before; null takes it away. A menu that is destroyed leaves the bar.
    void SetChildMenu(QMenu* menu);
    QMenu* ChildMenu() const { return childMenu; }

    // The project commands are available only while a project is open.
    void EnableProjectActions(bool enabled);
    void EnableProjectPassword();

private:
    QAction* makeAction(const char* name, const QString& text, const QKeySequence& shortcut = {});
    QAction* makeCheck(const char* name, const QString& text, bool checked);

    QMainWindow& frame;
    MainWindowParts& parts;
    QPointer<QMenu> childMenu;
};
