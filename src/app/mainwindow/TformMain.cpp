#include "app/mainwindow/TformMain.h"

#include "app/mainwindow/ArchiveFailureBox.h"
#include "core/NodeTree.h"
#include "core/SettingsLaunchers.h"
#include "core/UserFolders.h"

#include "app/mainwindow/StartupError.h"
#include "app/mainwindow/TSetAutoSaveForm.h"
#include "app/mainwindow/TformAboutBox.h"
#include "app/mainwindow/TformDropDownListSet.h"
#include "app/mainwindow/TformGlobalPrintSetup.h"
#include "app/mainwindow/TformOption.h"
#include "app/mainwindow/TformProjectPassword.h"
#include "app/mainwindow/TformProjectPropertySet.h"
#include "app/mainwindow/TformRecoveryProject.h"
#include "app/mainwindow/TformTips.h"
#include "app/mainwindow/WorksheetToolBars.h"
#include "core/CenterController.h"
#include "core/InterfaceFont.h"
#include "core/MainWindowSignals.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/ProjectNavigator.h"
#include "core/ProjectTableRename.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TformWithButton.h"
#include "core/TipsTable.h"
#include "core/Utility.h"
#include "platform/paths/PathUtil.h"
#include "platform/picture/FontNames.h"
#include "platform/settings/RegistryStore.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

TformMain* formMain = nullptr;

namespace {

constexpr int busyIntervalMs = 5;
constexpr int tipIntervalMs = 20000;
constexpr int updateIntervalMs = 6000;
constexpr int designWidth = 1060;
constexpr int designHeight = 739;
constexpr double navigatorShare = 0.3;

// The library table of the worksheet samples that the program keeps itself.
void createUserSampleTable(const QString& folder)
{
    Table::CreateTable(folder, QStringLiteral("UserSample.db"),
                       {{QStringLiteral("Id"), FieldType::AutoInc, 0, true},
                        {QStringLiteral("TemplateId"), FieldType::Float, 0, false},
                        {QStringLiteral("SampleId"), FieldType::Float, 0, false},
                        {QStringLiteral("SampleFileName"), FieldType::Text, 40, false}},
                       {{QString(), {QStringLiteral("Id")}, true, true}});
}

// Opens a table of the library folder, or says clearly which one is missing or damaged.
std::unique_ptr<Table> openLibraryTable(const QString& folder, const QString& name)
{
    if (!Table::Exists(folder, name))
        throw StartupError(
            QStringLiteral("找不到程序的资料库文件“%1”，程序无法启动。请重新安装本程序。")
                .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + name)));
    auto table = std::make_unique<Table>(folder, name);
    try {
        table->Open();
    } catch (const TableError& error) {
        throw StartupError(
            QStringLiteral("无法打开程序的资料库文件“%1”：%2")
                .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + name), error.text()));
    }
    return table;
}

} // namespace

TformMain::TformMain(QWidget* parent) : QMainWindow(parent)
{
    // The controller and the recent menus reach the window through its host interface
    // while it is being built.
    formMain = this;
    MainWindowHost::install(this);
    ArchiveFailureBox::Install();
    setObjectName(QStringLiteral("formMain"));
    setWindowTitle(QStringLiteral("岱衡施工资料管理系统"));
    setFont(InterfaceFont::font(9));
    resize(designWidth, designHeight);
    try {
        openLibraryTables();
    } catch (...) {
        formMain = nullptr;
        MainWindowHost::install(nullptr);
        throw;
    }
    createActions();
    createPanels();
    createStatusBar();
    createMenus();
    createToolBars();
    worksheetTools = new WorksheetToolBars(*this);
    bindViewSettings();

    busyTimer = new QTimer(this);
    busyTimer->setInterval(busyIntervalMs);
    connect(busyTimer, &QTimer::timeout, this, &TformMain::busyTick);
    tmrTips = new QTimer(this);
    tmrTips->setObjectName(QStringLiteral("tmrTips"));
    tmrTips->setInterval(tipIntervalMs);
    connect(tmrTips, &QTimer::timeout, this, &TformMain::tmrTipsTimer);
    tmrAutoUpdate = new QTimer(this);
    tmrAutoUpdate->setObjectName(QStringLiteral("tmrAutoUpdate"));
    tmrAutoUpdate->setInterval(updateIntervalMs);
    connect(tmrAutoUpdate, &QTimer::timeout, this, &TformMain::tmrAutoUpdateTimer);
    tmrAutoUpdate->start();

    controller = std::make_unique<CenterController>();
    controller->SetupAutoSave();
    // Close, save and exit wait for an auto-save that its worker thread is writing.
    connect(controller.get(), &CenterController::WaitingForAutoSave, this, [this](bool waiting) {
        if (waiting)
            StartBusy(QStringLiteral("正在等待自动保存完成..."));
        else
            StopBusy(QString());
    });

    LoadRecentMenus();
    SetStatus(QStringLiteral("就绪"), 0);
    ApplyRegionTableNames(Settings().read(SettingKeys::Region));
}

TformMain::~TformMain()
{
    viewSettings.saveAtExit();
    controller.reset();
    if (formMain == this)
        formMain = nullptr;
    if (&MainWindowHost::current() == this)
        MainWindowHost::install(nullptr);
}

void TformMain::CheckLibrary()
{
    const QString folder = GetAppDir() + templateLibDir;
    for (const QString& name : {TipsTable::tableName(), QStringLiteral("SysSample.db")}) {
        if (!Table::Exists(folder, name))
            throw StartupError(
                QStringLiteral("找不到程序的资料库文件“%1”，程序无法启动。请重新安装本程序。")
                    .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + name)));
    }
}

void TformMain::openLibraryTables()
{
    // The start-up refuses a library without these tables (CheckLibrary); a window built
    // without them has no tips and no samples.
    const QString folder = GetAppDir() + templateLibDir;
    if (Table::Exists(folder, TipsTable::tableName())) {
        try {
            tblTips = std::make_unique<TipsTable>(folder);
        } catch (const TableError& error) {
            throw StartupError(QStringLiteral("无法打开程序的资料库文件“%1”：%2")
                                   .arg(TipsTable::tableName(), error.text()));
        }
        tipCount = tblTips->tipCount();
    }
    if (Table::Exists(folder, QStringLiteral("SysSample.db")))
        tblSysSample = openLibraryTable(folder, QStringLiteral("SysSample.db"));
    if (!QFileInfo(folder).isDir())
        return;
    // The clerk's own samples: beside the program, or the user's copy when it is read-only.
    const QString own = UserFolders::libraryFolder({QStringLiteral("UserSample.db")});
    if (!Table::Exists(own, QStringLiteral("UserSample.db"))) {
        try {
            createUserSampleTable(own);
        } catch (const TableError& error) {
            throw StartupError(
                QStringLiteral("无法建立资料库文件“UserSample.db”：%1").arg(error.text()));
        }
    }
    tblUserSample = openLibraryTable(own, QStringLiteral("UserSample.db"));
}

