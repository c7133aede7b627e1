/*
 * Drives one worksheet window: a cell view with a tips pane under it, the window's actions, and
 * the link to the project record that names the worksheet file. LoadDocument reads the record,
 * opens the worksheet or template file and sets the view up by mode; only mode 1 edits and saves.
 * Cell-view signals wired in connectCell reach the rule, input and judge helpers, while
 * SetModified and UpdateCellTools keep the save icon, undo and cell actions in step.
 * SaveDocumentInto writes the file and then the verdict, and closeEvent saves or discards, with
 * savedFile holding the last saved file.
 */
#include "worksheet/TformDocument.h"

#include "core/CellFilePassword.h"
#include "core/CellNoteProps.h"
#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
#include "core/EvaluationScores.h"
#include "core/LongStep.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/RecentLists.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "core/WorksheetStepFailure.h"
#include "platform/cell/CellBook.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellTextTable.h"
#include "platform/cellview/TCell.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "worksheet/AutoFillCommand.h"
#include "worksheet/CellDrawingCommand.h"
#include "worksheet/CellFormatTools.h"
#include "worksheet/CellRuleCommands.h"
#include "worksheet/CellRules.h"
#include "worksheet/DocumentActions.h"
#include "worksheet/DocumentInputAids.h"
#include "worksheet/DocumentMainLink.h"
#include "worksheet/PreviewHint.h"
#include "worksheet/ProjPropListDialog.h"
#include "worksheet/ReferenceContents.h"
#include "worksheet/SavedWorksheetFile.h"
#include "worksheet/SheetCommands.h"
#include "worksheet/TemplateTipsPane.h"
#include "worksheet/TformCellTaodaSetup.h"
#include "worksheet/WorksheetContextMenu.h"
#include "worksheet/WorksheetExcelExport.h"
#include "worksheet/WorksheetPrintJob.h"
#include "worksheet/WorksheetRecord.h"
#include "worksheet/WorksheetSaveFailure.h"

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
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// Draws a 16x16 dot for the window's button: red while unsaved, green once saved.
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
    : TformWithButton(owner),
      mainLink(std::make_unique<DocumentMainLink>(*this, static_cast<DocumentWindowParts&>(*this))),
      mode(mode)
{
    setObjectName(QStringLiteral("formDocument"));
    setWindowTitle(QStringLiteral("文档"));
    this->project = project;
    this->pt = pt;
    MainWindowHost::current().LoadRecentMenus();
    // buildForm must run first: it creates docCell and doc, which the helpers below and the judge
    // take by reference.
    buildForm();
    sheetCommands = std::make_unique<SheetCommands>(*this);
    cellRules = std::make_unique<CellRuleCommands>(*this);
    contextMenu = std::make_unique<WorksheetContextMenu>();
    cellTools = std::make_unique<CellFormatTools>(*this);
    DocumentActions actions(*this, *this);
    actions.createActions();
    // connectCell runs between creating the actions and building the edit menu; its clipboard
    // handler triggers actionCut, actionCopyText and actionPaste when keys arrive.
    connectCell();
    actions.createEditMenu();
    actions.registerMenuCommands();

    // The judge works on doc and reports icon changes back through SetTreeIcon.
    judge = std::make_unique<CellJudge>(*doc);
    savedFile = std::make_unique<SavedWorksheetFile>();
    judge->settings = AutoEvaluateSettings::read();
    judge->onTreeIcon = [this](int icon) { SetTreeIcon(icon); };

    mainLink->Follow();

    const Settings settings;
    const QString fill = QString::fromUtf8(SettingKeys::AutoFillNumbers);
    // Both options default to true when the settings hold no value.
    fillSignNewLine = settings.ini().readBool(fill, QStringLiteral("SignNewLine"), true);
    fillSigned = settings.ini().readBool(fill, QStringLiteral("Signed"), true);
}

TformDocument::~TformDocument()
{
    FormDestroy();
}

