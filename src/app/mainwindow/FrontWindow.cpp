/*
 * Tracks which MDI sub-window is in front and copies its state onto the main window's shared
 * actions, cell tool bars and document menu. Connect hooks the area's activation signal and the
 * shared buttons. Update then runs apply, which switches to the new front window through follow
 * and enables everything from it. follow keeps connections to that window's destruction, command
 * changes and own actions, and an event filter on its cell, so each of these calls Update again.
 * Shared buttons do nothing by themselves: run forwards them to the front worksheet's own action.
 */
#include "app/mainwindow/FrontWindow.h"

#include "app/mainwindow/MainWindowParts.h"
#include "core/TformWithButton.h"
#include "core/Utility.h"
#include "core/WorksheetTarget.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QToolBar>
#include <utility>

namespace {

using Shared = MainWindowHost::MainAction;

// The shared buttons that run a command of the window's own.
constexpr Shared ownCommands[] = {Shared::PrintDoc,    Shared::PreviewDoc, Shared::SaveDoc,
                                  Shared::ExportExcel, Shared::Undo,       Shared::Cut,
                                  Shared::Paste,       Shared::CopyText};

} // namespace

FrontWindow::FrontWindow(MainWindowParts& parts, MainWindowHost& host) : parts(parts), host(host) {}

void FrontWindow::Connect()
{
    connect(parts.mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
        // A frame hidden or shown without activation changes what is in front, too.
        if (frame)
            frame->installEventFilter(this);
        Update();
    });
    // Each shared button goes through run, so it acts only on the window in front. Actions the
    // host does not have are skipped.
    for (Shared shared : ownCommands) {
        if (QAction* action = host.Action(shared))
            connect(action, &QAction::triggered, this, [this, shared] { run(shared); });
    }
    Update();
}

QWidget* FrontWindow::Window() const
{
    QMdiSubWindow* frame = parts.mdiArea ? parts.mdiArea->currentSubWindow() : nullptr;
    // A current frame that is not visible counts as no window, so hiding the last frame disables
    // every shared command.
    return frame && frame->isVisibleTo(parts.mdiArea) ? frame->widget() : nullptr;
}

WorksheetTarget* FrontWindow::Worksheet() const
{
    // Gives null for a window that is not a WorksheetTarget.
    return dynamic_cast<WorksheetTarget*>(Window());
}

void FrontWindow::Update()
{
    // Enabling and disabling may move the focus and with it the active sub-window: that
    // change is applied after this one.
    if (updating) {
        again = true;
        return;
    }
    // Resets updating to false when the method returns.
    const QScopedValueRollback guard(updating, true);
    for (int round = 0; round < 3; ++round) {
        again = false;
        apply();
        if (!again)
            break;
    }
}

void FrontWindow::apply()
{
    if (QWidget* window = Window(); window != followed)
        follow(window);
    WorksheetTarget* sheet = Worksheet();
    // For a blank sheet or a window that is not a worksheet, every shared command, zoom and cell
    // tool is disabled.
    const bool takes = sheet && !sheet->SheetBlank();
    for (Shared shared : ownCommands) {
        // A shared action copies the enabled state of the sheet's own action. Where the sheet has
        // no such action, the shared one is disabled.
        const QAction* own = takes ? sheet->OwnAction(shared) : nullptr;
        if (QAction* action = host.Action(shared))
            action->setEnabled(own && own->isEnabled());
    }
    for (Shared zoom : {Shared::ZoomIn, Shared::ZoomOut}) {
        if (QAction* action = host.Action(zoom))
            action->setEnabled(takes);
    }
    for (Shared fontSize : {Shared::ToolZoomIn, Shared::ToolZoomOut}) {
        if (QAction* action = host.Action(fontSize))
            action->setEnabled(takes && sheet->TargetMode() == 1);
    }
    const bool cellTools = takes && sheet->CellToolsEnabled();
    for (QToolBar* bar : {parts.tlbCellFormat, parts.tlbCellBorder, parts.tlbCellInput}) {
        if (!bar)
            continue;
        bar->setEnabled(cellTools);
        EnableToolBar(bar, cellTools);
    }
    // When the front window is not a worksheet, null clears the document menu.
    host.SetDocumentMenu(sheet ? sheet->OwnMenu() : nullptr);
}

void FrontWindow::follow(QWidget* window)
{
    // The old connections and the old cell's filter are dropped first, so a window that has left
    // the front no longer triggers updates.
    for (const QMetaObject::Connection& connection : std::as_const(followedSignals))
        disconnect(connection);
    followedSignals.clear();
    if (followedSheet)
        followedSheet->removeEventFilter(this);
    followedSheet = nullptr;
    followed = window;
    if (!window)
        return;
    // Whatever takes the window away lets the next one come forward.
    followedSignals << connect(window, &QObject::destroyed, this, &FrontWindow::Update,
                               Qt::QueuedConnection);
    if (auto* document = qobject_cast<TformWithButton*>(window))
        followedSignals << connect(document, &TformWithButton::commandsChanged, this,
                                   &FrontWindow::Update);
    WorksheetTarget* sheet = dynamic_cast<WorksheetTarget*>(window);
    if (!sheet)
        return;
    for (Shared shared : ownCommands) {
        if (QAction* own = sheet->OwnAction(shared))
            followedSignals << connect(own, &QAction::changed, this, &FrontWindow::Update);
    }
    TCell* cell = sheet->TargetCell();
    // For a worksheet without a cell, its own actions are still followed, but no show or hide
    // events are watched and no font is shown.
    if (!cell)
        return;
    // The sheet blanked or shown again.
    followedSheet = cell;
    cell->installEventFilter(this);
    // The format bars show the current cell of the window now in front.
    const int col = cell->GetCurrentCol();
    const int row = cell->GetCurrentRow();
    // A negative column or row means there is no current cell, so the format bars are left as they
    // are.
    if (col >= 0 && row >= 0)
        host.ShowCellFont(*cell->document(), col, row, cell->document()->GetCurSheet());
}

bool FrontWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Showing or hiding the followed cell, or any sub-window frame filtered in Connect, reruns
    // Update. The event is always passed on, never consumed.
    if ((type == QEvent::Show || type == QEvent::Hide) &&
        (watched == followedSheet.data() || qobject_cast<QMdiSubWindow*>(watched)))
        Update();
    return QObject::eventFilter(watched, event);
}

void FrontWindow::run(Shared shared)
{
    WorksheetTarget* sheet = Worksheet();
    // run checks the same conditions apply uses, so a trigger that arrives for a blank sheet, or
    // for a disabled own action, does nothing.
    if (!sheet || sheet->SheetBlank())
        return;
    if (QAction* own = sheet->OwnAction(shared); own && own->isEnabled())
        own->trigger();
}