QAction* TformMain::makeAction(const char* name, const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QAction* TformMain::makeCheck(const char* name, const QString& text, bool checked)
{
    QAction* action = makeAction(name, text);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

void TformMain::createActions()
{
    QStyle* look = style();
    FileNewAction = makeAction("FileNewAction", QStringLiteral("新建工程(&N)..."),
                               QKeySequence(Qt::CTRL | Qt::Key_N));
    FileNewAction->setIcon(look->standardIcon(QStyle::SP_FileIcon));
    FileNewAction->setToolTip(QStringLiteral("新建工程"));
    connect(FileNewAction, &QAction::triggered, this, &TformMain::FileNewActionExecute);
    FileOpenAction = makeAction("FileOpenAction", QStringLiteral("打开工程(&O)..."),
                                QKeySequence(Qt::CTRL | Qt::Key_O));
    FileOpenAction->setIcon(look->standardIcon(QStyle::SP_DialogOpenButton));
    FileOpenAction->setToolTip(QStringLiteral("打开工程"));
    connect(FileOpenAction, &QAction::triggered, this, &TformMain::FileOpenActionExecute);
    FileCloseAction = makeAction("FileCloseAction", QStringLiteral("关闭工程(&C)"),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4));
    FileCloseAction->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
    FileCloseAction->setToolTip(QStringLiteral("关闭工程"));
    connect(FileCloseAction, &QAction::triggered, this, &TformMain::FileCloseActionExecute);
    FileSaveAction = makeAction("FileSaveAction", QStringLiteral("保存工程(&S)"),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    FileSaveAction->setIcon(look->standardIcon(QStyle::SP_DialogSaveButton));
    FileSaveAction->setToolTip(QStringLiteral("保存工程"));
    connect(FileSaveAction, &QAction::triggered, this, &TformMain::FileSaveActionExecut);
    FileSaveAsAction = makeAction("FileSaveAsAction", QStringLiteral("工程另存为...(&A)"));
    connect(FileSaveAsAction, &QAction::triggered, this, &TformMain::FileSaveAsActionExecute);
    // Import from another project is the navigator's command.
    actionFileImport =
        makeAction("actionFileImport", QStringLiteral("从其他工程导入工作表...(&I)"));
    connect(actionFileImport, &QAction::triggered, this, &TformMain::actionFileImportExecute);
    FileExitAction = makeAction("FileExitAction", QStringLiteral("退出(&X)"),
                                QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    FileExitAction->setIcon(look->standardIcon(QStyle::SP_TitleBarCloseButton));
    FileExitAction->setToolTip(QStringLiteral("退出"));
    connect(FileExitAction, &QAction::triggered, this, &TformMain::FileExitActionExecute);

    mnuViewProjectAction = makeCheck("mnuViewProjectAction", QStringLiteral("工程操作"), true);
    mnuViewDocAction = makeCheck("mnuViewDocAction", QStringLiteral("文档打印"), true);
    mnuViewEdit = makeCheck("mnuViewEdit", QStringLiteral("编辑"), true);
    mnuViewCellFormat = makeCheck("mnuViewCellFormat", QStringLiteral("单元格格式"), true);
    mnuViewCellContent = makeCheck("mnuViewCellContent", QStringLiteral("单元格内容"), true);
    mnuViewCellBorder = makeCheck("mnuViewCellBorder", QStringLiteral("画线抹线"), true);
    mnuViewStatusBar = makeCheck("mnuViewStatusBar", QStringLiteral("状态栏"), true);
    ShowContentAction = makeCheck("ShowContentAction", QStringLiteral("导航栏"), false);
    connect(ShowContentAction, &QAction::triggered, this, &TformMain::ShowContentActionExecute);
    mnuViewOpenedDocsList =
        makeCheck("mnuViewOpenedDocsList", QStringLiteral("打开的工作表"), true);
    mnuAutoPreviewTemplate =
        makeCheck("mnuAutoPreviewTemplate", QStringLiteral("自动预览模板表"), true);
    mnuAutoPreviewDoc = makeCheck("mnuAutoPreviewDoc", QStringLiteral("自动预览工作表"), true);
    mnuShowTrashDoc =
        makeCheck("mnuShowTrashDoc", QStringLiteral("显示回收站中的工作表(&T)"), false);
    connect(mnuShowTrashDoc, &QAction::triggered, this, &TformMain::mnuShowTrashDocClick);
    OfficeXPStyleAction = makeCheck("OfficeXPStyleAction", QStringLiteral("&OfficeXP风格"), true);
    connect(OfficeXPStyleAction, &QAction::triggered, this,
            [this](bool checked) { emit officeXPStyleChanged(checked); });
    actShowInformation =
        makeCheck("actShowInformation", QStringLiteral("显示提示信息对话框(&I)"), true);
    actShowInformation->setShortcut(QKeySequence(Qt::Key_F2));
    actShowInformation->setToolTip(QStringLiteral("是否显示提示信息对话框"));
    RegisterShowInformationAction(actShowInformation);
    actShowTips = makeCheck("actShowTips", QStringLiteral("显示工作表提示"), true);
    actShowTips->setShortcut(QKeySequence(Qt::Key_F3));
    actShowTips->setToolTip(QStringLiteral("显示工作表提示"));
    connect(actShowTips, &QAction::triggered, this,
            [this](bool checked) { emit showTipsChanged(checked); });
    // Ctrl with the main keyboard's "+" (the "=" key) and "-".
    actionZoomIn =
        makeAction("actionZoomIn", QStringLiteral("放大"), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    actionZoomOut =
        makeAction("actionZoomOut", QStringLiteral("缩小"), QKeySequence(Qt::CTRL | Qt::Key_Minus));

    mnuProjectPassword = makeAction("mnuProjectPassword", QStringLiteral("设置工程密码(&P)"));
    connect(mnuProjectPassword, &QAction::triggered, this, &TformMain::mnuProjectPasswordClick);
    // Follows the open projects like the password item but is never shown.
    mnuProjectVariant = makeAction("mnuProjectVariant", QString());
    mnuProjectVariant->setVisible(false);
    // The worksheet editor's settings dialogs bind their own commands to the items below.
    ProjectPropertyAction = makeAction("ProjectPropertyAction", QStringLiteral("工程属性"));
    connect(ProjectPropertyAction, &QAction::triggered, this,
            [this] { TformProjectPropertySet::Execute(*controller, this); });
    mnuLimitedEdit = makeCheck("mnuLimitedEdit", QStringLiteral("限制编辑"), true);
    mnuFullEdit = makeCheck("mnuFullEdit", QStringLiteral("完全编辑"), false);
    mnuSetUnitName = makeAction("mnuSetUnitName", QStringLiteral("自定义下拉列表(&U)..."));
    connect(mnuSetUnitName, &QAction::triggered, this, [this] {
        TformDropDownListSet dialog(this);
        Prompt::current().exec(dialog);
    });
    mnuAutoEvaluateSetup =
        makeAction("mnuAutoEvaluateSetup", QStringLiteral("自动评估设置(&V)..."));
    mnuFrequentWodsSetup =
        makeAction("mnuFrequentWodsSetup", QStringLiteral("常用词语设置(&W)..."));
    mnuAutoSaveSetup = makeAction("mnuAutoSaveSetup", QStringLiteral("自动保存(&S)..."));
    connect(mnuAutoSaveSetup, &QAction::triggered, this, &TformMain::mnuAutoSaveSetupClick);
    mnuCellRefFields = makeAction("mnuCellRefFields", QStringLiteral("工作表参照内容(&R)..."));
    mnuAutoFillNum = makeAction("mnuAutoFillNum", QStringLiteral("自动填写数字格式设置(&F)"));
    mnuOption = makeAction("mnuOption", QStringLiteral("默认工程路径(&O)..."));
    connect(mnuOption, &QAction::triggered, this, &TformMain::mnuOptionClick);
    mnuGlobalPrintSetup = makeAction("mnuGlobalPrintSetup", QStringLiteral("全局打印设置...(&P)"));
    connect(mnuGlobalPrintSetup, &QAction::triggered, this, &TformMain::mnuGlobalPrintSetupClick);
    for (QAction* seam :
         {mnuAutoEvaluateSetup, mnuFrequentWodsSetup, mnuCellRefFields, mnuAutoFillNum}) {
        const SettingsLaunchers::Launcher launch = SettingsLaunchers::Find(seam->objectName());
        seam->setEnabled(bool(launch));
        if (launch)
            connect(seam, &QAction::triggered, this, [this, launch] { launch(this); });
    }

    mnuTile1 = makeAction("mnuTile1", QStringLiteral("平铺(&T)"));
    mnuCascade1 = makeAction("mnuCascade1", QStringLiteral("层叠(&C)"));
    mnuLiveUpdate = makeAction("mnuLiveUpdate", QStringLiteral("检查更新(&U)"));
    connect(mnuLiveUpdate, &QAction::triggered, this, &TformMain::mnuLiveUpdateClick);
    mnuOpenHelp =
        makeAction("mnuOpenHelp", QStringLiteral("打开帮助文件(&H)"), QKeySequence(Qt::Key_F1));
    mnuOpenHelp->setShortcutContext(Qt::ApplicationShortcut);
    connect(mnuOpenHelp, &QAction::triggered, this, &TformMain::mnuOpenHelpClick);
    // The item is not in the menu; its shortcut works from the window.
    addAction(mnuOpenHelp);
    About1 = makeAction("About1", QStringLiteral("关于...(&A)"));
    connect(About1, &QAction::triggered, this, &TformMain::About1Click);

    menuDocSave = makeAction("menuDocSave", QStringLiteral("保存(&S)"));
    connect(menuDocSave, &QAction::triggered, this, &TformMain::menuDocSaveClick);
    menuDocClose = makeAction("menuDocClose", QStringLiteral("关闭(&C)"));
    connect(menuDocClose, &QAction::triggered, this, &TformMain::menuDocCloseClick);
    mnuSaveAllDoc = makeAction("mnuSaveAllDoc", QStringLiteral("保存所有工作表(&A)"));
    connect(mnuSaveAllDoc, &QAction::triggered, this, &TformMain::mnuSaveAllDocClick);
    mnuCloseAllDoc = makeAction("mnuCloseAllDoc", QStringLiteral("关闭所有工作表(&L)"));
    connect(mnuCloseAllDoc, &QAction::triggered, this, &TformMain::mnuCloseAllDocClick);
    mnuDocSaveOther = makeAction("mnuDocSaveOther", QStringLiteral("保存其他工作表(&V)"));
    connect(mnuDocSaveOther, &QAction::triggered, this, &TformMain::mnuDocSaveOtherClick);
    mnuDocCloseOther = makeAction("mnuDocCloseOther", QStringLiteral("关闭其他工作表(&O)"));
    connect(mnuDocCloseOther, &QAction::triggered, this, &TformMain::mnuDocCloseOtherClick);

    mnuPauseTips = makeAction("mnuPauseTips", QStringLiteral("暂停(&S)"));
    connect(mnuPauseTips, &QAction::triggered, this, &TformMain::mnuPauseTipsClick);
    mnuNextTip = makeAction("mnuNextTip", QStringLiteral("下一条(&N)"));
    connect(mnuNextTip, &QAction::triggered, this, &TformMain::mnuNextTipClick);
    mnuPreviousTip = makeAction("mnuPreviousTip", QStringLiteral("上一条(&P)"));
    connect(mnuPreviousTip, &QAction::triggered, this, &TformMain::mnuPreviousTipClick);
    mnuViewDetailTip = makeAction("mnuViewDetailTip", QStringLiteral("查看明细(&D)..."));
    connect(mnuViewDetailTip, &QAction::triggered, this, &TformMain::mnuViewDetailTipClick);

    // The worksheet window binds and enables these while it is active.
    ToolButtonPrintDoc = makeAction("ToolButtonPrintDoc", QStringLiteral("打印当前文档"));
    ToolButtonPrintDoc->setIcon(look->standardIcon(QStyle::SP_FileDialogDetailedView));
    ToolButtonPreviewDoc = makeAction("ToolButtonPreviewDoc", QStringLiteral("预览当前文档"));
    ToolButtonPreviewDoc->setIcon(look->standardIcon(QStyle::SP_FileDialogContentsView));
    ToolButtonSaveDoc = makeAction("ToolButtonSaveDoc", QStringLiteral("保存当前文档"));
    ToolButtonSaveDoc->setIcon(look->standardIcon(QStyle::SP_DriveFDIcon));
    toolbtnExportExcel = makeAction("toolbtnExportExcel", QStringLiteral("导出为Excel"));
    toolbtnUndo = makeAction("toolbtnUndo", QStringLiteral("后退"));
    toolbtnUndo->setIcon(look->standardIcon(QStyle::SP_ArrowBack));
    toolbtnUndo->setStatusTip(QStringLiteral("撤销最后一次操作"));
    toolbtnCut = makeAction("toolbtnCut", QStringLiteral("剪切"));
    toolbtnPaste = makeAction("toolbtnPaste", QStringLiteral("粘贴"));
    toolbtnCopyText = makeAction("toolbtnCopyText", QStringLiteral("删除(&D)"));
    TB_FontStyleBold = makeCheck("TB_FontStyleBold", QStringLiteral("粗体"), false);
    TB_FontStyleItalic = makeCheck("TB_FontStyleItalic", QStringLiteral("斜体"), false);
    TB_FontStyleUnderline = makeCheck("TB_FontStyleUnderline", QStringLiteral("下划线"), false);
    TB_BackColor = makeAction("TB_BackColor", QStringLiteral("背景色"));
    toolbtnCellWrap = makeCheck("toolbtnCellWrap", QStringLiteral("折行显示"), false);
    TB_FontAlignLeft = makeCheck("TB_FontAlignLeft", QStringLiteral("居左"), false);
    TB_FontAlignBet1 = makeCheck("TB_FontAlignBet1", QStringLiteral("水平居中"), false);
    TB_FontAlignRight = makeCheck("TB_FontAlignRight", QStringLiteral("居右"), false);
    TB_FontAligntop = makeCheck("TB_FontAligntop", QStringLiteral("居上"), false);
    TB_FontAlignBet2 = makeCheck("TB_FontAlignBet2", QStringLiteral("垂直居中"), false);
    TB_FontAlignbottom = makeCheck("TB_FontAlignbottom", QStringLiteral("居下"), false);
    toolbtnSlash = makeAction("toolbtnSlash", QStringLiteral("画正斜线"));
    toolbtnAntiSlash = makeAction("toolbtnAntiSlash", QStringLiteral("画反斜线"));
    toolbtnCircle = makeAction("toolbtnCircle", QStringLiteral("画圆"));
    toolbtnSanjiao = makeAction("toolbtnSanjiao", QStringLiteral("画三角"));
    btnCorrect = makeAction("btnCorrect", QStringLiteral("√"));
    btnWrong = makeAction("btnWrong", QStringLiteral("×"));
    btnClearGraphic = makeAction("btnClearGraphic", QStringLiteral("清除单元格图像"));
    toolbtnClear = makeAction("toolbtnClear", QStringLiteral("清除单元格内容"));
    btnZoomIn = makeAction("btnZoomIn", QStringLiteral("增大工作表字体"));
    btnZoomOut = makeAction("btnZoomOut", QStringLiteral("减小工作表字体"));
    for (QAction* action :
         {ToolButtonPrintDoc, ToolButtonPreviewDoc, ToolButtonSaveDoc,     toolbtnExportExcel,
          toolbtnUndo,        toolbtnCut,           toolbtnPaste,          toolbtnCopyText,
          TB_FontStyleBold,   TB_FontStyleItalic,   TB_FontStyleUnderline, TB_BackColor,
          toolbtnCellWrap,    TB_FontAlignLeft,     TB_FontAlignBet1,      TB_FontAlignRight,
          TB_FontAligntop,    TB_FontAlignBet2,     TB_FontAlignbottom,    toolbtnSlash,
          toolbtnAntiSlash,   toolbtnCircle,        toolbtnSanjiao,        btnCorrect,
          btnWrong,           btnClearGraphic,      toolbtnClear,          btnZoomIn,
          btnZoomOut,         actionZoomIn,         actionZoomOut})
        action->setEnabled(false);

    btnAlphaSort = makeCheck("btnAlphaSort", QStringLiteral("按名称排序"), false);
    btnAlphaSort->setToolTip(QStringLiteral("工作表是否按名称排序"));
    connect(btnAlphaSort, &QAction::triggered, this, &TformMain::btnAlphaSortClick);

    EnableProjectActions(false);
}

void TformMain::createPanels()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    layout->addWidget(mdiArea, 1);
    connect(mnuTile1, &QAction::triggered, mdiArea, &QMdiArea::tileSubWindows);
    connect(mnuCascade1, &QAction::triggered, this, &TformMain::mnuCascade1Click);

    panelOpenedDocs = new QFrame(central);
    panelOpenedDocs->setObjectName(QStringLiteral("panelOpenedDocs"));
    static_cast<QFrame*>(panelOpenedDocs)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelOpenedDocs->setFixedHeight(25);
    auto* docsLayout = new QHBoxLayout(panelOpenedDocs);
    docsLayout->setContentsMargins(0, 0, 0, 0);
    docsLayout->setSpacing(0);
    auto* label = new QLabel(QStringLiteral(" 打开工作表(红色需要保存)： "), panelOpenedDocs);
    label->setObjectName(QStringLiteral("Label1"));
    label->setMinimumWidth(168);
    label->setAlignment(Qt::AlignCenter);
    docsLayout->addWidget(label);
    docsScroller = new QScrollArea(panelOpenedDocs);
    docsScroller->setObjectName(QStringLiteral("PageScroller1"));
    docsScroller->setFrameShape(QFrame::NoFrame);
    docsScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Buttons are placed by CenterController::LayoutDocButtons, which also sets the width.
    panelDocs = new QWidget;
    panelDocs->setObjectName(QStringLiteral("panelDocs"));
    panelDocs->setFixedHeight(23);
    docsScroller->setWidget(panelDocs);
    docsLayout->addWidget(docsScroller, 1);
    layout->addWidget(panelOpenedDocs);
    setCentralWidget(central);

    panelLeft = new NavigatorDock(this);
    addDockWidget(Qt::LeftDockWidgetArea, panelLeft);
    panelLeft->hide();
    connect(panelLeft, &NavigatorDock::docked, this, [this] { ShowNavigator(true); });

    openedDocsPopup = new QMenu(this);
    openedDocsPopup->setObjectName(QStringLiteral("openedDocsPopup"));
    openedDocsPopup->setProperty("Tag", -1);
    openedDocsPopup->addActions({menuDocSave, menuDocClose});
    openedDocsPopup->addSeparator();
    openedDocsPopup->addActions({mnuSaveAllDoc, mnuCloseAllDoc});
    openedDocsPopup->addSeparator();
    openedDocsPopup->addActions({mnuDocSaveOther, mnuDocCloseOther});
    openedDocsPopup->setDefaultAction(menuDocSave);
    connect(openedDocsPopup, &QMenu::aboutToShow, this, &TformMain::openedDocsPopupPopup);
}

void TformMain::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    statusText = new QLabel(bar);
    statusText->setObjectName(QStringLiteral("statusText"));
    statusText->setFixedWidth(220);
    statusText->setTextFormat(Qt::PlainText);
    progressBar = new QProgressBar(bar);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setFixedWidth(120);
    statusTips = new QLabel(bar);
    statusTips->setObjectName(QStringLiteral("statusTips"));
    statusTips->setTextFormat(Qt::PlainText);
    statusTips->installEventFilter(this);
    bar->addWidget(statusText);
    bar->addWidget(progressBar);
    bar->addWidget(statusTips, 1);

    pmTips = new QMenu(this);
    pmTips->setObjectName(QStringLiteral("pmTips"));
    pmTips->addActions({mnuPauseTips, mnuNextTip, mnuPreviousTip, mnuViewDetailTip});
    pmTips->setDefaultAction(mnuPauseTips);
}

void TformMain::SetChildMenu(QMenu* menu)
{
    if (childMenu == menu)
        return;
    if (childMenu)
        menuBar()->removeAction(childMenu->menuAction());
    childMenu = menu;
    if (!menu)
        return;
    // After 文件(&F): before the menu that follows it.
    const QList<QAction*> items = menuBar()->actions();
    QAction* before = items.size() > 1 ? items.at(1) : nullptr;
    menuBar()->insertMenu(before, menu);
}

void TformMain::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setFont(InterfaceFont::font(10));

    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addActions(
        {FileNewAction, FileOpenAction, FileCloseAction, FileSaveAction, FileSaveAsAction});
    file->addSeparator();
    file->addAction(actionFileImport);
    file->addSeparator();
    menuRecentProject = file->addMenu(QStringLiteral("最近打开的工程(&E)"));
    menuRecentProject->setObjectName(QStringLiteral("menuRecentProject"));
    menuRecentDocument = file->addMenu(QStringLiteral("最近打开的工作表(&D)"));
    menuRecentDocument->setObjectName(QStringLiteral("menuRecentDocument"));
    file->addSeparator();
    file->addAction(FileExitAction);

    QMenu* view = bar->addMenu(QStringLiteral("查看(&V)"));
    view->setObjectName(QStringLiteral("mnuView"));
    QMenu* toolBars = view->addMenu(QStringLiteral("工具栏"));
    toolBars->addActions({mnuViewProjectAction, mnuViewDocAction, mnuViewEdit, mnuViewCellFormat,
                          mnuViewCellContent, mnuViewCellBorder});
    view->addActions({mnuViewStatusBar, ShowContentAction, mnuViewOpenedDocsList});
    QMenu* preview = view->addMenu(QStringLiteral("自动预览"));
    preview->addActions({mnuAutoPreviewTemplate, mnuAutoPreviewDoc});
    view->addSeparator();
    view->addActions({mnuShowTrashDoc, OfficeXPStyleAction, actShowInformation, actShowTips});
    view->addSeparator();
    view->addActions({actionZoomIn, actionZoomOut});

    QMenu* setup = bar->addMenu(QStringLiteral("设置(&S)"));
    setup->setObjectName(QStringLiteral("mnuSetup"));
    setup->addActions({mnuProjectPassword, mnuProjectVariant, ProjectPropertyAction});
    QMenu* editMode = setup->addMenu(QStringLiteral("编辑模式"));
    editMode->addActions({mnuLimitedEdit, mnuFullEdit});
    setup->addSeparator();
    setup->addActions({mnuSetUnitName, mnuAutoEvaluateSetup, mnuFrequentWodsSetup, mnuAutoSaveSetup,
                       mnuCellRefFields, mnuAutoFillNum});
    setup->addSeparator();
    setup->addActions({mnuOption, mnuGlobalPrintSetup});

    QMenu* window = bar->addMenu(QStringLiteral("窗口(&W)"));
    window->setObjectName(QStringLiteral("mnuWindow"));
    window->addActions({mnuTile1, mnuCascade1});

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addActions({mnuLiveUpdate, About1});

    pmRecentProjects = new QMenu(this);
    pmRecentProjects->setObjectName(QStringLiteral("pmRecentProjects"));

    PMenu_DrawGridLine = new QMenu(this);
    PMenu_DrawGridLine->setObjectName(QStringLiteral("PMenu_DrawGridLine"));
    const char* const drawItems[] = {"画网格线",     "画框线",       "画单元格上线", "画单元格下线",
                                     "画单元格左线", "画单元格右线", "画正斜线",     "画反斜线"};
    for (int i = 0; i < 8; ++i) {
        QAction* item = PMenu_DrawGridLine->addAction(QString::fromUtf8(drawItems[i]));
        item->setObjectName(QStringLiteral("PMenu_DrawGridLine%1").arg(i));
    }
    PMenu_ClearGridLine = new QMenu(this);
    PMenu_ClearGridLine->setObjectName(QStringLiteral("PMenu_ClearGridLine"));
    const char* const clearItems[] = {"抹网格线",     "抹框线",       "抹单元格左线",
                                      "抹单元格右线", "抹单元格上线", "抹单元格下线",
                                      "抹正斜线",     "抹反斜线"};
    for (int i = 0; i < 8; ++i) {
        QAction* item = PMenu_ClearGridLine->addAction(QString::fromUtf8(clearItems[i]));
        item->setObjectName(QStringLiteral("TB_ClearGridLine%1").arg(i));
    }
}

QToolBar* TformMain::makeToolBar(const char* name, const QString& title)
{
    QToolBar* bar = addToolBar(title);
    bar->setObjectName(QLatin1String(name));
    bar->setAllowedAreas(Qt::TopToolBarArea);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

void TformMain::createToolBars()
{
    tlbProjectAction = makeToolBar("tlbProjectAction", QStringLiteral("工程操作工具栏"));
    tlbProjectAction->addAction(FileNewAction);
    tlbProjectAction->addAction(FileOpenAction);
    if (auto* open =
            qobject_cast<QToolButton*>(tlbProjectAction->widgetForAction(FileOpenAction))) {
        open->setMenu(pmRecentProjects);
        open->setPopupMode(QToolButton::MenuButtonPopup);
    }
    tlbProjectAction->addActions({FileSaveAction, FileCloseAction, FileExitAction});

    tlbDocAction = makeToolBar("tlbDocAction", QStringLiteral("文档打印工具"));
    tlbDocAction->addActions(
        {ToolButtonPrintDoc, ToolButtonPreviewDoc, ToolButtonSaveDoc, toolbtnExportExcel});

    tlbEdit = makeToolBar("tlbEdit", QStringLiteral("编辑工具栏"));
    tlbEdit->addActions({toolbtnUndo, toolbtnCut, toolbtnPaste, toolbtnCopyText});

    addToolBarBreak();
    tlbCellFormat = makeToolBar("tlbCellFormat", QStringLiteral("单元格格式工具"));
    tlbCellFormat->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Combo_FontName = new QComboBox(tlbCellFormat);
    Combo_FontName->setObjectName(QStringLiteral("Combo_FontName"));
    Combo_FontName->setToolTip(QStringLiteral("字体"));
    Combo_FontName->setMinimumWidth(120);
    Combo_FontName->setMaximumWidth(160);
    Combo_FontName->setEnabled(false);
    tlbCellFormat->addWidget(Combo_FontName);
    Combo_FontSize = new QComboBox(tlbCellFormat);
    Combo_FontSize->setObjectName(QStringLiteral("Combo_FontSize"));
    Combo_FontSize->setToolTip(QStringLiteral("字号"));
    Combo_FontSize->setEditable(true);
    for (int size : {5,  6,  7,  8,  9,  10, 11, 12,  14,  16,  18,  20,  22,   24,
                     26, 28, 30, 36, 42, 48, 72, 100, 150, 300, 500, 800, 1200, 2000})
        Combo_FontSize->addItem(QString::number(size));
    Combo_FontSize->setCurrentText(QStringLiteral("10"));
    Combo_FontSize->setEnabled(false);
    tlbCellFormat->addWidget(Combo_FontSize);
    tlbCellFormat->addActions({TB_FontStyleBold, TB_FontStyleItalic, TB_FontStyleUnderline,
                               TB_BackColor, toolbtnCellWrap, TB_FontAlignLeft, TB_FontAlignBet1,
                               TB_FontAlignRight, TB_FontAligntop, TB_FontAlignBet2,
                               TB_FontAlignbottom});

    tlbCellBorder = makeToolBar("tlbCellBorder", QStringLiteral("画线抹线工具"));
    tlbCellBorder->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ComboBox3 = new QComboBox(tlbCellBorder);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems({QStringLiteral("细线"), QStringLiteral("中线"), QStringLiteral("粗线"),
                         QStringLiteral("划线"), QStringLiteral("点线"), QStringLiteral("点划线"),
                         QStringLiteral("点点划线")});
    ComboBox3->setCurrentIndex(0);
    ComboBox3->setEnabled(false);
    tlbCellBorder->addWidget(ComboBox3);
    TB_DrawGridLine = new QToolButton(tlbCellBorder);
    TB_DrawGridLine->setObjectName(QStringLiteral("TB_DrawGridLine"));
    TB_DrawGridLine->setText(QStringLiteral("网格线"));
    TB_DrawGridLine->setMenu(PMenu_DrawGridLine);
    TB_DrawGridLine->setPopupMode(QToolButton::MenuButtonPopup);
    TB_DrawGridLine->setEnabled(false);
    tlbCellBorder->addWidget(TB_DrawGridLine);
    TB_ClearGridLine = new QToolButton(tlbCellBorder);
    TB_ClearGridLine->setObjectName(QStringLiteral("TB_ClearGridLine"));
    TB_ClearGridLine->setText(QStringLiteral("抹网格线"));
    TB_ClearGridLine->setMenu(PMenu_ClearGridLine);
    TB_ClearGridLine->setPopupMode(QToolButton::MenuButtonPopup);
    TB_ClearGridLine->setEnabled(false);
    tlbCellBorder->addWidget(TB_ClearGridLine);
    tlbCellBorder->addActions({toolbtnSlash, toolbtnAntiSlash});

    addToolBarBreak();
    tlbCellInput = makeToolBar("tlbCellInput", QStringLiteral("单元格内容工具"));
    tlbCellInput->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tlbCellInput->addActions(
        {toolbtnCircle, toolbtnSanjiao, btnCorrect, btnWrong, btnClearGraphic, toolbtnClear});

    tlbView = makeToolBar("tlbView", QStringLiteral("查看工具栏"));
    tlbView->setToolButtonStyle(Qt::ToolButtonIconOnly);
    actShowInformation->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    actShowTips->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    btnAlphaSort->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    tlbView->addActions({actShowInformation, actShowTips, btnAlphaSort});
    if (QWidget* button = tlbView->widgetForAction(actShowInformation))
        button->setObjectName(QStringLiteral("btnShowInformation"));
    if (QWidget* button = tlbView->widgetForAction(actShowTips))
        button->setObjectName(QStringLiteral("btnShowTips"));

    tlbDocFontSize = makeToolBar("tlbDocFontSize", QStringLiteral("工作表字体工具"));
    tlbDocFontSize->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tlbDocFontSize->addActions({btnZoomIn, btnZoomOut});
}

void TformMain::bindViewSettings()
{
    using namespace SettingKeys;
    viewSettings.bind(ViewProject, mnuViewProjectAction, tlbProjectAction);
    viewSettings.bind(ViewDocPrint, mnuViewDocAction, tlbDocAction);
    viewSettings.bind(ViewEdit, mnuViewEdit, tlbEdit);
    viewSettings.bind(ViewCellFormat, mnuViewCellFormat, tlbCellFormat);
    viewSettings.bind(ViewCellContent, mnuViewCellContent, tlbCellInput);
    viewSettings.bind(ViewCellBorder, mnuViewCellBorder, tlbCellBorder);
    viewSettings.bind(ViewStatusBar, mnuViewStatusBar, statusBar());
    viewSettings.bind(ViewOpenedDocsList, mnuViewOpenedDocsList, panelOpenedDocs);
    viewSettings.bind(ViewShowTrashDoc, mnuShowTrashDoc);
    viewSettings.bind(ViewAutoPreviewTemplate, mnuAutoPreviewTemplate);
    viewSettings.bind(ViewAutoPreviewDoc, mnuAutoPreviewDoc);
    viewSettings.bind(ViewShowInformation, actShowInformation);
    viewSettings.bind(ViewShowTips, actShowTips, nullptr, ViewSettings::Store::AtExit);
    viewSettings.bind(SortByName, btnAlphaSort);
}

void TformMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown)
        FormShow();
}