void TformDocument::RegisterDocumentFactory()
{
    const auto build = [](ProjectFile& project, double key, qint16 kind) -> TformWithButton* {
        // Only worksheet nodes get a window; any other kind returns nullptr.
        if (kind != NodeType::Worksheet)
            return nullptr;
        auto* window = new TformDocument(nullptr, 1, key, &project);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (QMdiArea* area = MainWindowHost::current().MdiArea()) {
            QMdiSubWindow* frame = area->addSubWindow(window);
            frame->setAttribute(Qt::WA_DeleteOnClose);
            // The connection's context object is window, so the connection ends when the window is
            // deleted.
            QObject::connect(area, &QMdiArea::subWindowActivated, window,
                             [window, frame](QMdiSubWindow* active) {
                                 // A window inside an MDI frame is skipped by event(), so its
                                 // activation comes from the area instead.
                                 if (active == frame)
                                     window->FormActivate();
                                 // None active: the main window lost the focus, not this one.
                                 if (active)
                                     window->inFront = active == frame;
                             });
        }
        window->SetMode(1);
        // On a failed load the window is detached first: no project and no modified flag, so its
        // teardown neither asks to save nor touches the project. Deleting the frame also deletes
        // the window inside it.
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
        return window;
    };
    ProjectFile::SetDocumentFactory([build](ProjectFile& project, double key, QTreeWidgetItem*,
                                            qint16 kind) -> TformWithButton* {
        // The main window does not paint the half-built window.
        const QPointer<QWidget> main = MainWindowHost::current().MainWidget();
        // The QPointer turns null if the main widget is destroyed during the build, so updates are
        // switched back on only for a live widget.
        if (main)
            main->setUpdatesEnabled(false);
        TformWithButton* window = build(project, key, kind);
        if (main)
            main->setUpdatesEnabled(true);
        return window;
    });
}

void TformDocument::ShowCellFont(int col, int row, int sheet) const
{
    MainWindowHost::current().ShowCellFont(*docCell->document(), col, row, sheet);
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
    // The sheet takes any extra height; the tips panel keeps its size unless the splitter is
    // moved.
    spl1->setStretchFactor(0, 1);
    spl1->setStretchFactor(1, 0);
    tipsPane = std::make_unique<TemplateTipsPane>(spl1, pnlBottom, redtTips);
    connect(spl1, &QSplitter::splitterMoved, this, [this] { tipsPane->KeepSplitterHeight(); });
    layout->addWidget(spl1);

    previewHint = new PreviewHint(this);
    txt1 = previewHint->Label();

    // No border here; LoadDocument sets its own properties once a file is open.
    doc->SetProperty(CellBook::Border, 0);
}

void TformDocument::ShowFullEditItems(bool show)
{
    for (QAction* action : std::as_const(fullEditItems))
        action->setVisible(show);
}

void TformDocument::DefineReferenceArea()
{
    CenterController* controller = MainWindowHost::current().Controller();
    if (!controller)
        return;
    int col1, row1, col2, row2;
    docCell->GetSelectRange(col1, row1, col2, row2);
    // A negative corner means there is no selection, so nothing is collected.
    if (col1 < 0 || row1 < 0)
        return;
    ReferenceContents::Collect(*doc, doc->GetCurSheet(), col1, row1, col2, row2,
                               controller->refContents);
}

int TformDocument::mnuAppendSheetClick()
{
    return sheetCommands->AppendSheet();
}

void TformDocument::docCellMenuStart(int area)
{
    const bool readOnly = CellNoteProps::IsReadOnlyCell(
        *doc, doc->GetCurSheet(), docCell->GetCurrentCol(), docCell->GetCurrentRow());
    // The menu is built for the current cell's read-only flag, the window's mode and the full-edit
    // switch.
    contextMenu->MenuStart(*docCell, mode, readOnly, FullEdit(), area);
}

void TformDocument::docCellMenuCommand(int number)
{
    contextMenu->MenuCommand(number);
}

std::optional<double> TformDocument::RecordKey(const QString& field) const
{
    // Without a project or table there is no key.
    if (!project || !project->table)
        return std::nullopt;
    return WorksheetRecord::Key(*project->table, pt, field);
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
    // The new text is the cell's current text with the addition at its end, passed through the
    // same path as a paste and labelled 添加.
    inputAids->PasteText(doc->GetCellString(col, row, sheet) + text, QStringLiteral("添加"));
}

