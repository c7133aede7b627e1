/*
 * Builds the navigator panel: a top row of tool buttons over the discipline check boxes, a search
 * form with its result list, and one tab per open project, each holding that project's node tree.
 * The controller owns the projects, and ActiveProject reads it by the current tab index, so a
 * project's tab index and controller index must agree. Menu and button handlers mostly take the
 * active project and selected node and hand them to short-lived command objects for the template
 * library, worksheet exchange, recycle bin, printing, moving and adding. The library table
 * tblResource follows the configured library folder and is re-read after each template command.
 * The discipline boxes show the active project's CheckStatus property, reloaded on each tab change
 * with box events muted.
 */
#include "navigator/TformContent.h"

#include "core/CenterController.h"
#include "core/LongStep.h"
#include "core/MainWindowHost.h"
#include "core/MainWindowSignals.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/TformWithButton.h"
#include "core/Utility.h"
#include "navigator/DisciplineBoxes.h"
#include "navigator/DisciplineRoots.h"
#include "navigator/DisciplineSubtree.h"
#include "navigator/NavigatorSearch.h"
#include "navigator/NodeMover.h"
#include "navigator/NodePreview.h"
#include "navigator/NodeRenaming.h"
#include "navigator/OutsideDocuments.h"
#include "navigator/ProjectOpenDialogs.h"
#include "navigator/ProjectPopupMenu.h"
#include "navigator/ProjectTabs.h"
#include "navigator/RecycleBin.h"
#include "navigator/SummaryCommand.h"
#include "navigator/TemplateLibrary.h"
#include "navigator/TformContentList.h"
#include "navigator/TformImportFromProject.h"
#include "navigator/TreePrinting.h"
#include "navigator/WorksheetAddCommands.h"
#include "navigator/WorksheetExchange.h"
#include "platform/table/Table.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

MainWindowHost& contentHost()
{
    return MainWindowHost::current();
}

// Null when the host has no controller; every caller checks it before use.
CenterController* controller()
{
    return contentHost().Controller();
}

// The button is parented to the whole panel, not to the row, and takes its icon from the parent's
// style. The fixed 22×21 size fits the 22-pixel strip that btnHideChkBoxClick shrinks the top
// panel to.
QToolButton* makeButton(QWidget* parent, const char* name, const QString& hint,
                        QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setFixedSize(22, 21);
    return button;
}

// Draws a 16×16 picture outlined in a darker shade of color. The open state is a wide, low box
// (14×10 from y 4), and the closed state is a taller box (11×12).
QIcon colouredIcon(const QColor& color, bool open)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(color.darker());
    painter.setBrush(color);
    if (open)
        painter.drawRect(1, 4, 14, 10);
    else
        painter.drawRect(2, 2, 11, 12);
    return QIcon(pixmap);
}

} // namespace

// A reference to NodePreview's own pointer, so both names see one document, and the QPointer turns
// null when that document is destroyed.
QPointer<TformDocument>& TformContent::PreviewDocument = NodePreview::Document;

void TformContent::SetPreviewHandler(PreviewHandler handler)
{
    NodePreview::SetHandler(std::move(handler));
}

// The renamer works on the library table and gets a callback that brings that table to the current
// library folder.
TformContent::TformContent(QWidget* parent)
    : QWidget(parent), tblResource(std::make_unique<Table>()),
      renamer(std::make_unique<NodeRenaming>(*tblResource, [this] { followLibraryFolder(); }))
{
    setObjectName(QStringLiteral("formContent"));
    setWindowTitle(QStringLiteral("导航窗口"));
    resize(260, 520);
    // Must run before any tab is added, since new tabs and tree pictures take their icons from
    // ilTreeViewStatus.
    createImages();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createTopRow();
    layout->addWidget(panelSysStructure);
    createSearchPanels();
    layout->addWidget(pnlSearch);
    layout->addWidget(pnlSearchResult);

    // Shown in place of the tabs while no project is open; pageRemoved and discardTab swap the two
    // by tab count.
    panelUserProject = new QLabel(QStringLiteral("没有打开的工程"), this);
    panelUserProject->setObjectName(QStringLiteral("panelUserProject"));
    panelUserProject->setAlignment(Qt::AlignCenter);
    auto* tabs = new ProjectTabs(this);
    PageControl1 = tabs;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(panelUserProject);
    layout->addWidget(PageControl1, 1);
    PageControl1->hide();
    // Each tab change reloads the discipline boxes from that project. OpenProject and NewProject
    // block this signal while adding or selecting a tab and then call LoadCheckStatus themselves.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TformContent::PageControl1Change);
    // A click on a tab hands the keys to its tree, away from any worksheet that had them.
    connect(PageControl1->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        // index is -1 when the click missed every tab.
        if (index < 0)
            return;
        PageControl1->setCurrentIndex(index);
        if (QTreeWidget* tree = activeTree())
            tree->setFocus(Qt::MouseFocusReason);
    });
    connect(tabs, &ProjectTabs::pageRemoved, this, [this] {
        const bool any = PageControl1->count() > 0;
        PageControl1->setVisible(any);
        panelUserProject->setVisible(!any);
        // The closing project leaves the controller's list after its tab.
        QMetaObject::invokeMethod(this, &TformContent::LoadCheckStatus, Qt::QueuedConnection);
    });

    // The tab menu gets entries only when the host has a save action, and that action is also the
    // menu's default entry.
    popUserProjectTab = new QMenu(this);
    if (QAction* save = contentHost().Action(MainWindowHost::MainAction::FileSave)) {
        popUserProjectTab->addAction(save);
        popUserProjectTab->addAction(contentHost().Action(MainWindowHost::MainAction::FileClose));
        popUserProjectTab->setDefaultAction(save);
    }
    // A project's previews are dropped while it closes, so NodePreview keeps nothing pointing at
    // it.
    if (CenterController* c = controller()) {
        c->SetPageControl(PageControl1);
        connect(c, &CenterController::ProjectClosing, this,
                [](ProjectFile* project) { NodePreview::Forget(*project); });
    }
    // A right-click first makes its tab current, so Save and Close act on that project. The point
    // is mapped into the tab bar's coordinates before tabAt, and clicks beside the tabs are
    // ignored.
    connect(PageControl1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int index =
            PageControl1->tabBar()->tabAt(PageControl1->tabBar()->mapFrom(PageControl1, pos));
        if (index < 0)
            return;
        PageControl1->setCurrentIndex(index);
        popUserProjectTab->popup(PageControl1->mapToGlobal(pos));
    });
    createProjectPopup();
    // A close request from the main window only hides the dock (FormClose); the panel and its
    // projects stay.
    if (MainWindowSignals* switches = contentHost().Signals())
        connect(switches, &MainWindowSignals::navigatorCloseRequested, this,
                &TformContent::FormClose);
    // Runs last, after the discipline boxes exist; checkEventsOn is set here only when the root
    // keys were read.
    readRootKeys();
}