void TformMain::FormShow()
{
    // The names the worksheets use; until a worksheet names its font, the box shows 宋体.
    Combo_FontName->addItems(FontNames::boxNames());
    TformRecoveryProject* recovery = offerRecovery();
    viewSettings.apply();
    showDeletedDocs = mnuShowTrashDoc->isChecked();
    applyCommandLine();
    shown = true;
    const bool rotate = Settings().read(SettingKeys::ViewScrollTips);
    setTipsRunning(rotate);
    if (rotate)
        tmrTipsTimer();
    // Recovery comes first: the tip waits until the user is done with it.
    if (recovery)
        connect(recovery, &QDialog::finished, this, &TformMain::showStartTip);
    else
        showStartTip();
}

QString TformMain::ProjectArgument(const QStringList& arguments)
{
    // A path with blanks may arrive split into several arguments.
    QString joined;
    for (const QString& argument : arguments)
        joined += argument + QLatin1Char(' ');
    if (joined.size() > 4 &&
        joined.chopped(1).right(4).compare(QStringLiteral(".kpj"), Qt::CaseInsensitive) == 0)
        return joined.trimmed();
    return {};
}

void TformMain::applyCommandLine()
{
    const QString project = ProjectArgument(QCoreApplication::arguments().mid(1));
    if (!project.isEmpty() && content && content->OpenProject(project)) {
        projectOpened();
        return;
    }
    ShowNavigator(false);
    ShowContentAction->setChecked(false);
}

