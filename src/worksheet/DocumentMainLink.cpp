#include "worksheet/DocumentMainLink.h"

#include "core/CenterController.h"
#include "core/TformMain.h"
#include "core/Utility.h"
#include "worksheet/TemplateTipsPane.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

QAction* DocumentMainLink::Action(MainAction member)
{
    return formMain ? formMain->*member : nullptr;
}

bool DocumentMainLink::Checked(MainAction member, bool fallback)
{
    QAction* action = Action(member);
    return action ? action->isChecked() : fallback;
}

void DocumentMainLink::EnableBar(MainBar member, bool enabled)
{
    if (formMain && formMain->*member)
        EnableToolBar(formMain->*member, enabled);
}

void DocumentMainLink::EnableAction(MainAction member, bool enabled)
{
    if (QAction* action = Action(member))
        action->setEnabled(enabled);
}

void DocumentMainLink::Follow()
{
    if (!formMain)
        return;
    TformDocument* w = &window;
    QObject::connect(formMain, &TformMain::editModeChanged, w, [w](bool full) {
        if (w->mode != 1)
            return;
        w->ShowFullEditItems(full);
        if (full)
            w->ShowHeadings();
        else
            w->HideHeadings();
    });
    QObject::connect(formMain, &TformMain::showTipsChanged, w, [w](bool show) {
        // The switch acts on the active window; the others keep their pane until reloaded.
        const QMdiSubWindow* active = formMain->mdiArea->activeSubWindow();
        if (!active || active->widget() != w)
            return;
        w->tipsPane->Show(show);
    });
}

void DocumentMainLink::BindActions()
{
    if (!formMain)
        return;
    // The shared buttons act on the last activated window only.
    for (TformDocument* other : formMain->findChildren<TformDocument*>())
        other->mainLink->UnbindActions();
    UnbindActions();
    const std::pair<MainAction, QAction*> pairs[] = {
        {&TformMain::ToolButtonPrintDoc, window.docPrintAction},
        {&TformMain::ToolButtonPreviewDoc, window.docPrintPreview},
        {&TformMain::ToolButtonSaveDoc, window.docSaveAction},
        {&TformMain::toolbtnExportExcel, window.docExportExcelAction},
        {&TformMain::toolbtnUndo, window.actionUndo},
        {&TformMain::toolbtnCut, window.actionCut},
        {&TformMain::toolbtnPaste, window.actionPaste},
        {&TformMain::toolbtnCopyText, window.actionCopyText},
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
    EnableAction(&TformMain::actionZoomIn, true);
    EnableAction(&TformMain::actionZoomOut, true);
    EnableBar(&TformMain::tlbDocAction, true);
    BindActions();
    if (formMain)
        formMain->SetChildMenu(window.mnuEdit);
    EnableAction(&TformMain::toolbtnExportExcel, true);
}

void DocumentMainLink::EnableCellBars(bool enabled)
{
    for (MainBar bar :
         {&TformMain::tlbCellFormat, &TformMain::tlbCellBorder, &TformMain::tlbCellInput}) {
        if (formMain && formMain->*bar)
            (formMain->*bar)->setEnabled(enabled);
    }
}

void DocumentMainLink::RefreshCellBars()
{
    for (MainBar bar :
         {&TformMain::tlbCellFormat, &TformMain::tlbCellBorder, &TformMain::tlbCellInput}) {
        if (formMain && formMain->*bar)
            EnableToolBar(formMain->*bar, (formMain->*bar)->isEnabled());
    }
}

void DocumentMainLink::Closed()
{
    if (formMain && formMain->ChildMenu() == window.mnuEdit)
        formMain->SetChildMenu(nullptr);
    UnbindActions();
    if (!formMain || !formMain->controller)
        return;
    formMain->LoadRecentMenus();
    if (formMain->controller->DocButtonCount() == 0) {
        for (MainBar bar :
             {&TformMain::tlbDocAction, &TformMain::tlbCellBorder, &TformMain::tlbCellFormat,
              &TformMain::tlbCellInput, &TformMain::tlbEdit})
            EnableBar(bar, false);
        for (MainAction action :
             {&TformMain::ToolButtonPrintDoc, &TformMain::ToolButtonPreviewDoc,
              &TformMain::ToolButtonSaveDoc, &TformMain::toolbtnUndo, &TformMain::toolbtnCut,
              &TformMain::toolbtnPaste, &TformMain::toolbtnCopyText, &TformMain::actionZoomIn,
              &TformMain::actionZoomOut})
            EnableAction(action, false);
    }
    EnableAction(&TformMain::toolbtnExportExcel, false);
    EnableAction(&TformMain::btnZoomIn, false);
    EnableAction(&TformMain::btnZoomOut, false);
}