// Members such as search and renamer are destroyed before the QWidget base deletes the child
// trees. So the trees' and delegates' connections back to this window are cut here, and closing
// makes treeGone return at once.
TformContent::~TformContent()
{
    closing = true;
    FormDestroy();
    // Trees of open and of just closed projects go with the window's children, after this.
    for (QTreeWidget* tree : findChildren<QTreeWidget*>()) {
        disconnect(tree, nullptr, this, nullptr);
        disconnect(tree->itemDelegate(), nullptr, this, nullptr);
    }
}

void TformContent::FormClose()
{
    // Hidden, not freed; the left panel is laid out without it.
    contentHost().ShowNavigatorDock(false, this);
}

// Removes each file listed in tempFiles, whatever the outcome of each removal, and empties the
// list so a second call does nothing.
void TformContent::FormDestroy()
{
    for (const QString& file : std::as_const(tempFiles))
        QFile::remove(file);
    tempFiles.clear();
}

// Indexes matter: treeExpanded uses 0/1 for folders and 4/5 for templates, and new tabs use 1.
// Only 1 and 5 get the open shape.
void TformContent::createImages()
{
    // Folder closed/open, worksheet, unqualified, template closed/open, deleted, ...
    const QColor colors[] = {QColor(240, 200, 80),  QColor(250, 215, 110), QColor(90, 160, 90),
                             QColor(200, 60, 60),   QColor(80, 130, 210),  QColor(110, 160, 230),
                             QColor(150, 150, 150), QColor(160, 110, 200), QColor(90, 180, 180),
                             QColor(200, 150, 90),  QColor(120, 120, 200), QColor(220, 120, 60)};
    for (int i = 0; i < 12; ++i)
        ilTreeViewStatus << colouredIcon(colors[i], i == 1 || i == 5);
}

// The panel is 120 high with the boxes and 22 without them. btnLessSize and btnLargerSize swap
// visibility, and both call btnLessSizeClick, which picks the direction by which one is shown.
void TformContent::createTopRow()
{
    panelSysStructure = new QWidget(this);
    panelSysStructure->setObjectName(QStringLiteral("panelSysStructure"));
    panelSysStructure->setFixedHeight(120);
    auto* layout = new QVBoxLayout(panelSysStructure);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    btnSearch = makeButton(this, "btnSearch", QStringLiteral("查找工作表"),
                           QStyle::SP_FileDialogContentsView);
    btnSearchAgain =
        makeButton(this, "btnSearchAgain", QStringLiteral("重新查找"), QStyle::SP_BrowserReload);
    btnSearchAgain->setEnabled(false);
    btnCloseSearchResult = makeButton(this, "btnCloseSearchResult", QStringLiteral("关闭查找界面"),
                                      QStyle::SP_DialogCloseButton);
    btnCloseSearchResult->setEnabled(false);
    btnHideChkBox =
        makeButton(this, "btnHideChkBox", QStringLiteral("隐藏专业选择框"), QStyle::SP_ArrowUp);
    btnLessSize =
        makeButton(this, "btnLessSize", QStringLiteral("缩小导航窗口"), QStyle::SP_ArrowLeft);
    btnLessSize->hide();
    btnLargerSize =
        makeButton(this, "btnLargerSize", QStringLiteral("放大导航窗口"), QStyle::SP_ArrowRight);
    btnShowTreeToggle = makeButton(this, "btnShowTreeToggle", QStringLiteral("是否显示树形目录"),
                                   QStyle::SP_FileDialogDetailedView);
    btnShowTreeToggle->setCheckable(true);
    btnShowTreeToggle->setChecked(true);
    for (QToolButton* button : {btnSearch, btnSearchAgain, btnCloseSearchResult, btnHideChkBox,
                                btnLessSize, btnLargerSize, btnShowTreeToggle})
        row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    pnlChkBox = new DisciplineBoxes(panelSysStructure);
    pnlChkBox->setObjectName(QStringLiteral("pnlChkBox"));
    layout->addWidget(pnlChkBox);

    connect(btnSearch, &QToolButton::clicked, this, &TformContent::btnSearchClick);
    connect(btnSearchAgain, &QToolButton::clicked, this, &TformContent::btnSearchAgainClick);
    connect(btnCloseSearchResult, &QToolButton::clicked, this,
            &TformContent::btnCloseSearchResultClick);
    connect(btnHideChkBox, &QToolButton::clicked, this, &TformContent::btnHideChkBoxClick);
    connect(btnLessSize, &QToolButton::clicked, this, &TformContent::btnLessSizeClick);
    connect(btnLargerSize, &QToolButton::clicked, this, &TformContent::btnLessSizeClick);
    connect(btnShowTreeToggle, &QToolButton::clicked, this, &TformContent::btnShowTreeToggleClick);
    connect(pnlChkBox, &DisciplineBoxes::boxClicked, this, &TformContent::chkDqClick);
}