void TformMain::showStartTip()
{
    if (!tblTips || !Settings().read(SettingKeys::ViewTipAtStart) || !tblTips->randomTip())
        return;
    auto* tip = new TformTips(*tblTips, this);
    tip->setAttribute(Qt::WA_DeleteOnClose);
    connect(tip, &QDialog::finished, tip, &QWidget::close);
    tip->ShowOnTopUntilADialogOpens();
}

void TformMain::closeEvent(QCloseEvent* event)
{
    if (!MayClose() || (controller && controller->CloseAll() != 1)) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TformMain::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // The long part of a hint goes to status panel 0.
        statusText->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    if (event->type() == QEvent::WindowActivate && shown) {
        mnuViewProjectAction->setChecked(tlbProjectAction->isVisible());
        mnuViewDocAction->setChecked(tlbDocAction->isVisible());
    }
    return QMainWindow::event(event);
}

bool TformMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == statusTips) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                pmTips->popup(mouse->globalPosition().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            StatusBar1DblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TformMain::SetStatus(const QString& text, int progress)
{
    showStatusText(text);
    progressBar->setValue(qBound(0, progress, 100));
    // Painted here and now: running pending events would let a close request delete the
    // project under the step that reports.
    statusText->repaint();
    progressBar->repaint();
}

void TformMain::BeginLongStep(const QString& name)
{
    longSteps << name;
}

void TformMain::EndLongStep()
{
    if (!longSteps.isEmpty())
        longSteps.removeLast();
}

bool TformMain::MayClose()
{
    if (longSteps.isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("提示"),
                   QStringLiteral("正在%1，请等待完成后再关闭。").arg(longSteps.constFirst()),
                   MessageKind::Warning, MessageButton::OK);
    return false;
}

void TformMain::showStatusText(const QString& text)
{
    if (statusText->text() == text)
        return;
    statusText->setText(text);
    emit statusTextChanged(text);
}

void TformMain::ShowProgress(int position)
{
    progressBar->setValue(qBound(0, position, 100));
    progressBar->repaint();
}

void TformMain::StartBusy(const QString& text)
{
    busyCounter = 0;
    busyText = text;
    showStatusText(text);
    progressBar->setValue(0);
    statusText->repaint();
    busyTimer->start();
}

void TformMain::StopBusy(const QString& text)
{
    busyTimer->stop();
    busyCounter = 0;
    SetStatus(text, 0);
}

bool TformMain::IsBusy() const
{
    return busyTimer->isActive();
}

void TformMain::busyTick()
{
    // No event processing here: the tick itself runs inside the step's own processing.
    busyCounter = (busyCounter + 1) % 100;
    showStatusText(busyText);
    progressBar->setValue(busyCounter);
}

QString TformMain::StatusText() const
{
    return statusText->text();
}

QString TformMain::TipText() const
{
    return statusTips->text();
}

QString TformMain::IntToText(int value)
{
    return QString::number(value);
}

void TformMain::EnableProjectActions(bool enabled)
{
    for (QAction* action : {FileCloseAction, FileSaveAction, FileSaveAsAction, actionFileImport,
                            ProjectPropertyAction, mnuProjectPassword, mnuProjectVariant})
        action->setEnabled(enabled);
}

void TformMain::EnableProjectPassword()
{
    mnuProjectPassword->setEnabled(true);
}

QWidget* TformMain::ActiveDocumentWindow()
{
    QMdiSubWindow* active = mdiArea->activeSubWindow();
    return active ? active->widget() : nullptr;
}

void TformMain::setTipsRunning(bool running)
{
    if (running)
        tmrTips->start();
    else
        tmrTips->stop();
}

QString TformMain::dlgSave(const FileRequest& request)
{
    FileRequest withParent = request;
    if (!withParent.parent)
        withParent.parent = this;
    return Prompt::current().saveFileName(withParent);
}

void TformMain::SetContent(ProjectNavigator* navigator)
{
    content = navigator;
    if (content)
        content->SetStatusSink(
            [this](const QString& text, int progress) { SetStatus(text, progress); });
    if (content && content->window())
        panelLeft->setWidget(content->window());
}

void TformMain::ShowNavigator(bool show, QWidget* window)
{
    if (window && panelLeft->widget() != window)
        panelLeft->setWidget(window);
    panelLeft->setVisible(show);
    if (show) {
        if (window)
            window->show();
        resizeDocks({panelLeft}, {int(width() * navigatorShare)}, Qt::Horizontal);
    }
}

void TformMain::ShowContentActionExecute()
{
    QWidget* window = content ? content->window() : nullptr;
    ShowNavigator(ShowContentAction->isChecked() && window, window);
    if (!window)
        ShowContentAction->setChecked(false);
}

void TformMain::projectOpened()
{
    EnableProjectActions(true);
    if (!panelLeft->isVisible() && content) {
        ShowNavigator(true, content->window());
        ShowContentAction->setChecked(true);
    }
}

void TformMain::openProject(const QString& fileName)
{
    if (content && content->OpenProject(fileName))
        projectOpened();
}

void TformMain::FileNewActionExecute()
{
    if (!content || !content->NewProject())
        return;
    if (content->PageCount() == 1)
        projectOpened();
}

void TformMain::FileOpenActionExecute()
{
    const Settings settings;
    FileRequest request;
    request.parent = this;
    request.title = QStringLiteral("选择要打开的工程文件");
    request.filter = ProjectFile::FileFilter();
    request.directory = UserFolders::projectDialogDir();
    const QString fileName = Prompt::current().openFileName(request);
    if (fileName.isEmpty())
        return;
    Settings().write(SettingKeys::LastProjectDir,
                     QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()));
    openProject(fileName);
}

