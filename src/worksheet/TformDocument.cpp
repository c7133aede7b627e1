#include "worksheet/TformDocument.h"

#include "core/CellFilePassword.h"
#include "core/CellNoteProps.h"
#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
#include "core/EvaluationScores.h"
#include "core/LongStep.h"
#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/RecentLists.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/TformMain.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "core/WorksheetToolBars.h"
#include "platform/cell/CellBook.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "worksheet/AutoNumberFill.h"
#include "worksheet/CellContextMenu.h"
#include "worksheet/CellDrawingCommand.h"
#include "worksheet/CellFormatTools.h"
#include "worksheet/CellRules.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/ProjPropListDialog.h"
#include "worksheet/ReferenceContents.h"
#include "worksheet/SheetCommands.h"
#include "worksheet/TformAutoFillConfirm.h"
#include "worksheet/TformCellTaodaSetup.h"
#include "worksheet/WorksheetExcelExport.h"
#include "worksheet/WorksheetPrintJob.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int tipsPaneHeight = 100;
constexpr int noTipsPaneHeight = 20;

// The main window's parts; none while there is no main window.
using MainAction = QAction* TformMain::*;
using MainBar = QToolBar* TformMain::*;

QAction* mainAction(MainAction member)
{
    return formMain ? formMain->*member : nullptr;
}

bool mainChecked(MainAction member, bool fallback)
{
    QAction* action = mainAction(member);
    return action ? action->isChecked() : fallback;
}

void enableBar(MainBar member, bool enabled)
{
    if (formMain && formMain->*member)
        EnableToolBar(formMain->*member, enabled);
}

void enableAction(MainAction member, bool enabled)
{
    if (QAction* action = mainAction(member))
        action->setEnabled(enabled);
}

QIcon saveStateIcon(bool unsaved)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(unsaved ? QColor(0xd0, 0x20, 0x20) : QColor(0x30, 0x90, 0x30));
    painter.drawEllipse(3, 3, 10, 10);
    return QIcon(pixmap);
}

} // namespace

TformDocument::TformDocument(QWidget* owner, DocumentMode mode, double pt, ProjectFile* project)
    : TformWithButton(owner), mode(mode)
{
    setObjectName(QStringLiteral("formDocument"));
    setWindowTitle(QStringLiteral("文档"));
    this->project = project;
    this->pt = pt;
    if (formMain)
        formMain->LoadRecentMenus();
    buildForm();
    sheetCommands = std::make_unique<SheetCommands>(*this);
    contextMenu = std::make_unique<CellContextMenu>();
    cellTools = std::make_unique<CellFormatTools>(*this);
    createActions();
    connectCell();
    createEditMenu();
    registerMenuCommands();

    judge = std::make_unique<CellJudge>(*doc);
    judge->settings = AutoEvaluateSettings::read();
    judge->onTreeIcon = [this](int icon) { SetTreeIcon(icon); };

    FollowMainWindow();

    const Settings settings;
    const QString fill = QString::fromUtf8(SettingKeys::AutoFillNumbers);
    fillSignNewLine = settings.ini().readBool(fill, QStringLiteral("SignNewLine"), true);
    fillSigned = settings.ini().readBool(fill, QStringLiteral("Signed"), true);
}

TformDocument::~TformDocument()
{
    FormDestroy();
}

void TformDocument::RegisterDocumentFactory()
{
    const auto build = [](ProjectFile& project, double key, QTreeWidgetItem* node,
                          qint16 kind) -> TformWithButton* {
        if (kind != NodeType::Worksheet)
            return nullptr;
        auto* window = new TformDocument(nullptr, 1, key, &project);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (formMain && formMain->mdiArea) {
            QMdiSubWindow* frame = formMain->mdiArea->addSubWindow(window);
            frame->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(formMain->mdiArea, &QMdiArea::subWindowActivated, window,
                             [window, frame](QMdiSubWindow* active) {
                                 if (active == frame)
                                     window->FormActivate();
                             });
        }
        window->SetMode(1);
        window->SetTreeNode(node);
        if (!window->LoadDocument()) {
            window->project = nullptr;
            window->modified = false;
            if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                delete frame;
            else
                delete window;
            return nullptr;
        }
        window->ShowDocument();
        window->docExportExcelAction->setEnabled(true);
        if (project.TreeView() && project.TreeView()->currentItem())
            window->SetTreeNode(project.TreeView()->currentItem());
        return window;
    };
    ProjectFile::SetDocumentFactory([build](ProjectFile& project, double key, QTreeWidgetItem* node,
                                            qint16 kind) -> TformWithButton* {
        // The main window does not paint the half-built window.
        const QPointer<TformMain> main = formMain;
        if (main)
            main->setUpdatesEnabled(false);
        TformWithButton* window = build(project, key, node, kind);
        if (main)
            main->setUpdatesEnabled(true);
        return window;
    });
}

void TformDocument::ShowCellFont(int col, int row, int sheet) const
{
    if (formMain && formMain->worksheetTools)
        formMain->worksheetTools->ShowCellFont(*docCell->document(), col, row, sheet);
}

void TformDocument::FollowMainWindow()
{
    if (!formMain)
        return;
    connect(formMain, &TformMain::editModeChanged, this, [this](bool full) {
        if (mode != 1)
            return;
        ShowFullEditItems(full);
        if (full)
            ShowHeadings();
        else
            HideHeadings();
    });
    connect(formMain, &TformMain::showTipsChanged, this, [this](bool show) {
        // The switch acts on the active window; the others keep their pane until reloaded.
        const QMdiSubWindow* active = formMain->mdiArea->activeSubWindow();
        if (!active || active->widget() != this)
            return;
        tipsHeight = show ? loadedTipsHeight : 0;
        ApplyTipsHeight();
    });
}

void TformDocument::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    editTitle = new QLineEdit(this);
    editTitle->setObjectName(QStringLiteral("editTitle"));
    editTitle->setVisible(false);
    layout->addWidget(editTitle);

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(true);
    docCell = new TCell(spl1);
    docCell->setObjectName(QStringLiteral("docCell"));
    doc = docCell->document();
    pnlBottom = new QWidget(spl1);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QVBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    redtTips = new QTextEdit(pnlBottom);
    redtTips->setObjectName(QStringLiteral("redtTips"));
    redtTips->setReadOnly(true);
    redtTips->setContextMenuPolicy(Qt::CustomContextMenu);
    bottom->addWidget(redtTips);
    spl1->setStretchFactor(0, 1);
    spl1->setStretchFactor(1, 0);
    connect(spl1, &QSplitter::splitterMoved, this, [this] { tipsHeight = spl1->sizes().value(1); });
    layout->addWidget(spl1);

    txt1 = new QLabel(this);
    txt1->setObjectName(QStringLiteral("txt1"));
    txt1->setAutoFillBackground(true);
    txt1->setStyleSheet(QStringLiteral("background: yellow; color: red;"));
    txt1->setFont(QFont(QStringLiteral("宋体"), 11));
    txt1->setVisible(false);
    txt1->installEventFilter(this);

    doc->SetProperty(CellBook::Border, 0);
}

