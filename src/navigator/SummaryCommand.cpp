/*
 * Runs a summary for a selected summary node. It takes the kind from the title of the node's
 * folder and finds or opens the node's own edit window. It then collects the worksheets with a
 * SummaryBuilder that reads them through a WorksheetReader, and writes the result into that
 * window's cell document as one step. Run itself shows messages for a node without a record, for a
 * summary with no serial column, and for worksheets that could not be read.
 */
#include "navigator/SummaryCommand.h"

#include "core/LongStep.h"
#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "navigator/SummaryBuilder.h"
#include "navigator/WorksheetReader.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "worksheet/TformDocument.h"

#include <QPointer>
#include <QTreeWidgetItem>

void SummaryCommand::Run(QTreeWidgetItem* node)
{
    // A node without a parent has no folder title to take the kind from.
    if (!node || !node->parent())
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
    // Looks among the project's open documents for a window on this node's key in mode 1.
    const auto findWindow = [&]() -> TformDocument* {
        for (const auto& window : project.Documents()) {
            auto* document = qobject_cast<TformDocument*>(window.data());
            if (document && document->pt == pt && document->GetMode() == 1)
                return document;
        }
        return nullptr;
    };
    TformDocument* window = findWindow();
    if (!window) {
        // TreeDblClick is used to open the summary's window, and the search is repeated after it.
        project.TreeDblClick();
        window = findWindow();
    }
    if (!window || !window->docCell)
        return;
    // Sheets are appended through the window, so this guard becomes null if the window is
    // destroyed. The append callback then returns false, and Run stops after the write.
    QPointer<TformDocument> guard(window);
    const WorksheetReader reader(project);
    SummaryBuilder builder(
        kind, [&reader](double key, CellDocument& scratch) { return reader.Read(key, scratch); });
    if (!builder.Collect(node))
        return;
    // The summary is one undo step of the window, its appended sheets included; a summary
    // that fails takes back what it wrote.
    SummaryBuilder::Result result = SummaryBuilder::Result::NothingToDo;
    window->docCell->applySheetIf(
        0,
        [&] {
            result = builder.Write(*window->docCell->document(),
                                   [&] { return guard && guard->mnuAppendSheetClick() == 1; });
            return result == SummaryBuilder::Result::Done;
        },
        QStringLiteral("生成汇总表"));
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
