/*
 * Handles the recycle-bin commands of a project. Each command asks the clerk first and then calls
 * the matching ProjectFile operation. Delete uses the node's Deleted flag to choose between moving
 * the node into the bin and removing it for good. Clear reports the outcome from EmptyRecycleBin's
 * result and count.
 */
#include "navigator/RecycleBin.h"

#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"

void RecycleBin::Delete(QTreeWidgetItem* node)
{
    const NodeRec rec = GetNodeRec(node);
    // Other node types are ignored without a message. The types kept here are the ones for which
    // the popup menu enables delete.
    if (rec.Type != NodeType::Worksheet && rec.Type < NodeType::FirstDocument)
        return;
    // A node that is already in the bin is deleted permanently, and that warning is marked
    // DestroysData.
    if (rec.Deleted) {
        const MessageResult answer = ShowMessageBox(
            QStringLiteral("警告"), QStringLiteral("确实要永久删除工作表？"), MessageKind::Warning,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
            QStringLiteral("工作表已经被放在回收站中，本次操作会永久删除工作表，并且无法恢复。"
                           "如果不确信删除此工作表会造成什么后果，建议不必永久删除。可以使用查看"
                           "菜单中的\"显示回收站中的工作表来隐藏该工作表。\""),
            MessageUse::DestroysData);
        // Only Yes acts; No and Cancel leave the node as it is.
        if (answer == MessageResult::Yes)
            project.DeleteDocument(node);
        return;
    }
    const MessageResult answer = ShowMessageBox(
        QStringLiteral("警告"), QStringLiteral("确实要把工作表放入回收站？"), MessageKind::Warning,
        MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
        QStringLiteral("工作表放入回收站并不是最终删除工作表，可以通过“查看”菜单->显示回收站中的"
                       "文件来查看被移入回收站中的文件。"));
    if (answer == MessageResult::Yes)
        project.MoveToRecycleBin(node);
}

void RecycleBin::Restore()
{
    project.RestoreFromRecycleBin();
}

void RecycleBin::Clear()
{
    if (ShowMessageBox(
            QStringLiteral("警告"),
            QStringLiteral("是否清除本工程中所有已经删除的工作表？工作表清除后将无法恢复。"),
            MessageKind::Warning, MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
            QString(), MessageUse::DestroysData) != MessageResult::Yes)
        return;
    int n = 0;
    // A result of 0 stops quietly and a negative result reports an error. A positive result
    // reports n, the count written back; for example, result 1 with n 3 says 3 were cleared.
    const int result = project.EmptyRecycleBin(n);
    if (result == 0)
        return;
    if (result < 0)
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