void TformDocument::createActions()
{
    auto make = [this](const char* name, const QString& text, const QString& hint,
                       const QKeySequence& key = {}) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
        return action;
    };
    docSaveAction = make("docSaveAction", QStringLiteral("保存当前工作表(&D)"),
                         QStringLiteral("保存当前工作表"), QKeySequence(QStringLiteral("Ctrl+S")));
    docExportExcelAction = make("docExportExcelAction", QStringLiteral("工作表导出为Exc&el..."),
                                QStringLiteral("导出工作表为Excel"));
    docCloseAction =
        make("docCloseAction", QStringLiteral("关闭当前工作表(&M)"),
             QStringLiteral("关闭当前工作表"), QKeySequence(QStringLiteral("Ctrl+F4")));
    docPrintAction = make("docPrintAction", QStringLiteral("打印工作表(&P)"),
                          QStringLiteral("打印当前工作表"), QKeySequence(QStringLiteral("Ctrl+P")));
    docPrintPreview = make("docPrintPreview", QStringLiteral("工作表打印预览(&R)"),
                           QStringLiteral("预览当前工作表"));
    docPrintSetup =
        make("docPrintSetup", QStringLiteral("打印设置(&U)..."), QStringLiteral("工作表打印设置"));
    actPrintCurSheet =
        make("actPrintCurSheet", QStringLiteral("打印本页(&P)..."), QStringLiteral("打印当前页"));
    actPrintSelectRange = make("actPrintSelectRange", QStringLiteral("打印选择区域(&T)..."),
                               QStringLiteral("打印选择区域"));
    mnuCellPrintSetup = make("mnuCellPrintSetup", QStringLiteral("单元格打印设置(&C)..."),
                             QStringLiteral("单元格打印设置"));
    actionCellLock =
        make("actionCellLock", QStringLiteral("单元格锁定(&K)"), QStringLiteral("锁定单元格"));
    actionCellUnlock = make("actionCellUnlock", QStringLiteral("解除单元格锁定(&U)"),
                            QStringLiteral("单元格解锁"));
    actionUndo = make("actionUndo", QStringLiteral("撤消"), QStringLiteral("撤销操作"),
                      QKeySequence(QStringLiteral("Ctrl+Z")));
    actionRedo = make("actionRedo", QStringLiteral("恢复操作"), QStringLiteral("恢复操作"),
                      QKeySequence(QStringLiteral("Ctrl+Y")));
    actionCut = make("actionCut", QStringLiteral("剪切"), QStringLiteral("剪切"),
                     QKeySequence(QStringLiteral("Ctrl+X")));
    actionPaste = make("actionPaste", QStringLiteral("粘贴"), QStringLiteral("粘贴"),
                       QKeySequence(QStringLiteral("Ctrl+V")));
    actionDelete = make("actionDelete", QStringLiteral("删除"), QStringLiteral("删除"),
                        QKeySequence(QStringLiteral("Ctrl+Del")));
    actionCopyText = make("actionCopyText", QStringLiteral("复制"), QStringLiteral("复制"),
                          QKeySequence(QStringLiteral("Ctrl+C")));
    actionCellAsProjectProp =
        make("actionCellAsProjectProp", QStringLiteral("设置为工程属性(&R)..."),
             QStringLiteral("设置单元格为工程属性"));
    actSetReadOnly = make("actSetReadOnly", QStringLiteral("actSetReadOnly"), QString());
    ActionCellFont =
        make("ActionCellFont", QStringLiteral("单元格字体...(&T)"), QStringLiteral("单元格字体"));
    ActionCellBgColor = make("ActionCellBgColor", QStringLiteral("单元格背景颜色...(&B)"),
                             QStringLiteral("单元格背景色"));
    ActionCellGraphic = make("ActionCellGraphic", QStringLiteral("插入图片...(&G)"),
                             QStringLiteral("单元格背景图片"));
    ActionLinkSysDoc =
        make("ActionLinkSysDoc", QStringLiteral("引入资料...(&L)"), QStringLiteral("常用资料"));
    ActionAlignStyle = make("ActionAlignStyle", QStringLiteral("对齐方式...(&A)"),
                            QStringLiteral("单元格对其方式"));
    actSpecialChar = make("actSpecialChar", QStringLiteral("插入特殊字符"), QString());
    actInsertComment = make("actInsertComment", QStringLiteral("actInsertComment"), QString());
    actCellSample = make("actCellSample", QStringLiteral("actCellSample"), QString());
    actCellDraw = make("actCellDraw", QStringLiteral("即时作图"), QString());
    actAutoFillNum = make("actAutoFillNum", QStringLiteral("自动填写样板数据(&F)"),
                          QStringLiteral("自动填写样板数据"));
    for (QAction* action : {actionUndo, actionRedo, actionCut, actionPaste, actionDelete})
        action->setEnabled(false);

    connect(docSaveAction, &QAction::triggered, this,
            [this] { docSaveActionExecute(docSaveAction); });
    connect(docCloseAction, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(docPrintAction, &QAction::triggered, this, &TformDocument::docPrintActionExecute);
    connect(docPrintPreview, &QAction::triggered, this, &TformDocument::docPrintPreviewExecute);
    connect(docPrintSetup, &QAction::triggered, this, &TformDocument::docPrintSetupExecute);
    connect(actPrintCurSheet, &QAction::triggered, this, &TformDocument::actPrintCurSheetExecute);
    connect(actPrintSelectRange, &QAction::triggered, this,
            &TformDocument::actPrintSelectRangeExecute);
    connect(mnuCellPrintSetup, &QAction::triggered, this, &TformDocument::mnuCellPrintSetupClick);
    connect(actionCellLock, &QAction::triggered, this, &TformDocument::actionCellLockExecute);
    connect(actionCellUnlock, &QAction::triggered, this, &TformDocument::actionCellUnlockExecute);
    connect(actionCellAsProjectProp, &QAction::triggered, this,
            &TformDocument::actionCellAsProjectPropExecute);
    connect(actSetReadOnly, &QAction::triggered, this, &TformDocument::actSetReadOnlyExecute);
    connect(actAutoFillNum, &QAction::triggered, this, &TformDocument::actAutoFillNumExecute);
    connect(docExportExcelAction, &QAction::triggered, this,
            &TformDocument::docExportExcelActionExecute);
    connect(actionUndo, &QAction::triggered, this, [this] {
        docCell->Undo();
        UpdateUndoRedo();
    });
    connect(actionRedo, &QAction::triggered, this, [this] {
        docCell->Redo();
        UpdateUndoRedo();
    });
    connect(actionCut, &QAction::triggered, this, &TformDocument::actionCutExecute);
    connect(actionPaste, &QAction::triggered, this, &TformDocument::actionPasteExecute);
    connect(actionCopyText, &QAction::triggered, this, &TformDocument::actionCopyTextExecute);

    mnuLockCell = new QAction(this);
    mnuLockCell->setObjectName(QStringLiteral("mnuLockCell"));
    connect(mnuLockCell, &QAction::triggered, this, [this] {
        if (lockTarget)
            lockTarget->trigger();
    });
    BindLockMenu(actionCellLock);

    pmTipsPopup = new QMenu(this);
    pmTipsPopup->setObjectName(QStringLiteral("pmTipsPopup"));
    mnuCopy = pmTipsPopup->addAction(QStringLiteral("&C复制"));
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    mnuCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    pmTipsPopup->addSeparator();
    mnuSelectAll = pmTipsPopup->addAction(QStringLiteral("&S全选"));
    mnuSelectAll->setObjectName(QStringLiteral("mnuSelectAll"));
    mnuSelectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    connect(pmTipsPopup, &QMenu::aboutToShow, this,
            [this] { mnuCopy->setEnabled(redtTips->textCursor().hasSelection()); });
    connect(mnuCopy, &QAction::triggered, this, [this] {
        QApplication::clipboard()->setText(redtTips->textCursor().selectedText().replace(
            QChar::ParagraphSeparator, QLatin1Char('\n')));
    });
    connect(mnuSelectAll, &QAction::triggered, redtTips, &QTextEdit::selectAll);
    connect(redtTips, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTipsPopup->popup(redtTips->mapToGlobal(pos)); });
}

