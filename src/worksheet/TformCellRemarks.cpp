/*
 * Shows the remarks of one template cell or the general remarks in one grid, depending on the tab,
 * and records edits until they are saved. Pending work is kept in the serial numbers marked for
 * deletion, the indexes of edited rows and the changed flag. btnSaveClick writes deletions, new
 * rows and edited rows to the library and then reloads. The loading flag stops change tracking
 * while the code itself fills the grid or resets the tab. After acceptance the caller reads
 * CurrentRemark and CurrentVerdict.
 */
#include "worksheet/TformCellRemarks.h"

#include "core/DialogButtons.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "worksheet/RemarkLibrary.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Holds the library serial number on each column-0 item. 0 (the value for a new row) means the row
// is not stored yet.
constexpr int snRole = Qt::UserRole + 1;

} // namespace

TformCellRemarks::TformCellRemarks(RemarkLibrary& library, double templateKey, int col, int row,
                                   QWidget* owner)
    : QDialog(owner), library(library), templateKey(templateKey), col(col), row(row)
{
    setWindowTitle(QStringLiteral("评语"));
    resize(560, 360);
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto toolButton = [this, tools](const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setToolTip(QString::fromUtf8(hint));
        tools->addWidget(b);
        return b;
    };
    btnInsert = toolButton("插入", "插入一条新评语");
    btnAppend = toolButton("添加", "在最后添加一条新评语");
    btnDelete = toolButton("删除", "删除当前选择的评语");
    tools->addStretch();
    layout->addLayout(tools);
    tbc1 = new QTabBar(this);
    tbc1->addTab(QStringLiteral("专用"));
    tbc1->addTab(QStringLiteral("通用"));
    layout->addWidget(tbc1);
    dbgrdRemarks = new QTableWidget(0, 2, this);
    dbgrdRemarks->setHorizontalHeaderLabels({QStringLiteral("评语内容"), QStringLiteral("结论")});
    dbgrdRemarks->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    {
        // The verdict column holds its box with the longest verdict whole, in any font.
        QComboBox sample;
        sample.addItems(RemarkLibrary::verdicts());
        dbgrdRemarks->setColumnWidth(1, std::max(60, sample.sizeHint().width()));
    }
    dbgrdRemarks->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdRemarks->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(dbgrdRemarks);
    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("保存改动(&S)"), this);
    btnSave->setEnabled(false);
    buttons->addWidget(btnSave);
    buttons->addStretch();
    DialogButtons::addOkCancel(this, buttons);
    layout->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &TformCellRemarks::btnSaveClick);
    connect(btnInsert, &QPushButton::clicked, this, [this] {
        // With no current row the new row goes to the top; otherwise it goes above the current
        // row.
        addRow(std::max(0, dbgrdRemarks->currentRow()), {});
        markChanged();
    });
    connect(btnAppend, &QPushButton::clicked, this, [this] {
        addRow(dbgrdRemarks->rowCount(), {});
        markChanged();
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        if (ShowMessageBox(QStringLiteral("删除确认"), QStringLiteral("确实删除当前记录？"),
                           MessageKind::Confirmation,
                           MessageButton::OK | MessageButton::Cancel) != MessageResult::OK)
            return;
        // The confirmation is asked before checking the row, so answering OK with no row current
        // does nothing.
        const int current = dbgrdRemarks->currentRow();
        if (current < 0)
            return;
        const qint64 sn = dbgrdRemarks->item(current, 0)->data(snRole).toLongLong();
        // Only stored rows are queued for deletion; a row that was never saved just disappears
        // from the grid.
        if (sn > 0)
            deleted.insert(sn);
        dbgrdRemarks->removeRow(current);
        markChanged();
    });
    connect(dbgrdRemarks, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Item changes made while filling the grid are not edits and must not enable saving.
        if (loading)
            return;
        editedRows.insert(item->row());
        btnSave->setEnabled(true);
    });
    // A double-click accepts the dialog, choosing that row for CurrentRemark and CurrentVerdict.
    connect(dbgrdRemarks, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(tbc1, &QTabBar::currentChanged, this, &TformCellRemarks::tbc1Change);

    // Any stored value other than 1 is treated as 0 when load builds the order.
    sortChoice = Settings().ini().readInteger(QStringLiteral("SysProperty"),
                                              QStringLiteral("评语排序方式"), 0);
    // Setting loading makes the tab change below return early from tbc1Change. The dialog then
    // opens on the general tab when the cell has no specific remarks, and the single load() call
    // fills the grid.
    loading = true;
    if (library.SpecificRemarks(templateKey, col, row, RemarkLibrary::Order::LastUse).isEmpty())
        tbc1->setCurrentIndex(1);
    // shownTab always names the tab whose rows are in the grid; tbc1Change uses it to restore the
    // tab on Cancel.
    shownTab = tbc1->currentIndex();
    loading = false;
    load();
    // An empty list starts with a new row to type into.
    if (dbgrdRemarks->rowCount() == 0)
        addRow(0, {});
    dbgrdRemarks->setCurrentCell(0, 0);
}