void TformDocument::connectCell()
{
    docCell->setChangeGuard([this](const std::function<void()>& change) {
        // Every guarded change the view makes is run through CellRules::KeepWorksheetNotes with
        // this document.
        CellRules::KeepWorksheetNotes(*doc, change);
    });
    // Property refreshes write bound cells outside the history.
    docCell->setTextSource(&CellRules::PropertySource);
    // Property-bound cells get their text from cellRules by property name.
    docCell->setSourceText([this](const QString& name) { return cellRules->PropertyValue(name); });
    connect(docCell, &TCell::OnUndoRedo, this, [this] { judge->RecomputeJj(); });
    // undoing selects which command the refusal message names: 撤消 or 恢复操作.
    connect(docCell, &TCell::OnStepRefused, this, [this](bool undoing) {
        WorksheetStepFailure::TellRefused(docCell->LastStepFailure(),
                                          undoing ? QStringLiteral("撤消")
                                                  : QStringLiteral("恢复操作"));
    });
    connect(docCell, &TCell::undoStateChanged, this, &TformDocument::UpdateUndoRedo);
    connect(docCell, &TCell::OnMenuStart, this,
            [this](int, int, int area) { docCellMenuStart(area); });
    connect(docCell, &TCell::OnMenuCommand, this,
            [this](int, int, int number) { docCellMenuCommand(number); });
    connect(docCell, &TCell::OnAllowEditCell, this, &TformDocument::docCellAllowEditCell);
    connect(docCell, &TCell::OnChangeCell, this, &TformDocument::docCellChangeCell);
    connect(docCell, &TCell::OnSelChanged, this, [this] { UpdateCellActions(); });
    connect(docCell, &TCell::OnEditFinish, this, &TformDocument::docCellEditFinish);
    connect(docCell, &TCell::OnDropCellSelected, this, &TformDocument::docCellDropCellSelected);
    // The clipboard keys run the window's commands: where a command is disabled its keys do
    // nothing, as its menu items and buttons. The commands follow the current cell first,
    // which the program may have moved without a selection event.
    connect(docCell, &TCell::OnClipboardKey, this, [this](int command, int& handled) {
        // The key is always reported as handled, so the view never does its own cut, copy or paste
        // for these keys.
        handled = 1;
        const int col = docCell->GetCurrentCol();
        const int row = docCell->GetCurrentRow();
        if (col >= 0 && row >= 0)
            UpdateCellTools(col, row);
        // Any command other than cut or copy is taken as paste.
        QAction* action = command == TCell::CutKey    ? actionCut
                          : command == TCell::CopyKey ? actionCopyText
                                                      : actionPaste;
        if (action->isEnabled())
            action->trigger();
    });
    // Created after the connections; the edit-finish and drop handlers forward to it.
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
    // The menu item copies the bound action's text, tooltip and enabled state, and lockTarget
    // remembers which action it stands for.
    mnuLockCell->setText(action->text());
    mnuLockCell->setToolTip(action->toolTip());
    mnuLockCell->setEnabled(action->isEnabled());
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
    // Clearing the flag is allowed in any mode; only setting it is refused outside mode 1.
    modified = flag;
    if (docButton) {
        docButton->setIcon(saveStateIcon(flag));
        docButton->setProperty("unsaved", flag);
    }
    // The project is marked only when the window becomes modified; clearing the flag here leaves
    // the project's flag as it is.
    if (flag && project)
        project->SetModified(true);
    UpdateUndoRedo();
}

void TformDocument::UpdateUndoRedo()
{
    // Undo and redo stay off on a blank sheet, even when the view holds steps.
    actionUndo->setEnabled(!SheetBlank() && docCell->GetUndoState() != 0);
    actionRedo->setEnabled(!SheetBlank() && docCell->GetRedoState() != 0);
}

