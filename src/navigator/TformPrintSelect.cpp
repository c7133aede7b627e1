/*
 * Fills a tick-box tree with one project node and its descendants, and checks the copy count.
 * FillTree reads the whole table once, groups the records by their parent key Fpt, then builds
 * items recursively from the record whose Pt equals the key. TreeChecks, attached in the
 * constructor, handles the ticking, and CollectChecked reads the ticks back through it. btnOKClick
 * accepts only a copy count from 1 to maxCopies.
 */
#include "navigator/TformPrintSelect.h"

#include "core/DialogButtons.h"
#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "navigator/TreeChecks.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <optional>

namespace {

// One table row (node fields plus title), carried from the reading pass to the building pass.
struct Record
{
    NodeRec rec;
    QString title;
};

// Gives the index into images for each type; -1 leaves the item without an icon. For example, a
// Worksheet gets image 2.
int imageOf(qint16 type)
{
    switch (type) {
    case NodeType::Worksheet:
        return 2;
    case NodeType::Folder:
        return 0;
    case NodeType::TemplateNode:
        return 4;
    default:
        return -1;
    }
}

// Reads the row at the table's current cursor position.
Record readRecord(Table& table)
{
    Record r;
    r.rec.Pt = table.FieldByName(QStringLiteral("Pt")).AsFloat();
    r.rec.Fpt = table.FieldByName(QStringLiteral("Fpt")).AsFloat();
    r.rec.OriginPt = table.FieldByName(QStringLiteral("OriginPt")).AsFloat();
    r.rec.Jj = table.FieldByName(QStringLiteral("Jj")).AsBoolean();
    r.rec.Type = qint16(table.FieldByName(QStringLiteral("Type")).AsInteger());
    r.rec.Deleted = table.FieldByName(QStringLiteral("Deleted")).AsBoolean();
    r.title = table.FieldByName(QStringLiteral("Title")).AsString();
    return r;
}

} // namespace

TformPrintSelect::TformPrintSelect(const QList<QIcon>& images, QWidget* parent)
    : QDialog(parent), images(images)
{
    setObjectName(QStringLiteral("formPrintSelect"));
    setWindowTitle(QStringLiteral("选择打印"));
    resize(380, 460);
    auto* layout = new QVBoxLayout(this);
    tvProjectDocs = new QTreeWidget(this);
    tvProjectDocs->setObjectName(QStringLiteral("tvProjectDocs"));
    tvProjectDocs->setHeaderHidden(true);
    tvProjectDocs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(tvProjectDocs, 1);
    // TreeChecks owns the tick behaviour of this tree, and CollectChecked later reads the ticks
    // back through it.
    TreeChecks::Attach(tvProjectDocs);

    auto* options = new QHBoxLayout;
    chkExceptTemplate = new QCheckBox(QStringLiteral("不打印模板"), this);
    chkExceptTemplate->setObjectName(QStringLiteral("chkExceptTemplate"));
    // Templates are left out of printing by default.
    chkExceptTemplate->setChecked(true);
    options->addWidget(chkExceptTemplate);
    options->addStretch(1);
    auto* label = new QLabel(QStringLiteral("打印份数："), this);
    lbledtCount = new QLineEdit(QStringLiteral("1"), this);
    lbledtCount->setObjectName(QStringLiteral("lbledtCount"));
    lbledtCount->setFixedWidth(60);
    label->setBuddy(lbledtCount);
    options->addWidget(label);
    options->addWidget(lbledtCount);
    layout->addLayout(options);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // OK goes through btnOKClick so the copy count is checked before the dialog accepts.
    const DialogButtons::OkCancel okCancel =
        DialogButtons::addOkCancel(this, buttons, [this] { btnOKClick(); });
    btnOK = okCancel.ok;
    btnCancel = okCancel.cancel;
    layout->addLayout(buttons);
}

QTreeWidgetItem* TformPrintSelect::addNode(QTreeWidgetItem* parent, const NodeRec& rec,
                                           const QString& title)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvProjectDocs);
    item->setText(0, title);
    SetNodeRec(item, rec);
    if (const int image = imageOf(rec.Type); image >= 0)
        SetNodeImage(item, image, images);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

void TformPrintSelect::FillTree(Table& table, double key, bool withDeleted)
{
    // Clearing first means a second call replaces the tree instead of adding to it. The table's
    // filter is turned off so every record is read, and it stays off.
    tvProjectDocs->clear();
    if (!table.Active())
        table.Open();
    table.SetFiltered(false);
    std::map<double, std::vector<Record>> children;
    std::optional<Record> root;
    // A single pass over the table. Children keep their table order within each parent. The root
    // is taken even when it is deleted, while deleted children are dropped unless withDeleted is
    // set. If several rows share the key, the last one wins.
    for (table.First(); !table.Eof(); table.Next()) {
        Record r = readRecord(table);
        if (r.rec.Pt == key)
            root = r;
        else if (withDeleted || !r.rec.Deleted)
            children[r.rec.Fpt].push_back(std::move(r));
    }
    if (root) {
        // The lambda takes itself as a parameter because a lambda cannot name itself. Only Folder
        // and TemplateNode items recurse. Children of a skipped deleted record are never reached,
        // because that record's bucket is never looked up. For example, with key 1, rows (Pt 2,
        // Fpt 1, Folder) and (Pt 3, Fpt 2, Worksheet) give the tree 1 > 2 > 3.
        const auto addChildren = [&](auto& self, QTreeWidgetItem* parent,
                                     double parentKey) -> void {
            const auto found = children.find(parentKey);
            if (found == children.end())
                return;
            for (const Record& r : found->second) {
                QTreeWidgetItem* item = addNode(parent, r.rec, r.title);
                if (r.rec.Type == NodeType::Folder || r.rec.Type == NodeType::TemplateNode)
                    self(self, item, r.rec.Pt);
            }
        };
        QTreeWidgetItem* top = addNode(nullptr, root->rec, root->title);
        addChildren(addChildren, top, key);
        // Only the top item is expanded; deeper levels start collapsed.
        top->setExpanded(true);
    }
}

std::vector<NodeRec> TformPrintSelect::CollectChecked(bool allKinds) const
{
    return TreeChecks::CheckedRecords(tvProjectDocs, allKinds);
}

int TformPrintSelect::Copies() const
{
    // Non-numeric text gives 0. The value is checked only by btnOKClick, so it is reliable only
    // after OK accepted.
    return lbledtCount->text().trimmed().toInt();
}

bool TformPrintSelect::ExceptTemplates() const
{
    return chkExceptTemplate->isChecked();
}

void TformPrintSelect::btnOKClick()
{
    bool ok = false;
    const int copies = lbledtCount->text().trimmed().toInt(&ok);
    // " 5 " is trimmed and accepted. "1000" parses but exceeds the limit and gets the limit
    // message. "abc", "0" or "-2" get the "must be greater than 0" message. In every refused case
    // the focus goes back to the field.
    if (ok && copies > 0 && copies <= maxCopies) {
        accept();
        return;
    }
    ShowMessageBox(QStringLiteral("错误"),
                   ok && copies > maxCopies
                       ? QStringLiteral("打印份数不能超过%1份！").arg(maxCopies)
                       : QStringLiteral("打印份数必需是大于0的数字！"),
                   MessageKind::Error, MessageButton::OK);
    lbledtCount->setFocus();
}
