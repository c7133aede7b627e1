#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

#include <cstdint>

class QAction;
class QButtonGroup;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolBar;
class QToolButton;
class TCanvasPanel;
class TOpenGLPanel;

// What the form writes beside the drawing file on every save.
using DrawingExportKind = std::uint8_t;
constexpr DrawingExportKind ekNone = 0;
constexpr DrawingExportKind ekDrawingFile = 1;
constexpr DrawingExportKind ekMetafile = 2;
constexpr DrawingExportKind ekBitmap = 3;

// The drawing editor: a canvas with its tool box, colours, font and line widths, saved
// into a drawing file and exported as a picture. Shown modally; it closes with OK after a
// save, or with Cancel.
class TFormDraw : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDraw(QWidget* owner = nullptr);

    void SetDrawingFileName(const QString& path) { DrawingFileName = path; }
    QString GetDrawingFileName() const { return DrawingFileName; }
    // Also sets ExportKind from the extension, in any case.
    void SetExportFileName(const QString& path);
    QString GetExportFileName() const { return ExportFileName; }
    DrawingExportKind GetExportKind() const { return ExportKind; }
    double GetZoomFactor() const { return ZoomFactor; }
    // The export file holds the drawing as it was last saved whole in this form.
    bool ExportSaved() const { return exportSaved; }

    TOpenGLPanel* Canvas() const;

    // Writes the export and the drawing file; false, after telling the user, when a file
    // could not be written (the canvas then stays modified).
    bool Save();

    void btnSaveClick();
    void btnSaveExitClick();
    // 退出, 取消, Esc and closing the window: asks before unsaved changes are dropped.
    void LeaveWithQuestion();
    void btnLine1Click(QObject* sender);
    void pnlBgColorClick(QObject* sender);
    void lblExchangeClick();
    void pnlTextClick();
    void btnZoominClick();
    void btnZoomoutClick();
    void btnZoomBackClick();
    void pmDrawPopup();
    void mnuDoCutClick();
    void mnuSelectedFontClick();
    void mnuPropertyClick();
    void actEditSelectAllExecute();
    // Cut and copy follow a shown selection, paste a filled clipboard.
    void UpdateEditActions();

    QToolBar* tlbTop = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnCopy = nullptr;
    QToolButton* btnZoomin = nullptr;
    QToolButton* btnZoomout = nullptr;
    QToolButton* btnZoomBack = nullptr;
    QWidget* pnlToolBox = nullptr;
    QButtonGroup* toolGroup = nullptr;
    QToolButton* btnSelect = nullptr;
    QToolButton* btnLine = nullptr;
    QToolButton* btnRect = nullptr;
    QToolButton* btnSemiCircle = nullptr;
    QToolButton* btnCircel = nullptr;
    QToolButton* btnText = nullptr;
    QToolButton* btnCrop = nullptr;
    QToolButton* btnZoom = nullptr;
    QPushButton* pnlForeColor = nullptr;
    QPushButton* pnlBgColor = nullptr;
    QToolButton* lblExchange = nullptr;
    QPushButton* pnlText = nullptr;
    QToolButton* btnLine1 = nullptr;
    QToolButton* btnLine2 = nullptr;
    QToolButton* btnLine3 = nullptr;
    QToolButton* btnLine4 = nullptr;
    QScrollArea* scbDraw = nullptr;
    TCanvasPanel* OGLPnl1 = nullptr;
    QPushButton* btnSaveExit = nullptr;
    QPushButton* btnSaveFile = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* pmDraw = nullptr;
    QAction* mnuDoCut = nullptr;
    QAction* mnuSelectedFont = nullptr;
    QAction* mnuProperty = nullptr;
    QAction* actEditCut = nullptr;
    QAction* actEditCopy = nullptr;
    QAction* actEditPaste = nullptr;
    QAction* actEditSelectAll = nullptr;
    QAction* actEditDelete = nullptr;

public slots:
    void reject() override;

private:
    void buildToolBar();
    void buildToolBox();
    void buildBottom();
    void buildMenuAndActions();
    QToolButton* addTool(QWidget* box, const QString& name, const QString& hint, int tool);
    QToolButton* addWidthButton(QWidget* box, int width);
    void SetPanelColor(QPushButton* panel, const QColor& color);
    void ShowError(const QString& text);

    QString DrawingFileName;
    QString ExportFileName;
    DrawingExportKind ExportKind = ekNone;
    double ZoomFactor = 1.0;
    bool exportSaved = false;
    QColor foreColor = Qt::black;
    QColor bgColor = Qt::white;
    QColor textPanelColor = Qt::white;
    QFont textFont;
    QColor textColor = Qt::black;
};