// Qt sets WA_WState_ExplicitShowHide on an explicit hide() or show(), so a view that was never
// shown does not count as blank.
bool TformDocument::SheetBlank() const
{
    // Hidden on purpose, not merely not shown yet.
    return docCell->isHidden() && docCell->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void TformDocument::BlankSheet()
{
    docCell->hide();
    redtTips->hide();
    spl1->hide();
    // The current column or row may be -1 when there is no current cell; clamping makes the tools
    // follow cell 0,0.
    UpdateCellTools(std::max(0, docCell->GetCurrentCol()), std::max(0, docCell->GetCurrentRow()));
    UpdateUndoRedo();
}

void TformDocument::docCellChangeCell(int, int)
{
    // An undo or redo may bring verdicts back or take them away.
    judge->RecheckJj();
    // Every cell change marks the window modified; in a preview, SetModified ignores the mark.
    SetModified(true);
    UpdateUndoRedo();
}

bool TformDocument::LoadDocument()
{
    docCell->setCursor(Qt::ArrowCursor);
    // A file still held from an earlier load is closed before reading again.
    if (!doc->GetFileName().isEmpty())
        doc->closefile();
    // loaded stays false on every early return, which keeps CurrentData and saving off.
    loaded = false;
    if (!project || !project->table)
        return false;
    Table& table = *project->table;
    WorksheetRecord record;
    // No record for pt ends the load; the factory then deletes the window.
    if (!WorksheetRecord::Read(table, pt, record))
        return false;
    title = record.title;
    deleted = record.deleted;
    createTime = record.createTime;
    modifyTime = record.modifyTime;
    const double originPt = record.originPt;
    const bool recordJj = record.jj;
    recordFpt = record.fpt;
    const QString fileName = record.fileName;
    setWindowTitle(title);
    editTitle->setText(title);

    QString templateFile;
    // Loads the tips for originPt and returns the template file name that mode 2 opens.
    tipsPane->Load(originPt, &templateFile,
                   DocumentMainLink::Checked(DocumentMainLink::MainAction::ShowTips, true));

    if (mode == 1 || mode == 3) {
        judge->jj = recordJj;
        // The record's file name must be a plain name; anything else is refused before it becomes
        // part of a path.
        if (!PathUtil::isPlainName(fileName + QStringLiteral(".cll"))) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工作表文件名不正确。"),
                           MessageKind::Error, MessageButton::OK, fileName);
            return false;
        }
        // The worksheet file lies beside the project's database, named after the record with .cll
        // added.
        cellFileName = PathUtil::join(table.DatabaseName(), fileName + QStringLiteral(".cll"));
        if (!OpenCellFile(cellFileName, GetCellFilePassword(project)))
            return false;
        // Mode 3 closes the file right after reading it.
        if (mode == 3)
            doc->closefile();
    } else if (mode == 2) {
        if (!PathUtil::isPlainName(templateFile + QStringLiteral(".cll")) ||
            !OpenCellFile(PathUtil::join(TemplateLibraryFolder::Read(),
                                         templateFile + QStringLiteral(".cll")),
                          GetBuiltInCellPassword()))
            return false;
        // The template is opened with the built-in password and closed again after reading.
        doc->closefile();
    }

    SetZoom(1.0);
    SetPrintScale(1.0);
    doc->SetProperty(CellBook::RdonlyCellColor, 0xEEEEEE);
    doc->SetProperty(CellBook::Border, 1);
    // MoveToCell(-1, -1) leaves no current cell, which is why callers clamp the current column and
    // row to 0.
    docCell->MoveToCell(-1, -1);
    doc->SetProperty(CellBook::CurCellMoveDir, 2);
    doc->SetProperty(CellBook::NumCellColor, 0);
    doc->SetProperty(CellBook::FormulaCellColor, 0);

    // When no mark indexes can be read, LoadEvaluationMarks builds them and saves with
    // keepModified.
    if (!judge->ReadMarkIndexes())
        LoadEvaluationMarks();
    CellRules::LabelSheets(*doc);
    // Per-sheet headings show only in mode 1 with full edit on.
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
            CenterController* controller = MainWindowHost::current().Controller();
            // The button is added only once; a reload keeps the existing one.
            if (controller && !docButton)
                controller->AddDocButton(this);
            SetModified(false);
            // The file as loaded, with its verdict, is what a later discard returns to.
            savedFile->Saved(cellFileName, recordJj);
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
    // ShowHeadings and HideHeadings act on sheet 0 only, after the per-sheet loop above.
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
    // OpenFile returns 1 on success.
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

int TformDocument::TipsHeight() const
{
    return tipsPane->Height();
}

void TformDocument::resizeEvent(QResizeEvent* event)
{
    TformWithButton::resizeEvent(event);
    // The tips pane keeps its height; the sheet takes the rest.
    tipsPane->Apply();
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
    // The window may have been in front already, blank: its commands come back.
    UpdateCellTools(std::max(0, docCell->GetCurrentCol()), std::max(0, docCell->GetCurrentRow()));
    UpdateUndoRedo();
}

void TformDocument::TakeKeyboard()
{
    // The sheet, or the entry it left open.
    QWidget* last = focusWidget();
    (last && docCell->isAncestorOf(last) ? last : docCell)->setFocus(Qt::OtherFocusReason);
}

void TformDocument::ShowKeepingTreeSelection()
{
    const QScopedValueRollback keep(selectsTreeNode, false);
    ShowDocument();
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
    // Lets listeners re-read the command states after the lock changes.
    emit commandsChanged();
}

bool TformDocument::LimitedEdit() const
{
    return !FullEdit();
}

bool TformDocument::FullEdit() const
{
    return DocumentMainLink::Checked(DocumentMainLink::MainAction::FullEdit, false);
}

// --- Saving and closing ---

bool TformDocument::IsEvaluationKey(double parentPt)
{
    return EvaluationScores::IsSourceParent(parentPt);
}

void TformDocument::docSaveActionExecute(QObject* sender, WholeFileBatch* batch)
{
    // Only mode 1 saves; any other mode shows an error and writes nothing.
    if (mode != 1) {
        ShowMessageBox(QString(), QStringLiteral("本操作不被支持。"), MessageKind::Error,
                       MessageButton::OK);
        return;
    }
    // The clerk's own command saves what is typed; an auto-save leaves the entry open.
    if (qobject_cast<QAction*>(sender))
        FinishEntry();
    // A null sender is an auto-save: keepModified is true, so the window stays unsaved and the
    // clerk's last file is kept aside.
    SaveDocumentInto(sender == nullptr, batch);
}

void TformDocument::FinishEntry()
{
    if (mode == 1)
        docCell->SaveEdit();
}