// The condition combo starts with nothing selected, and btnStartSearchClick rejects that, so the
// user must pick a condition first. The operator starts on index 1.
void TformContent::createSearchPanels()
{
    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* grid = new QGridLayout(pnlSearch);
    grid->addWidget(new QLabel(QStringLiteral("查找条件："), pnlSearch), 0, 0);
    cbbSearchCondition = new QComboBox(pnlSearch);
    cbbSearchCondition->setObjectName(QStringLiteral("cbbSearchCondition"));
    cbbSearchCondition->addItems({QStringLiteral("标题"), QStringLiteral("工作表内容")});
    cbbSearchCondition->setCurrentIndex(-1);
    cbbSearchOper = new QComboBox(pnlSearch);
    cbbSearchOper->setObjectName(QStringLiteral("cbbSearchOper"));
    cbbSearchOper->addItems({QStringLiteral("等于"), QStringLiteral("包含")});
    cbbSearchOper->setCurrentIndex(1);
    edtSearchValue = new QLineEdit(pnlSearch);
    edtSearchValue->setObjectName(QStringLiteral("edtSearchValue"));
    chkNotIncludeTemplate = new QCheckBox(QStringLiteral("仅在工作表中查找"), pnlSearch);
    chkNotIncludeTemplate->setObjectName(QStringLiteral("chkNotIncludeTemplate"));
    chkNotIncludeTemplate->setChecked(true);
    btnStartSearch = new QPushButton(QStringLiteral("开始查找"), pnlSearch);
    btnStartSearch->setObjectName(QStringLiteral("btnStartSearch"));
    btnStartSearch->setDefault(true);
    grid->addWidget(cbbSearchCondition, 0, 1);
    grid->addWidget(cbbSearchOper, 1, 0);
    grid->addWidget(edtSearchValue, 1, 1);
    grid->addWidget(chkNotIncludeTemplate, 2, 0);
    grid->addWidget(btnStartSearch, 2, 1);
    pnlSearch->hide();
    connect(btnStartSearch, &QPushButton::clicked, this, &TformContent::btnStartSearchClick);
    // Enter in the value field starts the search just as the button does.
    connect(edtSearchValue, &QLineEdit::returnPressed, this, &TformContent::btnStartSearchClick);

    pnlSearchResult = new QWidget(this);
    pnlSearchResult->setObjectName(QStringLiteral("pnlSearchResult"));
    pnlSearchResult->setFixedHeight(95);
    auto* resultLayout = new QVBoxLayout(pnlSearchResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    tvSearchResult = new QTreeWidget(pnlSearchResult);
    tvSearchResult->setObjectName(QStringLiteral("tvSearchResult"));
    tvSearchResult->setHeaderHidden(true);
    tvSearchResult->setRootIsDecorated(false);
    resultLayout->addWidget(tvSearchResult);
    pnlSearchResult->hide();
    connect(tvSearchResult, &QTreeWidget::itemClicked, this, &TformContent::tvSearchResultClick);
    // search fills tvSearchResult and is told through treeGone when a project tree it may point
    // into goes away.
    search = std::make_unique<NavigatorSearch>(tvSearchResult);
}

// Each member action pointer is the menu's own action, so these handlers and
// ProjectPopupMenu::ShowFor work on the same objects; wire connects each one once.
void TformContent::createProjectPopup()
{
    popupMenu = new ProjectPopupMenu(this);
    projectPopup = popupMenu;
    N4 = popupMenu->N4;
    const auto wire = [this](QAction*& member, QAction* action, void (TformContent::*handler)()) {
        member = action;
        connect(action, &QAction::triggered, this, handler);
    };
    wire(ActionNewDoc, popupMenu->ActionNewDoc, &TformContent::ActionNewDocExecute);
    wire(mnuRefCellAddDoc, popupMenu->mnuRefCellAddDoc, &TformContent::mnuRefCellAddDocClick);
    wire(mnuQuickAddDoc, popupMenu->mnuQuickAddDoc, &TformContent::mnuQuickAddDocClick);
    wire(mnuLinkDoc, popupMenu->mnuLinkDoc, &TformContent::mnuLinkDocClick);
    wire(mnuLinkedDocProperty, popupMenu->mnuLinkedDocProperty,
         &TformContent::mnuLinkedDocPropertyClick);
    wire(mnuExportEmbededDoc, popupMenu->mnuExportEmbededDoc,
         &TformContent::mnuExportEmbededDocClick);
    wire(mnuEditDoc, popupMenu->mnuEditDoc, &TformContent::mnuEditDocClick);
    wire(mnuGenerateSummary, popupMenu->mnuGenerateSummary, &TformContent::mnuGenerateSummaryClick);
    wire(mnuClone, popupMenu->mnuClone, &TformContent::mnuCloneClick);
    wire(mnuSaveDoc, popupMenu->mnuSaveDoc, &TformContent::mnuSaveDocClick);
    wire(mnuCloseDoc, popupMenu->mnuCloseDoc, &TformContent::mnuCloseDocClick);
    wire(mnuExportCell, popupMenu->mnuExportCell, &TformContent::mnuExportCellClick);
    wire(mnuImportCell, popupMenu->mnuImportCell, &TformContent::mnuImportCellClick);
    wire(mniRenameTemplate, popupMenu->mniRenameTemplate, &TformContent::mniRenameTemplateClick);
    wire(mnuRename, popupMenu->mnuRename, &TformContent::mnuRenameClick);
    wire(mnuPrint, popupMenu->mnuPrint, &TformContent::mnuPrintClick);
    wire(mnuTaoda, popupMenu->mnuTaoda, &TformContent::mnuTaodaClick);
    wire(mnuPrintPreview, popupMenu->mnuPrintPreview, &TformContent::mnuPrintPreviewClick);
    wire(mnuEditTemplate, popupMenu->mnuEditTemplate, &TformContent::mnuEditTemplateClick);
    wire(mnuExportTemplate, popupMenu->mnuExportTemplate, &TformContent::mnuExportTemplateClick);
    wire(mnuImportTemplate, popupMenu->mnuImportTemplate, &TformContent::mnuImportTemplateClick);
    wire(mnuGenContentList, popupMenu->mnuGenContentList, &TformContent::mnuGenContentListClick);
    wire(mnuGenTotalContentList, popupMenu->mnuGenTotalContentList,
         &TformContent::mnuGenTotalContentListClick);
    wire(mnuDeleteDoc, popupMenu->mnuDeleteDoc, &TformContent::mnuDeleteDocClick);
    wire(mnuRestoreFromTrash, popupMenu->mnuRestoreFromTrash,
         &TformContent::mnuRestoreFromTrashClick);
    wire(mnuDeleteTemplate, popupMenu->mnuDeleteTemplate, &TformContent::mnuDeleteTemplateClick);
    wire(mnuClearDeletedDoc, popupMenu->mnuClearDeletedDoc, &TformContent::mnuClearDeletedDocClick);
    wire(mnuMoveUp, popupMenu->mnuMoveUp, &TformContent::mnuMoveUpClick);
    wire(mnuMoveDown, popupMenu->mnuMoveDown, &TformContent::mnuMoveDownClick);
    // Before each showing, the menu sets its entries for the current project and node.
    connect(projectPopup, &QMenu::aboutToShow, this, &TformContent::projectPopupPopup);
}

// Repoints tblResource only when the configured folder changed, and keeps the table's open state
// across the switch. An open table is closed, renamed and reopened on the new folder; a closed one
// stays closed.
void TformContent::followLibraryFolder()
{
    const QString folder = TemplateLibraryFolder::Read();
    if (folder == libraryDir)
        return;
    const bool open = tblResource->Active();
    tblResource->Close();
    libraryDir = folder;
    tblResource->SetDatabaseName(libraryDir);
    if (open)
        tblResource->Open();
}

// The discipline root keys come from the library table, so its folder is followed first. When the
// read fails, checkEventsOn is not set here.
void TformContent::readRootKeys()
{
    followLibraryFolder();
    if (DisciplineRoots::Read(*tblResource, libraryDir, rootPts))
        checkEventsOn = true;
}

int TformContent::PageCount() const
{
    return PageControl1->count();
}

// Does nothing while no tab is current.
void TformContent::SetActivePageCaption(const QString& caption)
{
    if (PageControl1->currentIndex() >= 0)
        PageControl1->setTabText(PageControl1->currentIndex(), caption);
}

// Each command gets a fresh OutsideDocuments with the current tree options and the top-level
// window as dialog parent; without an active project nothing happens.
void TformContent::mnuLinkDocClick()
{
    if (ProjectFile* project = ActiveProject())
        OutsideDocuments(*project, treeOptions(), QWidget::window()).Add();
}

void TformContent::mnuLinkedDocPropertyClick()
{
    if (ProjectFile* project = ActiveProject())
        OutsideDocuments(*project, treeOptions(), QWidget::window()).EditProperties();
}

void TformContent::mnuExportEmbededDocClick()
{
    if (ProjectFile* project = ActiveProject())
        OutsideDocuments(*project, treeOptions(), QWidget::window()).Export();
}

void TformContent::ImportFromProject()
{
    if (CenterController* c = controller())
        TformImportFromProject::Execute(*c, treeOptions(), statusSink, QWidget::window());
}

// Null with no controller or no tabs; otherwise the controller's project at the current tab index.
ProjectFile* TformContent::ActiveProject() const
{
    CenterController* c = controller();
    return c && PageControl1->count() > 0 ? c->GetProject(PageControl1->currentIndex()) : nullptr;
}

QTreeWidget* TformContent::activeTree() const
{
    ProjectFile* project = ActiveProject();
    return project ? project->TreeView() : nullptr;
}

// Null with no active tree or no current item; most handlers check it, but some pass it on as is.
QTreeWidgetItem* TformContent::selectedNode() const
{
    QTreeWidget* tree = activeTree();
    return tree ? tree->currentItem() : nullptr;
}

QCheckBox* TformContent::DisciplineBox(int bit) const
{
    return pnlChkBox->box(bit);
}

int TformContent::CheckMask() const
{
    return pnlChkBox->mask();
}

// Read from the host's action on every call; false when the host has no such action.
bool TformContent::alphaSort() const
{
    const QAction* sort = contentHost().Action(MainWindowHost::MainAction::AlphaSort);
    return sort && sort->isChecked();
}

// A fresh snapshot each time, so a command sees the deleted-docs flag, sort state and pictures as
// they are at that moment.
NodeTreeOptions TformContent::treeOptions() const
{
    NodeTreeOptions options;
    options.showDeletedDocs = showDeletedDocs;
    options.alphaSort = alphaSort();
    options.images = ilTreeViewStatus;
    return options;
}

// Copies the root keys into the project and sets tree or list mode from the toggle. The options
// getter holds a QPointer, so a project outliving this window gets default options instead of
// touching a freed widget.
void TformContent::prepareProject(ProjectFile& project)
{
    std::array<double, disciplineCount> roots{};
    for (int k = 0; k < disciplineCount; ++k)
        roots[size_t(k)] = rootPts[size_t(k)];
    project.SetDisciplineRoots(roots);
    project.SetTreeMode(btnShowTreeToggle->isChecked());
    project.SetTreeOptions([content = QPointer<TformContent>(this)] {
        return content ? content->treeOptions() : NodeTreeOptions();
    });
}

// --- Tabs ---

QTreeWidget* TformContent::makeTab(QWidget*& sheet)
{
    // The sheet has no parent until it is added as a tab; it is freed by discardTab or by the
    // destroyed handler below.
    sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tree = new QTreeWidget(sheet);
    tree->setObjectName(QStringLiteral("tvSysStructure"));
    tree->setHeaderHidden(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // No click or key opens an editor by itself; renaming goes through mnuRenameClick and the
    // renamer.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(tree);
    enableTreeSignals(tree);
    // A closing project takes its tab out and deletes its tree; its sheet goes with it.
    connect(tree, &QObject::destroyed, this, [this, guard = QPointer<QWidget>(sheet)] {
        // guard skips a sheet already gone, discarding skips the one discardTab is deleting now,
        // and a sheet still in a tab is left to the tab widget.
        if (guard && guard != discarding && PageControl1->indexOf(guard) < 0)
            guard->deleteLater();
    });
    return tree;
}

void TformContent::enableTreeSignals(QTreeWidget* tree)
{
    connect(tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { treeExpanded(item, true); });
    connect(tree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { treeExpanded(item, false); });
    connect(tree, &QTreeWidget::itemClicked, this, &TformContent::tvSysStructureClick);
    connect(tree, &QTreeWidget::itemChanged, this, &TformContent::treeItemChanged);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint& pos) { treeContextMenu(tree, pos); });
    // No re-sort while a rename is under way, so the tree is not reordered under the open editor.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this, tree] {
        if (alphaSort() && !renamer->Active())
            SortTreeByName(tree);
    });
    // closeEditor also fires when an edit is cancelled, which produces no itemChanged, so the
    // renamer learns of every ending here.
    connect(tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { renamer->EditorClosed(); });
    connect(tree, &QObject::destroyed, this, [this, tree] { treeGone(tree); });
    // The filter handles the hide focus fix and the move shortcuts in eventFilter.
    tree->installEventFilter(this);
}

