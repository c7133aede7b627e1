/*
 * Turns the records of a node table into a QTreeWidget: BuildDbTree links every shown record to
 * its parent through the parent key Fpt in repeated passes, and LoadSubTree fills one branch by
 * filtering on Fpt level by level. Each item keeps its record as a NodeRec under NodeRecRole,
 * which GetNodeRec, FindNode and LocateSelectedRecord read back to find records again.
 * InsertTreeRecord draws a free key with NewKeyAfter, appends the record and adds its item.
 * Several functions open the dataset when it is closed and move its cursor.
 */
#include "core/NodeTree.h"

#include "core/LastChildKeys.h"
#include "core/RandomSource.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QCollator>
#include <QHash>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <vector>

namespace {

const QString kIncomplete = QStringLiteral("数据不完整");
// Slot numbers of one build run from 1 to this; later records are not shown.
constexpr int kMaxSlots = 65534;
// Caps both the passes of one build and the depth LoadSubTree descends; a build still waiting for
// parents after this many passes counts as incomplete.
constexpr int kMaxPasses = 1024;
constexpr int kMaxRedraws = 1000;

// The fields a node record is read from, looked up once per walk.
struct NodeFields
{
    // Pt, Fpt, Type and Jj must exist; OriginPt and Deleted may be missing, and read then gives 0
    // and false for them.
    explicit NodeFields(Table& t)
        : pt(t.FieldByName(QStringLiteral("Pt"))), fpt(t.FieldByName(QStringLiteral("Fpt"))),
          type(t.FieldByName(QStringLiteral("Type"))), jj(t.FieldByName(QStringLiteral("Jj"))),
          origin(t.FindField(QStringLiteral("OriginPt"))),
          deleted(t.FindField(QStringLiteral("Deleted")))
    {
    }

    NodeRec read() const
    {
        NodeRec rec;
        rec.Pt = pt.AsFloat();
        rec.Fpt = fpt.AsFloat();
        rec.OriginPt = origin ? origin->AsFloat() : 0;
        rec.Jj = jj.AsBoolean();
        rec.Type = qint16(type.AsInteger());
        rec.Deleted = deleted && deleted->AsBoolean();
        return rec;
    }

    Field pt;
    Field fpt;
    Field type;
    Field jj;
    std::optional<Field> origin;
    std::optional<Field> deleted;
};

struct PendingNode
{
    NodeRec rec;
    QString title;
};

// A null parent gives a detached item that the caller later adds as a top-level item; kinds
// without an image of their own get no icon.
QTreeWidgetItem* makeItem(QTreeWidgetItem* parent, const PendingNode& node,
                          const QList<QIcon>& images)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
    item->setText(0, node.title);
    SetNodeRec(item, node.rec);
    if (const std::optional<int> image = NodeImageIndex(node.rec))
        SetNodeImage(item, *image, images);
    return item;
}

// Takes the key of the last record in the dataset's current order and puts the cursor back through
// the bookmark.
double highestKey(Table& dataset)
{
    const Table::Bookmark mark = dataset.GetBookmark();
    dataset.Last();
    const double key = dataset.FieldByName(QStringLiteral("Pt")).AsFloat();
    dataset.GotoBookmark(mark);
    return key;
}

} // namespace

NodeRec GetNodeRec(const QTreeWidgetItem* item)
{
    return item ? item->data(0, NodeRecRole).value<NodeRec>() : NodeRec();
}

void SetNodeRec(QTreeWidgetItem* item, const NodeRec& rec)
{
    item->setData(0, NodeRecRole, QVariant::fromValue(rec));
}

std::optional<int> NodeImageIndex(const NodeRec& rec)
{
    switch (rec.Type) {
    case NodeType::Folder:
        return 0;
    case NodeType::Worksheet:
        return rec.Deleted ? 6 : (rec.Jj ? 2 : 11);
    case NodeType::TemplateNode:
        return 4;
    default:
        // Embedded and linked documents of one kind share an image: Type 53 (kind 1, embedded)
        // gives 7 + 3 / 2 = 8, as does Type 52.
        if (rec.Type >= NodeType::FirstDocument && rec.Type <= NodeType::LastDocument)
            return 7 + (rec.Type - NodeType::FirstDocument) / 2;
        return std::nullopt;
    }
}

void SetNodeImage(QTreeWidgetItem* item, int index, const QList<QIcon>& images)
{
    item->setData(0, NodeImageRole, index);
    // An index outside images, such as -1 for the incomplete node, is still stored but leaves the
    // item without an icon.
    item->setIcon(0, index >= 0 && index < images.size() ? images[index] : QIcon());
}

