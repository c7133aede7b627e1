#pragma once

#include "core/NodeTree.h"
#include "core/ProjectNavigator.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class DisciplineBoxes;
class NavigatorSearch;
class NodeRenaming;
class ProjectFile;
class ProjectPopupMenu;
class TformWithButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class Table;
class TformDocument;
class WorksheetAddCommands;

// The navigation window ("导航窗口"): one tab and tree per open project, the 18 discipline
// boxes that choose which parts of the tree show, the commands of the project trees
// (preview, open, rename, move, recycle bin, adding and cloning worksheets) and the search.
// It acts on the project of the active tab; tab k belongs to project k of the controller.
// The commands' work is done by classes of their own; the window wires its widgets to them.
class TformContent : public QWidget, public ProjectNavigator
{
    Q_OBJECT

public:
    static constexpr int disciplineCount = 18;

    // Shows a worksheet (mode 3) or template (mode 2) of a project read-only in the one
    // preview window. Registered by the worksheet window.
    using PreviewHandler = std::function<void(ProjectFile& project, double pt, int mode)>;
    static void SetPreviewHandler(PreviewHandler handler);
    // The one preview window (modes 2 and 3): made by the first preview, then re-targeted.
    static QPointer<TformDocument>& PreviewDocument;

    explicit TformContent(QWidget* parent = nullptr);
    ~TformContent() override;

    // ProjectNavigator.
    QWidget* window() override { return this; }
    bool NewProject() override;
    bool OpenProject(const QString& fileName) override;
    int PageCount() const override;
    void ImportFromProject() override;
    void SetActivePageCaption(const QString& caption) override;
    void SetStatusSink(StatusSink sink) override { statusSink = std::move(sink); }

    ProjectFile* ActiveProject() const;
    void LoadCheckStatus();
    void ApplyCheckStatus(int mask);
    int CheckMask() const;
    int RootPt(int bit) const { return rootPts[size_t(bit)]; }
    QCheckBox* DisciplineBox(int bit) const;
    bool CheckEventsOn() const { return checkEventsOn; }

    // Discipline boxes and top row.
    void chkDqClick(int bit);
    void btnHideChkBoxClick();
    void btnLessSizeClick();
    void btnShowTreeToggleClick();
    void PageControl1Change();
    // The window's own close: it is hidden and the left panel collapses.
    void FormClose();
    // Deletes the temporary files the window made.
    void FormDestroy();

    // Tree events and commands on the active project's selected node.
    void tvSysStructureClick();
    void projectPopupPopup();
    void mnuEditDocClick();
    void mnuRenameClick();
    void mniRenameTemplateClick();
    // Template library and exported worksheets.
    void mnuEditTemplateClick();
    void mnuExportTemplateClick();
    void mnuImportTemplateClick();
    void mnuDeleteTemplateClick();
    void mnuExportCellClick();
    void mnuImportCellClick();
    void mnuDeleteDocClick();
    void mnuRestoreFromTrashClick();
    void mnuClearDeletedDocClick();
    void mnuMoveUpClick();
    void mnuMoveDownClick();
    void mnuSaveDocClick();
    void mnuCloseDocClick();
    // Printing.
    void mnuPrintClick();
    void mnuPrintPreviewClick();
    void mnuTaodaClick();
    // Summaries and contents.
    void mnuGenerateSummaryClick();
    void mnuGenContentListClick();
    void mnuGenTotalContentListClick();

    // Adding worksheets.
    void ActionNewDocExecute();
    // The new node, or null when cancelled or failed. Opens the new worksheet.
    QTreeWidgetItem* AddDocFromTemplate(ProjectFile& project, double k, const QString& sample);
    QTreeWidgetItem* AddNewDoc(ProjectFile& project, double k);
    void mnuCloneClick();
    // A worksheet whose labelled fields come from another worksheet of the project, or from
    // the stored reference contents.
    void mnuQuickAddDocClick();
    void mnuRefCellAddDocClick();
    // Outside documents.
    void mnuLinkDocClick();
    void mnuLinkedDocPropertyClick();
    void mnuExportEmbededDocClick();

    // Search.
    void btnSearchClick();
    void btnStartSearchClick();
    void btnSearchAgainClick();
    void btnCloseSearchResultClick();
    void tvSearchResultClick();

    // Temporary worksheet files of the window's print commands; deleted with the window.
    QStringList tempFiles;

