#pragma once

#include "core/MainWindowHost.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QWidget;
class WorksheetTarget;
struct MainWindowParts;

// The document window in front: the MDI area's active sub-window or, while the main window
// itself is not active (a dialog is up), the one that is active again after it; none while
// no sub-window shows. The main window's shared worksheet commands (print, preview, save,
// Excel export, undo, cut, paste, copy, zoom, the worksheet's font size), its cell tool bars
// and the document menu are enabled from that window whenever it or its commands change, and
// act on it alone: a preview offers its own read-only commands, a blanked sheet none.
class FrontWindow : public QObject
{
public:
    FrontWindow(MainWindowParts& parts, MainWindowHost& host);

    // Follows the MDI area and wires the shared buttons; once the area and the tool bars exist.
    void Connect();
    // The window in front, or null.
    QWidget* Window() const;
    // The worksheet window in front, or null (none, or an outside document).
    WorksheetTarget* Worksheet() const;
    // The shared commands, the cell tool bars and the document menu as the window in front
    // has them.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    // Listens to window, the one now in front, for changes of its commands.
    void follow(QWidget* window);
    // The window's own command behind a shared button, when it is enabled.
    void run(MainWindowHost::MainAction shared);

    MainWindowParts& parts;
    MainWindowHost& host;
    QPointer<QWidget> followed;
    QPointer<QWidget> followedSheet;
    QList<QMetaObject::Connection> followedSignals;
    bool updating = false;
    bool again = false;
};
