#pragma once

#include "core/RecentLists.h"

#include <QString>
#include <vector>

class NavigatorDock;
class ProjectNavigator;
class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QScrollArea;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

// The main window's widgets, actions and small state, shared by the window and the helpers
// that build and drive them (menus, tool bars, document area, status bar, start-up). Each
// helper fills the pointers of what it builds; the window owns the widgets as their parent.
struct MainWindowParts
{
    // The navigation window; the main window docks it and runs its project commands.
    ProjectNavigator* content = nullptr;

    QMdiArea* mdiArea = nullptr;
    NavigatorDock* panelLeft = nullptr;
    // The bottom bar: " 打开工作表(红色需要保存)： " and the buttons of open documents.
    QWidget* panelOpenedDocs = nullptr;
    QWidget* panelDocs = nullptr;
    QScrollArea* docsScroller = nullptr;
    QLabel* statusText = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* statusTips = nullptr;
    // Opened on a document button; its tag (property "Tag") is the button's index.
    QMenu* openedDocsPopup = nullptr;
    QMenu* pmRecentProjects = nullptr;
    QMenu* menuRecentProject = nullptr;
    QMenu* menuRecentDocument = nullptr;
    QMenu* pmTips = nullptr;
    QMenu* PMenu_DrawGridLine = nullptr;
    QMenu* PMenu_ClearGridLine = nullptr;

    QToolBar* tlbProjectAction = nullptr;
    QToolBar* tlbDocAction = nullptr;
    QToolBar* tlbEdit = nullptr;
    QToolBar* tlbCellFormat = nullptr;
    QToolBar* tlbCellBorder = nullptr;
    QToolBar* tlbCellInput = nullptr;
    QToolBar* tlbView = nullptr;
    QToolBar* tlbDocFontSize = nullptr;

    // 文件
    QAction* FileNewAction = nullptr;
    QAction* FileOpenAction = nullptr;
    QAction* FileCloseAction = nullptr;
    QAction* FileSaveAction = nullptr;
    QAction* FileSaveAsAction = nullptr;
    QAction* actionFileImport = nullptr;
    QAction* FileExitAction = nullptr;
    // 查看
    QAction* mnuViewProjectAction = nullptr;
    QAction* mnuViewDocAction = nullptr;
    QAction* mnuViewEdit = nullptr;
    QAction* mnuViewCellFormat = nullptr;
    QAction* mnuViewCellContent = nullptr;
    QAction* mnuViewCellBorder = nullptr;
    QAction* mnuViewStatusBar = nullptr;
    QAction* ShowContentAction = nullptr;
    QAction* mnuViewOpenedDocsList = nullptr;
    QAction* mnuAutoPreviewTemplate = nullptr;
    QAction* mnuAutoPreviewDoc = nullptr;
    QAction* mnuShowTrashDoc = nullptr;
    QAction* OfficeXPStyleAction = nullptr;
    QAction* actShowInformation = nullptr;
    QAction* actShowTips = nullptr;
    QAction* actionZoomIn = nullptr;
    QAction* actionZoomOut = nullptr;
    // 设置
    QAction* mnuProjectPassword = nullptr;
    QAction* mnuProjectVariant = nullptr;
    QAction* ProjectPropertyAction = nullptr;
    QAction* mnuLimitedEdit = nullptr;
    QAction* mnuFullEdit = nullptr;
    QAction* mnuSetUnitName = nullptr;
    QAction* mnuAutoEvaluateSetup = nullptr;
    QAction* mnuFrequentWodsSetup = nullptr;
    QAction* mnuAutoSaveSetup = nullptr;
    QAction* mnuCellRefFields = nullptr;
    QAction* mnuAutoFillNum = nullptr;
    QAction* mnuOption = nullptr;
    QAction* mnuGlobalPrintSetup = nullptr;
    // 窗口, 帮助
    QAction* mnuTile1 = nullptr;
    QAction* mnuCascade1 = nullptr;
    QAction* mnuLiveUpdate = nullptr;
    QAction* mnuOpenHelp = nullptr;
    QAction* About1 = nullptr;
    // Bottom bar pop-up.
    QAction* menuDocSave = nullptr;
    QAction* menuDocClose = nullptr;
    QAction* mnuSaveAllDoc = nullptr;
    QAction* mnuCloseAllDoc = nullptr;
    QAction* mnuDocSaveOther = nullptr;
    QAction* mnuDocCloseOther = nullptr;
    // Status bar tip menu.
    QAction* mnuPauseTips = nullptr;
    QAction* mnuNextTip = nullptr;
    QAction* mnuPreviousTip = nullptr;
    QAction* mnuViewDetailTip = nullptr;
    // Tool buttons that the worksheet window binds while it is active.
    QAction* ToolButtonPrintDoc = nullptr;
    QAction* ToolButtonPreviewDoc = nullptr;
    QAction* ToolButtonSaveDoc = nullptr;
    QAction* toolbtnExportExcel = nullptr;
    QAction* toolbtnUndo = nullptr;
    QAction* toolbtnCut = nullptr;
    QAction* toolbtnPaste = nullptr;
    QAction* toolbtnCopyText = nullptr;
    QComboBox* Combo_FontName = nullptr;
    QComboBox* Combo_FontSize = nullptr;
    QAction* TB_FontStyleBold = nullptr;
    QAction* TB_FontStyleItalic = nullptr;
    QAction* TB_FontStyleUnderline = nullptr;
    QAction* TB_BackColor = nullptr;
    QAction* toolbtnCellWrap = nullptr;
    QAction* TB_FontAlignLeft = nullptr;
    QAction* TB_FontAlignBet1 = nullptr;
    QAction* TB_FontAlignRight = nullptr;
    QAction* TB_FontAligntop = nullptr;
    QAction* TB_FontAlignBet2 = nullptr;
    QAction* TB_FontAlignbottom = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QToolButton* TB_DrawGridLine = nullptr;
    QToolButton* TB_ClearGridLine = nullptr;
    QAction* toolbtnSlash = nullptr;
    QAction* toolbtnAntiSlash = nullptr;
    QAction* toolbtnCircle = nullptr;
    QAction* toolbtnSanjiao = nullptr;
    QAction* btnCorrect = nullptr;
    QAction* btnWrong = nullptr;
    QAction* btnClearGraphic = nullptr;
    QAction* toolbtnClear = nullptr;
    QAction* btnAlphaSort = nullptr;
    QAction* btnZoomIn = nullptr;
    QAction* btnZoomOut = nullptr;

    QTimer* tmrTips = nullptr;
    QTimer* tmrAutoUpdate = nullptr;

    // Set once the window was first shown and its start-up ran.
    bool shown = false;
    int tipCount = 0;
    QString busyText;
    int busyCounter = 0;

    // Behind the recent-worksheet menu, in item order.
    std::vector<RecentDocItem> recentDocs;
};
