/*
 * Runs the navigator commands that add worksheets, each through a fresh WorksheetAdder. Add
 * creates the worksheet from a template and may let a Filler write fields into its file before
 * OpenDocument opens it in a window. AddFromWorksheet and AddFromContents only build that Filler,
 * from a worksheet picked in TformSelectDoc or from the given strings. Clone hands over entirely
 * to the adder.
 */
#include "navigator/WorksheetAddCommands.h"

#include "core/LongStep.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "navigator/ReferenceFiller.h"
#include "navigator/TformSelectDoc.h"
#include "navigator/WorksheetAdder.h"
#include "navigator/WorksheetReader.h"
#include "platform/cell/CellDocument.h"

#include <QTreeWidget>

QTreeWidgetItem* WorksheetAddCommands::Add(double k, const QString& sample, const Filler& fill)
{
    // Without a tree view there is no current node to add below.
    if (!project.TreeView())
        return nullptr;
    // The step object lives until the command returns.
    const LongStep step(QStringLiteral("增加工作表"));
    WorksheetAdder adder(project, project.TreeView(), library, libraryDir, options);
    QTreeWidgetItem* node = adder.AddDocFromTemplate(k, sample);
    if (!node)
        return nullptr;
    if (fill)
        fillWorksheet(adder.NewKey(), fill);
    project.OpenDocument(adder.NewKey(), node, NodeType::Worksheet);
    return node;
}

void WorksheetAddCommands::fillWorksheet(double key, const Filler& fill)
{
    // The fields are filled in the new file before its window loads it.
    CellDocument doc;
    QString path;
    // The document keeps the password it was opened with for the save.
    if (!WorksheetReader::OpenFile(project, key, doc, &path) || fill(doc) == 0)
        return;
    // SaveFile reports success with 1. A failed save leaves the worksheet added but unfilled.
    if (doc.SaveFile(path, 0) != 1)
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("参照内容没有写入新的工作表。"),
                       MessageKind::Error, MessageButton::OK, doc.lastErrorText());
}

void WorksheetAddCommands::AddFromWorksheet(QTreeWidgetItem* node, QWidget* parent)
{
    if (!node || GetNodeRec(node).Type != NodeType::TemplateNode)
        return;
    TformSelectDoc dialog(parent);
    dialog.LoadTree(project, options.images);
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    // AddDocFromTemplate takes the template node from the tree's current item, so the node is made
    // current before Add.
    node->treeWidget()->setCurrentItem(node);
    CellDocument reference;
    // When the reference cannot be opened, the worksheet is still added, blank.
    const bool haveReference = WorksheetReader::OpenFile(project, dialog.SelectedPt(), reference);
    const QStringList labels =
        Settings().ini().readSection(QString::fromUtf8(SettingKeys::RefNames));
    Add(GetNodeRec(node).OriginPt, QString(),
        haveReference ? Filler([&](CellDocument& doc) {
            return ReferenceFiller::FromWorksheet(doc, reference, labels);
        })
                      : Filler());
}

void WorksheetAddCommands::AddFromContents(QTreeWidgetItem* node, QStringList contents)
{
    if (!node || GetNodeRec(node).Type != NodeType::TemplateNode)
        return;
    Add(GetNodeRec(node).OriginPt, QString(),
        [&](CellDocument& doc) { return ReferenceFiller::FromContents(doc, contents); });
}

void WorksheetAddCommands::Clone()
{
    if (!project.TreeView())
        return;
    const LongStep step(QStringLiteral("克隆工作表"));
    WorksheetAdder adder(project, project.TreeView(), library, libraryDir, options);
    adder.Clone();
}