void TformMain::actionFileImportExecute()
{
    if (content)
        content->ImportFromProject();
}

void TformMain::FileCloseActionExecute()
{
    if (!MayClose())
        return;
    if (ProjectFile* project = controller->ActiveProject())
        project->Close();
    if (controller->ProjectCount() == 0)
        EnableProjectActions(false);
}

void TformMain::FileSaveActionExecut()
{
    if (ProjectFile* project = controller->ActiveProject())
        project->Save(false);
}

void TformMain::FileSaveAsActionExecute()
{
    ProjectFile* project = controller->ActiveProject();
    if (!project)
        return;
    // A project that was never saved is saved under a name it asks for itself: its current
    // file is the working copy, which must keep the project's table.
    if (!project->IsNamed()) {
        project->Save(false);
        if (project->IsNamed() && content)
            content->SetActivePageCaption(QFileInfo(project->GetShownName()).fileName());
        return;
    }
    FileRequest request = ProjectFile::SaveRequest(nullptr, {});
    request.fileName = project->GetShownName();
    const QString chosen = dlgSave(request);
    if (chosen.isEmpty())
        return;
    const QString previous = project->GetFileName();
    const QFileInfo chosenInfo(chosen);
    const QFileInfo previousInfo(previous);
    // Onto its own file Save As is a plain save: a file is never copied onto itself.
    if (chosenInfo.exists() && previousInfo.exists() &&
        chosenInfo.canonicalFilePath() == previousInfo.canonicalFilePath()) {
        project->Save(false);
        return;
    }
    // The project goes on in its previous file when the new one could not be written.
    if (project->SaveAs(chosen) != 1)
        return;
    // The previous file no longer shares the project's table name.
    QString freshName;
    QString error;
    if (ProjectTableRename::Rename(previous, freshName, error) == 0)
        ShowMessageBox({}, error, MessageKind::Warning, MessageButton::OK);
    if (content)
        content->SetActivePageCaption(chosenInfo.fileName());
}