void TformDocument::createEditMenu()
{
    auto item = [this](const char* name, const QString& text, auto handler) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    SheetCommands* sheets = sheetCommands.get();
    mnuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEdit->addActions({actionUndo, actionRedo, ActionAlignStyle, ActionCellGraphic, mnuLockCell});
    mnuSheet = mnuEdit->addMenu(QStringLiteral("表页(&S)"));
    mnuSheet->setObjectName(QStringLiteral("mnuSheet"));
    mnuCloneSheet =
        item("mnuCloneSheet", QStringLiteral("克隆表页(&C)"), [sheets] { sheets->CloneSheet(); });
    mnuAppendSheet =
        item("mnuAppendSheet", QStringLiteral("追加表页(&A)"), [this] { mnuAppendSheetClick(); });
    mnuDeleteSheet =
        item("mnuDeleteSheet", QStringLiteral("删除表页(&D)"), [sheets] { sheets->DeleteSheet(); });
    mnuRenameSheet = item("mnuRenameSheet", QStringLiteral("表页重命名(&R)..."),
                          [sheets] { sheets->RenameSheet(); });
    mnuSheet->addActions({mnuCloneSheet, mnuAppendSheet, mnuDeleteSheet, mnuRenameSheet});
    mnuEdit->addAction(mnuCellPrintSetup);
    mnuEdit->addSeparator();
    mnuEdit->addActions({actionCopyText, actionCut, actionPaste});
    mnuFormattedCopy =
        item("mnuFormattedCopy", QStringLiteral("格式复制"), [sheets] { sheets->FormattedCopy(); });
    mnuFormattedPaste = item("mnuFormattedPaste", QStringLiteral("格式粘贴"),
                             [sheets] { sheets->FormattedPaste(); });
    for (auto [action, key] : {std::pair(mnuFormattedCopy, "Ctrl+Shift+C"),
                               std::pair(mnuFormattedPaste, "Ctrl+Shift+V")}) {
        action->setShortcut(QKeySequence(QString::fromLatin1(key)));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    mnuFormattedPaste->setEnabled(false);
    mnuEdit->addActions({mnuFormattedCopy, mnuFormattedPaste});
    using Command = void (SheetCommands::*)();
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
        fullEditItems << action;
        mnuEdit->addAction(action);
    }
    ShowFullEditItems(mode == 1 && FullEdit());
}

void TformDocument::ShowFullEditItems(bool show)
{
    for (QAction* action : std::as_const(fullEditItems))
        action->setVisible(show);
}

void TformDocument::registerMenuCommands()
{
    CellContextMenu& menu = *contextMenu;
    const std::pair<int, QAction*> actions[] = {
        {1201, actionCopyText},   {1000, actionCut},         {1002, actionPaste},
        {1005, actSetReadOnly},   {1006, actAutoFillNum},    {1012, ActionCellFont},
        {1203, ActionAlignStyle}, {1204, ActionCellBgColor}, {1205, ActionCellGraphic},
        {1206, actSpecialChar},   {1013, ActionLinkSysDoc},  {1014, actionCellLock},
        {1301, actInsertComment}, {1501, actCellSample},     {1300, actPrintSelectRange},
        {1046, actPrintCurSheet}, {1211, actCellDraw},
    };
    for (const auto& [number, action] : actions)
        menu.Register(number, [action = action] { action->trigger(); });
    CellFormatTools* tools = cellTools.get();
    connect(ActionCellFont, &QAction::triggered, this, [tools] { tools->ActionCellFontExecute(); });
    connect(ActionCellBgColor, &QAction::triggered, this,
            [tools] { tools->ActionCellBgColorExecute(); });
    connect(ActionAlignStyle, &QAction::triggered, this,
            [tools] { tools->ActionAlignStyleExecute(); });
    connect(actSpecialChar, &QAction::triggered, this, [tools] { tools->actSpecialCharExecute(); });
    connect(ActionLinkSysDoc, &QAction::triggered, this,
            [tools] { tools->ActionLinkSysDocExecute(); });
    connect(ActionCellGraphic, &QAction::triggered, this,
            [tools] { tools->ActionCellGraphicExecute(); });
    connect(actInsertComment, &QAction::triggered, inputAids, &DocumentInputAids::btnRemarksClick);
    connect(actCellSample, &QAction::triggered, inputAids,
            &DocumentInputAids::actCellSampleExecute);
    connect(actCellDraw, &QAction::triggered, this, [this] {
        if (project)
            CellDrawingCommand::Execute(*this, *project, pt,
                                        {judge->circleImageIndex, judge->triangleImageIndex});
    });
    menu.Register(1207, [tools] { tools->InsertPhrase(); });
    menu.Register(1208, [this] { DefineReferenceArea(); });
    menu.Register(1015, [this] { actionCellUnlockExecute(); });
    menu.Register(1202, [this] { actionCellAsProjectPropExecute(); });
    menu.Register(1500, [this] { inputAids->actSetSpecRemarksExecute(); });
    SheetCommands* sheets = sheetCommands.get();
    menu.Register(1042, [this] { mnuAppendSheetClick(); });
    menu.Register(1045, [sheets] { sheets->CloneSheet(); });
    menu.Register(1041, [sheets] { sheets->DeleteSheet(); });
    menu.Register(1044, [sheets] { sheets->RenameSheet(); });
}

void TformDocument::DefineReferenceArea()
{
    if (!formMain || !formMain->controller)
        return;
    int col1, row1, col2, row2;
    docCell->GetSelectRange(col1, row1, col2, row2);
    if (col1 < 0 || row1 < 0)
        return;
    ReferenceContents::Collect(*doc, doc->GetCurSheet(), col1, row1, col2, row2,
                               formMain->controller->refContents);
}

int TformDocument::mnuAppendSheetClick()
{
    return sheetCommands->AppendSheet();
}

