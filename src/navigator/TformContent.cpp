#include "navigator/TformContent.h"

#include "core/CellFilePassword.h"
#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
#include "core/LongStep.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/RecentLists.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TPasswordDlg.h"
#include "core/TemplateLibraryFolder.h"
#include "core/TformMain.h"
#include "core/TformProjectProperty.h"
#include "core/TformWithButton.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "navigator/DisciplineBoxes.h"
#include "navigator/DisciplineSubtree.h"
#include "navigator/OutsideDocuments.h"
#include "navigator/ProjectTabs.h"
#include "navigator/ReferenceFiller.h"
#include "navigator/SummaryBuilder.h"
#include "navigator/TemplateLibrary.h"
#include "navigator/TformContentList.h"
#include "navigator/TformImportFromProject.h"
#include "navigator/TformProjectSubItems.h"
#include "navigator/TformSelectDoc.h"
#include "navigator/TreeKeyExchange.h"
#include "navigator/TreePrinting.h"
#include "navigator/WorksheetAdder.h"
#include "navigator/WorksheetExchange.h"
#include "navigator/WorksheetFiles.h"
#include "navigator/WorksheetReader.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/settings/RegistryStore.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "worksheet/TformDocument.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int hitProjectRole = Qt::UserRole + 10;
constexpr int hitKeyRole = Qt::UserRole + 11;
constexpr int hitTreeRole = Qt::UserRole + 12;
const QString nothingFound = QStringLiteral("没有找到任何结果，请改变查找条件再试。");

TformContent::PreviewHandler& previewHandler()
{
    static TformContent::PreviewHandler handler;
    return handler;
}

CenterController* controller()
{
    return formMain ? formMain->controller.get() : nullptr;
}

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

QTreeWidgetItem* findNode(QTreeWidgetItem* item, double pt)
{
    if (GetNodeRec(item).Pt == pt)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = findNode(item->child(i), pt))
            return found;
    }
    return nullptr;
}

QTreeWidgetItem* findNode(QTreeWidget* tree, double pt)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = findNode(tree->topLevelItem(i), pt))
            return found;
    }
    return nullptr;
}

void setChildrenParentKey(QTreeWidgetItem* item, double key)
{
    for (int i = 0; i < item->childCount(); ++i) {
        NodeRec rec = GetNodeRec(item->child(i));
        rec.Fpt = key;
        SetNodeRec(item->child(i), rec);
    }
}

QString appTitle()
{
    return TolvaneApplication::title();
}

} // namespace

QPointer<TformDocument> TformContent::PreviewDocument;

void TformContent::SetPreviewHandler(PreviewHandler handler)
{
    previewHandler() = std::move(handler);
}

TformContent::TformContent(QWidget* parent)
    : QWidget(parent), tblResource(std::make_unique<Table>())
{
    setObjectName(QStringLiteral("formContent"));
    setWindowTitle(QStringLiteral("导航窗口"));
    resize(260, 520);
    createImages();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createTopRow();
    layout->addWidget(panelSysStructure);
    createSearchPanels();
    layout->addWidget(pnlSearch);
    layout->addWidget(pnlSearchResult);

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
    connect(PageControl1, &QTabWidget::currentChanged, this, &TformContent::PageControl1Change);
    connect(tabs, &ProjectTabs::pageRemoved, this, [this] {
        const bool any = PageControl1->count() > 0;
        PageControl1->setVisible(any);
        panelUserProject->setVisible(!any);
        // The closing project leaves the controller's list after its tab.
        QMetaObject::invokeMethod(this, &TformContent::LoadCheckStatus, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &TformContent::forgetClosedPreview, Qt::QueuedConnection);
    });

    popUserProjectTab = new QMenu(this);
    if (formMain) {
        popUserProjectTab->addAction(formMain->FileSaveAction);
        popUserProjectTab->addAction(formMain->FileCloseAction);
        popUserProjectTab->setDefaultAction(formMain->FileSaveAction);
        formMain->controller->SetPageControl(PageControl1);
    }
    connect(PageControl1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int index =
            PageControl1->tabBar()->tabAt(PageControl1->tabBar()->mapFrom(PageControl1, pos));
        if (index < 0)
            return;
        PageControl1->setCurrentIndex(index);
        popUserProjectTab->popup(PageControl1->mapToGlobal(pos));
    });
    createProjectPopup();
    if (formMain)
        connect(formMain->panelLeft, &NavigatorDock::closeRequested, this,
                &TformContent::FormClose);
    readRootKeys();
}

TformContent::~TformContent()
{
    closing = true;
    FormDestroy();
    // Trees of open and of just closed projects go with the window's children, after this.
    for (QTreeWidget* tree : findChildren<QTreeWidget*>())
        disconnect(tree, nullptr, this, nullptr);
}

void TformContent::FormClose()
{
    // Hidden, not freed; the left panel is laid out without it.
    if (!formMain)
        return;
    formMain->ShowContentAction->setChecked(false);
    formMain->ShowContentActionExecute();
}

void TformContent::FormDestroy()
{
    for (const QString& file : std::as_const(tempFiles))
        QFile::remove(file);
    tempFiles.clear();
}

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
}