QByteArray TformDocument::CurrentData()
{
    // An unloaded window, or one without a worksheet file, gives empty data.
    if (!loaded || cellFileName.isEmpty())
        return {};
    // The project's password is set before the data is produced, as WriteCellFile does before a
    // save.
    doc->SetFilePassword(GetCellFilePassword(project));
    return doc->saveData();
}

int TformDocument::SaveDocument(bool keepModified)
{
    return SaveDocumentInto(keepModified, nullptr);
}

int TformDocument::SaveDocumentWith(WholeFileBatch& batch, bool keepModified)
{
    return SaveDocumentInto(keepModified, &batch);
}

int TformDocument::SaveDocumentInto(bool keepModified, WholeFileBatch* batch)
{
    // Returns 1, success, without writing when nothing has changed.
    if (!modified)
        return 1;
    // A save already under way (re-entered while it runs) writes nothing more.
    if (busy)
        return 0;
    // A window whose file never loaded holds nothing that may replace it.
    if (!loaded || cellFileName.isEmpty())
        return 0;
    busy = true;
    // A full disk is asked about; the save goes again once the clerk has made room.
    QString failed;
    int error = 0;
    // Each failed write is reported; Tell returning false gives up with 0, and true writes again.
    while (!WriteCellFile(keepModified, failed, error, batch)) {
        if (!WorksheetSaveFailure::Tell(windowTitle(), cellFileName, failed, error)) {
            busy = false;
            return 0;
        }
    }
    // A worksheet no record holds is not saved, whatever its file holds.
    if (!WriteJjBack()) {
        busy = false;
        return 0;
    }
    // Only a save that clears the modified flag becomes the new saved state that a discard returns
    // to.
    if (!keepModified)
        savedFile->Saved(cellFileName, judge->jj);
    if (project)
        project->WorksheetSaved(cellFileName, batch);
    if (!keepModified)
        SetModified(false);
    busy = false;
    // Runs only after the save is complete and busy is cleared.
    EvaluateScoresAgain();
    return 1;
}

bool TformDocument::WriteCellFile(bool keepModified, QString& failed, int& error,
                                  WholeFileBatch* batch)
{
    // A save the clerk did not ask for keeps the clerk's file for a close without saving, and
    // the document stays unsaved since the clerk's save (its drawing steps go back there).
    if (keepModified && !savedFile->KeepAside()) {
        // The error number is taken from errno right after KeepAside fails.
        error = errno;
        failed = QStringLiteral("无法保留上次保存的工作表文件：") + qt_error_string(error);
        return false;
    }
    // The open file is closed before it is written anew.
    doc->closefile();
    doc->SetFilePassword(GetCellFilePassword(project));
    // keepModified is passed as 1 or 0; SaveFile returns 1 on success.
    if (doc->SaveFile(cellFileName, keepModified ? 1 : 0, batch) == 1)
        return true;
    error = doc->lastSystemError();
    failed = doc->lastErrorText();
    return false;
}

bool TformDocument::WriteJjBack()
{
    // With no table there is no record to update, which counts as success.
    if (!project || !project->table)
        return true;
    QString failed;
    try {
        // WriteJj returning false means no record was found for pt.
        if (WorksheetRecord::WriteJj(*project->table, pt, judge->jj))
            return true;
        failed = QStringLiteral("没有定位到工作表节点，工作表没有保存到工程中。");
    } catch (const TableError& error) {
        failed = QStringLiteral("无法更新工作表记录：") + error.text();
    }
    // Error 0: this failure carries no system error number.
    WorksheetSaveFailure::Tell(windowTitle(), cellFileName, failed, 0);
    return false;
}

void TformDocument::EvaluateScoresAgain()
{
    // Only a worksheet whose parent key is an evaluation source triggers a recount.
    if (!project || !IsEvaluationKey(recordFpt))
        return;
    project->EvaluateScores();
    for (const auto& window : project->Documents()) {
        auto* other = qobject_cast<TformDocument*>(window.data());
        // Windows that show the scores (recordFpt equal to scoresKey) refresh their property cells
        // with the new values.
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
    // The open entry is stored first, so text still being typed counts as a change in the question
    // below.
    FinishEntry();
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
            // A project not yet named is saved whole through the project; otherwise only this
            // worksheet is saved.
            const bool saved = project && !project->IsNamed() ? project->Save(false) == 1
                                                              : SaveDocument(false) == 1;
            // An unsaved worksheet keeps its window: closing would lose the edits.
            if (!saved) {
                event->ignore();
                return;
            }
        } else {
            // Read before DiscardUnsaved, which may put the clerk's file back.
            const bool overwritten = savedFile->Overwritten();
            DiscardUnsaved();
            // The crash backup no longer brings back what the clerk refused.
            if (overwritten && project)
                project->WorksheetSaved(cellFileName);
        }
    }
    RemoveScratchFiles();
    // The recent list takes only named projects, and not a worksheet that RemovedOnClose reports.
    if (project && project->IsNamed() && !RemovedOnClose())
        RecentLists::AddDocument(project->GetShownName(), title, pt);
    // Scratch files go first, then the window leaves the project, then the main window is updated.
    ReleaseFromProject();
    UpdateMainWindowOnClose();
    event->accept();
}