namespace {

void collectExpanded(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& expanded)
{
    if (!item->isExpanded())
        return;
    expanded << item;
    for (int i = 0; i < item->childCount(); ++i)
        collectExpanded(item->child(i), expanded);
}

void sortLevel(QTreeWidgetItem* parent, const QCollator& collator)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(parent->childCount());
    for (int i = 0; i < parent->childCount(); ++i)
        items << parent->child(i);
    QList<QTreeWidgetItem*> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&collator](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         return collator.compare(a->text(0), b->text(0)) < 0;
                     });
    if (sorted != items) {
        // Items taken out of the tree forget which of them were expanded.
        QList<QTreeWidgetItem*> expanded;
        for (QTreeWidgetItem* item : std::as_const(items))
            collectExpanded(item, expanded);
        parent->takeChildren();
        parent->addChildren(sorted);
        for (QTreeWidgetItem* item : std::as_const(expanded))
            item->setExpanded(true);
    }
    for (QTreeWidgetItem* item : std::as_const(sorted))
        sortLevel(item, collator);
}

} // namespace

void SortTreeByName(QTreeWidget* tree)
{
    if (!tree)
        return;
    const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    QTreeWidgetItem* current = tree->currentItem();
    // The tree's handlers see no selection or expansion change: the nodes only moved.
    const QSignalBlocker blocker(tree);
    sortLevel(tree->invisibleRootItem(), collator);
    // Moving items can change the current item; it is set back while the blocker still holds, so
    // no handler hears of it.
    if (current && tree->currentItem() != current)
        tree->setCurrentItem(current);
}

void BuildDbTree(QTreeWidget* tree, Table& dataset, const QString& titleField, int deletedMode,
                 const NodeTreeOptions& options)
{
    if (!dataset.Active())
        dataset.Open();
    dataset.Refresh();
    const bool showDeleted = deletedMode == 0 ? options.showDeletedDocs : deletedMode == 1;

    // The shown records in key order; a record's slot is its position here plus one.
    const NodeFields fields(dataset);
    const Field title = dataset.FieldByName(titleField);
    std::vector<PendingNode> nodes;
    nodes.reserve(size_t(dataset.RecordCount()));
    bool truncated = false;
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        // Records without a key are never shown; deleted ones are skipped only when they are
        // hidden and the table has a Deleted field.
        if (fields.pt.IsNull() || (!showDeleted && fields.deleted && fields.deleted->AsBoolean()))
            continue;
        // The record past slot kMaxSlots ends the read and marks the build as truncated.
        if (nodes.size() == size_t(kMaxSlots)) {
            truncated = true;
            break;
        }
        nodes.push_back({fields.read(), title.AsString()});
    }

    tree->setUpdatesEnabled(false);
    tree->clear();
    // Items are linked up detached and handed to the tree at once.
    std::vector<QTreeWidgetItem*> placedItems(nodes.size(), nullptr);
    // Maps each key to its position in nodes; it is filled during pass 1 only, in key order, and a
    // repeated key maps to its later record.
    QHash<double, int> visited;
    visited.reserve(qsizetype(nodes.size()));
    QList<QTreeWidgetItem*> tops;
    bool incomplete = false;
    // Example: keys 1 (Fpt 0), 2 (Fpt 3) and 3 (Fpt 1). Pass 1 places 1 at the top, leaves 2
    // waiting because key 3 is not yet visited, and places 3 under 1; pass 2 places 2 under 3,
    // nothing waits and the loop ends.
    for (int pass = 1; !nodes.empty(); ++pass) {
        int waiting = 0;
        int placed = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const PendingNode& node = nodes[i];
            if (!placedItems[i]) {
                QTreeWidgetItem* parent = nullptr;
                bool ready = node.rec.Fpt == 0;
                if (!ready) {
                    const auto found = visited.constFind(node.rec.Fpt);
                    parent = found != visited.constEnd() ? placedItems[size_t(*found)] : nullptr;
                    ready = parent != nullptr;
                }
                if (ready) {
                    placedItems[i] = makeItem(parent, node, options.images);
                    if (!parent)
                        tops.append(placedItems[i]);
                    ++placed;
                } else {
                    ++waiting;
                }
            }
            // A record can serve as a parent only after its own turn in pass 1, so in that pass a
            // parent must come before its child in key order.
            if (pass == 1)
                visited.insert(node.rec.Pt, int(i));
        }
        // A truncated read stops after the first pass, so records whose parent comes later in key
        // order get no item.
        if (truncated || waiting == 0)
            break;
        // After the first pass every record is known: a pass that places nothing
        // repeats itself until the last one.
        if (pass >= kMaxPasses || (pass > 1 && placed == 0)) {
            incomplete = true;
            break;
        }
    }
    if (incomplete) {
        // Deleting the top items also deletes the items placed under them; records never placed
        // had no item made.
        qDeleteAll(tops);
        tops.clear();
        auto* item = new QTreeWidgetItem();
        item->setText(0, kIncomplete);
        SetNodeRec(item, NodeRec());
        SetNodeImage(item, -1, options.images);
        tops.append(item);
    }
    tree->addTopLevelItems(tops);
    if (options.alphaSort)
        SortTreeByName(tree);
    tree->setUpdatesEnabled(true);
    if (incomplete && options.onIncomplete)
        options.onIncomplete();
}

