#pragma once

#include "core/TformWithButton.h"
#include "core/WorksheetTarget.h"
#include "worksheet/CellJudge.h"
#include "worksheet/DocumentHost.h"
#include "worksheet/DocumentWindowParts.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class WorksheetContextMenu;
class CellFormatTools;
class CellRuleCommands;
class CellDocument;
class DocumentActions;
class DocumentInputAids;
class DocumentMainLink;
class SheetCommands;
class TemplateTipsPane;
class PreviewHint;
class SavedWorksheetFile;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTextEdit;
class TCell;

// What a worksheet window shows: 1 a worksheet of an open project for editing, 2 a
// template of the library, 3 a worksheet read-only.
using DocumentMode = std::uint8_t;

// The worksheet window: one worksheet of an open project (or a preview) in the spreadsheet
// widget docCell, with the tips of its template below it. It loads the worksheet file from
// the project's work folder, applies the template's cell rules (property-bound, locked and
// read-only cells), judges measured values, and saves the file back.
class TformDocument : public TformWithButton,
                      public DocumentHost,
                      public WorksheetTarget,
                      private DocumentWindowParts
{
    Q_OBJECT

public:
    TformDocument(QWidget* owner, DocumentMode mode, double pt, ProjectFile* project);
    ~TformDocument() override;

    // Opens the window of a worksheet node for ProjectFile::OpenDocument: made, loaded and
    // shown in the main window's MDI area; null (after a message) when it cannot be loaded.
    static void RegisterDocumentFactory();

    bool IsWorksheet() const override { return true; }
    bool IsEditing() const override { return mode == 1; }
    bool IsModified() const override { return modified; }
    void FinishEntry() override;
    void SetModified(bool flag) override;
    int SaveDocument(bool keepModified) override;
    int SaveDocumentWith(WholeFileBatch& batch, bool keepModified) override;
    void DiscardUnsaved() override;
    void ResumeUnsaved() override;
    void ShowDocument() override;
    void TakeKeyboard() override;
    // As ShowDocument, leaving the tree's selection where the user put it.
    void ShowKeepingTreeSelection();
    // Hides the sheet, its tips and splitter; the commands that change the worksheet are
    // off until the sheet shows again.
    void BlankSheet();
    bool SheetBlank() const override;
    void PropertiesChanged() override;
    QByteArray CurrentData() override;
    bool ReloadDocument() override { return LoadDocument(); }

    void SetMode(DocumentMode value) { mode = value; }
    DocumentMode GetMode() const { return mode; }
    void SetProject(ProjectFile* value);
    // Loads the worksheet or template of pt. False, after telling the user, when its
    // record or file could not be read: the window then holds nothing to save.
    bool LoadDocument();
    void SetZoom(double scale) override;
    double GetZoom() const override { return screenScale; }
    void SetPrintScale(double scale) override;
    double GetPrintScale() const override { return printScale; }
    void ShowHeadings() override;
    void HideHeadings() override;
    void SetReadOnly(bool flag);
    void UpdateUndoRedo();
    // The height of the tips pane (0 hidden).
    int TipsHeight() const;

    // Activation: the sheet shows, the window's button is pressed and its node selected; the
    // main window's commands follow the window while it is in front.
    void FormActivate();
    void docSaveActionExecute(QObject* sender, WholeFileBatch* batch = nullptr) override;

    // What the worksheet commands reach of the window.
    TCell* HostCell() const override { return docCell; }
    std::uint8_t HostMode() const override { return mode; }
    bool HostFullEdit() const override { return FullEdit(); }
    std::optional<double> RecordKey(const QString& field) const override;
    void SheetsChanged() override;
    void JudgeSilently(int col, int row, int sheet, const QString& text) override;
    void AppendText(const QString& text) override;
    QWidget* DialogParent() override { return this; }
    const ProjectFile* HostProject() const override { return project; }
    double HostPt() const override { return pt; }

    // What the main window's worksheet commands reach of the window.
    TCell* TargetCell() const override { return docCell; }
    std::uint8_t TargetMode() const override { return mode; }
    int CircleMarkIndex() const override { return judge->circleImageIndex; }
    int TriangleMarkIndex() const override { return judge->triangleImageIndex; }
    double TargetPt() const override { return pt; }
    ProjectFile* TargetProject() const override { return project; }
    void ClearVerdict(int col, int row, int sheet) override;
    QAction* BackColorAction() const override { return ActionCellBgColor; }
    QAction* OwnAction(MainWindowHost::MainAction shared) const override;
    bool CellToolsEnabled() const override;
    QMenu* OwnMenu() const override { return mnuEdit; }

    // The sheet, row, column and merge commands; mnuAppendSheetClick also serves the
    // navigator's summaries: 1 a sheet was appended.
    SheetCommands& Sheets() { return *sheetCommands; }
    int mnuAppendSheetClick();
    // The control's context menus.
    void docCellMenuStart(int area);
    void docCellMenuCommand(int number);
    // Context command 1208: the label and value pairs of the selection join the program's
    // reference contents.
    void DefineReferenceArea();

    // Cell rules.
    void RefreshPropertyCells() override;
    const CellDocument* WorksheetContent() const override;
    void SetCellLocked(int sheet, int col, int row);
    // The font and format of a cell in the main window's tool bars.
    void ShowCellFont(int col, int row, int sheet) const;
    void ClearCellLocked(int sheet, int col, int row);
    void actionCellLockExecute();
    void actionCellUnlockExecute();
    void actionCellAsProjectPropExecute();
    void actSetReadOnlyExecute();
    void docCellAllowEditCell(int col, int row, int& approve);
    void docCellEditFinish(QString& text, int& approve);
    void docCellDropCellSelected(int col, int row);

    // Judging (see CellJudge); verdicts go to the judged cell.
    void EvaluateCellValue(int col, int row, int sheet, const QString& text, bool silent);
    void RefreshQualifiedMarks(bool qualified);
    void IsUnqualifiedWord(const QString& value);
    QString ExpandCellReferences(const QString& limit) const;
    void LoadEvaluationMarks();
    // Evaluation, automatic sample values and export.
    void actAutoFillNumExecute();
    void docExportExcelActionExecute();
    void SetCriticalColor(int color) { judge->settings.criticalColor = color; }
    void SetUnqualifiedColor(int color) { judge->settings.unqualifiedColor = color; }
    bool Jj() const { return judge->jj; }
    std::optional<bool> Verdict() const override;
    const CellJudge& Judge() const { return *judge; }

    // Printing; none of these changes the document.
    void docPrintActionExecute();
    void docPrintPreviewExecute();
    void docPrintSetupExecute();
    void actPrintCurSheetExecute();
    void actPrintSelectRangeExecute();
    // The overlay-print states of the cells (TformCellTaodaSetup); OK writes them as one
    // undo step.
    void mnuCellPrintSetupClick();

    // Text clipboard on the current cell.
    void actionCutExecute();
    void actionPasteExecute();
    void actionCopyTextExecute();

    // The parent keys whose worksheets feed the project's evaluation, and the one whose
    // worksheets show its scores.
    static bool IsEvaluationKey(double parentPt);
    static constexpr double scoresKey = 3209;

    TCell* docCell = nullptr;
    // Edit rules and input aids of the cells (owned by this window).
    DocumentInputAids* inputAids = nullptr;
    QWidget* pnlBottom = nullptr;
    QTextEdit* redtTips = nullptr;
    QSplitter* spl1 = nullptr;
    QLabel* txt1 = nullptr;
    QLineEdit* editTitle = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* pmTipsPopup = nullptr;

    QAction* docSaveAction = nullptr;
    QAction* docExportExcelAction = nullptr;
    QAction* docCloseAction = nullptr;
    QAction* docPrintAction = nullptr;
    QAction* docPrintPreview = nullptr;
    QAction* docPrintSetup = nullptr;
    QAction* actPrintCurSheet = nullptr;
    QAction* actPrintSelectRange = nullptr;
    QAction* mnuCellPrintSetup = nullptr;
    QAction* actionCellLock = nullptr;
    QAction* actionCellUnlock = nullptr;
    QAction* actionUndo = nullptr;
    QAction* actionRedo = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionCopyText = nullptr;
    QAction* actionCellAsProjectProp = nullptr;
    QAction* actSetReadOnly = nullptr;
    QAction* ActionCellFont = nullptr;
    QAction* ActionCellBgColor = nullptr;
    QAction* ActionCellGraphic = nullptr;
    QAction* ActionLinkSysDoc = nullptr;
    QAction* ActionAlignStyle = nullptr;
    QAction* actSpecialChar = nullptr;
    QAction* actInsertComment = nullptr;
    QAction* actCellSample = nullptr;
    QAction* actCellDraw = nullptr;
    // The edit menu's sheet submenu, formatted copy and paste, and the row, column and
    // merge items shown under "完全编辑".
    QMenu* mnuSheet = nullptr;
    QAction* mnuCloneSheet = nullptr;
    QAction* mnuAppendSheet = nullptr;
    QAction* mnuDeleteSheet = nullptr;
    QAction* mnuRenameSheet = nullptr;
    QAction* mnuFormattedCopy = nullptr;
    QAction* mnuFormattedPaste = nullptr;
    QList<QAction*> fullEditItems;
    QAction* actAutoFillNum = nullptr;
    // The edit menu's lock item: runs and shows actionCellLock or actionCellUnlock.
    QAction* mnuLockCell = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuSelectAll = nullptr;

    QString cellFileName;
    bool loaded = false;
    // Activation selects the window's node in the tree.
    bool selectsTreeNode = true;
    // The active window of its area, also while the main window is not active.
    bool inFront = false;
    bool busy = false;
    // The clerk refused its changes: its file, not what it shows, is the worksheet.
    bool refused = false;
    // The record's parent key, read on loading.
    double recordFpt = -1;
    double screenScale = 1.0;
    double printScale = 1.0;
    // The approval the edit events share: 1 accept, 0 refuse.
    int editApproval = 0;
    bool fillSignNewLine = true;
    bool fillSigned = true;
    bool deleted = false;
    QDateTime createTime;
    QDateTime modifyTime;
    QStringList tempFiles;

    // The main window's cell tool bars, the window's edit actions and the lock commands for
    // the cell at (col, row) of the current sheet.
    void UpdateCellTools(int col, int row);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RemoveCloseEntry();
    void buildForm();
    void connectCell();
    // The parts that the action builder and the main-window link reach.
    void ShowFullEditItems(bool show) override;
    void BindLockMenu(QAction* action) override;
    QAction* LockTarget() const override { return lockTarget; }
    WorksheetContextMenu& ContextMenu() override { return *contextMenu; }
    CellFormatTools& CellTools() override { return *cellTools; }
    TemplateTipsPane& TipsPane() override { return *tipsPane; }
    bool OpenCellFile(const QString& path, const QString& password);
    // Writes the verdict into the worksheet's record; false after telling the clerk when no
    // record takes it.
    bool WriteJjBack();
    // A worksheet the project's scores come from: they are evaluated again and every score
    // window shows them.
    void EvaluateScoresAgain();
    void SelectTreeNode();
    void SetTreeIcon(int icon);
    void UpdateCellActions();
    bool LimitedEdit() const;
    bool FullEdit() const;
    // Writes the window's file (a copy beside the clerk's last save for an auto-save); false
    // with the step that failed and the system's error number.
    int SaveDocumentInto(bool keepModified, WholeFileBatch* batch);
    bool WriteCellFile(bool keepModified, QString& failed, int& error, WholeFileBatch* batch);
    void docCellChangeCell(int col, int row);
    void FormDestroy();
    void RemoveScratchFiles();
    void UpdateMainWindowOnClose();

    std::unique_ptr<DocumentMainLink> mainLink;
    PreviewHint* previewHint = nullptr;
    CellDocument* doc = nullptr;
    std::unique_ptr<CellJudge> judge;
    std::unique_ptr<SheetCommands> sheetCommands;
    std::unique_ptr<CellRuleCommands> cellRules;
    std::unique_ptr<WorksheetContextMenu> contextMenu;
    std::unique_ptr<CellFormatTools> cellTools;
    std::unique_ptr<TemplateTipsPane> tipsPane;
    std::unique_ptr<SavedWorksheetFile> savedFile;
    DocumentMode mode = 1;
    bool modified = false;
    // The current cell may be edited: the cell tool bars act on it.
    bool cellToolsOn = false;
    QAction* lockTarget = nullptr;
};