void TformDocument::DiscardUnsaved()
{
    // An auto-save wrote over the file: the clerk's file and its verdict come back.
    if (savedFile->Overwritten()) {
        if (!savedFile->PutBack()) {
            ShowMessageBox(QStringLiteral("警告"),
                           QStringLiteral("工作表\"%1\"无法恢复为上次保存的内容，工作表文件中"
                                          "是自动保存的内容。")
                               .arg(title),
                           MessageKind::Warning, MessageButton::OK,
                           GetLastErrorText() + QStringLiteral("\r\nfilename=") + cellFileName);
        } else if (project && project->table) {
            try {
                // The record gets back the verdict of the saved file that is now in place.
                WorksheetRecord::WriteJj(*project->table, pt, savedFile->Jj());
            } catch (const TableError& error) {
                ShowMessageBox(QStringLiteral("警告"), QStringLiteral("无法更新工作表记录。"),
                               MessageKind::Error, MessageButton::OK, error.text());
            }
        }
    }
    // The tree node shows the saved verdict whether or not a file was put back.
    if (project)
        project->ShowNodeJj(pt, savedFile->Jj());
    // The drawing files follow the worksheet file.
    docCell->RevertOwnStepsToSaved();
    WorksheetStepFailure::Tell(docCell->LastStepFailure(),
                               QStringLiteral("单元格的绘图文件无法恢复为上次保存的内容，"
                                              "其中是没有保存的绘图。"));
    // No score comes from the refused text: they are read from the file again.
    refused = true;
    EvaluateScoresAgain();
}

void TformDocument::ResumeUnsaved()
{
    // Reverses DiscardUnsaved: the unsaved drawing steps return, the tree shows the current
    // verdict and the window's content counts again.
    docCell->ResumeOwnSteps();
    WorksheetStepFailure::Tell(docCell->LastStepFailure(),
                               QStringLiteral("单元格的绘图文件无法恢复为工作表中的内容，"
                                              "其中是上次保存的绘图。"));
    if (project)
        project->ShowNodeJj(pt, judge->jj);
    refused = false;
    EvaluateScoresAgain();
}

void TformDocument::RemoveScratchFiles()
{
    // The worksheet file stays: the project archives it and the next opening loads it.
    if (!doc->GetFileName().isEmpty())
        doc->closefile();
    // Only the .bak file beside the worksheet file is removed.
    if (!cellFileName.isEmpty())
        QFile::remove(cellFileName + QStringLiteral(".bak"));
}

void TformDocument::UpdateMainWindowOnClose()
{
    mainLink->Closed();
}

void TformDocument::FormDestroy()
{
    // Temp files are removed when the window is destroyed, including those of a window that never
    // loaded.
    for (const QString& file : std::as_const(tempFiles))
        QFile::remove(file);
    tempFiles.clear();
}

// --- Activation and edit actions ---

void TformDocument::showEvent(QShowEvent* event)
{
    TformWithButton::showEvent(event);
    // FormShow: the preview hint starts in the middle of the window.
    if (mode != 1) {
        previewHint->Center();
        // Only preview windows lose their close entry.
        RemoveCloseEntry();
    }
}

void TformDocument::RemoveCloseEntry()
{
    // A preview is minimised, never closed: its frame offers no close.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // A frame already customised without a close button was handled before, so repeated shows
    // change nothing.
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
    // The separator above the entry goes too, so the menu does not end in a separator.
    if (!menu->actions().isEmpty() && menu->actions().constLast()->isSeparator())
        menu->removeAction(menu->actions().constLast());
}

bool TformDocument::event(QEvent* event)
{
    // Only a window outside an MDI frame activates here; one inside a frame is activated through
    // the area's subWindowActivated.
    if (event->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow*>(parentWidget()))
        FormActivate();
    return TformWithButton::event(event);
}