// The tab is removed with signals blocked, so no tab-change reload runs for a project that never
// opened. discarding then stops the tree's destroyed handler from deleting the same sheet again.
void TformContent::discardTab(QWidget* sheet)
{
    const int index = PageControl1->indexOf(sheet);
    if (index >= 0) {
        const QSignalBlocker blocker(PageControl1);
        PageControl1->removeTab(index);
    }
    discarding = sheet;
    delete sheet;
    discarding = nullptr;
    PageControl1->setVisible(PageControl1->count() > 0);
    panelUserProject->setVisible(PageControl1->count() == 0);
}

// Drops search results and any rename tied to the destroyed tree; does nothing while this window
// is being destroyed.
void TformContent::treeGone(QTreeWidget* tree)
{
    if (closing)
        return;
    search->ForgetTree(tree);
    renamer->Forget();
}

bool TformContent::OpenProject(const QString& fileName)
{
    CenterController* c = controller();
    if (!c)
        return false;
    // Looked up by absolute path and then by the name as given, so a project already open under
    // either is only brought to the front.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    int open = c->IndexOfProject(path);
    if (open < 0)
        open = c->IndexOfProject(fileName);
    // Selected with signals blocked and reloaded once explicitly, so the boxes are loaded a single
    // time.
    if (open >= 0) {
        {
            const QSignalBlocker blocker(PageControl1);
            PageControl1->setCurrentIndex(open);
        }
        LoadCheckStatus();
        return true;
    }
    if (!QFileInfo(path).isFile()) {
        ShowMessageBox(QString(), QStringLiteral("严重错误：没有找到项目文件！"),
                       MessageKind::Error, MessageButton::OK);
        return false;
    }
    QWidget* sheet = nullptr;
    QTreeWidget* tree = makeTab(sheet);
    auto project = std::make_unique<ProjectFile>(sheet, tree);
    // Before it opens: opening marks the tab with the tree options' pictures.
    prepareProject(*project);
    const auto discard = [&] {
        project.reset();
        discardTab(sheet);
        return false;
    };
    project->SetFileName(path);
    // Unlocking must succeed before the tab exists; on failure the bare sheet and tree are
    // discarded.
    if (!ProjectOpenDialogs(this).Unlock(*project))
        return discard();
    int index = 0;
    {
        const QSignalBlocker blocker(PageControl1);
        index = PageControl1->addTab(sheet, ilTreeViewStatus.value(1), QString());
    }
    // Open must return exactly 1; any other value discards both the project and its tab.
    if (project->Open() != 1)
        return discard();
    // Added right after its tab, so the tab index and the controller's index for this project
    // agree.
    c->AddProject(std::move(project));
    PageControl1->show();
    panelUserProject->hide();
    // Laid out now: the tree is where the clerk's next click goes.
    layout()->activate();
    {
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(index);
    }
    // Fetched back by index because project was moved into the controller above.
    ProjectFile* opened = c->GetProject(index);
    LoadCheckStatus();
    // Written after LoadCheckStatus, so the project stores what the boxes now show: its own mask
    // when that parsed, or else the boxes as they were before.
    opened->SetSysProperty(QStringLiteral("CheckStatus"), QString::number(CheckMask()));
    opened->BuildTree();
    return true;
}