void TformDocument::docCellMenuStart(int area)
{
    const bool readOnly = CellNoteProps::IsReadOnlyCell(
        *doc, doc->GetCurSheet(), docCell->GetCurrentCol(), docCell->GetCurrentRow());
    contextMenu->MenuStart(*docCell, mode, readOnly, FullEdit(), area);
}

void TformDocument::docCellMenuCommand(int number)
{
    contextMenu->MenuCommand(number);
}

std::optional<double> TformDocument::RecordKey(const QString& field) const
{
    if (!project || !project->table)
        return std::nullopt;
    Table& table = *project->table;
    try {
        if (!table.Active())
            table.Open();
        const bool filtered = table.Filtered();
        table.SetFiltered(false);
        std::optional<double> key;
        if (table.FindKey(pt))
            key = table.FieldByName(field).AsFloat();
        table.SetFiltered(filtered);
        return key;
    } catch (const TableError&) {
        return std::nullopt;
    }
}

void TformDocument::SheetsChanged()
{
    judge->RecomputeJj();
}

void TformDocument::JudgeSilently(int col, int row, int sheet, const QString& text)
{
    judge->EvaluateCellValue(col, row, sheet, text, true);
}

void TformDocument::AppendText(const QString& text)
{
    const int col = docCell->GetCurrentCol();
    const int row = docCell->GetCurrentRow();
    const int sheet = doc->GetCurSheet();
    // A locked cell keeps its own text.
    if (col < 0 || row < 0 || CellNoteProps::IsCellLocked(*doc, sheet, col, row))
        return;
    inputAids->PasteText(doc->GetCellString(col, row, sheet) + text, QStringLiteral("添加"));
}

void TformDocument::connectCell()
{
    docCell->setChangeGuard([this](const std::function<void()>& change) {
        CellRules::KeepWorksheetNotes(*doc, change);
    });
    connect(docCell, &TCell::OnUndoRedo, this, [this] { judge->RecomputeJj(); });
    connect(docCell, &TCell::OnMenuStart, this,
            [this](int, int, int area) { docCellMenuStart(area); });
    connect(docCell, &TCell::OnMenuCommand, this,
            [this](int, int, int number) { docCellMenuCommand(number); });
    connect(docCell, &TCell::OnAllowEditCell, this, &TformDocument::docCellAllowEditCell);
    connect(docCell, &TCell::OnChangeCell, this, &TformDocument::docCellChangeCell);
    connect(docCell, &TCell::OnSelChanged, this, [this] { UpdateCellActions(); });
    connect(docCell, &TCell::OnEditFinish, this, &TformDocument::docCellEditFinish);
    connect(docCell, &TCell::OnDropCellSelected, this, &TformDocument::docCellDropCellSelected);
    inputAids = new DocumentInputAids(this);
}

void TformDocument::docCellEditFinish(QString& text, int& approve)
{
    inputAids->docCellEditFinish(text, approve);
}

void TformDocument::docCellDropCellSelected(int col, int row)
{
    inputAids->docCellDropCellSelected(col, row);
}

void TformDocument::BindLockMenu(QAction* action)
{
    lockTarget = action;
    mnuLockCell->setText(action->text());
    mnuLockCell->setToolTip(action->toolTip());
}

void TformDocument::SetProject(ProjectFile* value)
{
    project = value;
}

void TformDocument::SetModified(bool flag)
{
    // A preview is never saved: what it writes into its cells marks nothing.
    if (flag && mode != 1)
        return;
    modified = flag;
    if (docButton) {
        docButton->setIcon(saveStateIcon(flag));
        docButton->setProperty("unsaved", flag);
    }
    if (flag && project)
        project->SetModified(true);
    UpdateUndoRedo();
}

void TformDocument::UpdateUndoRedo()
{
    actionUndo->setEnabled(docCell->GetUndoState() != 0);
    actionRedo->setEnabled(docCell->GetRedoState() != 0);
}

void TformDocument::docCellChangeCell(int, int)
{
    // An undo or redo may bring verdicts back or take them away.
    judge->RecheckJj();
    SetModified(true);
    UpdateUndoRedo();
}

bool TformDocument::LoadDocument()
{
    docCell->setCursor(Qt::ArrowCursor);
    if (!doc->GetFileName().isEmpty())
        doc->closefile();
    loaded = false;
    if (!project || !project->table)
        return false;
    Table& table = *project->table;
    QString fileName;
    double originPt = 0;
    bool recordJj = true;
    try {
        if (!table.Active())
            table.Open();
        if (!table.FindKey(pt)) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("没有定位到工作表节点。"),
                           MessageKind::Error, MessageButton::OK);
            return false;
        }
        title = table.FieldByName(QStringLiteral("Title")).AsString();
        deleted = table.FieldByName(QStringLiteral("Deleted")).AsBoolean();
        if (const auto field = table.FindField(QStringLiteral("CreateTime")))
            createTime = field->AsDateTime();
        if (const auto field = table.FindField(QStringLiteral("ModifyTime")))
            modifyTime = field->AsDateTime();
        originPt = table.FieldByName(QStringLiteral("OriginPt")).AsFloat();
        recordJj = table.FieldByName(QStringLiteral("Jj")).AsBoolean();
        recordFpt = table.FieldByName(QStringLiteral("Fpt")).AsFloat();
        fileName = table.FieldByName(QStringLiteral("FileName")).AsString();
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法读取工作表记录。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return false;
    }
    setWindowTitle(title);
    editTitle->setText(title);

    QString templateFile;
    LoadTips(originPt, &templateFile);

    if (mode == 1 || mode == 3) {
        judge->jj = recordJj;
        if (!PathUtil::isPlainName(fileName + QStringLiteral(".cll"))) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工作表文件名不正确。"),
                           MessageKind::Error, MessageButton::OK, fileName);
            return false;
        }
        cellFileName = PathUtil::join(table.DatabaseName(), fileName + QStringLiteral(".cll"));
        if (!OpenCellFile(cellFileName, GetCellFilePassword(project)))
            return false;
        if (mode == 3)
            doc->closefile();
    } else if (mode == 2) {
        if (!PathUtil::isPlainName(templateFile + QStringLiteral(".cll")) ||
            !OpenCellFile(PathUtil::join(TemplateLibraryFolder::Read(),
                                         templateFile + QStringLiteral(".cll")),
                          GetBuiltInCellPassword()))
            return false;
        doc->closefile();
    }

    SetZoom(1.0);
    SetPrintScale(1.0);
    doc->SetProperty(CellBook::RdonlyCellColor, 0xEEEEEE);
    doc->SetProperty(CellBook::Border, 1);
    docCell->MoveToCell(-1, -1);
    doc->SetProperty(CellBook::CurCellMoveDir, 2);
    doc->SetProperty(CellBook::NumCellColor, 0);
    doc->SetProperty(CellBook::FormulaCellColor, 0);

    if (!judge->ReadMarkIndexes())
        LoadEvaluationMarks();
    CellRules::LabelSheets(*doc);
    const bool headings = FullEdit() && mode == 1;
    for (int s = 0; s < doc->GetTotalSheets(); ++s) {
        doc->ShowTopLabel(headings ? 1 : 0, s);
        doc->ShowSideLabel(headings ? 1 : 0, s);
    }
    doc->SetProperty(CellBook::AllowDragdrop, 0);
    doc->ShowPageBreak(0);
    docCell->EnableUndo(1);

    if (mode == 1 || mode == 3) {
        if (mode == 1) {
            if (formMain && formMain->controller && !docButton)
                formMain->controller->AddDocButton(this);
            SetModified(false);
            if (!treeNode && project->TreeView())
                treeNode = project->TreeView()->currentItem();
            if (recordFpt == scoresKey)
                project->EvaluateScores();
        }
        RefreshPropertyCells();
    }
    if (mode == 1) {
        CellRules::MarkTemplateReadOnlyCells(*doc);
    } else {
        docSaveAction->setEnabled(false);
        CellRules::ShowReadOnlyColor(*doc);
    }
    if (LimitedEdit() || mode != 1)
        HideHeadings();
    else
        ShowHeadings();
    if (mode != 1)
        SetReadOnly(true);
    loaded = true;
    return true;
}

