/*
 * Builds the project tree's context menu once and reshapes it on each showing. Every command is
 * created as an action whose object name equals its member name. ShowFor first hides all node
 * commands and returns if there is no project or node. It then shows the group that fits the
 * node's type: worksheet, folder, template node, document folder, or any type from FirstDocument
 * on. Last, it shows restore for deleted nodes.
 */
#include "navigator/ProjectPopupMenu.h"

#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "navigator/OutsideDocuments.h"

#include <QTreeWidgetItem>

ProjectPopupMenu::ProjectPopupMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("projectPopup"));
    // add stores the new action in the member passed by reference and names it after that member,
    // so the pointer and the object name agree.
    const auto add = [this](QAction*& action, const char* name, const QString& text) {
        action = addAction(text);
        action->setObjectName(QString::fromUtf8(name));
    };
    add(ActionNewDoc, "ActionNewDoc", QStringLiteral("增加工作表(&A)"));
    add(mnuRefCellAddDoc, "mnuRefCellAddDoc", QStringLiteral("参照字段增加工作表(&F)..."));
    add(mnuQuickAddDoc, "mnuQuickAddDoc", QStringLiteral("参考其他工作表增加(&R)..."));
    add(mnuLinkDoc, "mnuLinkDoc", QStringLiteral("引入文件(&L)..."));
    add(mnuLinkedDocProperty, "mnuLinkedDocProperty", QStringLiteral("工作表属性(&P)..."));
    add(mnuExportEmbededDoc, "mnuExportEmbededDoc", QStringLiteral("导出(&E)..."));
    add(mnuEditDoc, "mnuEditDoc", QStringLiteral("编辑(&B)"));
    add(mnuGenerateSummary, "mnuGenerateSummary", QStringLiteral("汇总(&H)"));
    addSeparator();
    add(mnuClone, "mnuClone", QStringLiteral("克隆(&K)"));
    add(mnuSaveDoc, "mnuSaveDoc", QStringLiteral("保存工作表(&S)"));
    add(mnuCloseDoc, "mnuCloseDoc", QStringLiteral("关闭工作表(&C)"));
    add(mnuExportCell, "mnuExportCell", QStringLiteral("导出工作表(&E)..."));
    add(mnuImportCell, "mnuImportCell", QStringLiteral("导入工作表(&I)..."));
    add(mniRenameTemplate, "mniRenameTemplate", QStringLiteral("修改模板名称..."));
    add(mnuRename, "mnuRename", QStringLiteral("重命名(&N)"));
    add(mnuPrint, "mnuPrint", QStringLiteral("打印(&P)"));
    add(mnuTaoda, "mnuTaoda", QStringLiteral("套打(&T)"));
    add(mnuPrintPreview, "mnuPrintPreview", QStringLiteral("打印预览(&V)"));
    add(mnuEditTemplate, "mnuEditTemplate", QStringLiteral("编辑模板(&M)..."));
    add(mnuExportTemplate, "mnuExportTemplate", QStringLiteral("导出模板...(&H)"));
    add(mnuImportTemplate, "mnuImportTemplate", QStringLiteral("导入模板...(&U)"));
    add(mnuGenContentList, "mnuGenContentList", QStringLiteral("生成目录...(&L)"));
    add(mnuGenTotalContentList, "mnuGenTotalContentList", QStringLiteral("生成完全目录..."));
    addSeparator();
    add(mnuDeleteDoc, "mnuDeleteDoc", QStringLiteral("删除(&D)"));
    add(mnuRestoreFromTrash, "mnuRestoreFromTrash", QStringLiteral("从回收站还原(&R)"));
    add(mnuDeleteTemplate, "mnuDeleteTemplate", QStringLiteral("删除模板(&V)..."));
    add(mnuClearDeletedDoc, "mnuClearDeletedDoc", QStringLiteral("清除所有已删除工作表(&X)..."));
    // N4 is kept as a member so ShowFor can show or hide this separator on its own.
    N4 = addSeparator();
    add(mnuMoveUp, "mnuMoveUp", QStringLiteral("向上移动"));
    mnuMoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    add(mnuMoveDown, "mnuMoveDown", QStringLiteral("向下移动"));
    mnuMoveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal));
}

void ProjectPopupMenu::ShowFor(ProjectFile* project, QTreeWidgetItem* node, bool alphaSort)
{
    // Every node command starts hidden. mnuClearDeletedDoc and the separators are not in this
    // list, so their visibility is left as it was.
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
    // Without a project or node, only the actions left out of the list above can still be visible.
    if (!project || !node)
        return;
    const NodeRec rec = GetNodeRec(node);
    // The separator shows only for a node with a parent while the tree is not sorted
    // alphabetically. This holds for every node type, even those whose move commands stay hidden.
    N4->setVisible(node->parent() != nullptr && !alphaSort);
    // Delete is enabled for worksheets and for any type from FirstDocument on. This sets only the
    // enabled state; the branches below decide visibility.
    mnuDeleteDoc->setEnabled(rec.Type == NodeType::Worksheet ||
                             rec.Type >= NodeType::FirstDocument);
    if (rec.Type == NodeType::Worksheet) {
        for (QAction* action : {mnuDeleteDoc, mnuClone, mnuRename, mnuEditDoc, mnuPrint,
                                mnuPrintPreview, mnuTaoda, mnuExportCell, mnuImportCell})
            action->setVisible(true);
        setDefaultAction(mnuEditDoc);
        // Save and close appear only while the worksheet has an open window, that is, while
        // WindowOf returns non-null.
        const bool open = project->WindowOf(rec.Pt) != nullptr;
        mnuSaveDoc->setVisible(open);
        mnuCloseDoc->setVisible(open);
        mnuMoveUp->setVisible(true);
        mnuMoveDown->setVisible(true);
        // The summary is offered only when the parent node's title contains "_统表".
        mnuGenerateSummary->setVisible(node->parent() &&
                                       node->parent()->text(0).contains(QStringLiteral("_统表")));
    } else if (rec.Type == NodeType::Folder) {
        mnuPrint->setVisible(true);
        mnuGenContentList->setVisible(true);
        mnuGenTotalContentList->setVisible(true);
        mnuImportTemplate->setVisible(true);
    } else if (rec.Type == NodeType::TemplateNode) {
        // A template node offers import, template editing and renaming, and new worksheets.
        // ActionNewDoc becomes the menu's default action.
        for (QAction* action : {mnuImportCell, mnuEditTemplate, mnuDeleteTemplate,
                                mnuExportTemplate, mnuImportTemplate, mniRenameTemplate})
            action->setVisible(true);
        ActionNewDoc->setVisible(true);
        mnuRefCellAddDoc->setVisible(true);
        mnuQuickAddDoc->setVisible(true);
        mnuPrint->setVisible(true);
        mnuPrintPreview->setVisible(true);
        setDefaultAction(ActionNewDoc);
    } else if (rec.Type == NodeType::DocumentFolder) {
        mnuLinkDoc->setVisible(true);
    } else if (rec.Type >= NodeType::FirstDocument) {
        mnuDeleteDoc->setVisible(true);
        mnuLinkedDocProperty->setVisible(true);
        mnuExportEmbededDoc->setVisible(OutsideDocuments::IsEmbedded(rec.Type));
    }
    // Runs after every branch, so a deleted node of any type, including a folder, offers restore.
    mnuRestoreFromTrash->setVisible(rec.Deleted);
}
