/*
 * Edits name=value reference lines in a two-column table, splitting each incoming line at its
 * first "=". Toolbar buttons and the popup menu call the same insert, append, delete and clear
 * slots. On OK, done() checks that the non-empty names are unique ignoring case and pass
 * FrequentPhrases::Storable, and it keeps the dialog open on the first failure. The static
 * mnuCellRefFieldsClick runs the dialog, and only on acceptance replaces the caller's list with
 * Lines() and stores the save-on-exit switch.
 */
#include "worksheet/TformCellRefFields.h"

#include "core/DialogButtons.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "worksheet/FrequentPhrases.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TformCellRefFields::TformCellRefFields(const QStringList& lines, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCellRefFields"));
    setWindowTitle(QStringLiteral("工作表参照内容"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tlb1"));
    // Each button shows its hint as both text and tooltip, and is wired to the given member slot,
    // so the toolbar and pm1 share one set of handlers.
    auto button = [this, bar](const char* name, const QString& hint,
                              void (TformCellRefFields::*fn)()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(hint);
        b->setToolTip(hint);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, fn);
        return b;
    };
    btnInsertRow =
        button("btnInsertRow", QStringLiteral("插入行"), &TformCellRefFields::mnuInsertRowClick);
    btnAppendRow =
        button("btnAppendRow", QStringLiteral("追加行"), &TformCellRefFields::mnuAppendRowClick);
    btnDeleteRow =
        button("btnDeleteRow", QStringLiteral("删除行"), &TformCellRefFields::mnuDeleteRowClick);
    bar->addSeparator();
    btnClearRow =
        button("btnClearRow", QStringLiteral("清除全部"), &TformCellRefFields::mnuClearAllClick);
    layout->addWidget(bar);

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    // The accelerator letters after "&" apply to the menu entries only; the toolbar buttons have
    // none.
    pm1->addAction(QStringLiteral("插入行(&I)"), this, &TformCellRefFields::mnuInsertRowClick);
    pm1->addAction(QStringLiteral("追加行(&A)"), this, &TformCellRefFields::mnuAppendRowClick);
    pm1->addAction(QStringLiteral("删除行(&D)"), this, &TformCellRefFields::mnuDeleteRowClick);
    pm1->addAction(QStringLiteral("清除全部(&C)"), this, &TformCellRefFields::mnuClearAllClick);

    vleCellRefFields = new QTableWidget(this);
    vleCellRefFields->setObjectName(QStringLiteral("vleCellRefFields"));
    vleCellRefFields->setColumnCount(2);
    vleCellRefFields->setHorizontalHeaderLabels(
        {QStringLiteral("参照名称"), QStringLiteral("参照值")});
    vleCellRefFields->setColumnWidth(0, 114);
    vleCellRefFields->setColumnWidth(1, 129);
    vleCellRefFields->verticalHeader()->setVisible(false);
    layout->addWidget(vleCellRefFields);
    for (const QString& line : lines) {
        const int row = vleCellRefFields->rowCount();
        vleCellRefFields->insertRow(row);
        // Only the first "=" separates name from value: "a=b=c" gives name "a" and value "b=c". A
        // line without "=" becomes a name with an empty value.
        vleCellRefFields->setItem(row, 0,
                                  new QTableWidgetItem(line.section(QLatin1Char('='), 0, 0)));
        vleCellRefFields->setItem(row, 1, new QTableWidgetItem(line.section(QLatin1Char('='), 1)));
    }
    // Selecting the first cell gives insert and delete a current row to act on from the start.
    if (vleCellRefFields->rowCount() > 0)
        vleCellRefFields->setCurrentCell(0, 0);

    chkSaveWhenExit = new QCheckBox(QStringLiteral("关闭程序时保存以备下次使用"), this);
    chkSaveWhenExit->setObjectName(QStringLiteral("chkSaveWhenExit"));
    chkSaveWhenExit->setChecked(Settings().read(SettingKeys::SaveCellRefFields));
    layout->addWidget(chkSaveWhenExit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    DialogButtons::addOkCancel(this, buttons);
    layout->addLayout(buttons);
    resize(300, 360);
}

// Rows added by insert or append have no items until typed into, so a missing item reads as an
// empty name.
QString TformCellRefFields::name(int row) const
{
    const QTableWidgetItem* item = vleCellRefFields->item(row, 0);
    return item ? item->text() : QString();
}

QStringList TformCellRefFields::Lines() const
{
    QStringList lines;
    for (int r = 0; r < vleCellRefFields->rowCount(); ++r) {
        const QTableWidgetItem* value = vleCellRefFields->item(r, 1);
        // Every row is written out, so an untouched new row becomes "=" and a row with only a
        // value becomes "=value".
        lines << name(r) + QLatin1Char('=') + (value ? value->text() : QString());
    }
    return lines;
}

bool TformCellRefFields::HasRows() const
{
    return vleCellRefFields->rowCount() > 0;
}

void TformCellRefFields::mnuInsertRowClick()
{
    // With no current row (-1) the new row goes to the top. Otherwise it is inserted above the
    // current row.
    const int row = std::max(vleCellRefFields->currentRow(), 0);
    vleCellRefFields->insertRow(row);
    vleCellRefFields->setCurrentCell(row, 0);
}

void TformCellRefFields::mnuAppendRowClick()
{
    const int row = vleCellRefFields->rowCount();
    vleCellRefFields->insertRow(row);
    vleCellRefFields->setCurrentCell(row, 0);
}

void TformCellRefFields::mnuDeleteRowClick()
{
    const int row = vleCellRefFields->currentRow();
    // Nothing happens with an empty table or when no row is current.
    if (!HasRows() || row < 0)
        return;
    if (ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("确实删除参照\"%1\"？").arg(name(row)), MessageKind::Warning,
                       MessageButton::Yes | MessageButton::Cancel) == MessageResult::Yes)
        vleCellRefFields->removeRow(row);
}