void TformMain::FileExitActionExecute()
{
    if (!MayClose() || controller->CloseAll() != 1)
        return;
    close();
}

void TformMain::openedDocsPopupPopup()
{
    const int tag = openedDocsPopup->property("Tag").toInt();
    const TformWithButton* window =
        tag >= 0 ? controller->GetButtonDocument(unsigned(tag)) : nullptr;
    menuDocSave->setEnabled(window != nullptr);
}

void TformMain::menuDocSaveClick()
{
    const int tag = openedDocsPopup->property("Tag").toInt();
    if (tag < 0)
        return;
    if (TformWithButton* window = controller->GetButtonDocument(unsigned(tag)))
        window->docSaveActionExecute(menuDocSave);
}

void TformMain::menuDocCloseClick()
{
    const int tag = openedDocsPopup->property("Tag").toInt();
    if (tag < 0)
        return;
    if (TformWithButton* window = controller->GetButtonForm(unsigned(tag)))
        window->CloseWindow();
}

void TformMain::mnuSaveAllDocClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int i = 0; i < controller->DocButtonCount(); ++i) {
        TformWithButton* window = controller->GetButtonDocument(unsigned(i));
        if (!window)
            continue;
        statusText->setText(QStringLiteral("正在保存工作表") + window->windowTitle() +
                            QStringLiteral("..."));
        statusText->repaint();
        window->docSaveActionExecute(mnuSaveAllDoc);
    }
    QApplication::restoreOverrideCursor();
    statusText->setText(QStringLiteral("操作完成。"));
}