bool TformDocument::OpenCellFile(const QString& path, const QString& password)
{
    if (doc->OpenFile(path, password) == 1)
        return true;
    // What the window holds now is not the worksheet: it must never be saved over it.
    docSaveAction->setEnabled(false);
    SetReadOnly(true);
    ShowMessageBox(QStringLiteral("错误"),
                   QStringLiteral("打开工作表文件") + QStringLiteral("\"") + title +
                       QStringLiteral("\"") + QStringLiteral("发生错误。"),
                   MessageKind::Error, MessageButton::OK,
                   doc->lastErrorText() + QStringLiteral("\r\nfilename=") + path);
    return false;
}

bool TformDocument::LoadTips(double originPt, QString* templateFile)
{
    const QString folder = TemplateLibraryFolder::Read();
    bool found = false;
    QByteArray tips;
    try {
        if (Table::Exists(folder, templateTableName)) {
            Table library(folder, templateTableName);
            library.SetIndexFieldNames(QStringLiteral("Pt"));
            library.Open();
            if (library.FindKey(originPt)) {
                found = true;
                *templateFile = library.FieldByName(QStringLiteral("FileName")).AsString();
                if (const auto field = library.FindField(QStringLiteral("tips")))
                    tips = field->AsBytes();
            }
        }
    } catch (const TableError&) {
        found = false;
    }
    if (!found) {
        ShowMessageBox(TolvaneApplication::title(), QStringLiteral("没有找到模板"),
                       MessageKind::Information, MessageButton::OK);
        return false;
    }
    int height = tipsPaneHeight;
    if (tips.isEmpty()) {
        redtTips->setPlainText(QStringLiteral("（没有提示）"));
        height = noTipsPaneHeight;
    } else {
        const QString text = QString::fromUtf8(tips);
        if (Qt::mightBeRichText(text))
            redtTips->setHtml(text);
        else
            redtTips->setPlainText(text);
    }
    loadedTipsHeight = height;
    if (!mainChecked(&TformMain::actShowTips, true))
        height = 0;
    tipsHeight = height;
    ApplyTipsHeight();
    return true;
}

void TformDocument::ApplyTipsHeight()
{
    pnlBottom->setVisible(tipsHeight > 0);
    const int rest = std::max(0, spl1->height() - spl1->handleWidth() - tipsHeight);
    spl1->setSizes({rest, tipsHeight});
}

void TformDocument::resizeEvent(QResizeEvent* event)
{
    TformWithButton::resizeEvent(event);
    // The tips pane keeps its height; the sheet takes the rest.
    ApplyTipsHeight();
}

void TformDocument::HideSheet()
{
    docCell->hide();
    redtTips->hide();
    spl1->hide();
}

void TformDocument::ShowDocument()
{
    docCell->show();
    redtTips->show();
    spl1->show();
    if (docButton)
        docButton->setChecked(true);
    TformWithButton::ShowDocument();
    doc->ShowGridLine(0, doc->GetCurSheet());
    docCell->Invalidate();
}

void TformDocument::SetZoom(double scale)
{
    screenScale = scale;
    docCell->SetScreenScale(doc->GetCurSheet(), scale);
}

void TformDocument::SetPrintScale(double scale)
{
    printScale = scale;
    doc->PrintSetScale(scale);
}

void TformDocument::ShowHeadings()
{
    doc->ShowTopLabel(1, 0);
    doc->ShowSideLabel(1, 0);
}

void TformDocument::HideHeadings()
{
    doc->ShowTopLabel(0, 0);
    doc->ShowSideLabel(0, 0);
}

void TformDocument::SetReadOnly(bool flag)
{
    doc->SetProperty(CellBook::WorkbookReadonly, flag ? 1 : 0);
    enableBar(&TformMain::tlbCellInput, !flag);
}

bool TformDocument::LimitedEdit() const
{
    return !FullEdit();
}

bool TformDocument::FullEdit() const
{
    return mainChecked(&TformMain::mnuFullEdit, false);
}

// --- Saving and closing ---

bool TformDocument::IsEvaluationKey(double parentPt)
{
    return EvaluationScores::IsSourceParent(parentPt);
}

void TformDocument::docSaveActionExecute(QObject* sender)
{
    if (mode != 1) {
        ShowMessageBox(QString(), QStringLiteral("本操作不被支持。"), MessageKind::Error,
                       MessageButton::OK);
        return;
    }
    SaveDocument(sender == nullptr);
}

QByteArray TformDocument::CurrentData()
{
    if (!loaded || cellFileName.isEmpty())
        return {};
    doc->SetFilePassword(GetCellFilePassword(project));
    return doc->saveData();
}

int TformDocument::SaveDocument(bool keepModified)
{
    if (!modified)
        return 1;
    // A save already under way (re-entered while it runs) writes nothing more.
    if (busy)
        return 0;
    // A window whose file never loaded holds nothing that may replace it.
    if (!loaded || cellFileName.isEmpty())
        return 0;
    busy = true;
    doc->closefile();
    doc->SetFilePassword(GetCellFilePassword(project));
    const int result = doc->SaveFile(cellFileName, 0);
    if (result <= 0) {
        busy = false;
        ReportSaveFailure(QStringLiteral("errorcode=") + QString::number(result) +
                          QStringLiteral("\r\nfilename=") + cellFileName + QStringLiteral("\r\n") +
                          doc->lastErrorText());
        return 0;
    }
    try {
        WriteJjBack();
    } catch (const TableError& error) {
        // The file is written; only the record's flag could not follow.
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("无法更新工作表记录。"),
                       MessageKind::Error, MessageButton::OK, error.text());
    }
    if (project)
        project->WorksheetSaved(cellFileName);
    if (!keepModified)
        SetModified(false);
    busy = false;
    if (project && IsEvaluationKey(recordFpt)) {
        project->EvaluateScores();
        RefreshScoreWindows();
    }
    return 1;
}

void TformDocument::ReportSaveFailure(const QString& detail)
{
    ShowMessageBox(QStringLiteral("警告"),
                   QStringLiteral("保存工作表") + windowTitle() + QStringLiteral("发生错误。"),
                   MessageKind::Error, MessageButton::OK, detail);
}

