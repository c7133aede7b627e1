#include "navigator/NodePreview.h"

#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
#include "core/MainWindowHost.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/TformWithButton.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTextEdit>

namespace {

NodePreview::Handler& handler()
{
    static NodePreview::Handler previewHandler;
    return previewHandler;
}

} // namespace

QPointer<TformDocument> NodePreview::Document;

void NodePreview::SetHandler(Handler previewHandler)
{
    handler() = std::move(previewHandler);
}

void NodePreview::Click(ProjectFile& project, QTreeWidgetItem* node, bool previewDocs,
                        bool previewTemplates)
{
    // A window brought forward is not handed the keys: they stay with the tree the clerk
    // clicked, so no letter meant for it edits a worksheet.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    showNode(project, node, previewDocs, previewTemplates);
    if (focus && mdiArea && !mdiArea->isAncestorOf(focus) && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void NodePreview::showNode(ProjectFile& project, QTreeWidgetItem* node, bool previewDocs,
                           bool previewTemplates)
{
    const NodeRec rec = GetNodeRec(node);
    if (rec.Type == NodeType::Worksheet) {
        if (TformWithButton* window = project.WindowOf(rec.Pt)) {
            window->ShowDocument();
            return;
        }
    }
    const Handler preview =
        handler() ? handler() : [this](ProjectFile& p, double pt, int mode) { Show(p, pt, mode); };
    if (rec.Type == NodeType::Worksheet && previewDocs) {
        preview(project, rec.Pt, 3);
    } else if (rec.Type == NodeType::TemplateNode && previewTemplates) {
        preview(project, rec.Pt, 2);
    } else if (rec.Type == NodeType::Worksheet || rec.Type == NodeType::Folder ||
               rec.Type == NodeType::TemplateNode || rec.Type == NodeType::DocumentFolder) {
        // A node without content of its own shows none: the preview gives way and the sheet
        // in front is blanked until its node or its button shows it again.
        Hide();
        BlankSheet();
    }
}

void NodePreview::BlankSheet()
{
    if (auto* window =
            qobject_cast<TformDocument*>(MainWindowHost::current().ActiveDocumentWindow()))
        window->BlankSheet();
}

void NodePreview::Hide()
{
    if (!Document || !mdiArea)
        return;
    QWidget* frame = Document->parentWidget() ? Document->parentWidget() : Document.data();
    if (!frame->isVisible())
        return;
    frame->hide();
    // As a click on the window under it would.
    const QList<QMdiSubWindow*> stack = mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        auto* window = qobject_cast<TformWithButton*>((*it)->widget());
        if ((*it)->isVisible() && window) {
            // The tree keeps the node the user clicked.
            if (auto* document = qobject_cast<TformDocument*>(window))
                document->ShowKeepingTreeSelection();
            else
                window->ShowDocument();
            return;
        }
    }
}

void NodePreview::Show(ProjectFile& project, double pt, int mode)
{
    if (!Document) {
        Document = new TformDocument(nullptr, DocumentMode(mode), pt, &project);
        if (mdiArea) {
            QMdiSubWindow* frame = mdiArea->addSubWindow(Document);
            // A copy taken at one moment: once another window is in front, nothing may
            // bring it back in place of a worksheet's own window.
            QObject::connect(mdiArea, &QMdiArea::subWindowActivated, frame,
                             [frame](QMdiSubWindow* active) {
                                 if (active && active != frame)
                                     frame->hide();
                             });
        }
    } else {
        Document->SetProject(&project);
    }
    Document->SetMode(DocumentMode(mode));
    Document->pt = pt;
    if (!Document->LoadDocument())
        return;
    Document->docCell->setVisible(true);
    Document->redtTips->setVisible(true);
    Document->spl1->setVisible(true);
    if (CellDocument* doc = Document->docCell->document())
        doc->ShowGridLine(0, doc->GetCurSheet());
    QWidget* frame = Document->parentWidget() ? Document->parentWidget() : Document.data();
    Document->show();
    frame->showMaximized();
    if (controller) {
        for (int i = 0; i < controller->DocButtonCount(); ++i) {
            if (DhSpeedButton* button = controller->DocButton(i))
                button->setChecked(false);
        }
    }
}

void NodePreview::Forget(const ProjectFile& project)
{
    if (!Document || Document->project != &project)
        return;
    Document->SetProject(nullptr);
    Document->hide();
    if (QWidget* frame = Document->parentWidget())
        frame->hide();
}

bool NodePreview::Shows(const ProjectFile& project, double pt)
{
    if (!Document || Document->project != &project || Document->pt != pt)
        return false;
    const QWidget* frame = Document->parentWidget() ? Document->parentWidget() : Document.data();
    return frame->isVisible();
}
