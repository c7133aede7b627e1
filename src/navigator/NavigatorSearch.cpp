/*
 * Runs a worksheet search over one project and lists the hits in a results tree. Each item holds
 * the project's work folder, the hit's key and its tree's address under private roles. TargetOf
 * maps a clicked item back through the controller to the project's page and current node, and
 * ForgetTree drops the items of a tree that is going away.
 */
#include "navigator/NavigatorSearch.h"

#include "core/CellFilePassword.h"
#include "core/CenterController.h"
#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "worksheet/TformDocument.h"

#include <QApplication>
#include <QTreeWidget>

namespace {

// Item data roles for hits; the line reporting no result has none of them.
constexpr int hitProjectRole = Qt::UserRole + 10;
constexpr int hitKeyRole = Qt::UserRole + 11;
constexpr int hitTreeRole = Qt::UserRole + 12;
const QString nothingFound = QStringLiteral("没有找到任何结果，请改变查找条件再试。");

} // namespace

bool NavigatorSearch::Run(ProjectFile& project, const WorksheetSearch::Request& request,
                          Table* library, const QString& libraryDir)
{
    WorksheetSearch search;
    search.projectTable = project.table.get();
    search.workDir = project.GetWorkDir();
    search.password = GetCellFilePassword(&project);
    search.library = library;
    search.libraryDir = libraryDir;
    search.libraryPassword = GetBuiltInCellPassword();
    // Hands the search the document of a worksheet open in a window under that key, or null when
    // none is.
    search.openDocument = [&project](double pt) -> const CellDocument* {
        const auto* window = qobject_cast<const TformDocument*>(project.WindowOf(pt));
        return window && window->docCell ? window->docCell->document() : nullptr;
    };
    std::vector<WorksheetSearch::Hit> hits;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        hits = search.Run(WorksheetSearch::Nodes(*project.TreeView()), request);
    } catch (const TableError& error) {
        // The wait cursor is restored before the message so it does not stay up over the dialog.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("查找时发生错误。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return false;
    }
    QApplication::restoreOverrideCursor();
    showHits(hits, project);
    return true;
}

void NavigatorSearch::showHits(const std::vector<WorksheetSearch::Hit>& hits, ProjectFile& project)
{
    // Hits of earlier searches are cleared, whatever their project.
    results->clear();
    for (const WorksheetSearch::Hit& hit : hits) {
        auto* item = new QTreeWidgetItem(results, {hit.title});
        // The project and key, never the node: either may be gone by the time of a click.
        item->setData(0, hitProjectRole, project.GetWorkDir());
        item->setData(0, hitKeyRole, hit.pt);
        // The tree's address is stored as a number only to be compared in ForgetTree.
        item->setData(0, hitTreeRole, QVariant::fromValue(quintptr(project.TreeView())));
    }
    if (hits.empty())
        new QTreeWidgetItem(results, {nothingFound});
}

NavigatorSearch::Target NavigatorSearch::TargetOf(const QTreeWidgetItem* hit,
                                                  const CenterController& controller) const
{
    // An item without a key, such as the nothing-found line, leads nowhere.
    if (!hit || !hit->data(0, hitKeyRole).isValid())
        return {};
    const QString workDir = hit->data(0, hitProjectRole).toString();
    for (int i = 0; i < controller.ProjectCount(); ++i) {
        ProjectFile* project = controller.GetProject(i);
        // The page is the project's index in the controller; the first project with this work
        // folder and a tree decides, and a missing node there ends the lookup.
        if (project->GetWorkDir() != workDir || !project->TreeView())
            continue;
        QTreeWidgetItem* node = FindNode(project->TreeView(), hit->data(0, hitKeyRole).toDouble());
        if (!node)
            return {};
        return {i, project, node};
    }
    return {};
}

void NavigatorSearch::ForgetTree(const QTreeWidget* tree)
{
    // Walks backwards because deleting an item removes it from the list; the stored address is
    // only compared, never dereferenced.
    for (int i = results->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* hit = results->topLevelItem(i);
        if (hit->data(0, hitTreeRole).value<quintptr>() == quintptr(tree))
            delete hit;
    }
}
