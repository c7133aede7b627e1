#pragma once

#include "core/NodeRec.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class Table;

// Item data roles of node-tree items (column 0).
constexpr int NodeRecRole = Qt::UserRole + 1;
constexpr int NodeImageRole = Qt::UserRole + 2;

// What the node-tree functions take from their surroundings.
struct NodeTreeOptions
{
    // The program's "show deleted worksheets" view setting, for deleted mode 0.
    bool showDeletedDocs = false;
    // The main window's alphabetical-sort button is down.
    bool alphaSort = false;
    // The tree window's image list, by image index.
    QList<QIcon> images;
    // Told when a build ends in the single node "数据不完整".
    std::function<void()> onIncomplete;
};

NodeRec GetNodeRec(const QTreeWidgetItem* item);
void SetNodeRec(QTreeWidgetItem* item, const NodeRec& rec);
// The image of a node by its kind and flags; none for kinds without an image of their own.
std::optional<int> NodeImageIndex(const NodeRec& rec);
// Sets the image index (ImageIndex and SelectedIndex alike) and its icon from images.
void SetNodeImage(QTreeWidgetItem* item, int index, const QList<QIcon>& images);

// Sorts every level of the tree by node text in Chinese order (pinyin), keeping the current
// node and the expanded nodes. A level already in order is left untouched.
void SortTreeByName(QTreeWidget* tree);

// Clears the tree and fills it with every record of dataset (key order, as filtered): top
// records have Fpt 0, children follow their parent in key order. Deleted mode 0 follows
// options.showDeletedDocs, 1 shows deleted records, any other value hides them.
void BuildDbTree(QTreeWidget* tree, Table& dataset, const QString& titleField, int deletedMode,
                 const NodeTreeOptions& options = {});
// Adds the records below parentKey under parent, to any depth; leaves dataset filtered.
void LoadSubTree(QTreeWidget* tree, QTreeWidgetItem* parent, Table& dataset, double parentKey,
                 const QList<QIcon>& images = {});
// The first node in the tree's item order (any level, shown or not) keyed pt; null when the
// tree holds none. Trees are built anew under their users: whoever needs a node later keeps
// its key and finds it again with this.
QTreeWidgetItem* FindNode(QTreeWidget* tree, double pt);
// Opens dataset when closed and stands on the record of the tree's selected node.
bool LocateSelectedRecord(QTreeWidget* tree, Table& dataset);
// Opens dataset when closed, switches its filter off and stands on the record keyed key;
// false when there is none.
bool LocateRecord(Table& dataset, double key);
// Whether a record with this key exists; the cursor stays where it was.
bool KeyInUse(Table& dataset, double key);
// A pseudo-random integer from 6553 to 32767.
int RandomKeyPart();
// k rounded to 14 significant digits and at most 13 decimals.
double Fix14(double k);
// A free key after the record ref of the unfiltered dataset and before the next key of the
// table; none when ref has no record. The cursor moves.
std::optional<double> NewKeyAfter(Table& dataset, double ref);
// Appends a record keyed after the selected node's record (a child: after the record of its
// last child, LastChildKeys) and before the next key of the table, as its child or next
// sibling, adds and selects its node, last among its siblings, and returns it; the new key
// goes to newKey. originKey -1 stores the new key as the record's OriginPt. Null when the
// selected node has no record.
QTreeWidgetItem* InsertTreeRecord(QTreeWidget* tree, Table& dataset, bool asChild,
                                  const QString& titleField, const QString& title, double* newKey,
                                  qint16 type, double originKey,
                                  const NodeTreeOptions& options = {});