bool TformDocument::WriteJjBack()
{
    if (!project || !project->table)
        return false;
    Table& table = *project->table;
    if (!table.Active())
        table.Open();
    if (!table.FindKey(pt)) {
        ShowMessageBox(TolvaneApplication::title(), QStringLiteral("没有定位到工作表节点。"),
                       MessageKind::Error, MessageButton::OK);
        return false;
    }
    table.Edit();
    table.FieldByName(QStringLiteral("Jj")).SetBoolean(judge->jj);
    table.Post();
    return true;
}

void TformDocument::RefreshScoreWindows()
{
    if (!project)
        return;
    for (const auto& window : project->Documents()) {
        auto* other = qobject_cast<TformDocument*>(window.data());
        if (other && other->recordFpt == scoresKey)
            other->RefreshPropertyCells();
    }
}

void TformDocument::closeEvent(QCloseEvent* event)
{
    if (mode != 1) {
        // The one preview window lives as long as the program; what it shows is painted
        // read-only and is never saved over the worksheet.
        event->ignore();
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->showMinimized();
        else
            showMinimized();
        return;
    }
    if (modified) {
        const MessageResult answer = ShowMessageBox(
            QStringLiteral("确认保存"), QStringLiteral("工作表已经被修改，是否需要保存？"),
            MessageKind::Confirmation,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        if (answer == MessageResult::Cancel) {
            event->ignore();
            return;
        }
        if (answer == MessageResult::Yes) {
            const bool saved = project && !project->IsNamed() ? project->Save(false) == 1
                                                              : SaveDocument(false) == 1;
            // An unsaved worksheet keeps its window: closing would lose the edits.
            if (!saved) {
                event->ignore();
                return;
            }
        }
    }
    RemoveScratchFiles();
    if (project && project->IsNamed())
        RecentLists::AddDocument(project->GetFileName(), title, pt);
    ReleaseFromProject();
    UpdateMainWindowOnClose();
    event->accept();
}

void TformDocument::RemoveScratchFiles()
{
    // The worksheet file stays: the project archives it and the next opening loads it.
    if (!doc->GetFileName().isEmpty())
        doc->closefile();
    if (!cellFileName.isEmpty())
        QFile::remove(cellFileName + QStringLiteral(".bak"));
}

void TformDocument::UpdateMainWindowOnClose()
{
    if (formMain && formMain->ChildMenu() == mnuEdit)
        formMain->SetChildMenu(nullptr);
    UnbindMainActions();
    if (!formMain || !formMain->controller)
        return;
    formMain->LoadRecentMenus();
    if (formMain->controller->DocButtonCount() == 0) {
        for (MainBar bar :
             {&TformMain::tlbDocAction, &TformMain::tlbCellBorder, &TformMain::tlbCellFormat,
              &TformMain::tlbCellInput, &TformMain::tlbEdit})
            enableBar(bar, false);
        for (MainAction action :
             {&TformMain::ToolButtonPrintDoc, &TformMain::ToolButtonPreviewDoc,
              &TformMain::ToolButtonSaveDoc, &TformMain::toolbtnUndo, &TformMain::toolbtnCut,
              &TformMain::toolbtnPaste, &TformMain::toolbtnCopyText, &TformMain::actionZoomIn,
              &TformMain::actionZoomOut})
            enableAction(action, false);
    }
    enableAction(&TformMain::toolbtnExportExcel, false);
    enableAction(&TformMain::btnZoomIn, false);
    enableAction(&TformMain::btnZoomOut, false);
}

void TformDocument::FormDestroy()
{
    for (const QString& file : std::as_const(tempFiles))
        QFile::remove(file);
    tempFiles.clear();
}

// --- Activation and edit actions ---

bool TformDocument::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != txt1)
        return TformWithButton::eventFilter(watched, event);
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return TformWithButton::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        txt1MouseDown(txt1->mapToParent(mouse->position().toPoint()));
        return true;
    case QEvent::MouseMove:
        txt1MouseMove(txt1->mapToParent(mouse->position().toPoint()));
        return true;
    case QEvent::MouseButtonRelease:
        dragging = false;
        return true;
    default:
        return TformWithButton::eventFilter(watched, event);
    }
}

void TformDocument::txt1MouseDown(QPoint pos)
{
    dragging = true;
    dragStart = pos;
    dragStartPos = txt1->pos();
    dragLast = pos;
    update();
}

void TformDocument::txt1MouseMove(QPoint pos)
{
    // Positions are the window's: the label's own would move with it while it is dragged.
    const QPoint step = pos - dragLast;
    if (dragging && step.x() * step.x() + step.y() * step.y() > 4)
        txt1->move(pos + dragStartPos - dragStart);
    dragLast = pos;
    update();
}

void TformDocument::showEvent(QShowEvent* event)
{
    TformWithButton::showEvent(event);
    // FormShow: the preview hint starts in the middle of the window.
    if (mode != 1) {
        txt1->adjustSize();
        txt1->move((width() - txt1->width()) / 2, (height() - txt1->height()) / 2);
        RemoveCloseEntry();
    }
}

void TformDocument::RemoveCloseEntry()
{
    // A preview is minimised, never closed: its frame offers no close.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame || ((frame->windowFlags() & Qt::CustomizeWindowHint) &&
                   !(frame->windowFlags() & Qt::WindowCloseButtonHint)))
        return;
    frame->setWindowFlags((frame->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint) &
                          ~Qt::WindowCloseButtonHint);
    QMenu* menu = frame->systemMenu();
    if (!menu || menu->actions().isEmpty())
        return;
    // The close entry is the last one, under a separator.
    menu->removeAction(menu->actions().constLast());
    if (!menu->actions().isEmpty() && menu->actions().constLast()->isSeparator())
        menu->removeAction(menu->actions().constLast());
}

bool TformDocument::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow*>(parentWidget()))
        FormActivate();
    return TformWithButton::event(event);
}

void TformDocument::FormActivate()
{
    docCell->setCursor(Qt::ArrowCursor);
    if (docCell->isHidden()) {
        docCell->show();
        spl1->show();
        redtTips->show();
    }
    enableAction(&TformMain::actionZoomIn, true);
    enableAction(&TformMain::actionZoomOut, true);
    enableBar(&TformMain::tlbDocAction, true);
    BindMainActions();
    if (formMain)
        formMain->SetChildMenu(mnuEdit);
    enableAction(&TformMain::toolbtnExportExcel, true);

    if (mode == 1) {
        enableAction(&TformMain::btnZoomIn, true);
        enableAction(&TformMain::btnZoomOut, true);
        txt1->hide();
    } else {
        enableAction(&TformMain::btnZoomIn, false);
        enableAction(&TformMain::btnZoomOut, false);
        txt1->setText(
            mode == 2
                ? QStringLiteral("正在预览模板表，增加工作表的方法是在左边的导航窗口中的模"
                                 "板名称上点击右键，执行“增加工作表”菜单。")
                : QStringLiteral("正在预览工作表，在左边导航窗口中双击工作表名称进入编辑状态。"));
        txt1->adjustSize();
        txt1->show();
        txt1->raise();
    }
    if (docButton)
        docButton->setChecked(true);
    // The tools follow the current cell, as a selection change sets them; nothing is written.
    UpdateCellTools(std::max(0, docCell->GetCurrentCol()), std::max(0, docCell->GetCurrentRow()));
    UpdateCellActions();

    if (project) {
        SelectTreeNode();
    } else {
        docCell->hide();
        spl1->hide();
        redtTips->hide();
    }
    if (loaded) {
        if (QAction* tips = mainAction(&TformMain::actShowTips))
            tips->setChecked(tipsHeight > 0);
    }
}