void TformCellRefFields::mnuClearAllClick()
{
    if (!HasRows())
        return;
    if (ShowMessageBox(QStringLiteral("警告"), QStringLiteral("确实清除全部内容？"),
                       MessageKind::Warning,
                       MessageButton::Yes | MessageButton::Cancel) == MessageResult::Yes)
        vleCellRefFields->setRowCount(0);
}

void TformCellRefFields::done(int result)
{
    // Only an OK result is checked; any other result closes without looking at the rows.
    if (result == QDialog::Accepted) {
        QStringList seen;
        for (int r = 0; r < vleCellRefFields->rowCount(); ++r) {
            const QString n = name(r);
            // Rows with empty names are skipped, so several of them can pass and still appear in
            // Lines().
            if (n.isEmpty())
                continue;
            QString problem;
            // Matching ignores case: "Abc" after "abc" is reported as a duplicate at the later
            // row.
            if (seen.contains(n, Qt::CaseInsensitive))
                problem = QStringLiteral("参照名称“%1”重复。").arg(n);
            else if (!FrequentPhrases::Storable(n))
                problem = QStringLiteral("参照名称“%1”含有“=”、换行符或以“[”、“;”开头，无法保存。")
                              .arg(n);
            if (!problem.isEmpty()) {
                ShowMessageBox(QStringLiteral("错误"), problem, MessageKind::Error,
                               MessageButton::OK);
                vleCellRefFields->setCurrentCell(r, 0);
                // Returning before QDialog::done keeps the dialog open, with the offending row
                // made current.
                return;
            }
            seen << n;
        }
    }
    QDialog::done(result);
}

void TformCellRefFields::mnuCellRefFieldsClick(QWidget* parent, QStringList& list)
{
    TformCellRefFields dialog(list, parent);
    // On anything but acceptance, both the list and the stored switch stay unchanged.
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    list = dialog.Lines();
    // The switch is written only together with the new list, after OK.
    Settings().write(SettingKeys::SaveCellRefFields, dialog.chkSaveWhenExit->isChecked());
}
