/*
 * A dialog that shows the project's node table as a tree and accepts only a worksheet node.
 * LoadTree must fill the tree before exec. btnOKClick then keeps the dialog open until the current
 * item exists and is of Type 0. SelectedPt reads the chosen node's Pt key afterwards.
 */
#include "navigator/TformSelectDoc.h"

#include "core/DialogButtons.h"
#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

TformSelectDoc::TformSelectDoc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formSelectDoc"));
    setWindowTitle(QStringLiteral("选择参考工作表"));
    auto* layout = new QVBoxLayout(this);
    tvProjectStructure = new QTreeWidget(this);
    tvProjectStructure->setObjectName(QStringLiteral("tvProjectStructure"));
    tvProjectStructure->setHeaderHidden(true);
    tvProjectStructure->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(tvProjectStructure);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const DialogButtons::OkCancel okCancel =
        DialogButtons::addOkCancel(this, buttons, [this] { btnOKClick(); });
    btnOK = okCancel.ok;
    btnCancel = okCancel.cancel;
    layout->addLayout(buttons);
}

void TformSelectDoc::LoadTree(ProjectFile& project, const QList<QIcon>& images)
{
    // A table of its own: the project's cursor keeps its place and filter.
    Table table(project.GetWorkDir(), project.GetTableName());
    // The tree is built from the table ordered on its Pt index.
    table.SetIndexFieldNames(QStringLiteral("Pt"));
    try {
        table.Open();
        NodeTreeOptions options;
        options.images = images;
        BuildDbTree(tvProjectStructure, table, QStringLiteral("Title"), 1, options);
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法读取工程的工作表。"),
                       MessageKind::Error, MessageButton::OK, error.text());
    }
}

void TformSelectDoc::btnOKClick()
{
    const QTreeWidgetItem* node = tvProjectStructure->currentItem();
    if (!node) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("你没有选择任何工作表。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    // Type 0 is the worksheet kind. Folders and template nodes keep the dialog open with an error.
    if (GetNodeRec(node).Type != 0) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("你选择的不是工作表。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    accept();
}

double TformSelectDoc::SelectedPt() const
{
    const QTreeWidgetItem* node = tvProjectStructure->currentItem();
    // Gives -1 when no item is current. After an accepted dialog btnOKClick has already checked
    // that one is.
    return node ? GetNodeRec(node).Pt : -1;
}