void TformDocument::BindMainActions()
{
    if (!formMain)
        return;
    // The shared buttons act on the last activated window only.
    for (TformDocument* other : formMain->findChildren<TformDocument*>())
        other->UnbindMainActions();
    UnbindMainActions();
    const std::pair<MainAction, QAction*> pairs[] = {
        {&TformMain::ToolButtonPrintDoc, docPrintAction},
        {&TformMain::ToolButtonPreviewDoc, docPrintPreview},
        {&TformMain::ToolButtonSaveDoc, docSaveAction},
        {&TformMain::toolbtnExportExcel, docExportExcelAction},
        {&TformMain::toolbtnUndo, actionUndo},
        {&TformMain::toolbtnCut, actionCut},
        {&TformMain::toolbtnPaste, actionPaste},
        {&TformMain::toolbtnCopyText, actionCopyText},
    };
    for (const auto& pair : pairs) {
        QAction* own = pair.second;
        QAction* shared = mainAction(pair.first);
        if (!shared)
            continue;
        shared->setEnabled(own->isEnabled());
        mainBindings << connect(shared, &QAction::triggered, own, [own] { own->trigger(); });
        mainBindings << connect(own, &QAction::changed, shared,
                                [shared, own] { shared->setEnabled(own->isEnabled()); });
    }
}

void TformDocument::UnbindMainActions()
{
    for (const QMetaObject::Connection& connection : std::as_const(mainBindings))
        disconnect(connection);
    mainBindings.clear();
}

void TformDocument::SelectTreeNode()
{
    QTreeWidget* tree = project->TreeView();
    if (!tree)
        return;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QVariant data = (*it)->data(0, NodeRecRole);
        if (!data.isValid() || GetNodeRec(*it).Pt != pt)
            continue;
        if (!(*it)->isHidden())
            tree->setCurrentItem(*it);
        return;
    }
}

void TformDocument::UpdateCellTools(int col, int row)
{
    const int sheet = doc->GetCurSheet();
    const bool workbookReadonly = doc->GetProperty(CellBook::WorkbookReadonly) != 0;
    // A check box that cannot be edited keeps its value.
    const bool enabled =
        mode == 1 && !workbookReadonly && !CellNoteProps::IsReadOnlyCell(*doc, sheet, col, row);
    for (MainBar bar :
         {&TformMain::tlbCellFormat, &TformMain::tlbCellBorder, &TformMain::tlbCellInput}) {
        if (formMain && formMain->*bar)
            (formMain->*bar)->setEnabled(enabled);
    }
    for (QAction* action :
         {actionCut, actionPaste, mnuFormattedPaste, actionCellLock, actionCellUnlock,
          ActionAlignStyle, ActionCellGraphic, mnuSheet->menuAction()})
        action->setEnabled(enabled);
    actionCopyText->setEnabled(true);
    for (MainBar bar :
         {&TformMain::tlbCellFormat, &TformMain::tlbCellBorder, &TformMain::tlbCellInput}) {
        if (formMain && formMain->*bar)
            EnableToolBar(formMain->*bar, (formMain->*bar)->isEnabled());
    }
    if (workbookReadonly)
        return;
    const bool locked = CellNoteProps::IsCellLocked(*doc, sheet, col, row);
    actionCellLock->setEnabled(!locked);
    actionCellUnlock->setEnabled(locked);
    BindLockMenu(locked ? actionCellUnlock : actionCellLock);
}

void TformDocument::UpdateCellActions()
{
    // The lock item follows the current cell; the other aids of the selected cell (check
    // boxes, drop-down lists, calendar, remark and sample buttons, format tool bars) are
    // set by the selection handlers. Nothing here changes the worksheet.
    const int col = docCell->GetCurrentCol();
    const int row = docCell->GetCurrentRow();
    if (col >= 0 && row >= 0)
        BindLockMenu(CellNoteProps::IsCellLocked(*doc, doc->GetCurSheet(), col, row)
                         ? actionCellUnlock
                         : actionCellLock);
}

void TformDocument::actionCutExecute()
{
    const int col = docCell->GetCurrentCol();
    const int row = docCell->GetCurrentRow();
    const int sheet = doc->GetCurSheet();
    if (col < 0 || row < 0 || mode != 1 || CellNoteProps::IsReadOnlyCell(*doc, sheet, col, row))
        return;
    int col1, row1, col2, row2;
    docCell->GetSelectRange(col1, row1, col2, row2);
    const QString text = doc->GetCellString(col, row, sheet);
    // Copy and delete as the widget does: one undo step that judges the cleared cells.
    docCell->cut();
    // One cell goes to the clipboard as its plain text.
    if (col1 == col2 && row1 == row2)
        QApplication::clipboard()->setText(text);
}

void TformDocument::actionPasteExecute()
{
    // A paste passes the edit rules: it stores their result or leaves the old text.
    inputAids->PasteText(QApplication::clipboard()->text(), QStringLiteral("粘贴"));
}

void TformDocument::actionCopyTextExecute()
{
    const int col = docCell->GetCurrentCol();
    const int row = docCell->GetCurrentRow();
    QApplication::clipboard()->clear();
    if (col >= 0 && row >= 0)
        QApplication::clipboard()->setText(doc->GetCellString(col, row, doc->GetCurSheet()));
}

// --- Cell rules ---

QString TformDocument::PropertyValue(const QString& name) const
{
    return project ? project->GetProperty(name) : QString();
}

const CellDocument* TformDocument::WorksheetContent() const
{
    return loaded ? doc : nullptr;
}

void TformDocument::RefreshPropertyCells()
{
    CellRules::RefreshPropertyCells(*doc,
                                    [this](const QString& name) { return PropertyValue(name); });
    docCell->Invalidate();
}

void TformDocument::PropertiesChanged()
{
    // Previews keep what they showed.
    if (mode == 1)
        RefreshPropertyCells();
}

void TformDocument::SetCellLocked(int sheet, int col, int row)
{
    CellRules::SetCellLocked(*doc, sheet, col, row);
}

void TformDocument::ClearCellLocked(int sheet, int col, int row)
{
    CellRules::ClearCellLocked(*doc, sheet, col, row,
                               [this](const QString& name) { return PropertyValue(name); });
}