bool TformCellRemarks::specificTab() const
{
    return shownTab == 0;
}

void TformCellRemarks::addRow(int at, const RemarkLibrary::Remark& remark)
{
    // The previous flag is restored rather than cleared, so rows added from load() stay quiet
    // until load() finishes.
    const bool wasLoading = std::exchange(loading, true);
    dbgrdRemarks->insertRow(at);
    auto* text = new QTableWidgetItem(remark.remarks);
    text->setData(snRole, remark.sn);
    dbgrdRemarks->setItem(at, 0, text);
    auto* verdict = new QComboBox(dbgrdRemarks);
    verdict->addItems(RemarkLibrary::verdicts());
    // A new row has no verdict until one is picked.
    verdict->setCurrentIndex(int(RemarkLibrary::verdicts().indexOf(remark.qualified)));
    dbgrdRemarks->setCellWidget(at, 1, verdict);
    // The text item is captured instead of the row index, so the edit is recorded at the item's
    // row at the time of the change, even after inserts or deletes above it.
    connect(verdict, &QComboBox::currentIndexChanged, this, [this, text] {
        editedRows.insert(text->row());
        btnSave->setEnabled(true);
    });
    loading = wasLoading;
}

void TformCellRemarks::markChanged()
{
    changed = true;
    btnSave->setEnabled(true);
}

void TformCellRemarks::load()
{
    // For example, sortChoice 1 gives Order(1); 0, 2 or -1 give Order(0).
    const auto order = RemarkLibrary::Order(sortChoice == 1 ? 1 : 0);
    const QList<RemarkLibrary::Remark> list =
        specificTab() ? library.SpecificRemarks(templateKey, col, row, order)
                      : library.GeneralRemarks(order);
    const bool wasLoading = std::exchange(loading, true);
    dbgrdRemarks->setRowCount(0);
    for (const RemarkLibrary::Remark& remark : list)
        addRow(dbgrdRemarks->rowCount(), remark);
    loading = wasLoading;
    // Reloading discards queued deletions and edited rows, because they refer to rows that are no
    // longer in the grid.
    deleted.clear();
    editedRows.clear();
}

void TformCellRemarks::tbc1Change(int index)
{
    if (loading)
        return;
    // Any pending change asks before the grid is replaced by the other tab's list.
    if (changed || !editedRows.isEmpty() || !deleted.isEmpty()) {
        const MessageResult answer =
            ShowMessageBox(QStringLiteral("确认"), QStringLiteral("是否保存所作的改动？"),
                           MessageKind::Confirmation,
                           MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        if (answer == MessageResult::Cancel) {
            // The grid keeps its rows and changes; the tab returns to it.
            loading = true;
            tbc1->setCurrentIndex(shownTab);
            loading = false;
            return;
        }
        // With No, nothing is written and load() below throws the changes away.
        if (answer == MessageResult::Yes)
            btnSaveClick();
    }
    shownTab = index;
    load();
}

void TformCellRemarks::btnSaveClick()
{
    // Deletions are written first, before new and edited rows are stored.
    for (const qint64 sn : std::as_const(deleted))
        library.DeleteRemark(sn);
    for (int r = 0; r < dbgrdRemarks->rowCount(); ++r) {
        const QTableWidgetItem* text = dbgrdRemarks->item(r, 0);
        const auto* verdict = qobject_cast<QComboBox*>(dbgrdRemarks->cellWidget(r, 1));
        const qint64 sn = text->data(snRole).toLongLong();
        const QString remark = text->text();
        // A row without a verdict box is stored with "/" as its verdict.
        const QString qualified = verdict ? verdict->currentText() : QStringLiteral("/");
        // New rows are added to the specific or the general list depending on the shown tab, and
        // rows left with empty text are not stored.
        if (sn == 0) {
            if (remark.isEmpty())
                continue;
            if (specificTab())
                library.AddSpecific(qualified, remark, templateKey, col, row);
            else
                library.AddGeneral(qualified, remark);
        } else if (editedRows.contains(r)) {
            library.UpdateRemark(sn, remark, qualified);
        }
    }
    const int current = dbgrdRemarks->currentRow();
    // Reloading gives newly added rows their serial numbers and clears the pending sets. The
    // previous row is selected again if it still exists.
    load();
    if (current >= 0 && current < dbgrdRemarks->rowCount())
        dbgrdRemarks->setCurrentCell(current, 0);
}

QString TformCellRemarks::CurrentRemark() const
{
    const int r = dbgrdRemarks->currentRow();
    // With no current row, or a row without a text item, the result is empty.
    return r >= 0 && dbgrdRemarks->item(r, 0) ? dbgrdRemarks->item(r, 0)->text() : QString();
}

QString TformCellRemarks::CurrentVerdict() const
{
    const int r = dbgrdRemarks->currentRow();
    const auto* verdict =
        r >= 0 ? qobject_cast<QComboBox*>(dbgrdRemarks->cellWidget(r, 1)) : nullptr;
    return verdict ? verdict->currentText() : QString();
}