bool TformContent::NewProject()
{
    CenterController* c = controller();
    if (!c)
        return false;
    const std::optional<ProjectOpenDialogs::NewProject> answers = ProjectOpenDialogs(this).AskNew();
    if (!answers)
        return false;
    // A new project shows the navigator dock when it is hidden in the main window.
    if (contentHost().MainWidget() && !contentHost().NavigatorDockVisible())
        contentHost().ShowNavigatorDock(true, this);
    QWidget* sheet = nullptr;
    QTreeWidget* tree = makeTab(sheet);
    tree->hide();
    int index = 0;
    {
        const QSignalBlocker blocker(PageControl1);
        index = PageControl1->addTab(sheet, ilTreeViewStatus.value(1), QString());
        PageControl1->setCurrentIndex(index);
    }
    PageControl1->show();
    panelUserProject->hide();
    auto project = std::make_unique<ProjectFile>(sheet, tree);
    project->SetProperties(answers->properties);
    const int mask = answers->mask;
    // Worksheet files of a new project are kept under the worksheet password.
    project->SetSysProperty(QStringLiteral("HasPassword"), QStringLiteral("y"));
    project->SetSysProperty(QStringLiteral("CheckStatus"), QString::number(mask));
    // CreateNew must return 1. The error text is read before the project is freed, and the
    // half-made tab is removed.
    if (project->CreateNew() != 1) {
        const QString error = project->ErrorText();
        project.reset();
        discardTab(sheet);
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法创建新工程。"),
                       MessageKind::Error, MessageButton::OK, error);
        return false;
    }
    const QString name = project->GetProperty(QStringLiteral("工程名称"));
    // An unnamed project is named after its tab; at index 2 it reads 新工程3.
    PageControl1->setTabText(
        index, name.isEmpty() ? QStringLiteral("新工程") + QString::number(index + 1) : name);
    ProjectFile* created = c->AddProject(std::move(project));
    // The mask is also kept as the last check status in the settings.
    Settings().write(SettingKeys::LastCheckStatus, mask);
    created->WriteProperties();
    LoadCheckStatus();
    // Unlike OpenProject, this runs after AddProject, on the controller's copy, just before the
    // tree is built.
    prepareProject(*created);
    created->BuildTree();
    return true;
}