void TformMain::mnuCloseAllDocClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    while (controller->DocButtonCount() > 0) {
        QPointer<TformWithButton> window = controller->GetButtonForm(0);
        if (!window)
            break;
        statusText->setText(QStringLiteral("正在关闭工作表") + window->windowTitle() +
                            QStringLiteral("..."));
        statusText->repaint();
        // A window that refuses (its save question was cancelled) ends the command instead
        // of being asked again and again.
        if (!window->CloseWindow() && window && controller->GetButtonForm(0) == window)
            break;
    }
    QApplication::restoreOverrideCursor();
    statusText->setText(QStringLiteral("操作完成。"));
}

void TformMain::mnuDocSaveOtherClick()
{
    const int tag = openedDocsPopup->property("Tag").toInt();
    for (int i = 0; i < controller->DocButtonCount(); ++i) {
        if (i == tag)
            continue;
        if (TformWithButton* window = controller->GetButtonDocument(unsigned(i)))
            window->docSaveActionExecute(mnuDocSaveOther);
    }
}

void TformMain::mnuDocCloseOtherClick()
{
    const int tag = openedDocsPopup->property("Tag").toInt();
    // Closing removes buttons, so the windows are collected first.
    std::vector<QPointer<TformWithButton>> others;
    for (int i = 0; i < controller->DocButtonCount(); ++i) {
        if (i != tag)
            others.emplace_back(controller->GetButtonForm(unsigned(i)));
    }
    for (const QPointer<TformWithButton>& window : others) {
        if (window)
            window->CloseWindow();
    }
}

void TformMain::mnuProjectPasswordClick()
{
    if (ProjectFile* project = controller->ActiveProject())
        TformProjectPassword::Execute(*project, this);
}

void TformMain::mnuAutoSaveSetupClick()
{
    TSetAutoSaveForm form(this);
    if (Prompt::current().exec(form) != QDialog::Accepted)
        return;
    form.SaveSettings();
    controller->SetupAutoSave();
}

void TformMain::mnuOptionClick()
{
    TformOption form(this);
    if (Prompt::current().exec(form) == QDialog::Accepted)
        form.SaveSettings();
}

void TformMain::mnuGlobalPrintSetupClick()
{
    TformGlobalPrintSetup form;
    if (Prompt::current().exec(form) == QDialog::Accepted)
        form.SaveSettings();
}

void TformMain::mnuShowTrashDocClick()
{
    showDeletedDocs = mnuShowTrashDoc->isChecked();
    for (int i = 0; i < controller->ProjectCount(); ++i)
        controller->GetProject(i)->BuildTree();
}

void TformMain::btnAlphaSortClick()
{
    for (int i = 0; i < controller->ProjectCount(); ++i) {
        ProjectFile* project = controller->GetProject(i);
        if (btnAlphaSort->isChecked() && project->TreeView())
            SortTreeByName(project->TreeView());
        else
            project->BuildTree();
    }
}

void TformMain::LoadRecentMenus()
{
    const auto openProjectItem = [this](const QString& path) { RecentProjectClick(path); };
    RecentLists::LoadRecentProjectsMenu(menuRecentProject, openProjectItem);
    RecentLists::LoadRecentDocumentsMenu(menuRecentDocument, recentDocs,
                                         [this](int index) { RecentDocumentClick(index); });
    RecentLists::LoadRecentProjectsMenu(pmRecentProjects, openProjectItem);
}