namespace {

// path holds the keys from the first parent down; a damaged table whose parent keys loop
// back onto that path, or nest deeper than a build could place, stops there.
void loadChildren(QTreeWidgetItem* parent, Table& dataset, double parentKey,
                  const QList<QIcon>& images, std::vector<double>& path)
{
    // Returns at once when parentKey is already on path or path holds kMaxPasses keys, so a parent
    // loop ends instead of recursing without end.
    if (path.size() >= size_t(kMaxPasses) ||
        std::find(path.begin(), path.end(), parentKey) != path.end())
        return;
    path.push_back(parentKey);
    // The filter selects the direct children of parentKey; each deeper call replaces it, so after
    // return the dataset keeps the last filter set.
    dataset.SetFilter(TableFilter::Equals(QStringLiteral("Fpt"), parentKey));
    dataset.SetFiltered(true);
    const NodeFields fields(dataset);
    const Field title = dataset.FieldByName(QStringLiteral("Title"));
    std::vector<PendingNode> children;
    // Every child is read into children before any recursion, because the deeper calls change the
    // filter and move the cursor this loop walks.
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        NodeRec rec = fields.read();
        rec.Fpt = parentKey;
        children.push_back({rec, title.AsString()});
    }
    for (const PendingNode& child : children) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, child.title);
        SetNodeRec(item, child.rec);
        // Unlike NodeImageIndex, a worksheet's image depends only on Deleted here, and document
        // kinds get none.
        if (child.rec.Type == NodeType::Folder)
            SetNodeImage(item, 0, images);
        else if (child.rec.Type == NodeType::Worksheet)
            SetNodeImage(item, child.rec.Deleted ? 6 : 2, images);
        else if (child.rec.Type == NodeType::TemplateNode)
            SetNodeImage(item, 4, images);
        loadChildren(item, dataset, child.rec.Pt, images, path);
    }
    path.pop_back();
}

} // namespace

void LoadSubTree(QTreeWidget* tree, QTreeWidgetItem* parent, Table& dataset, double parentKey,
                 const QList<QIcon>& images)
{
    if (!tree || !parent)
        return;
    std::vector<double> path;
    loadChildren(parent, dataset, parentKey, images, path);
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, double pt)
{
    if (!tree)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QVariant data = (*it)->data(0, NodeRecRole);
        if (data.isValid() && data.value<NodeRec>().Pt == pt)
            return *it;
    }
    return nullptr;
}

bool LocateSelectedRecord(QTreeWidget* tree, Table& dataset)
{
    if (!tree || !tree->currentItem())
        return false;
    if (!dataset.Active())
        dataset.Open();
    // Searches with the dataset's filter as it stands, unlike LocateRecord, which switches the
    // filter off first.
    return dataset.FindKey(GetNodeRec(tree->currentItem()).Pt);
}

bool LocateRecord(Table& dataset, double key)
{
    if (!dataset.Active())
        dataset.Open();
    dataset.SetFiltered(false);
    return dataset.FindKey(key);
}

bool KeyInUse(Table& dataset, double key)
{
    // The cursor goes back to the bookmark only when the key was found and the bookmark is
    // non-zero.
    const Table::Bookmark mark = dataset.GetBookmark();
    const bool found = dataset.FindKey(key);
    if (found && mark != 0)
        dataset.GotoBookmark(mark);
    return found;
}

int RandomKeyPart()
{
    // With the upper bound excluded the part lies in 6553..32767, so part / 32767 runs from about
    // 0.2 up to exactly 1.
    return int(RandomSource::bounded(6553, 32768));
}