void TformContent::createProjectPopup()
{
    projectPopup = new QMenu(this);
    projectPopup->setObjectName(QStringLiteral("projectPopup"));
    const auto add = [this](QAction*& action, const char* name, const QString& text,
                            void (TformContent::*handler)()) {
        action = projectPopup->addAction(text);
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, handler);
    };
    add(ActionNewDoc, "ActionNewDoc", QStringLiteral("增加工作表(&A)"),
        &TformContent::ActionNewDocExecute);
    add(mnuRefCellAddDoc, "mnuRefCellAddDoc", QStringLiteral("参照字段增加工作表(&F)..."),
        &TformContent::mnuRefCellAddDocClick);
    add(mnuQuickAddDoc, "mnuQuickAddDoc", QStringLiteral("参考其他工作表增加(&R)..."),
        &TformContent::mnuQuickAddDocClick);
    add(mnuLinkDoc, "mnuLinkDoc", QStringLiteral("引入文件(&L)..."),
        &TformContent::mnuLinkDocClick);
    add(mnuLinkedDocProperty, "mnuLinkedDocProperty", QStringLiteral("工作表属性(&P)..."),
        &TformContent::mnuLinkedDocPropertyClick);
    add(mnuExportEmbededDoc, "mnuExportEmbededDoc", QStringLiteral("导出(&E)..."),
        &TformContent::mnuExportEmbededDocClick);
    add(mnuEditDoc, "mnuEditDoc", QStringLiteral("编辑(&B)"), &TformContent::mnuEditDocClick);
    add(mnuGenerateSummary, "mnuGenerateSummary", QStringLiteral("汇总(&H)"),
        &TformContent::mnuGenerateSummaryClick);
    projectPopup->addSeparator();
    add(mnuClone, "mnuClone", QStringLiteral("克隆(&K)"), &TformContent::mnuCloneClick);
    add(mnuSaveDoc, "mnuSaveDoc", QStringLiteral("保存工作表(&S)"), &TformContent::mnuSaveDocClick);
    add(mnuCloseDoc, "mnuCloseDoc", QStringLiteral("关闭工作表(&C)"),
        &TformContent::mnuCloseDocClick);
    add(mnuExportCell, "mnuExportCell", QStringLiteral("导出工作表(&E)..."),
        &TformContent::mnuExportCellClick);
    add(mnuImportCell, "mnuImportCell", QStringLiteral("导入工作表(&I)..."),
        &TformContent::mnuImportCellClick);
    add(mniRenameTemplate, "mniRenameTemplate", QStringLiteral("修改模板名称..."),
        &TformContent::mniRenameTemplateClick);
    add(mnuRename, "mnuRename", QStringLiteral("重命名(&N)"), &TformContent::mnuRenameClick);
    add(mnuPrint, "mnuPrint", QStringLiteral("打印(&P)"), &TformContent::mnuPrintClick);
    add(mnuTaoda, "mnuTaoda", QStringLiteral("套打(&T)"), &TformContent::mnuTaodaClick);
    add(mnuPrintPreview, "mnuPrintPreview", QStringLiteral("打印预览(&V)"),
        &TformContent::mnuPrintPreviewClick);
    add(mnuEditTemplate, "mnuEditTemplate", QStringLiteral("编辑模板(&M)..."),
        &TformContent::mnuEditTemplateClick);
    add(mnuExportTemplate, "mnuExportTemplate", QStringLiteral("导出模板...(&H)"),
        &TformContent::mnuExportTemplateClick);
    add(mnuImportTemplate, "mnuImportTemplate", QStringLiteral("导入模板...(&U)"),
        &TformContent::mnuImportTemplateClick);
    add(mnuGenContentList, "mnuGenContentList", QStringLiteral("生成目录...(&L)"),
        &TformContent::mnuGenContentListClick);
    add(mnuGenTotalContentList, "mnuGenTotalContentList", QStringLiteral("生成完全目录..."),
        &TformContent::mnuGenTotalContentListClick);
    projectPopup->addSeparator();
    add(mnuDeleteDoc, "mnuDeleteDoc", QStringLiteral("删除(&D)"), &TformContent::mnuDeleteDocClick);
    add(mnuRestoreFromTrash, "mnuRestoreFromTrash", QStringLiteral("从回收站还原(&R)"),
        &TformContent::mnuRestoreFromTrashClick);
    add(mnuDeleteTemplate, "mnuDeleteTemplate", QStringLiteral("删除模板(&V)..."),
        &TformContent::mnuDeleteTemplateClick);
    add(mnuClearDeletedDoc, "mnuClearDeletedDoc", QStringLiteral("清除所有已删除工作表(&X)..."),
        &TformContent::mnuClearDeletedDocClick);
    N4 = projectPopup->addSeparator();
    add(mnuMoveUp, "mnuMoveUp", QStringLiteral("向上移动"), &TformContent::mnuMoveUpClick);
    mnuMoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    add(mnuMoveDown, "mnuMoveDown", QStringLiteral("向下移动"), &TformContent::mnuMoveDownClick);
    mnuMoveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    connect(projectPopup, &QMenu::aboutToShow, this, &TformContent::projectPopupPopup);
}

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