// CheckStatus must parse as an integer; an empty or non-numeric value shows a warning with the raw
// text, and the boxes stay as they were.
void TformContent::LoadCheckStatus()
{
    ProjectFile* project = ActiveProject();
    if (!project)
        return;
    const QString text = project->GetSysProperty(QStringLiteral("CheckStatus"));
    bool ok = false;
    const int mask = text.toInt(&ok);
    if (!ok) {
        ShowMessageBox(QString(), QStringLiteral("工程文件属性错误，statusCode=") + text,
                       MessageKind::Warning, MessageButton::OK,
                       QStringLiteral("详细异常信息：'%1' is not a valid integer value").arg(text));
        return;
    }
    ApplyCheckStatus(mask);
}

// Box events are off while the boxes are set, so loading a mask never runs chkDqClick's subtree
// rebuilds.
void TformContent::ApplyCheckStatus(int mask)
{
    checkEventsOn = false;
    pnlChkBox->setMask(mask);
    checkEventsOn = true;
}

void TformContent::PageControl1Change()
{
    LoadCheckStatus();
}

void TformContent::chkDqClick(int bit)
{
    // Ignored with no tabs, while events are muted, or for a bit outside the discipline range,
    // since bit indexes rootPts.
    if (PageControl1->count() == 0 || !checkEventsOn || bit < 0 || bit >= disciplineCount)
        return;
    const double root = rootPts[size_t(bit)];
    const int mask = CheckMask();
    // The new mask goes to the settings and to the project property before the tree is touched.
    Settings().write(SettingKeys::LastCheckStatus, mask);
    ProjectFile* project = ActiveProject();
    QTreeWidget* tree = activeTree();
    if (!project || !tree)
        return;
    project->SetSysProperty(QStringLiteral("CheckStatus"), QString::number(mask));
    prepareProject(*project);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // In tree mode a checked box adds that discipline's subtree and an unchecked one removes it.
    if (!btnShowTreeToggle->isChecked()) {
        // The discipline list has its own fixed order: it is built anew.
        project->BuildTree();
    } else if (DisciplineBox(bit)->isChecked()) {
        // Remembered so that a table opened only for building the subtree is closed again
        // afterwards.
        const bool wasOpen = project->table->Active();
        DisciplineSubtree::Add(tree, *project->table, root, treeOptions(), [](bool started) {
            if (started)
                contentHost().StartBusy(QStringLiteral("正在生成分部内容"));
            else
                contentHost().StopBusy(QStringLiteral("生成分部内容完成。"));
        });
        if (!wasOpen)
            project->table->Close();
        project->ShowOpenVerdicts();
    } else {
        DisciplineSubtree::Remove(tree, root);
    }
    tree->viewport()->update();
    QApplication::restoreOverrideCursor();
    // The selection change stays in the tree even when it cannot be saved; only a message tells of
    // the failure.
    if (!project->WriteProperties())
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法保存工程的专业选择。"),
                       MessageKind::Error, MessageButton::OK, project->ErrorText());
}

void TformContent::btnHideChkBoxClick()
{
    if (pnlChkBox->isVisible()) {
        panelSysStructure->setFixedHeight(22);
        pnlChkBox->hide();
        btnHideChkBox->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        btnHideChkBox->setToolTip(QStringLiteral("显示专业选择框"));
    } else {
        panelSysStructure->setFixedHeight(120);
        pnlChkBox->show();
        btnHideChkBox->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
        btnHideChkBox->setToolTip(QStringLiteral("隐藏专业选择框"));
    }
}

// Shared by both size buttons; the visible one gives the direction. Enlarging saves the width and
// asks for two thirds of the main window (1200 gives 800), or double its own width when there is
// no main window. Shrinking goes back to the saved width. When the host cannot resize the dock,
// the widget itself is resized.
void TformContent::btnLessSizeClick()
{
    int newWidth = 0;
    if (btnLessSize->isVisible()) {
        newWidth = savedWidth;
        btnLargerSize->show();
        btnLessSize->hide();
    } else {
        savedWidth = width();
        const QWidget* main = contentHost().MainWidget();
        newWidth = main ? main->width() * 2 / 3 : width() * 2;
        btnLargerSize->hide();
        btnLessSize->show();
    }
    if (!contentHost().ResizeNavigatorDock(newWidth))
        resize(newWidth, height());
}

// Switching between tree and list view rebuilds the active project's tree with the new mode.
void TformContent::btnShowTreeToggleClick()
{
    if (ProjectFile* project = ActiveProject()) {
        prepareProject(*project);
        project->BuildTree();
    }
}

// --- Tree events ---

void TformContent::treeExpanded(QTreeWidgetItem* item, bool expanded)
{
    // Only folders and template nodes change picture on expand or collapse; other nodes keep
    // theirs.
    const NodeRec rec = GetNodeRec(item);
    if (rec.Type == NodeType::Folder)
        SetNodeImage(item, expanded ? 1 : 0, ilTreeViewStatus);
    else if (rec.Type == NodeType::TemplateNode)
        SetNodeImage(item, expanded ? 5 : 4, ilTreeViewStatus);
}

void TformContent::treeContextMenu(QTreeWidget* tree, const QPoint& pos)
{
    // Clicks on empty space open no menu; a hit item becomes current first, so the popup and its
    // handlers act on it.
    QTreeWidgetItem* item = tree->itemAt(pos);
    if (!item)
        return;
    tree->setCurrentItem(item);
    projectPopup->popup(tree->viewport()->mapToGlobal(pos));
}

void TformContent::tvSysStructureClick()
{
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node)
        return;
    // Each auto-preview switch counts as off when the host has no such action.
    const QAction* docs = contentHost().Action(MainWindowHost::MainAction::AutoPreviewDoc);
    const QAction* templates =
        contentHost().Action(MainWindowHost::MainAction::AutoPreviewTemplate);
    const bool previewDocs = docs && docs->isChecked();
    const bool previewTemplates = templates && templates->isChecked();
    NodePreview(contentHost().MdiArea(), controller())
        .Click(*project, node, previewDocs, previewTemplates);
}