    // The template library table (TemplateLibraryFolder).
    std::unique_ptr<Table> tblResource;
    QString libraryDir;
    QList<QIcon> ilTreeViewStatus;

    QWidget* panelSysStructure = nullptr;
    QToolButton* btnSearch = nullptr;
    QToolButton* btnSearchAgain = nullptr;
    QToolButton* btnCloseSearchResult = nullptr;
    QToolButton* btnHideChkBox = nullptr;
    QToolButton* btnLessSize = nullptr;
    QToolButton* btnLargerSize = nullptr;
    QToolButton* btnShowTreeToggle = nullptr;
    DisciplineBoxes* pnlChkBox = nullptr;
    QWidget* pnlSearch = nullptr;
    QComboBox* cbbSearchCondition = nullptr;
    QComboBox* cbbSearchOper = nullptr;
    QLineEdit* edtSearchValue = nullptr;
    QCheckBox* chkNotIncludeTemplate = nullptr;
    QPushButton* btnStartSearch = nullptr;
    QWidget* pnlSearchResult = nullptr;
    QTreeWidget* tvSearchResult = nullptr;
    QLabel* panelUserProject = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QMenu* popUserProjectTab = nullptr;
    QMenu* projectPopup = nullptr;

    QAction* ActionNewDoc = nullptr;
    QAction* mnuClone = nullptr;
    QAction* mnuRefCellAddDoc = nullptr;
    QAction* mnuQuickAddDoc = nullptr;
    QAction* mnuLinkDoc = nullptr;
    QAction* mnuLinkedDocProperty = nullptr;
    QAction* mnuExportEmbededDoc = nullptr;
    QAction* mnuSaveDoc = nullptr;
    QAction* mnuCloseDoc = nullptr;
    QAction* mnuEditDoc = nullptr;
    QAction* mnuRename = nullptr;
    QAction* mnuExportCell = nullptr;
    QAction* mnuImportCell = nullptr;
    QAction* mniRenameTemplate = nullptr;
    QAction* mnuEditTemplate = nullptr;
    QAction* mnuExportTemplate = nullptr;
    QAction* mnuImportTemplate = nullptr;
    QAction* mnuDeleteTemplate = nullptr;
    QAction* mnuDeleteDoc = nullptr;
    QAction* mnuRestoreFromTrash = nullptr;
    QAction* mnuClearDeletedDoc = nullptr;
    QAction* mnuMoveUp = nullptr;
    QAction* mnuMoveDown = nullptr;
    QAction* mnuGenerateSummary = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuTaoda = nullptr;
    QAction* mnuPrintPreview = nullptr;
    QAction* mnuGenContentList = nullptr;
    QAction* mnuGenTotalContentList = nullptr;
    // The separator before the move commands.
    QAction* N4 = nullptr;

protected:
    // The move commands' shortcuts act on the focused tree before any window shortcut.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createTopRow();
    void createSearchPanels();
    void createProjectPopup();
    void createImages();
    void readRootKeys();
    // Points tblResource and libraryDir at the template library's current folder.
    void followLibraryFolder();
    QTreeWidget* makeTab(QWidget*& sheet);
    void discardTab(QWidget* sheet);
    void prepareProject(ProjectFile& project);
    NodeTreeOptions treeOptions() const;
    bool alphaSort() const;
    QTreeWidget* activeTree() const;
    QTreeWidgetItem* selectedNode() const;
    void treeItemChanged(QTreeWidgetItem* item, int column);
    void treeContextMenu(QTreeWidget* tree, const QPoint& pos);
    void treeExpanded(QTreeWidgetItem* item, bool expanded);
    void treeGone(QTreeWidget* tree);
    void moveNode(bool down);
    void enableTreeSignals(QTreeWidget* tree);
    WorksheetAddCommands addCommands(ProjectFile& project) const;
    void genContentList(bool complete);
    // Runs command on the active project's selected node.
    template <typename Command>
    // Runs command as the long step name on the selected node of the active project.
    void onSelected(const QString& name, Command command);

    std::array<int, disciplineCount> rootPts{};
    bool checkEventsOn = false;
    int savedWidth = 0;
    QWidget* discarding = nullptr;
    bool closing = false;
    StatusSink statusSink;
    std::unique_ptr<NavigatorSearch> search;
    std::unique_ptr<NodeRenaming> renamer;
    ProjectPopupMenu* popupMenu = nullptr;
};
