/*
 * Builds the worksheet window's actions and menus and connects each one to the window, its parts,
 * its sheet commands or its cell tools. createActions makes the actions through one helper,
 * disables undo, redo, cut, paste and delete, connects most actions to window handlers, and builds
 * the lock item and the tips box's copy menu. createEditMenu then places those actions, plus new
 * sheet, formatted-copy and full-edit items, into the edit menu. registerMenuCommands maps context
 * menu numbers onto actions or direct handlers and connects the cell-format actions to
 * CellFormatTools. Both later methods read action pointers set by createActions, so createActions
 * must run first.
 */
#include "worksheet/DocumentActions.h"

#include "platform/cellview/TCell.h"
#include "worksheet/CellDrawingCommand.h"
#include "worksheet/CellFormatTools.h"
#include "worksheet/CellJudge.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/DocumentWindowParts.h"
#include "worksheet/SheetCommands.h"
#include "worksheet/TformDocument.h"
#include "worksheet/WorksheetContextMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextEdit>

#include <tuple>

void DocumentActions::createActions()
{
    // Every lambda below captures this raw window pointer and passes the window, or a child of it,
    // as the connection's context object, so Qt drops each connection when that object is
    // destroyed.
    TformDocument* const self = &window;
    // Each action is owned by the window and uses its hint as both tooltip and status tip. Only
    // actions given a key are added to the window. Because their context is
    // WidgetWithChildrenShortcut, Ctrl+S and the others fire only while focus is inside this
    // window, so several open worksheet windows do not compete for the same key. Actions without a
    // key are reached only through menus or trigger().
    auto make = [self](const char* name, const QString& text, const QString& hint,
                       const QKeySequence& key = {}) {
        auto* action = new QAction(text, self);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // A shortcut works only once its action belongs to a widget, which is why this call is
            // limited to actions that have a key.
            self->addAction(action);
        }
        return action;
    };
    self->docSaveAction =
        make("docSaveAction", QStringLiteral("保存当前工作表(&D)"),
             QStringLiteral("保存当前工作表"), QKeySequence(QStringLiteral("Ctrl+S")));
    self->docExportExcelAction =
        make("docExportExcelAction", QStringLiteral("工作表导出为Exc&el..."),
             QStringLiteral("导出工作表为Excel"));
    self->docCloseAction =
        make("docCloseAction", QStringLiteral("关闭当前工作表(&M)"),
             QStringLiteral("关闭当前工作表"), QKeySequence(QStringLiteral("Ctrl+F4")));
    self->docPrintAction =
        make("docPrintAction", QStringLiteral("打印工作表(&P)"), QStringLiteral("打印当前工作表"),
             QKeySequence(QStringLiteral("Ctrl+P")));
    self->docPrintPreview = make("docPrintPreview", QStringLiteral("工作表打印预览(&R)"),
                                 QStringLiteral("预览当前工作表"));
    self->docPrintSetup =
        make("docPrintSetup", QStringLiteral("打印设置(&U)..."), QStringLiteral("工作表打印设置"));
    self->actPrintCurSheet =
        make("actPrintCurSheet", QStringLiteral("打印本页(&P)..."), QStringLiteral("打印当前页"));
    self->actPrintSelectRange = make("actPrintSelectRange", QStringLiteral("打印选择区域(&T)..."),
                                     QStringLiteral("打印选择区域"));
    self->mnuCellPrintSetup = make("mnuCellPrintSetup", QStringLiteral("单元格打印设置(&C)..."),
                                   QStringLiteral("单元格打印设置"));
    self->actionCellLock =
        make("actionCellLock", QStringLiteral("单元格锁定(&K)"), QStringLiteral("锁定单元格"));
    self->actionCellUnlock = make("actionCellUnlock", QStringLiteral("解除单元格锁定(&U)"),
                                  QStringLiteral("单元格解锁"));
    self->actionUndo = make("actionUndo", QStringLiteral("撤消"), QStringLiteral("撤销操作"),
                            QKeySequence(QStringLiteral("Ctrl+Z")));
    self->actionRedo = make("actionRedo", QStringLiteral("恢复操作"), QStringLiteral("恢复操作"),
                            QKeySequence(QStringLiteral("Ctrl+Y")));
    self->actionCut = make("actionCut", QStringLiteral("剪切"), QStringLiteral("剪切"),
                           QKeySequence(QStringLiteral("Ctrl+X")));
    self->actionPaste = make("actionPaste", QStringLiteral("粘贴"), QStringLiteral("粘贴"),
                             QKeySequence(QStringLiteral("Ctrl+V")));
    self->actionDelete = make("actionDelete", QStringLiteral("删除"), QStringLiteral("删除"),
                              QKeySequence(QStringLiteral("Ctrl+Del")));
    self->actionCopyText = make("actionCopyText", QStringLiteral("复制"), QStringLiteral("复制"),
                                QKeySequence(QStringLiteral("Ctrl+C")));
    self->actionCellAsProjectProp =
        make("actionCellAsProjectProp", QStringLiteral("设置为工程属性(&R)..."),
             QStringLiteral("设置单元格为工程属性"));
    // This caption repeats the object name and the hint is empty. The action is reached through
    // context menu number 1005 in registerMenuCommands, and the same applies to actInsertComment
    // (1301) and actCellSample (1501).
    self->actSetReadOnly = make("actSetReadOnly", QStringLiteral("actSetReadOnly"), QString());
    self->ActionCellFont =
        make("ActionCellFont", QStringLiteral("单元格字体...(&T)"), QStringLiteral("单元格字体"));
    self->ActionCellBgColor = make("ActionCellBgColor", QStringLiteral("单元格背景颜色...(&B)"),
                                   QStringLiteral("单元格背景色"));
    self->ActionCellGraphic = make("ActionCellGraphic", QStringLiteral("插入图片...(&G)"),
                                   QStringLiteral("单元格背景图片"));
    self->ActionLinkSysDoc =
        make("ActionLinkSysDoc", QStringLiteral("引入资料...(&L)"), QStringLiteral("常用资料"));
    self->ActionAlignStyle = make("ActionAlignStyle", QStringLiteral("对齐方式...(&A)"),
                                  QStringLiteral("单元格对其方式"));
    self->actSpecialChar = make("actSpecialChar", QStringLiteral("插入特殊字符"), QString());
    self->actInsertComment =
        make("actInsertComment", QStringLiteral("actInsertComment"), QString());
    self->actCellSample = make("actCellSample", QStringLiteral("actCellSample"), QString());
    self->actCellDraw = make("actCellDraw", QStringLiteral("即时作图"), QString());
    self->actAutoFillNum = make("actAutoFillNum", QStringLiteral("自动填写样板数据(&F)"),
                                QStringLiteral("自动填写样板数据"));
    // These five start disabled, so neither their menu items nor their shortcuts do anything until
    // other code enables them.
    for (QAction* action : {self->actionUndo, self->actionRedo, self->actionCut, self->actionPaste,
                            self->actionDelete})
        action->setEnabled(false);

    // The save handler receives its own action as an argument, so a lambda is used here instead of
    // a direct member connection.
    QObject::connect(self->docSaveAction, &QAction::triggered, self,
                     [self] { self->docSaveActionExecute(self->docSaveAction); });
    QObject::connect(self->docCloseAction, &QAction::triggered, self,
                     [self] { self->CloseWindow(); });
    QObject::connect(self->docPrintAction, &QAction::triggered, self,
                     &TformDocument::docPrintActionExecute);
    QObject::connect(self->docPrintPreview, &QAction::triggered, self,
                     &TformDocument::docPrintPreviewExecute);
    QObject::connect(self->docPrintSetup, &QAction::triggered, self,
                     &TformDocument::docPrintSetupExecute);
    QObject::connect(self->actPrintCurSheet, &QAction::triggered, self,
                     &TformDocument::actPrintCurSheetExecute);
    QObject::connect(self->actPrintSelectRange, &QAction::triggered, self,
                     &TformDocument::actPrintSelectRangeExecute);
    QObject::connect(self->mnuCellPrintSetup, &QAction::triggered, self,
                     &TformDocument::mnuCellPrintSetupClick);
    QObject::connect(self->actionCellLock, &QAction::triggered, self,
                     &TformDocument::actionCellLockExecute);
    QObject::connect(self->actionCellUnlock, &QAction::triggered, self,
                     &TformDocument::actionCellUnlockExecute);
    QObject::connect(self->actionCellAsProjectProp, &QAction::triggered, self,
                     &TformDocument::actionCellAsProjectPropExecute);
    QObject::connect(self->actSetReadOnly, &QAction::triggered, self,
                     &TformDocument::actSetReadOnlyExecute);
    QObject::connect(self->actAutoFillNum, &QAction::triggered, self,
                     &TformDocument::actAutoFillNumExecute);
    QObject::connect(self->docExportExcelAction, &QAction::triggered, self,
                     &TformDocument::docExportExcelActionExecute);
    // Undo and redo move the cell widget through its history first. UpdateUndoRedo is called only
    // after that move, so it reads the history's new state.
    QObject::connect(self->actionUndo, &QAction::triggered, self, [self] {
        self->docCell->Undo();
        self->UpdateUndoRedo();
    });
    QObject::connect(self->actionRedo, &QAction::triggered, self, [self] {
        self->docCell->Redo();
        self->UpdateUndoRedo();
    });
    QObject::connect(self->actionCut, &QAction::triggered, self, &TformDocument::actionCutExecute);
    QObject::connect(self->actionPaste, &QAction::triggered, self,
                     &TformDocument::actionPasteExecute);
    QObject::connect(self->actionCopyText, &QAction::triggered, self,
                     &TformDocument::actionCopyTextExecute);

    // This lock item has no caption here. On trigger it forwards to whichever action the parts'
    // LockTarget returns, and it does nothing when LockTarget returns null.
    self->mnuLockCell = new QAction(self);
    self->mnuLockCell->setObjectName(QStringLiteral("mnuLockCell"));
    DocumentWindowParts* const lockParts = &parts;
    QObject::connect(self->mnuLockCell, &QAction::triggered, self, [lockParts] {
        if (QAction* target = lockParts->LockTarget())
            target->trigger();
    });
    // The item is offered exactly when the command it runs is.
    for (QAction* command : {self->actionCellLock, self->actionCellUnlock}) {
        // A change to either the lock or the unlock command, such as being enabled or disabled,
        // recomputes the item's enabled state from the current target. When LockTarget is null,
        // the item keeps its previous state.
        QObject::connect(command, &QAction::changed, self->mnuLockCell, [self, lockParts] {
            if (const QAction* target = lockParts->LockTarget())
                self->mnuLockCell->setEnabled(target->isEnabled());
        });
    }
    parts.BindLockMenu(self->actionCellLock);

    // This menu serves the redtTips text box. It is popped up from customContextMenuRequested,
    // which Qt emits only when that widget's context menu policy is Qt::CustomContextMenu.
    self->pmTipsPopup = new QMenu(self);
    self->pmTipsPopup->setObjectName(QStringLiteral("pmTipsPopup"));
    self->mnuCopy = self->pmTipsPopup->addAction(QStringLiteral("&C复制"));
    self->mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    self->mnuCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    self->pmTipsPopup->addSeparator();
    self->mnuSelectAll = self->pmTipsPopup->addAction(QStringLiteral("&S全选"));
    self->mnuSelectAll->setObjectName(QStringLiteral("mnuSelectAll"));
    self->mnuSelectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    // The enabled state of Copy is checked each time the menu opens, so Copy is offered only while
    // text is selected.
    QObject::connect(self->pmTipsPopup, &QMenu::aboutToShow, self, [self] {
        self->mnuCopy->setEnabled(self->redtTips->textCursor().hasSelection());
    });
    QObject::connect(self->mnuCopy, &QAction::triggered, self, [self] {
        // selectedText puts U+2029 between paragraphs. Replacing it with a newline gives the
        // clipboard ordinary text lines.
        QApplication::clipboard()->setText(self->redtTips->textCursor().selectedText().replace(
            QChar::ParagraphSeparator, QLatin1Char('\n')));
    });
    QObject::connect(self->mnuSelectAll, &QAction::triggered, self->redtTips,
                     &QTextEdit::selectAll);
    // pos is given in redtTips' own coordinates, and popup expects screen coordinates, so the
    // point is mapped first.
    QObject::connect(
        self->redtTips, &QWidget::customContextMenuRequested, self,
        [self](const QPoint& pos) { self->pmTipsPopup->popup(self->redtTips->mapToGlobal(pos)); });
}