void TformContent::projectPopupPopup()
{
    popupMenu->ShowFor(ActiveProject(), selectedNode(), alphaSort());
}

void TformContent::mnuEditDocClick()
{
    // Acts as a double-click on the project's current tree node.
    if (ProjectFile* project = ActiveProject())
        project->TreeDblClick();
}

// --- Renaming ---

void TformContent::mnuRenameClick()
{
    renamer->Begin(selectedNode());
}

void TformContent::treeItemChanged(QTreeWidgetItem* item, int column)
{
    // Every item change is passed on, and the renamer decides whether it ends a rename.
    renamer->ItemChanged(item, column, ActiveProject(), controller(), alphaSort());
}

void TformContent::mniRenameTemplateClick()
{
    mnuRenameClick();
}

// --- Template library and exported worksheets ---

template <typename Command>
void TformContent::onSelected(const QString& name, Command command)
{
    // A command needs a project, a selected node and a tree. LongStep stays alive for the whole
    // command. Afterwards the library folder is followed again and an open library table is
    // refreshed, since the command may have changed library records or switched to another
    // library.
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node || !project->TreeView())
        return;
    const LongStep step(name);
    command(*project, node);
    followLibraryFolder();
    if (tblResource->Active())
        tblResource->Refresh();
}

void TformContent::mnuEditTemplateClick()
{
    onSelected(QStringLiteral("修改模板"), [this](ProjectFile& project, QTreeWidgetItem* node) {
        // Each command gets a new TemplateLibrary built with the library folder and tree options
        // as they are now.
        TemplateLibrary(project, project.TreeView(), libraryDir, treeOptions()).EditTemplate(node);
    });
}

void TformContent::mnuExportTemplateClick()
{
    onSelected(QStringLiteral("导出模板"), [this](ProjectFile& project, QTreeWidgetItem* node) {
        TemplateLibrary(project, project.TreeView(), libraryDir, treeOptions())
            .ExportTemplate(node);
    });
}

void TformContent::mnuImportTemplateClick()
{
    onSelected(QStringLiteral("导入模板"), [this](ProjectFile& project, QTreeWidgetItem* node) {
        TemplateLibrary(project, project.TreeView(), libraryDir, treeOptions())
            .ImportTemplate(node);
    });
}

void TformContent::mnuDeleteTemplateClick()
{
    onSelected(QStringLiteral("删除模板"), [this](ProjectFile& project, QTreeWidgetItem* node) {
        // The key is taken before the deletion, which may free node.
        const double pt = GetNodeRec(node).Pt;
        TemplateLibrary(project, project.TreeView(), libraryDir, treeOptions())
            .DeleteTemplate(node);
        // The preview of a template that is gone gives way to what the selection shows.
        if (!NodePreview::Shows(project, pt) || FindNode(project.TreeView(), pt))
            return;
        if (selectedNode())
            tvSysStructureClick();
        else
            NodePreview(contentHost().MdiArea(), controller()).Hide();
    });
}

void TformContent::mnuExportCellClick()
{
    onSelected(QStringLiteral("导出工作表"), [this](ProjectFile& project, QTreeWidgetItem* node) {
        WorksheetExchange(project, project.TreeView(), libraryDir, treeOptions()).Export(node);
    });
}

void TformContent::mnuImportCellClick()
{
    onSelected(QStringLiteral("导入工作表"), [this](ProjectFile& project, QTreeWidgetItem* node) {
        WorksheetExchange(project, project.TreeView(), libraryDir, treeOptions()).Import(node);
    });
}

// --- Recycle bin ---

void TformContent::mnuDeleteDocClick()
{
    // Only while the window is docked in the main window.
    const QWidget* main = contentHost().MainWidget();
    if (!main || QWidget::window() != main)
        return;
    // When the guard above passes, the current node goes to the recycle bin.
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (project && node)
        RecycleBin(*project).Delete(node);
}

void TformContent::mnuRestoreFromTrashClick()
{
    if (ProjectFile* project = ActiveProject())
        RecycleBin(*project).Restore();
}

void TformContent::mnuClearDeletedDocClick()
{
    if (ProjectFile* project = ActiveProject())
        RecycleBin(*project).Clear();
}

// --- Moving ---

bool TformContent::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        // A tree going out of sight (another tab, its project closing) would pass the keys on
        // to the next widget, a worksheet window, which would then come to the front.
        auto* tree = qobject_cast<QTreeWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        QTabBar* tabs = PageControl1->tabBar();
        if (tree && focus && (focus == tree || tree->isAncestorOf(focus)) && tabs->isVisible())
            tabs->setFocus(Qt::OtherFocusReason);
    }
    // Both phases are taken: accepting the ShortcutOverride makes the key reach the tree as a
    // KeyPress, and the move runs only on the KeyPress, so one press moves the node once.
    const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (key && qobject_cast<QTreeWidget*>(watched)) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // Matched against the actions' current shortcuts, so changing a shortcut on the menu
        // action changes the key here too.
        QAction* move = pressed == mnuMoveUp->shortcut()     ? mnuMoveUp
                        : pressed == mnuMoveDown->shortcut() ? mnuMoveDown
                                                             : nullptr;
        if (move) {
            // Accepting the override keeps the window's zoom shortcuts on the same keys out.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                move->trigger();
            return true;
        }
    }
    // Every other event and watched object goes on to the normal handling.
    return QWidget::eventFilter(watched, event);
}

void TformContent::mnuMoveUpClick()
{
    moveNode(false);
}

void TformContent::mnuMoveDownClick()
{
    moveNode(true);
}

// down is true for moving below; the current node, possibly null, goes to NodeMover.
void TformContent::moveNode(bool down)
{
    if (ProjectFile* project = ActiveProject())
        NodeMover(*project).Move(selectedNode(), down);
}

// --- Open worksheets ---