void TformContent::readRootKeys()
{
    followLibraryFolder();
    tblResource->SetTableName(templateTableName);
    tblResource->SetIndexFieldNames(QStringLiteral("Pt"));
    if (!Table::Exists(libraryDir, templateTableName)) {
        const MessageResult answer = ShowMessageBox(
            QString(), QStringLiteral("严重错误：没有找到库文件！请重新安装程序。"),
            MessageKind::Confirmation, MessageButton::Cancel | MessageButton::Ignore);
        if (answer != MessageResult::Ignore)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    try {
        tblResource->Open();
        tblResource->SetFilter(TableFilter::Equals(QStringLiteral("Fpt"), 0));
        tblResource->SetFiltered(true);
        tblResource->First();
        for (int& root : rootPts) {
            if (tblResource->Eof()) {
                root = -1;
                continue;
            }
            root = tblResource->FieldByName(QStringLiteral("Pt")).AsInteger();
            tblResource->Next();
        }
        tblResource->SetFiltered(false);
        tblResource->SetFilter(TableFilter());
        tblResource->Close();
        checkEventsOn = true;
    } catch (const TableError& error) {
        tblResource->Close();
        ShowMessageBox(QString(), QStringLiteral("严重错误：没有找到库文件！请重新安装程序。"),
                       MessageKind::Error, MessageButton::OK, error.text());
    }
}

int TformContent::PageCount() const
{
    return PageControl1->count();
}

void TformContent::SetActivePageCaption(const QString& caption)
{
    if (PageControl1->currentIndex() >= 0)
        PageControl1->setTabText(PageControl1->currentIndex(), caption);
}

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

bool TformContent::alphaSort() const
{
    return formMain && formMain->btnAlphaSort && formMain->btnAlphaSort->isChecked();
}

NodeTreeOptions TformContent::treeOptions() const
{
    NodeTreeOptions options;
    options.showDeletedDocs = showDeletedDocs;
    options.alphaSort = alphaSort();
    options.images = ilTreeViewStatus;
    return options;
}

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
    sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tree = new QTreeWidget(sheet);
    tree->setObjectName(QStringLiteral("tvSysStructure"));
    tree->setHeaderHidden(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(tree);
    enableTreeSignals(tree);
    // A closing project takes its tab out and deletes its tree; its sheet goes with it.
    connect(tree, &QObject::destroyed, this, [this, guard = QPointer<QWidget>(sheet)] {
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
    connect(tree, &QTreeWidget::currentItemChanged, this, [this, tree] {
        if (alphaSort() && renaming == nullptr)
            SortTreeByName(tree);
    });
    connect(tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // A cancelled edit leaves no editable node behind.
        if (QTreeWidgetItem* item = std::exchange(renaming, nullptr))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    });
    connect(tree, &QObject::destroyed, this, [this, tree] { treeGone(tree); });
    tree->installEventFilter(this);
}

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

void TformContent::treeGone(QTreeWidget* tree)
{
    if (closing)
        return;
    // Hits of a closed project go with it.
    for (int i = tvSearchResult->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* hit = tvSearchResult->topLevelItem(i);
        if (hit->data(0, hitTreeRole).value<quintptr>() == quintptr(tree))
            delete hit;
    }
    renaming = nullptr;
}

bool TformContent::OpenProject(const QString& fileName)
{
    CenterController* c = controller();
    if (!c)
        return false;
    const QString path = QFileInfo(fileName).absoluteFilePath();
    int open = c->IndexOfProject(path);
    if (open < 0)
        open = c->IndexOfProject(fileName);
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
    const auto discard = [&] {
        project.reset();
        discardTab(sheet);
        return false;
    };
    project->SetFileName(path);
    if (!project->ReadProperties()) {
        ShowSystemMessageBox(QStringLiteral("工程文件的格式不正确！"), appTitle(),
                             QMessageBox::Critical);
        return discard();
    }
    if (project->HasProjectPassword()) {
        TPasswordDlg dialog(this);
        if (Prompt::current().exec(dialog) != QDialog::Accepted)
            return discard();
        if (!project->CheckProjectPassword(dialog.Password->text())) {
            discard();
            ShowMessageBox(QStringLiteral("错误"),
                           QStringLiteral("你输入的工程密码错误，不能打开工程。"),
                           MessageKind::Error, MessageButton::OK);
            return false;
        }
    }
    if (project->IsOldFormat() && !convertOldFormat(*project))
        return discard();
    int index = 0;
    {
        const QSignalBlocker blocker(PageControl1);
        index = PageControl1->addTab(sheet, ilTreeViewStatus.value(1), QString());
    }
    if (project->Open() != 1)
        return discard();
    c->AddProject(std::move(project));
    PageControl1->show();
    panelUserProject->hide();
    {
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(index);
    }
    ProjectFile* opened = c->GetProject(index);
    LoadCheckStatus();
    opened->SetSysProperty(QStringLiteral("CheckStatus"), QString::number(CheckMask()));
    prepareProject(*opened);
    opened->BuildTree();
    return true;
}

bool TformContent::NewProject()
{
    CenterController* c = controller();
    if (!c)
        return false;
    TformProjectSubItems subItems(this);
    TformProjectProperty properties(this);
    properties.LoadDefinitions();
    for (;;) {
        if (Prompt::current().exec(subItems) != 1)
            return false;
        const int result = Prompt::current().exec(properties);
        if (result == 1)
            break;
        if (result != 3)
            return false;
    }
    if (formMain && !formMain->panelLeft->isVisible()) {
        formMain->ShowContentAction->setChecked(true);
        formMain->ShowNavigator(true, this);
    }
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
    project->SetProperties(properties.Lines());
    const int mask = subItems.mask();
    // Worksheet files of a new project are kept under the worksheet password.
    project->SetSysProperty(QStringLiteral("HasPassword"), QStringLiteral("y"));
    project->SetSysProperty(QStringLiteral("CheckStatus"), QString::number(mask));
    if (project->CreateNew() != 1) {
        const QString error = project->ErrorText();
        project.reset();
        discardTab(sheet);
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法创建新工程。"),
                       MessageKind::Error, MessageButton::OK, error);
        return false;
    }
    const QString name = project->GetProperty(QStringLiteral("工程名称"));
    PageControl1->setTabText(
        index, name.isEmpty() ? QStringLiteral("新工程") + QString::number(index + 1) : name);
    ProjectFile* created = c->AddProject(std::move(project));
    Settings().write(SettingKeys::LastCheckStatus, mask);
    created->WriteProperties();
    LoadCheckStatus();
    prepareProject(*created);
    created->BuildTree();
    return true;
}

void TformContent::forgetClosedPreview()
{
    // The preview must not keep a project that closed.
    CenterController* c = controller();
    if (!PreviewDocument || !PreviewDocument->project || !c)
        return;
    for (int i = 0; i < c->ProjectCount(); ++i) {
        if (c->GetProject(i) == PreviewDocument->project)
            return;
    }
    PreviewDocument->SetProject(nullptr);
    PreviewDocument->hide();
    if (QWidget* frame = PreviewDocument->parentWidget())
        frame->hide();
}

bool TformContent::convertOldFormat(ProjectFile& project)
{
    if (ShowSystemMessageBox(
            QStringLiteral("工程文件格式需要进行转换后才能使用，现在进行格式转换吗？"), appTitle(),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    const QMessageBox::StandardButton answer = ShowSystemMessageBox(
        QStringLiteral("新文件是否覆盖原文件？"), appTitle(), QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QString target;
    if (answer == QMessageBox::Yes) {
        target = project.GetFileName();
    } else if (answer == QMessageBox::No) {
        FileRequest request;
        request.parent = this;
        request.title = QStringLiteral("选择一个新的工程文件名");
        request.filter = ProjectFile::FileFilter();
        request.defaultSuffix = QStringLiteral("kpj");
        request.overwritePrompt = true;
        target = Prompt::current().saveFileName(request);
    }
    return !target.isEmpty() && project.ConvertOldFormat(target) == 1;
}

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
    if (PageControl1->count() == 0 || !checkEventsOn || bit < 0 || bit >= disciplineCount)
        return;
    const double root = rootPts[size_t(bit)];
    const int mask = CheckMask();
    Settings().write(SettingKeys::LastCheckStatus, mask);
    ProjectFile* project = ActiveProject();
    QTreeWidget* tree = activeTree();
    if (!project || !tree)
        return;
    project->SetSysProperty(QStringLiteral("CheckStatus"), QString::number(mask));
    prepareProject(*project);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!btnShowTreeToggle->isChecked()) {
        // The discipline list has its own fixed order: it is built anew.
        project->BuildTree();
    } else if (DisciplineBox(bit)->isChecked()) {
        const bool wasOpen = project->table->Active();
        DisciplineSubtree::Add(tree, *project->table, root, treeOptions(), [](bool started) {
            if (!formMain)
                return;
            if (started)
                formMain->StartBusy(QStringLiteral("正在生成分部内容"));
            else
                formMain->StopBusy(QStringLiteral("生成分部内容完成。"));
        });
        if (!wasOpen)
            project->table->Close();
    } else {
        DisciplineSubtree::Remove(tree, root);
    }
    tree->viewport()->update();
    QApplication::restoreOverrideCursor();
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

void TformContent::btnLessSizeClick()
{
    int newWidth = 0;
    if (btnLessSize->isVisible()) {
        newWidth = savedWidth;
        btnLargerSize->show();
        btnLessSize->hide();
    } else {
        savedWidth = width();
        newWidth = formMain ? formMain->width() * 2 / 3 : width() * 2;
        btnLargerSize->hide();
        btnLessSize->show();
    }
    if (formMain && formMain->panelLeft)
        formMain->resizeDocks({formMain->panelLeft}, {newWidth}, Qt::Horizontal);
    else
        resize(newWidth, height());
}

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
    const NodeRec rec = GetNodeRec(item);
    if (rec.Type == NodeType::Folder)
        SetNodeImage(item, expanded ? 1 : 0, ilTreeViewStatus);
    else if (rec.Type == NodeType::TemplateNode)
        SetNodeImage(item, expanded ? 5 : 4, ilTreeViewStatus);
}

void TformContent::treeContextMenu(QTreeWidget* tree, const QPoint& pos)
{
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
    const NodeRec rec = GetNodeRec(node);
    if (rec.Type == NodeType::Worksheet) {
        if (TformWithButton* window = project->WindowOf(rec.Pt)) {
            window->ShowDocument();
            return;
        }
    }
    const bool previewDocs = formMain && formMain->mnuAutoPreviewDoc->isChecked();
    const bool previewTemplates = formMain && formMain->mnuAutoPreviewTemplate->isChecked();
    const PreviewHandler preview =
        previewHandler() ? previewHandler() : [this](ProjectFile& p, double pt, int mode) {
            previewInDocument(p, pt, mode);
        };
    if (rec.Type == NodeType::Worksheet && previewDocs) {
        preview(*project, rec.Pt, 3);
    } else if (rec.Type == NodeType::TemplateNode && previewTemplates) {
        preview(*project, rec.Pt, 2);
    } else if (rec.Type == NodeType::Worksheet || rec.Type == NodeType::Folder ||
               rec.Type == NodeType::TemplateNode || rec.Type == NodeType::DocumentFolder) {
        // A node without content of its own takes the preview away; a worksheet the clerk
        // has open stays as it is.
        hidePreview();
    }
}

void TformContent::hidePreview()
{
    if (!PreviewDocument || !formMain)
        return;
    QWidget* frame =
        PreviewDocument->parentWidget() ? PreviewDocument->parentWidget() : PreviewDocument.data();
    if (!frame->isVisible())
        return;
    frame->hide();
    // The window under it comes forward with its own title, as a click on it would.
    const QList<QMdiSubWindow*> stack = formMain->mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        auto* window = qobject_cast<TformWithButton*>((*it)->widget());
        if ((*it)->isVisible() && window) {
            formMain->mdiArea->setActiveSubWindow(*it);
            window->ShowDocument();
            return;
        }
    }
}

void TformContent::previewInDocument(ProjectFile& project, double pt, int mode)
{
    if (!PreviewDocument) {
        PreviewDocument = new TformDocument(nullptr, DocumentMode(mode), pt, &project);
        if (formMain && formMain->mdiArea)
            formMain->mdiArea->addSubWindow(PreviewDocument);
    } else {
        PreviewDocument->SetProject(&project);
    }
    PreviewDocument->SetMode(DocumentMode(mode));
    PreviewDocument->pt = pt;
    if (!PreviewDocument->LoadDocument())
        return;
    PreviewDocument->docCell->setVisible(true);
    PreviewDocument->redtTips->setVisible(true);
    PreviewDocument->spl1->setVisible(true);
    if (CellDocument* doc = PreviewDocument->docCell->document())
        doc->ShowGridLine(0, doc->GetCurSheet());
    QWidget* frame =
        PreviewDocument->parentWidget() ? PreviewDocument->parentWidget() : PreviewDocument.data();
    PreviewDocument->show();
    frame->showMaximized();
    if (CenterController* c = controller()) {
        for (int i = 0; i < c->DocButtonCount(); ++i) {
            if (DhSpeedButton* button = c->DocButton(i))
                button->setChecked(false);
        }
    }
}

void TformContent::projectPopupPopup()
{
    for (QAction* action : {ActionNewDoc,
                            mnuRefCellAddDoc,
                            mnuQuickAddDoc,
                            mnuEditDoc,
                            mnuClone,
                            mnuSaveDoc,
                            mnuCloseDoc,
                            mnuRename,
                            mnuDeleteDoc,
                            mnuRestoreFromTrash,
                            mnuMoveUp,
                            mnuMoveDown,
                            mnuGenerateSummary,
                            mnuGenContentList,
                            mnuGenTotalContentList,
                            mnuPrint,
                            mnuTaoda,
                            mnuPrintPreview,
                            mnuExportCell,
                            mnuImportCell,
                            mnuEditTemplate,
                            mnuDeleteTemplate,
                            mnuExportTemplate,
                            mnuImportTemplate,
                            mniRenameTemplate,
                            mnuLinkDoc,
                            mnuLinkedDocProperty,
                            mnuExportEmbededDoc})
        action->setVisible(false);
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node)
        return;
    const NodeRec rec = GetNodeRec(node);
    N4->setVisible(node->parent() != nullptr && !alphaSort());
    mnuDeleteDoc->setEnabled(rec.Type == NodeType::Worksheet ||
                             rec.Type >= NodeType::FirstDocument);
    if (rec.Type == NodeType::Worksheet) {
        for (QAction* action : {mnuDeleteDoc, mnuClone, mnuRename, mnuEditDoc, mnuPrint,
                                mnuPrintPreview, mnuTaoda, mnuExportCell, mnuImportCell})
            action->setVisible(true);
        projectPopup->setDefaultAction(mnuEditDoc);
        const bool open = project->WindowOf(rec.Pt) != nullptr;
        mnuSaveDoc->setVisible(open);
        mnuCloseDoc->setVisible(open);
        mnuMoveUp->setVisible(true);
        mnuMoveDown->setVisible(true);
        mnuGenerateSummary->setVisible(node->parent() &&
                                       node->parent()->text(0).contains(QStringLiteral("_统表")));
    } else if (rec.Type == NodeType::Folder) {
        mnuPrint->setVisible(true);
        mnuGenContentList->setVisible(true);
        mnuGenTotalContentList->setVisible(true);
        mnuImportTemplate->setVisible(true);
    } else if (rec.Type == NodeType::TemplateNode) {
        for (QAction* action : {mnuImportCell, mnuEditTemplate, mnuDeleteTemplate,
                                mnuExportTemplate, mnuImportTemplate, mniRenameTemplate})
            action->setVisible(true);
        ActionNewDoc->setVisible(true);
        mnuRefCellAddDoc->setVisible(true);
        mnuQuickAddDoc->setVisible(true);
        mnuPrint->setVisible(true);
        mnuPrintPreview->setVisible(true);
        projectPopup->setDefaultAction(ActionNewDoc);
    } else if (rec.Type == NodeType::DocumentFolder) {
        mnuLinkDoc->setVisible(true);
    } else if (rec.Type >= NodeType::FirstDocument) {
        mnuDeleteDoc->setVisible(true);
        mnuLinkedDocProperty->setVisible(true);
        mnuExportEmbededDoc->setVisible(OutsideDocuments::IsEmbedded(rec.Type));
    }
    mnuRestoreFromTrash->setVisible(rec.Deleted);
}