void TformMain::RecentProjectClick(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        ShowMessageBox(QStringLiteral("文件不存在"),
                       QStringLiteral("工程文件不存在，无法打开:\n\r“") + fileName +
                           QStringLiteral("“已经被删除或者已经被移动。"),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    openProject(fileName);
}

void TformMain::RecentDocumentClick(int index)
{
    if (index < 0 || std::size_t(index) >= recentDocs.size() || !content)
        return;
    const RecentDocItem item = recentDocs.at(std::size_t(index));
    if (!content->OpenProject(item.project))
        return;
    projectOpened();
    if (ProjectFile* project = controller->ActiveProject())
        project->OpenDocument(item.pt, nullptr, 0);
}

void TformMain::tmrTipsTimer()
{
    statusTips->setText(tblTips && tblTips->randomTip() ? tblTips->title() : QString());
}

void TformMain::mnuPauseTipsClick()
{
    setTipsRunning(!tmrTips->isActive());
    mnuPauseTips->setText(tmrTips->isActive() ? QStringLiteral("暂停(&P)")
                                              : QStringLiteral("继续自动显示(&P)"));
}

void TformMain::mnuNextTipClick()
{
    if (!tblTips)
        return;
    tblTips->next();
    statusTips->setText(tblTips->title());
}

void TformMain::mnuPreviousTipClick()
{
    if (!tblTips)
        return;
    tblTips->previous();
    statusTips->setText(tblTips->title());
}

void TformMain::mnuViewDetailTipClick()
{
    if (!tblTips)
        return;
    const bool wasRunning = tmrTips->isActive();
    tmrTips->stop();
    TformTips form(*tblTips, this);
    Prompt::current().exec(form);
    applyTipDialogChoice(form, wasRunning);
}

void TformMain::StatusBar1DblClick()
{
    if (!tblTips)
        return;
    const bool wasRunning = tmrTips->isActive();
    tmrTips->stop();
    TformTips form(*tblTips, this);
    if (Prompt::current().exec(form) != QDialog::Accepted) {
        setTipsRunning(wasRunning);
        return;
    }
    applyTipDialogChoice(form, wasRunning);
}

void TformMain::applyTipDialogChoice(const TformTips& form, bool wasRunning)
{
    if (!form.chkAutoTipGoes->isChecked()) {
        statusTips->setText(QStringLiteral("提示已关闭。"));
        tmrTips->stop();
        return;
    }
    // Paused from the menu: the rotation stays as it was.
    const bool pausedFromMenu = !mnuPauseTips->text().contains(QStringLiteral("暂停"));
    setTipsRunning(pausedFromMenu ? wasRunning : true);
}

QString TformMain::HelpFileName()
{
    return GetAppDir() + QStringLiteral("tolvane.chm");
}

QString TformMain::UpdateClientName()
{
    const QString found =
        PathUtil::findCaseInsensitive(GetAppDir(), QStringLiteral("AuClient.exe"));
    return found.isEmpty() ? GetAppDir() + QStringLiteral("AuClient.exe") : found;
}

void TformMain::mnuOpenHelpClick()
{
    const QString help = HelpFileName();
    if (!QFileInfo::exists(help)) {
        ShowMessageBox({},
                       QStringLiteral("找不到帮助文件“%1”。").arg(QDir::toNativeSeparators(help)),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        ShowMessageBox({},
                       QStringLiteral("无法打开帮助文件“%1”。").arg(QDir::toNativeSeparators(help)),
                       MessageKind::Warning, MessageButton::OK);
}

bool TformMain::startUpdateClient(const QStringList& arguments)
{
    const QString client = UpdateClientName();
    if (!QFileInfo(client).isFile())
        return false;
    // Started directly with an argument list: no shell reads the path.
    return QProcess::startDetached(client, arguments);
}

void TformMain::mnuLiveUpdateClick()
{
    if (!startUpdateClient({}))
        ShowMessageBox(QStringLiteral("检查更新"),
                       QStringLiteral("无法连接到任何更新来源，请稍后再试。"), MessageKind::Warning,
                       MessageButton::OK);
}

void TformMain::tmrAutoUpdateTimer()
{
    if (!QFileInfo(UpdateClientName()).isFile())
        return;
    statusText->setText(QStringLiteral("检查更新"));
    startUpdateClient({QStringLiteral("/Tray")});
    tmrAutoUpdate->stop();
}

void TformMain::mnuCascade1Click()
{
    // The toolkit's cascade sizes windows by their hints, which leaves worksheets tiny:
    // each takes two thirds of the area, stepped down by one title bar.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : mdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    }
    const QSize area = mdiArea->viewport()->size();
    const QSize size(std::max(area.width() * 2 / 3, 1), std::max(area.height() * 2 / 3, 1));
    const int step =
        std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight), fontMetrics().height() + 8);
    const int room = std::max(area.height() - size.height(), 0);
    const int steps = std::max(room / step, 1);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        window->showNormal();
        const int offset = int(i % steps) * step;
        window->setGeometry(QRect(QPoint(offset, offset), size));
        window->raise();
    }
    if (!windows.isEmpty())
        mdiArea->setActiveSubWindow(windows.last());
}

void TformMain::About1Click()
{
    TformAboutBox box;
    Prompt::current().exec(box);
}

TformRecoveryProject* TformMain::offerRecovery()
{
    ProjectFile::RemoveDeadLeftovers();
    RegistryStore registry;
    if (!registry.openKey(QStringLiteral("SOFTWARE\\DAIHENG\\KESTRIN\\OPENDINGPROJECT"), false) ||
        !registry.hasSubKeys())
        return nullptr;
    auto* recovery = new TformRecoveryProject(this);
    recovery->setAttribute(Qt::WA_DeleteOnClose);
    recovery->openProject = [this](const QString& fileName) {
        if (!content || !content->OpenProject(fileName))
            return false;
        projectOpened();
        return true;
    };
    recovery->show();
    return recovery;
}

// --- What the navigator and the document windows use of the main window ---

QAction* TformMain::Action(MainAction which)
{
    switch (which) {
    case MainAction::FileSave:
        return FileSaveAction;
    case MainAction::FileClose:
        return FileCloseAction;
    case MainAction::ShowContent:
        return ShowContentAction;
    case MainAction::AlphaSort:
        return btnAlphaSort;
    case MainAction::AutoPreviewDoc:
        return mnuAutoPreviewDoc;
    case MainAction::AutoPreviewTemplate:
        return mnuAutoPreviewTemplate;
    case MainAction::ShowTips:
        return actShowTips;
    case MainAction::FullEdit:
        return mnuFullEdit;
    case MainAction::PrintDoc:
        return ToolButtonPrintDoc;
    case MainAction::PreviewDoc:
        return ToolButtonPreviewDoc;
    case MainAction::SaveDoc:
        return ToolButtonSaveDoc;
    case MainAction::ExportExcel:
        return toolbtnExportExcel;
    case MainAction::Undo:
        return toolbtnUndo;
    case MainAction::Cut:
        return toolbtnCut;
    case MainAction::Paste:
        return toolbtnPaste;
    case MainAction::CopyText:
        return toolbtnCopyText;
    case MainAction::ZoomIn:
        return actionZoomIn;
    case MainAction::ZoomOut:
        return actionZoomOut;
    case MainAction::ToolZoomIn:
        return btnZoomIn;
    case MainAction::ToolZoomOut:
        return btnZoomOut;
    }
    return nullptr;
}

QToolBar* TformMain::ToolBar(MainToolBar which)
{
    switch (which) {
    case MainToolBar::DocAction:
        return tlbDocAction;
    case MainToolBar::Edit:
        return tlbEdit;
    case MainToolBar::CellFormat:
        return tlbCellFormat;
    case MainToolBar::CellBorder:
        return tlbCellBorder;
    case MainToolBar::CellInput:
        return tlbCellInput;
    }
    return nullptr;
}

MainWindowSignals* TformMain::Signals()
{
    if (!hostSignals) {
        hostSignals = new MainWindowSignals(this);
        connect(this, &TformMain::editModeChanged, hostSignals,
                &MainWindowSignals::editModeChanged);
        connect(this, &TformMain::showTipsChanged, hostSignals,
                &MainWindowSignals::showTipsChanged);
        connect(panelLeft, &NavigatorDock::closeRequested, hostSignals,
                &MainWindowSignals::navigatorCloseRequested);
    }
    return hostSignals;
}

void TformMain::ShowNavigatorDock(bool show, QWidget* window)
{
    ShowContentAction->setChecked(show);
    if (show)
        ShowNavigator(true, window);
    else
        ShowContentActionExecute();
}

bool TformMain::NavigatorDockVisible()
{
    return panelLeft->isVisible();
}

bool TformMain::ResizeNavigatorDock(int width)
{
    if (!panelLeft)
        return false;
    resizeDocks({panelLeft}, {width}, Qt::Horizontal);
    return true;
}

void TformMain::ShowCellFont(const CellDocument& document, int col, int row, int sheet)
{
    if (worksheetTools)
        worksheetTools->ShowCellFont(document, col, row, sheet);
}