void TformDocument::FormActivate()
{
    docCell->setCursor(Qt::ArrowCursor);
    // A sheet blanked while in front stays blank when the main window is active again.
    if (docCell->isHidden() && !inFront) {
        docCell->show();
        spl1->show();
        redtTips->show();
    }
    if (mode == 1)
        txt1->hide();
    else
        previewHint->Show(mode);
    if (docButton)
        docButton->setChecked(true);
    // The tools follow the current cell, as a selection change sets them; nothing is written.
    UpdateCellTools(std::max(0, docCell->GetCurrentCol()), std::max(0, docCell->GetCurrentRow()));
    UpdateCellActions();

    // A window without a project has nothing to show, so its sheet is hidden.
    if (project) {
        if (selectsTreeNode)
            SelectTreeNode();
    } else {
        docCell->hide();
        spl1->hide();
        redtTips->hide();
    }
    if (loaded) {
        // The tips item is checked when the pane has any height.
        if (QAction* tips = DocumentMainLink::Action(DocumentMainLink::MainAction::ShowTips))
            tips->setChecked(tipsPane->Height() > 0);
    }
}

void TformDocument::SelectTreeNode()
{
    QTreeWidgetItem* node = FindNode(project->TreeView(), pt);
    // A node hidden in the tree is not selected.
    if (node && !node->isHidden())
        node->treeWidget()->setCurrentItem(node);
}

void TformDocument::UpdateCellTools(int col, int row)
{
    const int sheet = doc->GetCurSheet();
    const bool workbookReadonly = doc->GetProperty(CellBook::WorkbookReadonly) != 0;
    // A check box that cannot be edited keeps its value.
    const bool enabled = mode == 1 && !workbookReadonly && !SheetBlank() &&
                         !CellNoteProps::IsReadOnlyCell(*doc, sheet, col, row);
    // Stored for CellToolsEnabled, which checks the blank sheet and read-only state again.
    cellToolsOn = enabled;
    for (QAction* action :
         {actionCut, actionPaste, mnuFormattedPaste, actionCellLock, actionCellUnlock,
          ActionAlignStyle, ActionCellGraphic, mnuSheet->menuAction()})
        action->setEnabled(enabled);
    // A blank sheet offers nothing, not even a copy of what it hides.
    actionCopyText->setEnabled(!SheetBlank());
    mnuCellPrintSetup->setEnabled(!SheetBlank());
    for (QAction* action : std::as_const(fullEditItems))
        action->setEnabled(!SheetBlank());
    // A blank sheet takes no lock either.
    if (!workbookReadonly && !SheetBlank()) {
        // Lock and unlock override the value set above: exactly one of them is on, matching the
        // cell's lock.
        const bool locked = CellNoteProps::IsCellLocked(*doc, sheet, col, row);
        actionCellLock->setEnabled(!locked);
        actionCellUnlock->setEnabled(locked);
        BindLockMenu(locked ? actionCellUnlock : actionCellLock);
    }
    // Tells listeners that the command states have changed.
    emit commandsChanged();
}

bool TformDocument::CellToolsEnabled() const
{
    // Checked again at call time, so a sheet blanked or a workbook locked after the last update
    // still counts.
    return cellToolsOn && !SheetBlank() && doc->GetProperty(CellBook::WorkbookReadonly) == 0;
}

QAction* TformDocument::OwnAction(MainWindowHost::MainAction shared) const
{
    using Shared = MainWindowHost::MainAction;
    // Maps the main window's shared commands to this window's actions; commands without an action
    // of their own return nullptr.
    switch (shared) {
    case Shared::PrintDoc:
        return docPrintAction;
    case Shared::PreviewDoc:
        return docPrintPreview;
    case Shared::SaveDoc:
        return docSaveAction;
    case Shared::ExportExcel:
        return docExportExcelAction;
    case Shared::Undo:
        return actionUndo;
    case Shared::Cut:
        return actionCut;
    case Shared::Paste:
        return actionPaste;
    case Shared::CopyText:
        return actionCopyText;
    default:
        return nullptr;
    }
}

void TformDocument::UpdateCellActions()
{
    // The lock item follows the current cell; the other aids of the selected cell (check
    // boxes, drop-down lists, calendar, remark and sample buttons, format tool bars) are
    // set by the selection handlers. Nothing here changes the worksheet.
    const int col = docCell->GetCurrentCol();
    const int row = docCell->GetCurrentRow();
    // With no current cell, the lock item stays as it was.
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
    // Cutting needs a current cell, an editing window and a cell that is not read-only.
    if (col < 0 || row < 0 || mode != 1 || CellNoteProps::IsReadOnlyCell(*doc, sheet, col, row))
        return;
    int col1, row1, col2, row2;
    docCell->GetSelectRange(col1, row1, col2, row2);
    // The selection and the current cell's merge range are compared after the cut. When they are
    // equal, the clipboard gets the cell's plain text read before cut() cleared it.
    int mergeCol1, mergeRow1, mergeCol2, mergeRow2;
    doc->GetMergeRange(col, row, sheet, mergeCol1, mergeRow1, mergeCol2, mergeRow2);
    const QString text = doc->GetCellString(col, row, sheet);
    // Copy and delete as the widget does: one undo step that judges the cleared cells.
    docCell->cut();
    // One cell, merged or not, goes to the clipboard as its plain text.
    if (col1 == mergeCol1 && row1 == mergeRow1 && col2 == mergeCol2 && row2 == mergeRow2)
        QApplication::clipboard()->setText(CellTextTable::plainText(text));
}

