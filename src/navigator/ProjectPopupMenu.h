#pragma once

#include <QMenu>

class ProjectFile;
class QTreeWidgetItem;

// The context menu of a project tree: its commands, and which of them the selected node
// offers. The navigator wires each command to its handler.
class ProjectPopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ProjectPopupMenu(QWidget* parent);

    // Shows the commands that fit the node; none without a project or node.
    void ShowFor(ProjectFile* project, QTreeWidgetItem* node, bool alphaSort);

    QAction* ActionNewDoc = nullptr;
    QAction* mnuRefCellAddDoc = nullptr;
    QAction* mnuQuickAddDoc = nullptr;
    QAction* mnuLinkDoc = nullptr;
    QAction* mnuLinkedDocProperty = nullptr;
    QAction* mnuExportEmbededDoc = nullptr;
    QAction* mnuEditDoc = nullptr;
    QAction* mnuGenerateSummary = nullptr;
    QAction* mnuClone = nullptr;
    QAction* mnuSaveDoc = nullptr;
    QAction* mnuCloseDoc = nullptr;
    QAction* mnuExportCell = nullptr;
    QAction* mnuImportCell = nullptr;
    QAction* mniRenameTemplate = nullptr;
    QAction* mnuRename = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuTaoda = nullptr;
    QAction* mnuPrintPreview = nullptr;
    QAction* mnuEditTemplate = nullptr;
    QAction* mnuExportTemplate = nullptr;
    QAction* mnuImportTemplate = nullptr;
    QAction* mnuGenContentList = nullptr;
    QAction* mnuGenTotalContentList = nullptr;
    QAction* mnuDeleteDoc = nullptr;
    QAction* mnuRestoreFromTrash = nullptr;
    QAction* mnuDeleteTemplate = nullptr;
    QAction* mnuClearDeletedDoc = nullptr;
    // The separator before the move commands.
    QAction* N4 = nullptr;
    QAction* mnuMoveUp = nullptr;
    QAction* mnuMoveDown = nullptr;
};