void TformContent::mnuEditDocClick()
{
    if (ProjectFile* project = ActiveProject())
        project->TreeDblClick();
}

// --- Renaming ---

void TformContent::mnuRenameClick()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node)
        return;
    const qint16 type = GetNodeRec(node).Type;
    if (type != NodeType::Worksheet && type != NodeType::TemplateNode)
        return;
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    renaming = node;
    node->treeWidget()->editItem(node, 0);
}

void TformContent::treeItemChanged(QTreeWidgetItem* item, int column)
{
    if (item != renaming || column != 0)
        return;
    renaming = nullptr;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    ProjectFile* project = ActiveProject();
    if (!project)
        return;
    const NodeRec rec = GetNodeRec(item);
    const QString title = item->text(0);
    project->SetDocTitle(rec.Pt, title);
    if (TformWithButton* window = project->WindowOf(rec.Pt)) {
        window->SetTitle(title);
        if (CenterController* c = controller())
            c->LayoutDocButtons();
    }
    if (alphaSort())
        SortTreeByName(item->treeWidget());
    if (rec.Type == NodeType::TemplateNode)
        renameTemplateInLibrary(rec.OriginPt, title);
}

void TformContent::renameTemplateInLibrary(double originPt, const QString& title)
{
    // The template keeps its new title in every project opened afterwards.
    QString reason;
    const QString folder = TemplateLibraryFolder::ForChange(&reason);
    if (folder.isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板库中的模板名称没有修改。"),
                       MessageKind::Error, MessageButton::OK, reason);
        return;
    }
    followLibraryFolder();
    try {
        for (const QString& name : {projectTableTemplateName, templateTableName}) {
            if (!Table::Exists(folder, name))
                continue;
            Table table(folder, name);
            table.UpdateWhere({{QStringLiteral("Title"), title}},
                              TableFilter::Equals(QStringLiteral("Pt"), originPt));
        }
        if (tblResource->Active())
            tblResource->Refresh();
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板库中的模板名称没有修改。"),
                       MessageKind::Error, MessageButton::OK, error.text());
    }
}

