/*
 * Builds the main window's toolbars from actions and menus that must already exist in parts, and
 * adds the combo boxes and split buttons of the cell tools. createToolBars lays the bars out in
 * three rows separated by toolbar breaks. bindViewSettings ties each view setting to its menu
 * switch and, for most of them, to the toolbar, status bar or panel that the switch shows.
 * syncViewChecks copies the actual visibility of the first two toolbars back into their menu
 * checks.
 */
#include "app/mainwindow/MainToolBars.h"

#include "app/mainwindow/MainWindowParts.h"
#include "core/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

MainToolBars::MainToolBars(QMainWindow& window, MainWindowParts& parts)
    : window(window), parts(parts)
{
}

QToolBar* MainToolBars::makeToolBar(const char* name, const QString& title)
{
    // Each bar stays in the top area with 16-pixel icons and text beside them; callers override
    // the style afterwards where needed.
    QToolBar* bar = window.addToolBar(title);
    bar->setObjectName(QLatin1String(name));
    bar->setAllowedAreas(Qt::TopToolBarArea);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

void MainToolBars::createToolBars()
{
    parts.tlbProjectAction = makeToolBar("tlbProjectAction", QStringLiteral("工程操作工具栏"));
    parts.tlbProjectAction->addAction(parts.FileNewAction);
    parts.tlbProjectAction->addAction(parts.FileOpenAction);
    // widgetForAction gives the button Qt made for the open action. As a MenuButtonPopup, a click
    // opens a project and its arrow lists the recent ones.
    if (auto* open = qobject_cast<QToolButton*>(
            parts.tlbProjectAction->widgetForAction(parts.FileOpenAction))) {
        open->setMenu(parts.pmRecentProjects);
        open->setPopupMode(QToolButton::MenuButtonPopup);
    }
    parts.tlbProjectAction->addActions(
        {parts.FileSaveAction, parts.FileCloseAction, parts.FileExitAction});

    parts.tlbDocAction = makeToolBar("tlbDocAction", QStringLiteral("文档打印工具"));
    parts.tlbDocAction->addActions({parts.ToolButtonPrintDoc, parts.ToolButtonPreviewDoc,
                                    parts.ToolButtonSaveDoc, parts.toolbtnExportExcel});

    parts.tlbEdit = makeToolBar("tlbEdit", QStringLiteral("编辑工具栏"));
    parts.tlbEdit->addActions(
        {parts.toolbtnUndo, parts.toolbtnCut, parts.toolbtnPaste, parts.toolbtnCopyText});

    // First break: project, document and edit tools share the first row; cell format and cell
    // border tools follow on the second row.
    window.addToolBarBreak();
    parts.tlbCellFormat = makeToolBar("tlbCellFormat", QStringLiteral("单元格格式工具"));
    parts.tlbCellFormat->setToolButtonStyle(Qt::ToolButtonTextOnly);
    parts.Combo_FontName = new QComboBox(parts.tlbCellFormat);
    parts.Combo_FontName->setObjectName(QStringLiteral("Combo_FontName"));
    parts.Combo_FontName->setToolTip(QStringLiteral("字体"));
    parts.Combo_FontName->setMinimumWidth(120);
    parts.Combo_FontName->setMaximumWidth(160);
    // Both combo boxes and the border tools are created disabled; nothing in this file enables
    // them.
    parts.Combo_FontName->setEnabled(false);
    parts.tlbCellFormat->addWidget(parts.Combo_FontName);
    parts.Combo_FontSize = new QComboBox(parts.tlbCellFormat);
    parts.Combo_FontSize->setObjectName(QStringLiteral("Combo_FontSize"));
    parts.Combo_FontSize->setToolTip(QStringLiteral("字号"));
    parts.Combo_FontSize->setEditable(true);
    // Twenty-eight preset sizes from 5 to 2000. The box is editable, so other sizes can be typed,
    // and "10" is preselected.
    for (int size : {5,  6,  7,  8,  9,  10, 11, 12,  14,  16,  18,  20,  22,   24,
                     26, 28, 30, 36, 42, 48, 72, 100, 150, 300, 500, 800, 1200, 2000})
        parts.Combo_FontSize->addItem(QString::number(size));
    parts.Combo_FontSize->setCurrentText(QStringLiteral("10"));
    parts.Combo_FontSize->setEnabled(false);
    parts.tlbCellFormat->addWidget(parts.Combo_FontSize);
    parts.tlbCellFormat->addActions(
        {parts.TB_FontStyleBold, parts.TB_FontStyleItalic, parts.TB_FontStyleUnderline,
         parts.TB_BackColor, parts.toolbtnCellWrap, parts.TB_FontAlignLeft, parts.TB_FontAlignBet1,
         parts.TB_FontAlignRight, parts.TB_FontAligntop, parts.TB_FontAlignBet2,
         parts.TB_FontAlignbottom});

    parts.tlbCellBorder = makeToolBar("tlbCellBorder", QStringLiteral("画线抹线工具"));
    parts.tlbCellBorder->setToolButtonStyle(Qt::ToolButtonTextOnly);
    parts.ComboBox3 = new QComboBox(parts.tlbCellBorder);
    parts.ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    parts.ComboBox3->addItems({QStringLiteral("细线"), QStringLiteral("中线"),
                               QStringLiteral("粗线"), QStringLiteral("划线"),
                               QStringLiteral("点线"), QStringLiteral("点划线"),
                               QStringLiteral("点点划线")});
    // The first line style, 细线, is selected.
    parts.ComboBox3->setCurrentIndex(0);
    parts.ComboBox3->setEnabled(false);
    parts.tlbCellBorder->addWidget(parts.ComboBox3);
    parts.TB_DrawGridLine = new QToolButton(parts.tlbCellBorder);
    parts.TB_DrawGridLine->setObjectName(QStringLiteral("TB_DrawGridLine"));
    parts.TB_DrawGridLine->setText(QStringLiteral("网格线"));
    // Split buttons: a click draws or clears lines, and the arrow opens the matching popup menu.
    parts.TB_DrawGridLine->setMenu(parts.PMenu_DrawGridLine);
    parts.TB_DrawGridLine->setPopupMode(QToolButton::MenuButtonPopup);
    parts.TB_DrawGridLine->setEnabled(false);
    parts.tlbCellBorder->addWidget(parts.TB_DrawGridLine);
    parts.TB_ClearGridLine = new QToolButton(parts.tlbCellBorder);
    parts.TB_ClearGridLine->setObjectName(QStringLiteral("TB_ClearGridLine"));
    parts.TB_ClearGridLine->setText(QStringLiteral("抹网格线"));
    parts.TB_ClearGridLine->setMenu(parts.PMenu_ClearGridLine);
    parts.TB_ClearGridLine->setPopupMode(QToolButton::MenuButtonPopup);
    parts.TB_ClearGridLine->setEnabled(false);
    parts.tlbCellBorder->addWidget(parts.TB_ClearGridLine);
    parts.tlbCellBorder->addActions({parts.toolbtnSlash, parts.toolbtnAntiSlash});

    // Third row: cell content, view and worksheet font tools.
    window.addToolBarBreak();
    parts.tlbCellInput = makeToolBar("tlbCellInput", QStringLiteral("单元格内容工具"));
    parts.tlbCellInput->setToolButtonStyle(Qt::ToolButtonTextOnly);
    parts.tlbCellInput->addActions({parts.toolbtnCircle, parts.toolbtnSanjiao, parts.btnCorrect,
                                    parts.btnWrong, parts.btnClearGraphic, parts.toolbtnClear});

    parts.tlbView = makeToolBar("tlbView", QStringLiteral("查看工具栏"));
    // Icon-only, so the three view actions are given standard style icons here.
    parts.tlbView->setToolButtonStyle(Qt::ToolButtonIconOnly);
    parts.actShowInformation->setIcon(
        window.style()->standardIcon(QStyle::SP_MessageBoxInformation));
    parts.actShowTips->setIcon(window.style()->standardIcon(QStyle::SP_FileDialogInfoView));
    parts.btnAlphaSort->setIcon(window.style()->standardIcon(QStyle::SP_FileDialogListView));
    parts.tlbView->addActions({parts.actShowInformation, parts.actShowTips, parts.btnAlphaSort});
    // The generated buttons get fixed object names, but only when Qt made a widget for the action.
    if (QWidget* button = parts.tlbView->widgetForAction(parts.actShowInformation))
        button->setObjectName(QStringLiteral("btnShowInformation"));
    if (QWidget* button = parts.tlbView->widgetForAction(parts.actShowTips))
        button->setObjectName(QStringLiteral("btnShowTips"));

    parts.tlbDocFontSize = makeToolBar("tlbDocFontSize", QStringLiteral("工作表字体工具"));
    parts.tlbDocFontSize->setToolButtonStyle(Qt::ToolButtonTextOnly);
    parts.tlbDocFontSize->addActions({parts.btnZoomIn, parts.btnZoomOut});
}

void MainToolBars::bindViewSettings()
{
    using namespace SettingKeys;
    // Each bind pairs a setting key with a menu action and, where given, the widget that action
    // shows. The last six bind only actions, and ViewShowTips alone is bound with Store::AtExit.
    viewSettings.bind(ViewProject, parts.mnuViewProjectAction, parts.tlbProjectAction);
    viewSettings.bind(ViewDocPrint, parts.mnuViewDocAction, parts.tlbDocAction);
    viewSettings.bind(ViewEdit, parts.mnuViewEdit, parts.tlbEdit);
    viewSettings.bind(ViewCellFormat, parts.mnuViewCellFormat, parts.tlbCellFormat);
    viewSettings.bind(ViewCellContent, parts.mnuViewCellContent, parts.tlbCellInput);
    viewSettings.bind(ViewCellBorder, parts.mnuViewCellBorder, parts.tlbCellBorder);
    viewSettings.bind(ViewStatusBar, parts.mnuViewStatusBar, window.statusBar());
    viewSettings.bind(ViewOpenedDocsList, parts.mnuViewOpenedDocsList, parts.panelOpenedDocs);
    viewSettings.bind(ViewShowTrashDoc, parts.mnuShowTrashDoc);
    viewSettings.bind(ViewAutoPreviewTemplate, parts.mnuAutoPreviewTemplate);
    viewSettings.bind(ViewAutoPreviewDoc, parts.mnuAutoPreviewDoc);
    viewSettings.bind(ViewShowInformation, parts.actShowInformation);
    viewSettings.bind(ViewShowTips, parts.actShowTips, nullptr, ViewSettings::Store::AtExit);
    viewSettings.bind(SortByName, parts.btnAlphaSort);
}

void MainToolBars::syncViewChecks()
{
    // Only the project and document toolbars have their checks resynced from actual visibility.
    parts.mnuViewProjectAction->setChecked(parts.tlbProjectAction->isVisible());
    parts.mnuViewDocAction->setChecked(parts.tlbDocAction->isVisible());
}