void TformContent::mnuSaveDocClick()
{
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node)
        return;
    // Only an open window of a worksheet is saved; other kinds of window are left alone.
    TformWithButton* window = project->WindowOf(GetNodeRec(node).Pt);
    if (window && window->IsWorksheet())
        window->SaveDocument(false);
}

void TformContent::mnuCloseDocClick()
{
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node)
        return;
    // Closes whatever window is open for the node, of any kind.
    if (TformWithButton* window = project->WindowOf(GetNodeRec(node).Pt))
        window->CloseWindow();
}

// --- Printing ---

void TformContent::mnuPrintClick()
{
    ProjectFile* project = ActiveProject();
    // Printing needs a selected node; preview and overlay pass selectedNode on even when it is
    // null.
    if (!project || !selectedNode())
        return;
    const LongStep step(QStringLiteral("打印工作表"));
    TreePrinting(*project, QWidget::window(), statusSink)
        .Print(selectedNode(), treeOptions().showDeletedDocs, ilTreeViewStatus);
}

void TformContent::mnuPrintPreviewClick()
{
    if (ProjectFile* project = ActiveProject()) {
        const LongStep step(QStringLiteral("预览工作表"));
        TreePrinting(*project, QWidget::window(), statusSink).Preview(selectedNode());
    }
}

void TformContent::mnuTaodaClick()
{
    if (ProjectFile* project = ActiveProject()) {
        const LongStep step(QStringLiteral("套打工作表"));
        TreePrinting(*project, QWidget::window(), statusSink).Overlay(selectedNode());
    }
}

// --- Summaries and contents ---

void TformContent::mnuGenerateSummaryClick()
{
    if (ProjectFile* project = ActiveProject())
        SummaryCommand(*project).Run(selectedNode());
}

void TformContent::mnuGenContentListClick()
{
    genContentList(false);
}

void TformContent::mnuGenTotalContentListClick()
{
    genContentList(true);
}

// complete asks for the whole list rather than the node's part; the dialog runs only when loading
// succeeded.
void TformContent::genContentList(bool complete)
{
    const LongStep step(QStringLiteral("生成目录"));
    TformContentList window;
    if (!window.LoadContents(selectedNode(), complete))
        return;
    Prompt::current().exec(window);
}

// --- Adding worksheets ---

void TformContent::ActionNewDocExecute()
{
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node)
        return;
    // Only a template node adds a worksheet, from its OriginPt, the key of its library record.
    const NodeRec rec = GetNodeRec(node);
    if (rec.Type == NodeType::TemplateNode)
        AddNewDoc(*project, rec.OriginPt);
}

QTreeWidgetItem* TformContent::AddNewDoc(ProjectFile& project, double k)
{
    // An empty sample means a plain new worksheet from the template.
    return AddDocFromTemplate(project, k, QString());
}

QTreeWidgetItem* TformContent::AddDocFromTemplate(ProjectFile& project, double k,
                                                  const QString& sample)
{
    return addCommands(project).Add(k, sample);
}

WorksheetAddCommands TformContent::addCommands(ProjectFile& project) const
{
    // Built anew for each command, with the library table and current options.
    return WorksheetAddCommands(project, *tblResource, libraryDir, treeOptions());
}

void TformContent::mnuQuickAddDocClick()
{
    if (ProjectFile* project = ActiveProject())
        addCommands(*project).AddFromWorksheet(selectedNode(), this);
}

void TformContent::mnuRefCellAddDocClick()
{
    ProjectFile* project = ActiveProject();
    CenterController* c = controller();
    // Needs the controller for its shared refContents as well as an active project.
    if (project && c)
        addCommands(*project).AddFromContents(selectedNode(), c->refContents);
}

void TformContent::mnuCloneClick()
{
    if (ProjectFile* project = ActiveProject())
        addCommands(*project).Clone();
}

// --- Search ---

void TformContent::btnSearchClick()
{
    // Opens the form and hides old results; closing is enabled while the form is shown.
    pnlSearch->show();
    pnlSearchResult->hide();
    btnCloseSearchResult->setEnabled(true);
}

void TformContent::btnSearchAgainClick()
{
    pnlSearchResult->hide();
    pnlSearch->show();
    btnSearchAgain->setEnabled(false);
    btnCloseSearchResult->setEnabled(true);
}

void TformContent::btnCloseSearchResultClick()
{
    pnlSearch->hide();
    pnlSearchResult->hide();
    btnCloseSearchResult->setEnabled(false);
}

void TformContent::btnStartSearchClick()
{
    ProjectFile* project = ActiveProject();
    // A search needs an open project with its tree.
    if (PageControl1->count() == 0 || !project || !project->TreeView()) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("没有打开工程，请先打开或者创建工程后使用查找功能。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    // Needs a value and a choice in both combos; the condition combo starts empty.
    if (edtSearchValue->text().isEmpty() || cbbSearchCondition->currentIndex() < 0 ||
        cbbSearchOper->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("请输入查找条件。"),
                       MessageKind::Error, MessageButton::OK);
        edtSearchValue->setFocus();
        return;
    }
    const LongStep step(QStringLiteral("查找工作表"));
    WorksheetSearch::Request request;
    request.condition = cbbSearchCondition->currentIndex();
    request.oper = cbbSearchOper->currentIndex();
    request.value = edtSearchValue->text();
    request.worksheetsOnly = chkNotIncludeTemplate->isChecked();
    // The result panel replaces the form only when the search ran; otherwise the form stays as it
    // is.
    if (!search->Run(*project, request, tblResource.get(), libraryDir))
        return;
    pnlSearchResult->show();
    pnlSearch->hide();
    btnSearchAgain->setEnabled(true);
    btnCloseSearchResult->setEnabled(true);
}

void TformContent::tvSearchResultClick()
{
    CenterController* c = controller();
    if (!c)
        return;
    // A result can point into another project; its tab is made current first, which reloads the
    // boxes, and then its node is selected in that project's tree.
    const NavigatorSearch::Target target = search->TargetOf(tvSearchResult->currentItem(), *c);
    if (!target.node)
        return;
    if (PageControl1->currentIndex() != target.page)
        PageControl1->setCurrentIndex(target.page);
    target.project->TreeView()->setCurrentItem(target.node);
}