void DocumentActions::createEditMenu()
{
    TformDocument* const self = &window;
    // Unlike make, these items have no tip and no shortcut, and the window is the context object
    // of each handler.
    auto item = [self](const char* name, const QString& text, auto handler) {
        auto* action = new QAction(text, self);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, self, handler);
        return action;
    };
    SheetCommands* sheets = &self->Sheets();
    self->mnuEdit = new QMenu(QStringLiteral("编辑(&E)"), self);
    self->mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // Items appear in the order they are added, so undo and redo lead the menu and the sheet
    // submenu follows the lock item.
    self->mnuEdit->addActions({self->actionUndo, self->actionRedo, self->ActionAlignStyle,
                               self->ActionCellGraphic, self->mnuLockCell});
    self->mnuSheet = self->mnuEdit->addMenu(QStringLiteral("表页(&S)"));
    self->mnuSheet->setObjectName(QStringLiteral("mnuSheet"));
    // Clone, delete and rename call SheetCommands directly. Append goes through the window's
    // mnuAppendSheetClick, the same handler that context menu number 1042 uses.
    self->mnuCloneSheet =
        item("mnuCloneSheet", QStringLiteral("克隆表页(&C)"), [sheets] { sheets->CloneSheet(); });
    self->mnuAppendSheet = item("mnuAppendSheet", QStringLiteral("追加表页(&A)"),
                                [self] { self->mnuAppendSheetClick(); });
    self->mnuDeleteSheet =
        item("mnuDeleteSheet", QStringLiteral("删除表页(&D)"), [sheets] { sheets->DeleteSheet(); });
    self->mnuRenameSheet = item("mnuRenameSheet", QStringLiteral("表页重命名(&R)..."),
                                [sheets] { sheets->RenameSheet(); });
    self->mnuSheet->addActions(
        {self->mnuCloneSheet, self->mnuAppendSheet, self->mnuDeleteSheet, self->mnuRenameSheet});
    self->mnuEdit->addAction(self->mnuCellPrintSetup);
    self->mnuEdit->addSeparator();
    self->mnuEdit->addActions({self->actionCopyText, self->actionCut, self->actionPaste});
    self->mnuFormattedCopy =
        item("mnuFormattedCopy", QStringLiteral("格式复制"), [sheets] { sheets->FormattedCopy(); });
    self->mnuFormattedPaste = item("mnuFormattedPaste", QStringLiteral("格式粘贴"),
                                   [sheets] { sheets->FormattedPaste(); });
    // The two formatting commands also get window-wide shortcuts with the same
    // widget-with-children context as the ones in make. Adding them to the window makes their keys
    // work even when the menu is closed.
    for (auto [action, key] : {std::pair(self->mnuFormattedCopy, "Ctrl+Shift+C"),
                               std::pair(self->mnuFormattedPaste, "Ctrl+Shift+V")}) {
        action->setShortcut(QKeySequence(QString::fromLatin1(key)));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        self->addAction(action);
    }
    // Formatted paste starts disabled, and nothing in this method enables it.
    self->mnuFormattedPaste->setEnabled(false);
    self->mnuEdit->addActions({self->mnuFormattedCopy, self->mnuFormattedPaste});
    using Command = void (SheetCommands::*)();
    // Each row holds an object name, a UTF-8 caption and a pointer to a SheetCommands member.
    // Every row becomes one action that calls that member on sheets.
    const std::tuple<const char*, const char*, Command> hidden[] = {
        {"mnuInsertCol", "插入列(&C)", &SheetCommands::InsertCol},
        {"mnuInsertRow", "插入行(&R)", &SheetCommands::InsertRow},
        {"mnuAppendCol", "追加列(L)", &SheetCommands::AppendCol},
        {"mnuAppendRow", "追加行(&W)", &SheetCommands::AppendRow},
        {"mnuDeleteCol", "删除列(&D)", &SheetCommands::DeleteCol},
        {"mnuDeleteRow", "删除行(&T)", &SheetCommands::DeleteRow},
        {"mnuGroupCell", "组合单元格(&G)", &SheetCommands::GroupCell},
        {"mnuUngroupCell", "取消单元格组合(&U)", &SheetCommands::UngroupCell},
        {"mnuGroupCol", "列组合(&O)", &SheetCommands::GroupCol},
        {"mnuGroupRow", "行组合(&P)", &SheetCommands::GroupRow},
    };
    for (const auto& [name, caption, command] : hidden) {
        QAction* action = item(name, QString::fromUtf8(caption),
                               [sheets, command = command] { (sheets->*command)(); });
        // The rows are collected in fullEditItems so that ShowFullEditItems can show or hide them
        // as one group.
        self->fullEditItems << action;
        self->mnuEdit->addAction(action);
    }
    // This sets the group's starting visibility: it is shown only when GetMode() returns 1 and the
    // host's full edit is checked.
    parts.ShowFullEditItems(self->GetMode() == 1 && self->HostFullEdit());
}