void TformDocument::actionCellLockExecute()
{
    const int col = docCell->GetCurrentCol();
    const int row = docCell->GetCurrentRow();
    const int sheet = doc->GetCurSheet();
    if (col < 0 || row < 0)
        return;
    if (CellNoteProps::IsCellLocked(*doc, sheet, col, row)) {
        ShowMessageBox(QString(), QStringLiteral("该单元格已经被锁定，不必再次锁定。"),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    SetCellLocked(sheet, col, row);
    BindLockMenu(actionCellUnlock);
    SetModified(true);
}

void TformDocument::actionCellUnlockExecute()
{
    const int col = docCell->GetCurrentCol();
    const int row = docCell->GetCurrentRow();
    const int sheet = doc->GetCurSheet();
    if (col < 0 || row < 0)
        return;
    if (!CellNoteProps::IsCellLocked(*doc, sheet, col, row)) {
        ShowMessageBox(QString(), QStringLiteral("该单元格没有被锁定，不能解锁。"),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    ClearCellLocked(sheet, col, row);
    BindLockMenu(actionCellLock);
    SetModified(true);
}

void TformDocument::actionCellAsProjectPropExecute()
{
    const int col = docCell->GetCurrentCol();
    const int row = docCell->GetCurrentRow();
    const int sheet = doc->GetCurSheet();
    if (col < 0 || row < 0)
        return;
    ProjPropListDialog dialog(this, project);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.SelectedName();
    if (!CellRules::BindCellToProperty(*doc, sheet, col, row, name,
                                       [this](const QString& n) { return PropertyValue(n); })) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工程属性的名称不正确。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    SetModified(true);
}

void TformDocument::actSetReadOnlyExecute()
{
    int col1, row1, col2, row2;
    docCell->GetSelectRange(col1, row1, col2, row2);
    const int sheet = doc->GetCurSheet();
    if (col1 < 0 || row1 < 0)
        return;
    CellRules::SwitchReadOnly(*doc, sheet, col1, row1, col2, row2,
                              CellNoteProps::IsReadOnlyCell(*doc, sheet, docCell->GetCurrentCol(),
                                                            docCell->GetCurrentRow()));
    SetModified(true);
}

void TformDocument::docCellAllowEditCell(int col, int row, int& approve)
{
    editApproval = CellRules::AllowEditCell(*doc, doc->GetCurSheet(), col, row, LimitedEdit());
    approve = editApproval;
}

// --- Judging ---

void TformDocument::EvaluateCellValue(int col, int row, int sheet, const QString& text, bool silent)
{
    if (!judge->EvaluateCellValue(col, row, sheet, text, silent))
        editApproval = 0;
}

void TformDocument::ClearVerdict(int col, int row, int sheet)
{
    judge->EvaluateCellValue(col, row, sheet, QString(), false);
}

void TformDocument::actAutoFillNumExecute()
{
    TformAutoFillConfirm dialog(this);
    const int sheet = doc->GetCurSheet();
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    dialog.SaveSettings();
    AutoNumberFill::Options options;
    options.range = dialog.Range();
    options.precision = dialog.Precision();
    options.overwrite = dialog.chkOverwrite->isChecked();
    {
        const Settings settings;
        const QString section = QString::fromUtf8(SettingKeys::AutoFillNumbers);
        options.isSigned = settings.ini().readBool(section, QStringLiteral("Signed"), true);
        options.signNewLine = settings.ini().readBool(section, QStringLiteral("SignNewLine"), true);
    }
    QList<QPoint> cells;
    int col = -1;
    int row = -1;
    docCell->GetFirstSelectedCell(col, row);
    while (col >= 0 && row >= 0) {
        cells << QPoint(col, row);
        if (docCell->GetNextSelectedCell(col, row) != 0)
            break;
    }

    const QList<AutoNumberFill::Fill> fills =
        AutoNumberFill(*doc, *judge).Plan(cells, sheet, options);
    if (!fills.isEmpty()) {
        docCell->applySheet(
            sheet,
            [&] {
                for (const AutoNumberFill::Fill& fill : fills) {
                    doc->S(fill.col, fill.row, sheet, fill.value);
                    judge->EvaluateCellValue(fill.col, fill.row, sheet, QString(), true);
                }
            },
            QStringLiteral("自动填写样板数据"));
        SetModified(true);
    }
    doc->CalculateAll();
    docCell->Invalidate();
}

void TformDocument::docExportExcelActionExecute()
{
    const LongStep step(QStringLiteral("导出Excel"));
    WorksheetExcelExport::Run(this, *doc, windowTitle());
}

void TformDocument::RefreshQualifiedMarks(bool qualified)
{
    judge->RefreshQualifiedMarks(docCell->GetCurrentCol(), docCell->GetCurrentRow(),
                                 doc->GetCurSheet(), qualified);
}

void TformDocument::IsUnqualifiedWord(const QString& value)
{
    judge->IsUnqualifiedWord(docCell->GetCurrentCol(), docCell->GetCurrentRow(), doc->GetCurSheet(),
                             value);
}

QString TformDocument::ExpandCellReferences(const QString& limit) const
{
    return judge->ExpandCellReferences(limit, doc->GetCurSheet());
}

void TformDocument::LoadEvaluationMarks()
{
    judge->LoadEvaluationMarks();
    SaveDocument(true);
}

void TformDocument::SetTreeIcon(int icon)
{
    if (!treeNode)
        return;
    treeNode->setData(0, NodeImageRole, icon);
    // The tree's own picture of that index, from a node that shows it already.
    if (QTreeWidget* tree = treeNode->treeWidget()) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (*it != treeNode && (*it)->data(0, NodeImageRole).toInt() == icon &&
                (*it)->data(0, NodeImageRole).isValid()) {
                treeNode->setIcon(0, (*it)->icon(0));
                break;
            }
        }
    }
    NodeRec rec = GetNodeRec(treeNode);
    rec.Jj = icon == CellJudge::QualifiedIcon;
    SetNodeRec(treeNode, rec);
}

// --- Printing ---

void TformDocument::docPrintActionExecute()
{
    WorksheetPrintJob(*doc, printScale, this).print(WorksheetPrintJob::Command::Worksheet);
}

void TformDocument::docPrintPreviewExecute()
{
    WorksheetPrintJob(*doc, printScale, this).preview(WorksheetPrintJob::Command::Worksheet);
}

void TformDocument::docPrintSetupExecute()
{
    if (WorksheetPrintJob::pageSetup(*doc, this) == 1 && mode == 1)
        SetModified(true);
}

void TformDocument::actPrintCurSheetExecute()
{
    WorksheetPrintJob(*doc, printScale, this)
        .print(WorksheetPrintJob::Command::CurrentSheet, doc->GetCurSheet());
}

void TformDocument::actPrintSelectRangeExecute()
{
    CellRange range;
    docCell->GetSelectRange(range.col1, range.row1, range.col2, range.row2);
    WorksheetPrintJob(*doc, printScale, this)
        .preview(WorksheetPrintJob::Command::Selection, doc->GetCurSheet(), range);
}

void TformDocument::mnuCellPrintSetupClick()
{
    TformCellTaodaSetup dialog(*doc, printScale, this);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    if (!dialog.ApplyStates(*docCell))
        return;
    UpdateUndoRedo();
    if (mode == 1)
        SetModified(true);
}
