/*
 * Builds the main window's actions and menus into the shared MainWindowParts record, so other
 * helpers can later connect and enable them through its fields. createActions must run before
 * createMenus, because the menus only place actions already stored in parts. It must also run
 * before EnableProjectActions, which touches seven of those fields. Each action is parented to the
 * frame, named after its field, and starts with a fixed checked or enabled state. SetChildMenu
 * then keeps at most one extra menu in the bar, tracked through a guarded pointer so that a
 * destroyed menu reads as null.
 */
#include "app/mainwindow/MainMenuActions.h"

#include "app/mainwindow/MainWindowParts.h"
#include "core/InterfaceFont.h"
#include "core/MessageBox.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

// Holds references only, so both the frame and the parts record must outlive this object.
MainMenuActions::MainMenuActions(QMainWindow& frame, MainWindowParts& parts)
    : frame(frame), parts(parts)
{
}

// Every action is owned by the frame and lives as long as the window. Its object name is the given
// field name, which other code uses to find it (MainMenuCommands looks up the settings launchers
// by it). A default key sequence is empty, so actions made without a shortcut never get one set.
QAction* MainMenuActions::makeAction(const char* name, const QString& text,
                                     const QKeySequence& shortcut)
{
    auto* action = new QAction(text, &frame);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// Works like makeAction without a shortcut, then makes the action checkable with the given first
// state. Any shortcut is set by the caller afterwards, as for actShowInformation (F2) and
// actShowTips (F3).
QAction* MainMenuActions::makeCheck(const char* name, const QString& text, bool checked)
{
    QAction* action = makeAction(name, text);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// Fills every action field of parts and ends by disabling the project commands, since no project
// is open yet.
void MainMenuActions::createActions()
{
    // Fetched once and reused for every standard icon below, so the icons come from the frame's
    // current style rather than from image files.
    QStyle* look = frame.style();
    parts.FileNewAction = makeAction("FileNewAction", QStringLiteral("新建工程(&N)..."),
                                     QKeySequence(Qt::CTRL | Qt::Key_N));
    parts.FileNewAction->setIcon(look->standardIcon(QStyle::SP_FileIcon));
    parts.FileNewAction->setToolTip(QStringLiteral("新建工程"));
    parts.FileOpenAction = makeAction("FileOpenAction", QStringLiteral("打开工程(&O)..."),
                                      QKeySequence(Qt::CTRL | Qt::Key_O));
    parts.FileOpenAction->setIcon(look->standardIcon(QStyle::SP_DialogOpenButton));
    parts.FileOpenAction->setToolTip(QStringLiteral("打开工程"));
    parts.FileCloseAction = makeAction("FileCloseAction", QStringLiteral("关闭工程(&C)"),
                                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4));
    parts.FileCloseAction->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
    parts.FileCloseAction->setToolTip(QStringLiteral("关闭工程"));
    parts.FileSaveAction = makeAction("FileSaveAction", QStringLiteral("保存工程(&S)"),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    parts.FileSaveAction->setIcon(look->standardIcon(QStyle::SP_DialogSaveButton));
    parts.FileSaveAction->setToolTip(QStringLiteral("保存工程"));
    // No shortcut, icon or tooltip; it is enabled and disabled only together with the other
    // project commands in EnableProjectActions.
    parts.FileSaveAsAction = makeAction("FileSaveAsAction", QStringLiteral("工程另存为...(&A)"));
    // Import from another project is the navigator's command.
    parts.actionFileImport =
        makeAction("actionFileImport", QStringLiteral("从其他工程导入工作表...(&I)"));
    parts.FileExitAction = makeAction("FileExitAction", QStringLiteral("退出(&X)"),
                                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    parts.FileExitAction->setIcon(look->standardIcon(QStyle::SP_TitleBarCloseButton));
    parts.FileExitAction->setToolTip(QStringLiteral("退出"));

    // The six toolbar toggles below start checked, matching toolbars that start visible only if
    // whoever builds them keeps the same default.
    parts.mnuViewProjectAction =
        makeCheck("mnuViewProjectAction", QStringLiteral("工程操作"), true);
    parts.mnuViewDocAction = makeCheck("mnuViewDocAction", QStringLiteral("文档打印"), true);
    parts.mnuViewEdit = makeCheck("mnuViewEdit", QStringLiteral("编辑"), true);
    parts.mnuViewCellFormat = makeCheck("mnuViewCellFormat", QStringLiteral("单元格格式"), true);
    parts.mnuViewCellContent = makeCheck("mnuViewCellContent", QStringLiteral("单元格内容"), true);
    parts.mnuViewCellBorder = makeCheck("mnuViewCellBorder", QStringLiteral("画线抹线"), true);
    parts.mnuViewStatusBar = makeCheck("mnuViewStatusBar", QStringLiteral("状态栏"), true);
    // The only view toggle that starts unchecked; MainMenuCommands::projectOpened checks it when
    // it shows the navigator panel.
    parts.ShowContentAction = makeCheck("ShowContentAction", QStringLiteral("导航栏"), false);
    parts.mnuViewOpenedDocsList =
        makeCheck("mnuViewOpenedDocsList", QStringLiteral("打开的工作表"), true);
    parts.mnuAutoPreviewTemplate =
        makeCheck("mnuAutoPreviewTemplate", QStringLiteral("自动预览模板表"), true);
    parts.mnuAutoPreviewDoc =
        makeCheck("mnuAutoPreviewDoc", QStringLiteral("自动预览工作表"), true);
    // Starts unchecked; MainMenuCommands copies this check into its showDeletedDocs flag only when
    // the item is clicked, not at start.
    parts.mnuShowTrashDoc =
        makeCheck("mnuShowTrashDoc", QStringLiteral("显示回收站中的工作表(&T)"), false);
    parts.OfficeXPStyleAction =
        makeCheck("OfficeXPStyleAction", QStringLiteral("&OfficeXP风格"), true);
    // F2 toggles this check. The action is handed to RegisterShowInformationAction only after its
    // shortcut and tooltip are set.
    parts.actShowInformation =
        makeCheck("actShowInformation", QStringLiteral("显示提示信息对话框(&I)"), true);
    parts.actShowInformation->setShortcut(QKeySequence(Qt::Key_F2));
    parts.actShowInformation->setToolTip(QStringLiteral("是否显示提示信息对话框"));
    RegisterShowInformationAction(parts.actShowInformation);
    // F3 toggles this check; unlike actShowInformation it is not registered anywhere in this file.
    parts.actShowTips = makeCheck("actShowTips", QStringLiteral("显示工作表提示"), true);
    parts.actShowTips->setShortcut(QKeySequence(Qt::Key_F3));
    parts.actShowTips->setToolTip(QStringLiteral("显示工作表提示"));
    // Ctrl with the main keyboard's "+" (the "=" key) and "-".
    parts.actionZoomIn =
        makeAction("actionZoomIn", QStringLiteral("放大"), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    parts.actionZoomOut =
        makeAction("actionZoomOut", QStringLiteral("缩小"), QKeySequence(Qt::CTRL | Qt::Key_Minus));

    // Disabled at the end of createActions with the other project commands. EnableProjectPassword
    // can re-enable this single item without the rest.
    parts.mnuProjectPassword = makeAction("mnuProjectPassword", QStringLiteral("设置工程密码(&P)"));
    // Follows the open projects like the password item but is never parts.shown.
    parts.mnuProjectVariant = makeAction("mnuProjectVariant", QString());
    parts.mnuProjectVariant->setVisible(false);
    // The worksheet editor's settings dialogs bind their own commands to the items below.
    parts.ProjectPropertyAction = makeAction("ProjectPropertyAction", QStringLiteral("工程属性"));
    // No QActionGroup is created for the two edit modes in this file. They start with limited on
    // and full off.
    parts.mnuLimitedEdit = makeCheck("mnuLimitedEdit", QStringLiteral("限制编辑"), true);
    parts.mnuFullEdit = makeCheck("mnuFullEdit", QStringLiteral("完全编辑"), false);
    parts.mnuSetUnitName = makeAction("mnuSetUnitName", QStringLiteral("自定义下拉列表(&U)..."));
    // The four settings items that MainMenuCommands looks up by object name in SettingsLaunchers
    // (auto evaluate, frequent words, cell references, auto fill) are enabled there only when a
    // launcher exists. Their names here must therefore match the launcher keys.
    parts.mnuAutoEvaluateSetup =
        makeAction("mnuAutoEvaluateSetup", QStringLiteral("自动评估设置(&V)..."));
    parts.mnuFrequentWodsSetup =
        makeAction("mnuFrequentWodsSetup", QStringLiteral("常用词语设置(&W)..."));
    parts.mnuAutoSaveSetup = makeAction("mnuAutoSaveSetup", QStringLiteral("自动保存(&S)..."));
    parts.mnuCellRefFields =
        makeAction("mnuCellRefFields", QStringLiteral("工作表参照内容(&R)..."));
    parts.mnuAutoFillNum = makeAction("mnuAutoFillNum", QStringLiteral("自动填写数字格式设置(&F)"));
    parts.mnuOption = makeAction("mnuOption", QStringLiteral("默认工程路径(&O)..."));
    parts.mnuGlobalPrintSetup =
        makeAction("mnuGlobalPrintSetup", QStringLiteral("全局打印设置...(&P)"));

    parts.mnuTile1 = makeAction("mnuTile1", QStringLiteral("平铺(&T)"));
    parts.mnuCascade1 = makeAction("mnuCascade1", QStringLiteral("层叠(&C)"));
    parts.mnuLiveUpdate = makeAction("mnuLiveUpdate", QStringLiteral("检查更新(&U)"));
    parts.mnuOpenHelp =
        makeAction("mnuOpenHelp", QStringLiteral("打开帮助文件(&H)"), QKeySequence(Qt::Key_F1));
    // ApplicationShortcut lets F1 fire from any window of the application, not only while the main
    // window has focus.
    parts.mnuOpenHelp->setShortcutContext(Qt::ApplicationShortcut);
    // The item is not in the menu; its shortcut works from the window.
    frame.addAction(parts.mnuOpenHelp);
    parts.About1 = makeAction("About1", QStringLiteral("关于...(&A)"));

    // The six commands of the opened-documents button menu; MainDocumentArea declares one click
    // handler for each of them.
    parts.menuDocSave = makeAction("menuDocSave", QStringLiteral("保存(&S)"));
    parts.menuDocClose = makeAction("menuDocClose", QStringLiteral("关闭(&C)"));
    parts.mnuSaveAllDoc = makeAction("mnuSaveAllDoc", QStringLiteral("保存所有工作表(&A)"));
    parts.mnuCloseAllDoc = makeAction("mnuCloseAllDoc", QStringLiteral("关闭所有工作表(&L)"));
    parts.mnuDocSaveOther = makeAction("mnuDocSaveOther", QStringLiteral("保存其他工作表(&V)"));
    parts.mnuDocCloseOther = makeAction("mnuDocCloseOther", QStringLiteral("关闭其他工作表(&O)"));

    // The tip navigation items are created here but are not placed in any menu built by
    // createMenus.
    parts.mnuPauseTips = makeAction("mnuPauseTips", QStringLiteral("暂停(&S)"));
    parts.mnuNextTip = makeAction("mnuNextTip", QStringLiteral("下一条(&N)"));
    parts.mnuPreviousTip = makeAction("mnuPreviousTip", QStringLiteral("上一条(&P)"));
    parts.mnuViewDetailTip = makeAction("mnuViewDetailTip", QStringLiteral("查看明细(&D)..."));

    // The worksheet window binds and enables these while it is active.
    parts.ToolButtonPrintDoc = makeAction("ToolButtonPrintDoc", QStringLiteral("打印当前文档"));
    parts.ToolButtonPrintDoc->setIcon(look->standardIcon(QStyle::SP_FileDialogDetailedView));
    parts.ToolButtonPreviewDoc = makeAction("ToolButtonPreviewDoc", QStringLiteral("预览当前文档"));
    parts.ToolButtonPreviewDoc->setIcon(look->standardIcon(QStyle::SP_FileDialogContentsView));
    parts.ToolButtonSaveDoc = makeAction("ToolButtonSaveDoc", QStringLiteral("保存当前文档"));
    parts.ToolButtonSaveDoc->setIcon(look->standardIcon(QStyle::SP_DriveFDIcon));
    parts.toolbtnExportExcel = makeAction("toolbtnExportExcel", QStringLiteral("导出为Excel"));
    parts.toolbtnUndo = makeAction("toolbtnUndo", QStringLiteral("后退"));
    parts.toolbtnUndo->setIcon(look->standardIcon(QStyle::SP_ArrowBack));
    parts.toolbtnUndo->setStatusTip(QStringLiteral("撤销最后一次操作"));
    parts.toolbtnCut = makeAction("toolbtnCut", QStringLiteral("剪切"));
    parts.toolbtnPaste = makeAction("toolbtnPaste", QStringLiteral("粘贴"));
    parts.toolbtnCopyText = makeAction("toolbtnCopyText", QStringLiteral("删除(&D)"));
    parts.TB_FontStyleBold = makeCheck("TB_FontStyleBold", QStringLiteral("粗体"), false);
    parts.TB_FontStyleItalic = makeCheck("TB_FontStyleItalic", QStringLiteral("斜体"), false);
    parts.TB_FontStyleUnderline =
        makeCheck("TB_FontStyleUnderline", QStringLiteral("下划线"), false);
    parts.TB_BackColor = makeAction("TB_BackColor", QStringLiteral("背景色"));
    parts.toolbtnCellWrap = makeCheck("toolbtnCellWrap", QStringLiteral("折行显示"), false);
    parts.TB_FontAlignLeft = makeCheck("TB_FontAlignLeft", QStringLiteral("居左"), false);
    parts.TB_FontAlignBet1 = makeCheck("TB_FontAlignBet1", QStringLiteral("水平居中"), false);
    parts.TB_FontAlignRight = makeCheck("TB_FontAlignRight", QStringLiteral("居右"), false);
    parts.TB_FontAligntop = makeCheck("TB_FontAligntop", QStringLiteral("居上"), false);
    parts.TB_FontAlignBet2 = makeCheck("TB_FontAlignBet2", QStringLiteral("垂直居中"), false);
    parts.TB_FontAlignbottom = makeCheck("TB_FontAlignbottom", QStringLiteral("居下"), false);
    parts.toolbtnSlash = makeAction("toolbtnSlash", QStringLiteral("画正斜线"));
    parts.toolbtnAntiSlash = makeAction("toolbtnAntiSlash", QStringLiteral("画反斜线"));
    parts.toolbtnCircle = makeAction("toolbtnCircle", QStringLiteral("画圆"));
    parts.toolbtnSanjiao = makeAction("toolbtnSanjiao", QStringLiteral("画三角"));
    parts.btnCorrect = makeAction("btnCorrect", QStringLiteral("√"));
    parts.btnWrong = makeAction("btnWrong", QStringLiteral("×"));
    parts.btnClearGraphic = makeAction("btnClearGraphic", QStringLiteral("清除单元格图像"));
    parts.toolbtnClear = makeAction("toolbtnClear", QStringLiteral("清除单元格内容"));
    parts.btnZoomIn = makeAction("btnZoomIn", QStringLiteral("增大工作表字体"));
    parts.btnZoomOut = makeAction("btnZoomOut", QStringLiteral("减小工作表字体"));
    // Every worksheet-bound action, plus the two menu zoom items, starts disabled so that nothing
    // acts before a worksheet window is active. An action added above but missing from this list
    // would start enabled.
    for (QAction* action : {parts.ToolButtonPrintDoc,
                            parts.ToolButtonPreviewDoc,
                            parts.ToolButtonSaveDoc,
                            parts.toolbtnExportExcel,
                            parts.toolbtnUndo,
                            parts.toolbtnCut,
                            parts.toolbtnPaste,
                            parts.toolbtnCopyText,
                            parts.TB_FontStyleBold,
                            parts.TB_FontStyleItalic,
                            parts.TB_FontStyleUnderline,
                            parts.TB_BackColor,
                            parts.toolbtnCellWrap,
                            parts.TB_FontAlignLeft,
                            parts.TB_FontAlignBet1,
                            parts.TB_FontAlignRight,
                            parts.TB_FontAligntop,
                            parts.TB_FontAlignBet2,
                            parts.TB_FontAlignbottom,
                            parts.toolbtnSlash,
                            parts.toolbtnAntiSlash,
                            parts.toolbtnCircle,
                            parts.toolbtnSanjiao,
                            parts.btnCorrect,
                            parts.btnWrong,
                            parts.btnClearGraphic,
                            parts.toolbtnClear,
                            parts.btnZoomIn,
                            parts.btnZoomOut,
                            parts.actionZoomIn,
                            parts.actionZoomOut})
        action->setEnabled(false);

    // Starts unchecked; MainMenuCommands::btnAlphaSortClick sorts the trees by name only while
    // this is checked, and otherwise rebuilds them.
    parts.btnAlphaSort = makeCheck("btnAlphaSort", QStringLiteral("按名称排序"), false);
    parts.btnAlphaSort->setToolTip(QStringLiteral("工作表是否按名称排序"));

    // Runs last, after every project action exists; a null field in its list would crash here.
    EnableProjectActions(false);
}

// Places the actions made by createActions. Every parts field used here must already be non-null,
// so createActions has to run first.
void MainMenuActions::createMenus()
{
    QMenuBar* bar = frame.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The bar's font is set explicitly to InterfaceFont size 10; the menus added below get no font
    // call of their own.
    bar->setFont(InterfaceFont::font(10));

    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addActions({parts.FileNewAction, parts.FileOpenAction, parts.FileCloseAction,
                      parts.FileSaveAction, parts.FileSaveAsAction});
    file->addSeparator();
    file->addAction(parts.actionFileImport);
    file->addSeparator();
    // The recent lists are stored in parts as empty submenus; MainMenuCommands::LoadRecentMenus
    // fills them later.
    parts.menuRecentProject = file->addMenu(QStringLiteral("最近打开的工程(&E)"));
    parts.menuRecentProject->setObjectName(QStringLiteral("menuRecentProject"));
    parts.menuRecentDocument = file->addMenu(QStringLiteral("最近打开的工作表(&D)"));
    parts.menuRecentDocument->setObjectName(QStringLiteral("menuRecentDocument"));
    file->addSeparator();
    file->addAction(parts.FileExitAction);

    QMenu* view = bar->addMenu(QStringLiteral("查看(&V)"));
    view->setObjectName(QStringLiteral("mnuView"));
    // The 工具栏 submenu holds only the toolbar toggles and, unlike the top-level menus, gets no
    // object name.
    QMenu* toolBars = view->addMenu(QStringLiteral("工具栏"));
    toolBars->addActions({parts.mnuViewProjectAction, parts.mnuViewDocAction, parts.mnuViewEdit,
                          parts.mnuViewCellFormat, parts.mnuViewCellContent,
                          parts.mnuViewCellBorder});
    view->addActions(
        {parts.mnuViewStatusBar, parts.ShowContentAction, parts.mnuViewOpenedDocsList});
    QMenu* preview = view->addMenu(QStringLiteral("自动预览"));
    preview->addActions({parts.mnuAutoPreviewTemplate, parts.mnuAutoPreviewDoc});
    view->addSeparator();
    view->addActions({parts.mnuShowTrashDoc, parts.OfficeXPStyleAction, parts.actShowInformation,
                      parts.actShowTips});
    view->addSeparator();
    view->addActions({parts.actionZoomIn, parts.actionZoomOut});

    QMenu* setup = bar->addMenu(QStringLiteral("设置(&S)"));
    setup->setObjectName(QStringLiteral("mnuSetup"));
    // mnuProjectVariant is added although it is hidden, so making it visible puts it between the
    // password item and the property item.
    setup->addActions(
        {parts.mnuProjectPassword, parts.mnuProjectVariant, parts.ProjectPropertyAction});
    QMenu* editMode = setup->addMenu(QStringLiteral("编辑模式"));
    editMode->addActions({parts.mnuLimitedEdit, parts.mnuFullEdit});
    setup->addSeparator();
    setup->addActions({parts.mnuSetUnitName, parts.mnuAutoEvaluateSetup, parts.mnuFrequentWodsSetup,
                       parts.mnuAutoSaveSetup, parts.mnuCellRefFields, parts.mnuAutoFillNum});
    setup->addSeparator();
    setup->addActions({parts.mnuOption, parts.mnuGlobalPrintSetup});

    QMenu* window = bar->addMenu(QStringLiteral("窗口(&W)"));
    window->setObjectName(QStringLiteral("mnuWindow"));
    window->addActions({parts.mnuTile1, parts.mnuCascade1});

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addActions({parts.mnuLiveUpdate, parts.About1});

    // These pop-up menus are parented to the frame and never added to the bar, so they are reached
    // only through their parts fields. LoadRecentMenus fills this one with the same handler as the
    // File submenu.
    parts.pmRecentProjects = new QMenu(&frame);
    parts.pmRecentProjects->setObjectName(QStringLiteral("pmRecentProjects"));

    parts.PMenu_DrawGridLine = new QMenu(&frame);
    parts.PMenu_DrawGridLine->setObjectName(QStringLiteral("PMenu_DrawGridLine"));
    // Eight captions in a fixed order. The loop bound 8 below must stay equal to this array's
    // length.
    const char* const drawItems[] = {"画网格线",     "画框线",       "画单元格上线", "画单元格下线",
                                     "画单元格左线", "画单元格右线", "画正斜线",     "画反斜线"};
    for (int i = 0; i < 8; ++i) {
        QAction* item = parts.PMenu_DrawGridLine->addAction(QString::fromUtf8(drawItems[i]));
        // Object names run from PMenu_DrawGridLine0 to PMenu_DrawGridLine7 in array order, so the
        // index is what tells the items apart by name.
        item->setObjectName(QStringLiteral("PMenu_DrawGridLine%1").arg(i));
    }
    parts.PMenu_ClearGridLine = new QMenu(&frame);
    parts.PMenu_ClearGridLine->setObjectName(QStringLiteral("PMenu_ClearGridLine"));
    // The clear list puts cell-left and cell-right before top and bottom, an order different from
    // the draw list. Equal indexes in the two menus therefore do not name the same kind of line.
    const char* const clearItems[] = {"抹网格线",     "抹框线",       "抹单元格左线",
                                      "抹单元格右线", "抹单元格上线", "抹单元格下线",
                                      "抹正斜线",     "抹反斜线"};
    for (int i = 0; i < 8; ++i) {
        QAction* item = parts.PMenu_ClearGridLine->addAction(QString::fromUtf8(clearItems[i]));
        // These items take the TB_ClearGridLine prefix plus 0 to 7, not their menu's own object
        // name.
        item->setObjectName(QStringLiteral("TB_ClearGridLine%1").arg(i));
    }
}

// Passing the menu that is already shown returns at once, so it is not moved. The previous menu is
// always taken out before the new one goes in.
void MainMenuActions::SetChildMenu(QMenu* menu)
{
    if (childMenu == menu)
        return;
    // Only the menu's action leaves the bar; the previous menu itself is not deleted here.
    if (childMenu)
        frame.menuBar()->removeAction(childMenu->menuAction());
    childMenu = menu;
    // Null leaves the bar without a child menu.
    if (!menu)
        return;
    // After 文件(&F): before the menu that follows it.
    const QList<QAction*> items = frame.menuBar()->actions();
    // If the bar has one action or none, before is null and insertMenu appends the menu at the
    // end.
    QAction* before = items.size() > 1 ? items.at(1) : nullptr;
    // Example: with the bar holding 文件, 查看, 设置, 窗口 and 帮助, the menu goes in before 查看. Because the
    // old child menu was removed first, index 1 is again 查看 and not the old child.
    frame.menuBar()->insertMenu(before, menu);
}

// Enables or disables the seven project commands together, including the hidden variant item so it
// follows the same state.
void MainMenuActions::EnableProjectActions(bool enabled)
{
    for (QAction* action : {parts.FileCloseAction, parts.FileSaveAction, parts.FileSaveAsAction,
                            parts.actionFileImport, parts.ProjectPropertyAction,
                            parts.mnuProjectPassword, parts.mnuProjectVariant})
        action->setEnabled(enabled);
}

// Enables only the password item and leaves the other project commands as they are. This file has
// no matching call that disables it alone.
void MainMenuActions::EnableProjectPassword()
{
    parts.mnuProjectPassword->setEnabled(true);
}