void DocumentActions::registerMenuCommands()
{
    TformDocument* const self = &window;
    WorksheetContextMenu& menu = parts.ContextMenu();
    // Each pair links a context menu number to an existing action. The menu entry therefore runs
    // the same connected handlers as the edit menu or the shortcut.
    const std::pair<int, QAction*> actions[] = {
        {1201, self->actionCopyText},      {1000, self->actionCut},
        {1002, self->actionPaste},         {1005, self->actSetReadOnly},
        {1006, self->actAutoFillNum},      {1012, self->ActionCellFont},
        {1203, self->ActionAlignStyle},    {1204, self->ActionCellBgColor},
        {1205, self->ActionCellGraphic},   {1206, self->actSpecialChar},
        {1013, self->ActionLinkSysDoc},    {1014, self->actionCellLock},
        {1301, self->actInsertComment},    {1501, self->actCellSample},
        {1300, self->actPrintSelectRange}, {1046, self->actPrintCurSheet},
        {1211, self->actCellDraw},
    };
    // Structured bindings cannot be captured before C++20, so the action pointer is copied through
    // an init-capture.
    for (const auto& [number, action] : actions)
        menu.Register(number, [action = action] { action->trigger(); });
    // The font, background, alignment, special character, link and picture actions get their
    // handlers here, in CellFormatTools, and not in createActions. Until this method runs,
    // triggering them does nothing.
    CellFormatTools* tools = &parts.CellTools();
    QObject::connect(self->ActionCellFont, &QAction::triggered, self,
                     [tools] { tools->ActionCellFontExecute(); });
    QObject::connect(self->ActionCellBgColor, &QAction::triggered, self,
                     [tools] { tools->ActionCellBgColorExecute(); });
    QObject::connect(self->ActionAlignStyle, &QAction::triggered, self,
                     [tools] { tools->ActionAlignStyleExecute(); });
    QObject::connect(self->actSpecialChar, &QAction::triggered, self,
                     [tools] { tools->actSpecialCharExecute(); });
    QObject::connect(self->ActionLinkSysDoc, &QAction::triggered, self,
                     [tools] { tools->ActionLinkSysDocExecute(); });
    QObject::connect(self->ActionCellGraphic, &QAction::triggered, self,
                     [tools] { tools->ActionCellGraphicExecute(); });
    // Using inputAids as the context ties these two connections to that object's lifetime rather
    // than the window's.
    QObject::connect(self->actInsertComment, &QAction::triggered, self->inputAids,
                     &DocumentInputAids::btnRemarksClick);
    QObject::connect(self->actCellSample, &QAction::triggered, self->inputAids,
                     &DocumentInputAids::actCellSampleExecute);
    // Drawing runs only for a worksheet inside a project. It passes the window's pt and the two
    // mark indices read at the moment of the click.
    QObject::connect(self->actCellDraw, &QAction::triggered, self, [self] {
        if (self->project)
            CellDrawingCommand::Execute(*self, *self->project, self->pt,
                                        {self->CircleMarkIndex(), self->TriangleMarkIndex()});
    });
    // These numbers have no action of their own, so their handlers are called directly. Unlock
    // (1015) runs the execute method itself, while lock (1014) triggers actionCellLock.
    menu.Register(1207, [tools] { tools->InsertPhrase(); });
    menu.Register(1208, [self] { self->DefineReferenceArea(); });
    menu.Register(1015, [self] { self->actionCellUnlockExecute(); });
    menu.Register(1202, [self] { self->actionCellAsProjectPropExecute(); });
    menu.Register(1500, [self] { self->inputAids->actSetSpecRemarksExecute(); });
    SheetCommands* sheets = &self->Sheets();
    // These four numbers repeat the sheet submenu's commands, with append going through the
    // window's handler there as well.
    menu.Register(1042, [self] { self->mnuAppendSheetClick(); });
    menu.Register(1045, [sheets] { sheets->CloneSheet(); });
    menu.Register(1041, [sheets] { sheets->DeleteSheet(); });
    menu.Register(1044, [sheets] { sheets->RenameSheet(); });
}