void TformContent::mniRenameTemplateClick()
{
    mnuRenameClick();
}

// --- Template library and exported worksheets ---

template <typename Command>
void TformContent::onSelected(const QString& name, Command command)
{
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
        TemplateLibrary(project, project.TreeView(), libraryDir, treeOptions())
            .DeleteTemplate(node);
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
    if (!formMain || QWidget::window() != formMain)
        return;
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node)
        return;
    const NodeRec rec = GetNodeRec(node);
    if (rec.Type != NodeType::Worksheet && rec.Type < NodeType::FirstDocument)
        return;
    if (rec.Deleted) {
        const MessageResult answer = ShowMessageBox(
            QStringLiteral("警告"), QStringLiteral("确实要永久删除工作表？"), MessageKind::Warning,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
            QStringLiteral("工作表已经被放在回收站中，本次操作会永久删除工作表，并且无法恢复。"
                           "如果不确信删除此工作表会造成什么后果，建议不必永久删除。可以使用查看"
                           "菜单中的\"显示回收站中的工作表来隐藏该工作表。\""),
            MessageUse::DestroysData);
        if (answer == MessageResult::Yes)
            project->DeleteDocument(node);
        return;
    }
    const MessageResult answer = ShowMessageBox(
        QStringLiteral("警告"), QStringLiteral("确实要把工作表放入回收站？"), MessageKind::Warning,
        MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
        QStringLiteral("工作表放入回收站并不是最终删除工作表，可以通过“查看”菜单->显示回收站中的"
                       "文件来查看被移入回收站中的文件。"));
    if (answer == MessageResult::Yes)
        project->MoveToRecycleBin(node);
}

