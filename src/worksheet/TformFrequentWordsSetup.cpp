/*
 * Edits the frequent phrases in a one-column table loaded from FrequentPhrases::Read. btnAddClick
 * appends an empty row, and btnRemoveClick deletes the current row after a confirmation; both keep
 * at least one row in the grid. mnuFrequentWodsSetupClick is the entry point. It runs the dialog
 * through Prompt and, on OK, hands Rows to FrequentPhrases::Write. It then reports either a save
 * that failed outright or the single phrases Write refused.
 */
#include "worksheet/TformFrequentWordsSetup.h"

#include "core/DialogButtons.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "worksheet/FrequentPhrases.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TformFrequentWordsSetup::TformFrequentWordsSetup(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formFrequentWordsSetup"));
    setWindowTitle(QStringLiteral("常用词语设置"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    btnAdd = new QToolButton(bar);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setText(QStringLiteral("增加"));
    btnRemove = new QToolButton(bar);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemove->setText(QStringLiteral("删除"));
    bar->addWidget(btnAdd);
    bar->addWidget(btnRemove);
    layout->addWidget(bar);
    strgridWords = new QTableWidget(this);
    strgridWords->setObjectName(QStringLiteral("strgridWords"));
    strgridWords->setColumnCount(1);
    strgridWords->horizontalHeader()->setVisible(false);
    strgridWords->horizontalHeader()->setStretchLastSection(true);
    strgridWords->verticalHeader()->setVisible(false);
    strgridWords->verticalHeader()->setDefaultSectionSize(18);
    // With every edit trigger on, typing into or clicking a cell starts editing at once.
    strgridWords->setEditTriggers(QAbstractItemView::AllEditTriggers);
    layout->addWidget(strgridWords);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    DialogButtons::addOkCancel(this, buttons);
    layout->addLayout(buttons);
    resize(360, 420);

    QStringList phrases = FrequentPhrases::Read();
    if (phrases.isEmpty())
        phrases << QString();
    strgridWords->setRowCount(int(phrases.size()));
    // Rows keep the order Read returned.
    for (int r = 0; r < phrases.size(); ++r)
        strgridWords->setItem(r, 0, new QTableWidgetItem(phrases[r]));
    strgridWords->setCurrentCell(0, 0);
    connect(btnAdd, &QToolButton::clicked, this, &TformFrequentWordsSetup::btnAddClick);
    connect(btnRemove, &QToolButton::clicked, this, &TformFrequentWordsSetup::btnRemoveClick);
}

QStringList TformFrequentWordsSetup::Rows() const
{
    QStringList rows;
    for (int r = 0; r < strgridWords->rowCount(); ++r) {
        const QTableWidgetItem* item = strgridWords->item(r, 0);
        // Every row is returned, blank ones included; a cell without an item reads as empty text.
        rows << (item ? item->text() : QString());
    }
    return rows;
}

void TformFrequentWordsSetup::btnAddClick()
{
    const int row = strgridWords->rowCount();
    strgridWords->insertRow(row);
    // Each new row gets an item, so Rows and the removal prompt read text from it.
    strgridWords->setItem(row, 0, new QTableWidgetItem);
    strgridWords->setCurrentCell(row, 0);
}

void TformFrequentWordsSetup::btnRemoveClick()
{
    const int row = strgridWords->currentRow();
    // currentRow is -1 when no cell is current.
    if (row < 0 || strgridWords->rowCount() == 0)
        return;
    const QTableWidgetItem* item = strgridWords->item(row, 0);
    const QString phrase = item ? item->text() : QString();
    // The phrase is lost: asked even while information boxes are off.
    if (ShowMessageBox(QStringLiteral("确认删除"),
                       QStringLiteral("确实删除常用词语\"%1\"?").arg(phrase),
                       MessageKind::Confirmation, MessageButton::Yes | MessageButton::No, {},
                       MessageUse::DestroysData) != MessageResult::Yes)
        return;
    strgridWords->removeRow(row);
    // The grid keeps one row.
    if (strgridWords->rowCount() == 0)
        btnAddClick();
    // The current cell moves to the row that took the removed one's place, or to the new last row:
    // removing row 4 of five leaves four rows, and min(4, 3) selects row 3.
    strgridWords->setCurrentCell(std::min(row, strgridWords->rowCount() - 1), 0);
    strgridWords->setFocus();
}

void TformFrequentWordsSetup::mnuFrequentWodsSetupClick(QWidget* parent)
{
    TformFrequentWordsSetup dialog(parent);
    // Only an accepted dialog is saved; Cancel discards every edit.
    if (Prompt::current().exec(dialog) != QDialog::Accepted)
        return;
    QStringList refused;
    // A false result means the phrases could not be saved at all; otherwise refused lists the
    // phrases Write turned down one by one, reported below.
    if (!FrequentPhrases::Write(dialog.Rows(), &refused)) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("常用词语无法保存到设置文件。"),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    if (!refused.isEmpty())
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("以下常用词语含有“=”、换行符或以“[”、“;”开头，"
                                      "无法保存：\n%1")
                           .arg(refused.join(QLatin1Char('\n'))),
                       MessageKind::Error, MessageButton::OK);
}
