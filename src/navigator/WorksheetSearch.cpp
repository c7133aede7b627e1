/*
 * Searches the navigator's nodes by title or by cell content. Nodes flattens the tree in preorder,
 * and Run picks the title or content search. The content search reads the tables and open windows
 * on the calling thread, then scans the found files with parallel workers. Hits come back in node
 * order.
 */
#include "navigator/WorksheetSearch.h"

#include "core/NodeTree.h"
#include "navigator/ParallelScan.h"
#include "navigator/WorksheetFiles.h"
#include "platform/cell/CellDocument.h"
#include "platform/cell/CellSheet.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QTreeWidget>

namespace {

// Preorder: each node comes before its children, and siblings keep their tree order.
void collect(const QTreeWidgetItem* item, std::vector<WorksheetSearch::Node>& out)
{
    const NodeRec rec = GetNodeRec(item);
    out.push_back({rec.Pt, rec.OriginPt, rec.Type, rec.Deleted, item->text(0)});
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), out);
}

// Stands on the record with key k with the filter switched off; the caller restores it.
QString fileNameOf(Table& table, double k)
{
    if (!table.Active())
        table.Open();
    // Moves the table's current record and turns its filter off; callers restore both.
    table.SetFiltered(false);
    if (!table.FindKey(k))
        return {};
    return table.FieldByName(QStringLiteral("FileName")).AsString();
}

} // namespace

std::vector<WorksheetSearch::Node> WorksheetSearch::Nodes(const QTreeWidget& tree)
{
    std::vector<Node> out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        collect(tree.topLevelItem(i), out);
    return out;
}

bool WorksheetSearch::Matches(const QString& text, const Request& request)
{
    // Equal compares the whole text; any other operator is a substring test. Both are
    // case-sensitive.
    if (request.oper == Equal)
        return text == request.value;
    return text.contains(request.value, Qt::CaseSensitive);
}

std::vector<WorksheetSearch::Hit> WorksheetSearch::Run(const std::vector<Node>& nodes,
                                                       const Request& request) const
{
    // An empty search value returns no hits rather than matching every node.
    if (request.value.isEmpty())
        return {};
    return request.condition == ByContent ? RunByContent(nodes, request)
                                          : RunByTitle(nodes, request);
}

std::vector<WorksheetSearch::Hit> WorksheetSearch::RunByTitle(const std::vector<Node>& nodes,
                                                              const Request& request) const
{
    std::vector<Hit> hits;
    for (const Node& node : nodes) {
        // worksheetsOnly keeps type 0 nodes. Deleted nodes are not skipped here, unlike in the
        // content search.
        if (request.worksheetsOnly && node.type != 0)
            continue;
        if (Matches(node.title, request))
            hits.push_back({node.pt, node.title});
    }
    return hits;
}

QString WorksheetSearch::WorksheetFile(double pt) const
{
    if (!projectTable)
        return {};
    const QString name = fileNameOf(*projectTable, pt);
    // The path is not checked for existence; a file that fails to open is skipped by the scan.
    if (!WorksheetFiles::IsPlainBaseName(name))
        return {};
    return workDir + name + QStringLiteral(".cll");
}

QString WorksheetSearch::TemplateFile(double originPt) const
{
    if (!library)
        return {};
    // The library's filter and current record are saved and restored around the lookup. An
    // inactive table gives mark 0, so no position is restored.
    const bool wasFiltered = library->Active() && library->Filtered();
    const Table::Bookmark mark = library->Active() ? library->GetBookmark() : 0;
    const QString name = fileNameOf(*library, originPt);
    library->SetFiltered(wasFiltered);
    if (mark)
        library->GotoBookmark(mark);
    if (!WorksheetFiles::IsPlainBaseName(name))
        return {};
    return WorksheetFiles::FindCll(libraryDir, name);
}

bool WorksheetSearch::SheetMatches(const CellDocument& doc, int s, const Request& request)
{
    const CellSheet* sheet = doc.sheet(s);
    if (!sheet)
        return false;
    // Cells outside the sheet's column and row counts are skipped.
    const int cols = doc.GetCols(s);
    const int rows = doc.GetRows(s);
    // Only written cells can hold the text.
    for (auto it = sheet->cells().begin(); it != sheet->cells().end(); ++it) {
        const int col = CellSheet::colOf(it->first);
        const int row = CellSheet::rowOf(it->first);
        if (col >= cols || row >= rows)
            continue;
        // A formula shows its computed value; other cells their text.
        const Cell& cell = it->second;
        // A formula cell is matched by its computed string; a plain cell by its stored text.
        if (Matches(cell.isFormula() ? doc.GetCellString(col, row, s) : cell.text, request))
            return true;
    }
    return false;
}

bool WorksheetSearch::AnySheetMatches(const CellDocument& doc, const Request& request)
{
    // Stops at the first matching sheet.
    for (int s = 0; s < doc.GetTotalSheets(); ++s) {
        if (SheetMatches(doc, s, request))
            return true;
    }
    return false;
}

std::vector<WorksheetSearch::Hit> WorksheetSearch::RunByContent(const std::vector<Node>& nodes,
                                                                const Request& request) const
{
    // The tables and the open windows are read here, on the calling thread; the files
    // found are opened and scanned by the workers.
    struct FileScan
    {
        std::size_t node;
        QString path;
        QString password;
    };
    // One flag per node, each written by one worker only.
    std::vector<char> found(nodes.size(), 0);
    std::vector<FileScan> files;
    // The project table's filter is remembered, because WorksheetFile turns it off, and is
    // restored after the loop.
    const bool wasFiltered = projectTable && projectTable->Active() && projectTable->Filtered();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        if (node.deleted)
            continue;
        // An open worksheet is searched in memory on this thread, including unsaved edits; this
        // needs the openDocument callback.
        const CellDocument* open = node.type == 0 && openDocument ? openDocument(node.pt) : nullptr;
        if (open) {
            found[i] = AnySheetMatches(*open, request);
            continue;
        }
        QString path;
        // Type 2 nodes are searched through their library template, found by origin key, unless
        // worksheetsOnly is set.
        if (node.type == 0)
            path = WorksheetFile(node.pt);
        else if (node.type == 2 && !request.worksheetsOnly)
            path = TemplateFile(node.originPt);
        if (!path.isEmpty())
            files.push_back({i, path, node.type == 0 ? password : libraryPassword});
    }
    if (projectTable && projectTable->Active())
        projectTable->SetFiltered(wasFiltered);

    // Uses the configured worker count, or ParallelScan's default when it is zero or less.
    ParallelScan::Run(files.size(), workers > 0 ? workers : ParallelScan::DefaultWorkers(),
                      [&](std::size_t k) {
                          const FileScan& scan = files[k];
                          CellDocument file;
                          // A file that fails to open leaves its flag at 0.
                          if (file.OpenFile(scan.path, scan.password) == 1)
                              found[scan.node] = AnySheetMatches(file, request);
                      });

    std::vector<Hit> hits;
    // Hits follow the node order, whichever worker finished first.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (found[i])
            hits.push_back({nodes[i].pt, nodes[i].title});
    }
    return hits;
}
