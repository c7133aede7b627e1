#pragma once

#include "core/MainWindowHost.h"

#include <QList>
#include <QMetaObject>

class DocumentWindowParts;
class QAction;
class QToolBar;
class TformDocument;

// A worksheet window's link to the main window: the main window's shared buttons act on
// the last activated worksheet window, its tool bars and zoom buttons follow the window,
// and its edit-mode and tips switches reach the window. Nothing happens while there is no
// main window.
class DocumentMainLink
{
public:
    using MainAction = MainWindowHost::MainAction;
    using MainBar = MainWindowHost::MainToolBar;

    DocumentMainLink(TformDocument& window, DocumentWindowParts& parts)
        : window(window), parts(parts)
    {
    }

    // The main window's parts; none while there is no main window.
    static QAction* Action(MainAction member);
    static bool Checked(MainAction member, bool fallback);
    static void EnableBar(MainBar member, bool enabled);
    static void EnableAction(MainAction member, bool enabled);

    // The main window's edit-mode and tips switches reach the window.
    void Follow();
    // The shared buttons run the window's own actions and show whether they are enabled.
    void BindActions();
    void UnbindActions();
    // The main window shows the window active: its zoom, document and export buttons,
    // and the window's edit menu.
    void ShowActive();
    // The cell tool bars are enabled for a cell that may be edited, and disabled otherwise.
    void EnableCellBars(bool enabled);
    void RefreshCellBars();
    // The window has closed: its menu and buttons go; with the last worksheet window the
    // document tool bars are disabled.
    void Closed();

private:
    TformDocument& window;
    DocumentWindowParts& parts;
    QList<QMetaObject::Connection> bindings;
};
