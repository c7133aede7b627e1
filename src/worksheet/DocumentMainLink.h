#pragma once

#include "core/MainWindowHost.h"

class DocumentWindowParts;
class QAction;
class TformDocument;

// A worksheet window's link to the main window: its edit-mode and tips switches reach the
// window, and the window's close updates the recent menus. The main window's shared commands
// follow the window in front by themselves. Nothing happens while there is no main window.
class DocumentMainLink
{
public:
    using MainAction = MainWindowHost::MainAction;

    DocumentMainLink(TformDocument& window, DocumentWindowParts& parts)
        : window(window), parts(parts)
    {
    }

    // The main window's parts; none while there is no main window.
    static QAction* Action(MainAction member);
    static bool Checked(MainAction member, bool fallback);

    // The main window's edit-mode and tips switches reach the window.
    void Follow();
    // The window has closed: the recent menus show it.
    void Closed();

private:
    TformDocument& window;
    DocumentWindowParts& parts;
};