void TformDocument::actionPasteExecute()
{
    // A clipboard without text (empty, or a picture alone) has nothing to paste.
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    if (!clipboard || !clipboard->hasText())
        return;
    // A paste passes the edit rules: it stores their result or leaves the old text.
    inputAids->PasteText(clipboard->text(), QStringLiteral("粘贴"));
}

void TformDocument::actionCopyTextExecute()
{
    const int col = docCell->GetCurrentCol();
    const int row = docCell->GetCurrentRow();
    // Cleared first, so a copy without a current cell leaves the clipboard empty instead of
    // holding older content.
    QApplication::clipboard()->clear();
    if (col >= 0 && row >= 0)
        QApplication::clipboard()->setText(
            CellTextTable::plainText(doc->GetCellString(col, row, doc->GetCurSheet())));
}

// --- Cell rules ---

const CellDocument* TformDocument::WorksheetContent() const
{
    // Gives nothing while loading or after the edits were refused, so no score comes from a
    // discarded text.
    return loaded && !refused ? doc : nullptr;
}

void TformDocument::RefreshPropertyCells()
{
    cellRules->RefreshPropertyCells();
}

void TformDocument::PropertiesChanged()
{
    // Previews keep what they showed.
    if (mode == 1)
        RefreshPropertyCells();
}

void TformDocument::SetCellLocked(int sheet, int col, int row)
{
    cellRules->SetCellLocked(sheet, col, row);
}

void TformDocument::ClearCellLocked(int sheet, int col, int row)
{
    cellRules->ClearCellLocked(sheet, col, row);
}

void TformDocument::actionCellLockExecute()
{
    if (!cellRules->LockCurrentCell())
        return;
    BindLockMenu(actionCellUnlock);
    SetModified(true);
}

void TformDocument::actionCellUnlockExecute()
{
    if (!cellRules->UnlockCurrentCell())
        return;
    BindLockMenu(actionCellLock);
    SetModified(true);
}

void TformDocument::actionCellAsProjectPropExecute()
{
    if (cellRules->BindCurrentCellToProperty(project))
        SetModified(true);
}

void TformDocument::actSetReadOnlyExecute()
{
    if (cellRules->SwitchReadOnly())
        SetModified(true);
}

void TformDocument::docCellAllowEditCell(int col, int row, int& approve)
{
    // Stored so that EvaluateCellValue can withdraw the approval by setting editApproval to 0 when
    // judging fails.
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
    // An empty text judged without silence clears the cell's verdict.
    judge->EvaluateCellValue(col, row, sheet, QString(), false);
}

void TformDocument::actAutoFillNumExecute()
{
    AutoFillCommand(*this, *judge).Execute();
}

void TformDocument::docExportExcelActionExecute()
{
    // The LongStep object lasts for the whole export.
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
    // Saved with keepModified, as an auto-save: the marks are written without making the window
    // count as saved.
    SaveDocument(true);
}

std::optional<bool> TformDocument::Verdict() const
{
    // Only a worksheet open for editing speaks for its node.
    if (mode != 1)
        return std::nullopt;
    return Jj();
}

// The node shows qualified only when icon equals QualifiedIcon; any other icon shows it as not
// qualified.
void TformDocument::SetTreeIcon(int icon)
{
    // The navigator builds its tree anew under the window: the node is found by key.
    if (mode == 1 && project)
        project->ShowNodeJj(pt, icon == CellJudge::QualifiedIcon);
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
    // Page setup marks the window modified only when it returns 1 in mode 1.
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
    // The selection is previewed, not printed directly.
    WorksheetPrintJob(*doc, printScale, this)
        .preview(WorksheetPrintJob::Command::Selection, doc->GetCurSheet(), range);
}

void TformDocument::mnuCellPrintSetupClick()
{
    // The dialog works on a copy of doc; nothing reaches this window unless it is accepted.
    TformCellTaodaSetup dialog(*doc, printScale, this);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    // When no state changed, the undo state and the modified flag stay as they were.
    if (!dialog.ApplyStates(*docCell))
        return;
    UpdateUndoRedo();
    if (mode == 1)
        SetModified(true);
}