void TformContent::mnuRestoreFromTrashClick()
{
    if (ProjectFile* project = ActiveProject())
        project->RestoreFromRecycleBin();
}

void TformContent::mnuClearDeletedDocClick()
{
    ProjectFile* project = ActiveProject();
    if (!project)
        return;
    if (ShowMessageBox(
            QStringLiteral("警告"),
            QStringLiteral("是否清除本工程中所有已经删除的工作表？工作表清除后将无法恢复。"),
            MessageKind::Warning, MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
            QString(), MessageUse::DestroysData) != MessageResult::Yes)
        return;
    const int n = project->EmptyRecycleBin();
    if (n < 0)
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("清除已删除的工作表发生错误。"),
                       MessageKind::Warning, MessageButton::OK);
    else if (n > 0)
        ShowMessageBox(QStringLiteral("信息"),
                       QStringLiteral("成功清除") + QString::number(n) +
                           QStringLiteral("个已经删除的工作表。"),
                       MessageKind::Information, MessageButton::OK);
    else
        ShowMessageBox(QStringLiteral("信息"), QStringLiteral("没有已删除的工作表被清除。"),
                       MessageKind::Information, MessageButton::OK);
}

// --- Moving ---

bool TformContent::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (key && qobject_cast<QTreeWidget*>(watched)) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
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

