#include "worksheet/DocumentMainLink.h"

#include "core/CenterController.h"
#include "core/MainWindowSignals.h"
#include "core/Utility.h"
#include "worksheet/DocumentWindowParts.h"
#include "worksheet/TemplateTipsPane.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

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

void DocumentMainLink::EnableBar(MainBar member, bool enabled)
{
    if (QToolBar* bar = linkHost().ToolBar(member))
        EnableToolBar(bar, enabled);
}

void DocumentMainLink::EnableAction(MainAction member, bool enabled)
{
    if (QAction* action = Action(member))
        action->setEnabled(enabled);
}

void DocumentMainLink::Follow()
{
    MainWindowSignals* switches = linkHost().Signals();
    if (!switches)
        return;
    TformDocument* w = &window;
    DocumentWindowParts* p = &parts;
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
        // The switch acts on the active window; the others keep their pane until reloaded.
        QMdiArea* area = linkHost().MdiArea();
        const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
        if (!active || active->widget() != w)
            return;
        p->TipsPane().Show(show);
    });
}

void DocumentMainLink::BindActions()
{
    QWidget* main = linkHost().MainWidget();
    if (!main)
        return;
    // The shared buttons act on the last activated window only.
    for (TformDocument* other : main->findChildren<TformDocument*>())
        other->UnbindMainActions();
    UnbindActions();
    const std::pair<MainAction, QAction*> pairs[] = {
        {MainAction::PrintDoc, window.docPrintAction},
        {MainAction::PreviewDoc, window.docPrintPreview},
        {MainAction::SaveDoc, window.docSaveAction},
        {MainAction::ExportExcel, window.docExportExcelAction},
        {MainAction::Undo, window.actionUndo},
        {MainAction::Cut, window.actionCut},
        {MainAction::Paste, window.actionPaste},
        {MainAction::CopyText, window.actionCopyText},
    };
    for (const auto& pair : pairs) {
        QAction* own = pair.second;
        QAction* shared = Action(pair.first);
        if (!shared)
            continue;
        shared->setEnabled(own->isEnabled());
        bindings << QObject::connect(shared, &QAction::triggered, own, [own] { own->trigger(); });
        bindings << QObject::connect(own, &QAction::changed, shared,
                                     [shared, own] { shared->setEnabled(own->isEnabled()); });
    }
}

void DocumentMainLink::UnbindActions()
{
    for (const QMetaObject::Connection& connection : std::as_const(bindings))
        QObject::disconnect(connection);
    bindings.clear();
}

void DocumentMainLink::ShowActive()
{
    EnableAction(MainAction::ZoomIn, true);
    EnableAction(MainAction::ZoomOut, true);
    EnableBar(MainBar::DocAction, true);
    BindActions();
    linkHost().SetDocumentMenu(window.mnuEdit);
    EnableAction(MainAction::ExportExcel, true);
}

void DocumentMainLink::EnableCellBars(bool enabled)
{
    for (MainBar member : {MainBar::CellFormat, MainBar::CellBorder, MainBar::CellInput}) {
        if (QToolBar* bar = linkHost().ToolBar(member))
            bar->setEnabled(enabled);
    }
}

void DocumentMainLink::RefreshCellBars()
{
    for (MainBar member : {MainBar::CellFormat, MainBar::CellBorder, MainBar::CellInput}) {
        if (QToolBar* bar = linkHost().ToolBar(member))
            EnableToolBar(bar, bar->isEnabled());
    }
}

void DocumentMainLink::Closed()
{
    MainWindowHost& host = linkHost();
    if (host.DocumentMenu() && host.DocumentMenu() == window.mnuEdit)
        host.SetDocumentMenu(nullptr);
    UnbindActions();
    CenterController* controller = host.Controller();
    if (!controller)
        return;
    host.LoadRecentMenus();
    if (controller->DocButtonCount() == 0) {
        for (MainBar bar : {MainBar::DocAction, MainBar::CellBorder, MainBar::CellFormat,
                            MainBar::CellInput, MainBar::Edit})
            EnableBar(bar, false);
        for (MainAction action : {MainAction::PrintDoc, MainAction::PreviewDoc, MainAction::SaveDoc,
                                  MainAction::Undo, MainAction::Cut, MainAction::Paste,
                                  MainAction::CopyText, MainAction::ZoomIn, MainAction::ZoomOut})
            EnableAction(action, false);
    }
    EnableAction(MainAction::ExportExcel, false);
    EnableAction(MainAction::ToolZoomIn, false);
    EnableAction(MainAction::ToolZoomOut, false);
}