double Fix14(double k)
{
    // Example: 0.00012345678901234567 becomes 0.00012345678901235 at 14 significant digits and
    // then 0.000123456789 at 13 decimals.
    const double significant = QString::number(k, 'e', 13).toDouble();
    return QString::number(significant, 'f', 13).toDouble();
}

std::optional<double> NewKeyAfter(Table& dataset, double ref)
{
    if (!dataset.FindKey(ref))
        return std::nullopt;
    int redraws = 0;
    // Once the redraw count passes kMaxRedraws, every further candidate is the last record's key
    // plus one.
    const auto redraw = [&](double step) {
        return ++redraws > kMaxRedraws ? Fix14(highestKey(dataset) + 1) : step;
    };
    dataset.Next();
    double c = ref;
    if (dataset.Eof()) {
        // With no next key the candidate is ref plus 0.2 to 1; ref 10 with part 16384 gives
        // 10.500015259255.
        c = Fix14(c + RandomKeyPart() / 32767.0);
        // Each redraw adds to the rejected candidate, not to ref, so candidates keep rising.
        while (c == ref || KeyInUse(dataset, c))
            c = redraw(Fix14(c + RandomKeyPart() / 32767.0));
    } else {
        const double next = dataset.FieldByName(QStringLiteral("Pt")).AsFloat();
        // Between keys the candidate is ref plus 0.2 to 1 of the gap to next; a part of 32767
        // lands on next itself, which the loop rejects.
        c = Fix14(c + RandomKeyPart() * (next - c) / 32767.0);
        // Redraws start from the rejected candidate, so they close in on next.
        while (c == ref || c == next || KeyInUse(dataset, c))
            c = redraw(Fix14(c + RandomKeyPart() * (next - c) / 32767.0));
    }
    return c;
}

QTreeWidgetItem* InsertTreeRecord(QTreeWidget* tree, Table& dataset, bool asChild,
                                  const QString& titleField, const QString& title, double* newKey,
                                  qint16 type, double originKey, const NodeTreeOptions& options)
{
    const bool wasFiltered = dataset.Filtered();
    if (!dataset.Active())
        dataset.Open();
    // The key search and the next-key lookup run over every record; each exit puts the earlier
    // filter state back.
    dataset.SetFiltered(false);
    QTreeWidgetItem* selected = tree ? tree->currentItem() : nullptr;
    // A new child is shown last, so its key follows the last child's.
    const std::optional<double> drawn =
        !selected ? std::nullopt
        : asChild ? NewKeyAfter(dataset, LastChildKeys(dataset).After(GetNodeRec(selected).Pt))
                  : NewKeyAfter(dataset, GetNodeRec(selected).Pt);
    // No selection, or a selected node whose key has no record, appends nothing.
    if (!drawn) {
        dataset.SetFiltered(wasFiltered);
        return nullptr;
    }
    const double c = *drawn;
    Field pt = dataset.FieldByName(QStringLiteral("Pt"));
    // A child hangs under the selected record; a sibling shares its parent key, and a top-level
    // selection gives a null parentItem and so a top-level item.
    const double parentKey = asChild ? GetNodeRec(selected).Pt : GetNodeRec(selected).Fpt;
    QTreeWidgetItem* parentItem = asChild ? selected : selected->parent();

    std::optional<Field> deleted = dataset.FindField(QStringLiteral("Deleted"));
    std::optional<Field> origin = dataset.FindField(QStringLiteral("OriginPt"));
    dataset.Append();
    pt.SetFloat(c);
    dataset.FieldByName(QStringLiteral("Fpt")).SetFloat(parentKey);
    dataset.FieldByName(titleField).SetString(title);
    dataset.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
    dataset.FieldByName(QStringLiteral("Type")).SetInteger(type);
    if (deleted)
        deleted->SetBoolean(false);
    if (origin)
        origin->SetFloat(originKey == -1 ? c : originKey);
    dataset.Post();

    NodeRec rec;
    rec.Pt = c;
    rec.Fpt = parentKey;
    rec.OriginPt = originKey;
    rec.Jj = true;
    rec.Type = type;
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree);
    item->setText(0, title);
    SetNodeRec(item, rec);
    if (const std::optional<int> image = NodeImageIndex(rec))
        SetNodeImage(item, *image, options.images);
    tree->setCurrentItem(item);
    dataset.SetFiltered(wasFiltered);
    if (newKey)
        *newKey = c;
    return item;
}