void TformContent::moveNode(bool down)
{
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* a = selectedNode();
    // Worksheets move among their siblings; folders and template nodes keep their keys.
    if (!project || !a || GetNodeRec(a).Type != NodeType::Worksheet)
        return;
    QTreeWidget* tree = a->treeWidget();
    QTreeWidgetItem* parent = a->parent();
    const int index = parent ? parent->indexOfChild(a) : tree->indexOfTopLevelItem(a);
    const int other = down ? index + 1 : index - 1;
    const int siblings = parent ? parent->childCount() : tree->topLevelItemCount();
    if (other < 0 || other >= siblings)
        return;
    QTreeWidgetItem* b = parent ? parent->child(other) : tree->topLevelItem(other);
    const double keyA = GetNodeRec(a).Pt;
    const double keyB = GetNodeRec(b).Pt;
    // An open window knows its worksheet by key: it would lose its record.
    if (project->WindowOf(keyA) || project->WindowOf(keyB)) {
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("请先关闭要移动的工作表，再移动。"),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    try {
        TreeKeyExchange::Exchange(*project->table, keyA, keyB);
        if (project->lookupTable->Active())
            project->lookupTable->Refresh();
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("移动工作表失败，工作表没有改变。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return;
    }
    followMovedKeys(*project, keyA, keyB);
    NodeRec recA = GetNodeRec(a);
    NodeRec recB = GetNodeRec(b);
    recA.Pt = keyB;
    recB.Pt = keyA;
    SetNodeRec(a, recA);
    SetNodeRec(b, recB);
    setChildrenParentKey(a, keyB);
    setChildrenParentKey(b, keyA);
    const bool expanded = a->isExpanded();
    if (parent) {
        parent->takeChild(index);
        parent->insertChild(other, a);
    } else {
        tree->takeTopLevelItem(index);
        tree->insertTopLevelItem(other, a);
    }
    a->setExpanded(expanded);
    tree->setCurrentItem(a);
    project->SetModified(true);
}

void TformContent::followMovedKeys(ProjectFile& project, double a, double b)
{
    // Recent-worksheet entries name their worksheet by key.
    RegistryStore store;
    if (!store.openKey(RecentLists::documentsKey(), false))
        return;
    for (const QString& name : store.getKeyNames()) {
        RegistryStore entry;
        if (!entry.openKey(RecentLists::documentsKey() + QLatin1Char('\\') + name, false) ||
            entry.readString(QStringLiteral("project")).value_or(QString()) !=
                project.GetFileName())
            continue;
        bool ok = false;
        const double pt = entry.readString(QStringLiteral("pt")).value_or(QString()).toDouble(&ok);
        if (ok && (pt == a || pt == b))
            entry.writeString(QStringLiteral("pt"), QString::number(pt == a ? b : a, 'g', 15));
    }
}

// --- Open worksheets ---

void TformContent::mnuSaveDocClick()
{
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node)
        return;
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
    if (TformWithButton* window = project->WindowOf(GetNodeRec(node).Pt))
        window->CloseWindow();
}

// --- Printing ---

void TformContent::mnuPrintClick()
{
    ProjectFile* project = ActiveProject();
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
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node || !node->parent())
        return;
    if (!node->data(0, NodeRecRole).isValid()) {
        ShowMessageBox(QStringLiteral("提示"), QStringLiteral("未正确选择节点，请重试！"),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    const SummaryBuilder::Kind kind = SummaryBuilder::KindOf(node->parent()->text(0));
    if (kind == SummaryBuilder::Kind::None)
        return;
    const LongStep step(QStringLiteral("生成汇总表"));
    const double pt = GetNodeRec(node).Pt;
    const auto findWindow = [&]() -> TformDocument* {
        for (const auto& window : project->Documents()) {
            auto* document = qobject_cast<TformDocument*>(window.data());
            if (document && document->pt == pt && document->GetMode() == 1)
                return document;
        }
        return nullptr;
    };
    TformDocument* window = findWindow();
    if (!window) {
        mnuEditDocClick();
        window = findWindow();
    }
    if (!window || !window->docCell)
        return;
    QPointer<TformDocument> guard(window);
    const WorksheetReader reader(*project);
    SummaryBuilder builder(
        kind, [&reader](double key, CellDocument& scratch) { return reader.Read(key, scratch); });
    if (!builder.Collect(node))
        return;
    const SummaryBuilder::Result result = builder.Write(
        *window->docCell->document(), [&] { return guard && guard->mnuAppendSheetClick() == 1; });
    if (!guard)
        return;
    if (result == SummaryBuilder::Result::NoSerialLabel) {
        ShowMessageBox(QStringLiteral("提示"), QStringLiteral("汇总表中没有“序号”栏，无法汇总。"),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    if (result != SummaryBuilder::Result::Done)
        return;
    window->SetModified(true);
    window->docCell->ReDraw();
    if (!builder.Unreadable().isEmpty())
        ShowMessageBox(QStringLiteral("提示"), QStringLiteral("以下工作表无法读取，汇总中为空行："),
                       MessageKind::Warning, MessageButton::OK,
                       builder.Unreadable().join(QStringLiteral("\r\n")));
}

void TformContent::mnuGenContentListClick()
{
    genContentList(false);
}

void TformContent::mnuGenTotalContentListClick()
{
    genContentList(true);
}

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
    const NodeRec rec = GetNodeRec(node);
    if (rec.Type == NodeType::TemplateNode)
        AddNewDoc(*project, rec.OriginPt);
}

QTreeWidgetItem* TformContent::AddNewDoc(ProjectFile& project, double k)
{
    return AddDocFromTemplate(project, k, QString());
}

QTreeWidgetItem* TformContent::AddDocFromTemplate(ProjectFile& project, double k,
                                                  const QString& sample)
{
    return addDoc(project, k, sample, Filler());
}

QTreeWidgetItem* TformContent::addDoc(ProjectFile& project, double k, const QString& sample,
                                      const Filler& fill)
{
    if (!project.TreeView())
        return nullptr;
    const LongStep step(QStringLiteral("增加工作表"));
    WorksheetAdder adder(project, project.TreeView(), *tblResource, libraryDir, treeOptions());
    QTreeWidgetItem* node = adder.AddDocFromTemplate(k, sample);
    if (!node)
        return nullptr;
    if (fill)
        fillWorksheet(project, adder.NewKey(), fill);
    project.OpenDocument(adder.NewKey(), node, NodeType::Worksheet);
    return node;
}

void TformContent::fillWorksheet(ProjectFile& project, double key, const Filler& fill)
{
    // The fields are filled in the new file before its window loads it.
    CellDocument doc;
    QString path;
    // The document keeps the password it was opened with for the save.
    if (!WorksheetReader::OpenFile(project, key, doc, &path) || fill(doc) == 0)
        return;
    if (doc.SaveFile(path, 0) != 1)
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("参照内容没有写入新的工作表。"),
                       MessageKind::Error, MessageButton::OK, doc.lastErrorText());
}

void TformContent::mnuQuickAddDocClick()
{
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    if (!project || !node || GetNodeRec(node).Type != NodeType::TemplateNode)
        return;
    TformSelectDoc dialog(this);
    dialog.LoadTree(*project, ilTreeViewStatus);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    node->treeWidget()->setCurrentItem(node);
    CellDocument reference;
    const bool haveReference = WorksheetReader::OpenFile(*project, dialog.SelectedPt(), reference);
    const QStringList labels =
        Settings().ini().readSection(QString::fromUtf8(SettingKeys::RefNames));
    addDoc(*project, GetNodeRec(node).OriginPt, QString(),
           haveReference ? Filler([&](CellDocument& doc) {
               return ReferenceFiller::FromWorksheet(doc, reference, labels);
           })
                         : Filler());
}

void TformContent::mnuRefCellAddDocClick()
{
    ProjectFile* project = ActiveProject();
    QTreeWidgetItem* node = selectedNode();
    CenterController* c = controller();
    if (!project || !node || !c || GetNodeRec(node).Type != NodeType::TemplateNode)
        return;
    const QStringList contents = c->refContents;
    addDoc(*project, GetNodeRec(node).OriginPt, QString(),
           [&](CellDocument& doc) { return ReferenceFiller::FromContents(doc, contents); });
}

void TformContent::mnuCloneClick()
{
    ProjectFile* project = ActiveProject();
    if (!project || !project->TreeView())
        return;
    const LongStep step(QStringLiteral("克隆工作表"));
    WorksheetAdder adder(*project, project->TreeView(), *tblResource, libraryDir, treeOptions());
    adder.Clone();
}

// --- Search ---

void TformContent::btnSearchClick()
{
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
    if (PageControl1->count() == 0 || !project || !project->TreeView()) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("没有打开工程，请先打开或者创建工程后使用查找功能。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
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
    WorksheetSearch search;
    search.projectTable = project->table.get();
    search.workDir = project->GetWorkDir();
    search.password = GetCellFilePassword(project);
    search.library = tblResource.get();
    search.libraryDir = libraryDir;
    search.libraryPassword = GetBuiltInCellPassword();
    search.openDocument = [project](double pt) -> const CellDocument* {
        const auto* window = qobject_cast<const TformDocument*>(project->WindowOf(pt));
        return window && window->docCell ? window->docCell->document() : nullptr;
    };
    std::vector<WorksheetSearch::Hit> hits;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        hits = search.Run(WorksheetSearch::Nodes(*project->TreeView()), request);
    } catch (const TableError& error) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("查找时发生错误。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return;
    }
    QApplication::restoreOverrideCursor();
    showSearchHits(hits, *project);
}

void TformContent::showSearchHits(const std::vector<WorksheetSearch::Hit>& hits,
                                  ProjectFile& project)
{
    tvSearchResult->clear();
    for (const WorksheetSearch::Hit& hit : hits) {
        auto* item = new QTreeWidgetItem(tvSearchResult, {hit.title});
        // The project and key, never the node: either may be gone by the time of a click.
        item->setData(0, hitProjectRole, project.GetWorkDir());
        item->setData(0, hitKeyRole, hit.pt);
        item->setData(0, hitTreeRole, QVariant::fromValue(quintptr(project.TreeView())));
    }
    if (hits.empty())
        new QTreeWidgetItem(tvSearchResult, {nothingFound});
    pnlSearchResult->show();
    pnlSearch->hide();
    btnSearchAgain->setEnabled(true);
    btnCloseSearchResult->setEnabled(true);
}

void TformContent::tvSearchResultClick()
{
    QTreeWidgetItem* hit = tvSearchResult->currentItem();
    CenterController* c = controller();
    if (!hit || !c || !hit->data(0, hitKeyRole).isValid())
        return;
    const QString workDir = hit->data(0, hitProjectRole).toString();
    for (int i = 0; i < c->ProjectCount(); ++i) {
        ProjectFile* project = c->GetProject(i);
        if (project->GetWorkDir() != workDir || !project->TreeView())
            continue;
        QTreeWidgetItem* node = findNode(project->TreeView(), hit->data(0, hitKeyRole).toDouble());
        if (!node)
            return;
        if (PageControl1->currentIndex() != i)
            PageControl1->setCurrentIndex(i);
        project->TreeView()->setCurrentItem(node);
        return;
    }
}
