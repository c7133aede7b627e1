/*
 * Links a worksheet window to the current main window host. Action and Checked read the host's
 * shared actions and fall back when there are none, Follow subscribes the window to the host's
 * edit-mode and tips switches, and Closed reloads the recent menus. Every call looks up the host
 * through linkHost at that moment.
 */
#include "worksheet/DocumentMainLink.h"

#include "core/MainWindowSignals.h"
#include "worksheet/DocumentWindowParts.h"
#include "worksheet/TemplateTipsPane.h"
#include "worksheet/TformDocument.h"

#include <QAction>

namespace {

MainWindowHost& linkHost()
{
    return MainWindowHost::current();
}

} // namespace

QAction* DocumentMainLink::Action(MainAction member)
{
    return linkHost().Action(member);
}

bool DocumentMainLink::Checked(MainAction member, bool fallback)
{
    QAction* action = Action(member);
    return action ? action->isChecked() : fallback;
}

void DocumentMainLink::Follow()
{
    MainWindowSignals* switches = linkHost().Signals();
    if (!switches)
        return;
    TformDocument* w = &window;
    DocumentWindowParts* p = &parts;
    // Only a window in mode 1 follows the edit-mode switch: full editing shows the full-edit menu
    // items and the headings, and anything else hides both. Passing w as the context object ends
    // the connection when the window is destroyed.
    QObject::connect(switches, &MainWindowSignals::editModeChanged, w, [w, p](bool full) {
        if (w->GetMode() != 1)
            return;
        p->ShowFullEditItems(full);
        if (full)
            w->ShowHeadings();
        else
            w->HideHeadings();
    });
    QObject::connect(switches, &MainWindowSignals::showTipsChanged, w, [w, p](bool show) {
        // The switch acts on the window in front; the others keep their pane until reloaded.
        if (linkHost().ActiveDocumentWindow() == w)
            p->TipsPane().Show(show);
    });
}

void DocumentMainLink::Closed()
{
    // The recent menus are reloaded only while the host has a controller.
    if (linkHost().Controller())
        linkHost().LoadRecentMenus();
}
