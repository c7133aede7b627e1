/*
 * Lists the recovery entries left by an earlier run in a table of three columns. The hidden third
 * column holds each entry's key, so every action reloads the entry by that key instead of keeping
 * it. Delete discards the selected entries and removes their work folders; Restore brings back
 * exactly one entry and hands the restored file to openProject; Cancel closes. A ModalGiveWay of
 * the StepAside kind is given dropSettledRows as its check. That check removes rows whose entries
 * are gone and finishes the dialog once none remain.
 */
#include "app/mainwindow/TformRecoveryProject.h"

#include "core/CenterController.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/ModalGiveWay.h"
#include "core/ProjectRecovery.h"
#include "core/Prompt.h"
#include "core/RecoveryEntry.h"
#include "core/Utility.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString timeText(std::optional<double> days)
{
    if (!days)
        return QStringLiteral("N/A");
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime time = epoch.addMSecs(qint64(*days * 86400000.0));
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QStringLiteral("N/A");
}

} // namespace

TformRecoveryProject::TformRecoveryProject(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formRecoveryProject"));
    setWindowTitle(QStringLiteral("待恢复的工程"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Over the main window, but never over a question the main window asks.
    new ModalGiveWay(this, ModalGiveWay::Way::StepAside, [this] { return dropSettledRows(); });
    auto* layout = new QVBoxLayout(this);
    grpPrjectList =
        new QGroupBox(QStringLiteral("因为没有正常退出程序，下列的工程可能没有完整保存"), this);
    auto* groupLayout = new QVBoxLayout(grpPrjectList);
    strgridProjects = new QTableWidget(0, 3, grpPrjectList);
    strgridProjects->setHorizontalHeaderLabels(
        {QStringLiteral("工程名称"), QStringLiteral("创建（打开）时间"), QString()});
    strgridProjects->verticalHeader()->hide();
    strgridProjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected for Delete; Restore refuses more than one.
    strgridProjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    strgridProjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strgridProjects->setColumnWidth(0, 280);
    strgridProjects->setColumnWidth(1, 125);
    strgridProjects->setColumnHidden(2, true);
    groupLayout->addWidget(strgridProjects);
    layout->addWidget(grpPrjectList);
    auto* buttons = new QHBoxLayout;
    btnRemoveFromList = new QPushButton(QStringLiteral("删除(&D)"), this);
    // Delete starts disabled, and fill enables it only when at least one row was added.
    btnRemoveFromList->setEnabled(false);
    OKBtn = new QPushButton(QStringLiteral("恢复(&O)"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addWidget(btnRemoveFromList);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(btnRemoveFromList, &QPushButton::clicked, this,
            &TformRecoveryProject::btnRemoveFromListClick);
    connect(OKBtn, &QPushButton::clicked, this, &TformRecoveryProject::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TformRecoveryProject::CancelBtnClick);
    fill();
}

void TformRecoveryProject::fill()
{
    for (const QString& key : RecoveryEntry::Keys()) {
        const std::optional<RecoveryEntry> entry = RecoveryEntry::Load(key);
        // An entry whose backup never came offers nothing; one whose backup went is listed,
        // and a restore says so.
        if (!entry || entry->Empty())
            continue;
        // The file the project is in now (a Save As moves it); a project never saved by name.
        const QString name = entry->fileName.isEmpty() ? entry->projectName : entry->fileName;
        const int row = strgridProjects->rowCount();
        strgridProjects->insertRow(row);
        strgridProjects->setItem(row, 0, new QTableWidgetItem(name));
        // When the working copy was last written: what a restore would bring back.
        strgridProjects->setItem(row, 1, new QTableWidgetItem(timeText(entry->CopyTime())));
        strgridProjects->setItem(row, 2, new QTableWidgetItem(key));
    }
    // The time column fits its text in any font.
    strgridProjects->resizeColumnToContents(1);
    strgridProjects->setColumnWidth(1, std::max(125, strgridProjects->columnWidth(1)));
    // The table is at least as wide as the two visible columns plus a vertical scroll bar and both
    // frame edges, so neither column is cut off. For example, 280 + 125 + a 17-pixel bar + 2 × 1
    // frame gives 424.
    strgridProjects->setMinimumWidth(strgridProjects->columnWidth(0) +
                                     strgridProjects->columnWidth(1) +
                                     strgridProjects->verticalScrollBar()->sizeHint().width() +
                                     2 * strgridProjects->frameWidth());
    if (strgridProjects->rowCount() > 0) {
        strgridProjects->selectRow(0);
        btnRemoveFromList->setEnabled(true);
    }
}

bool TformRecoveryProject::dropSettledRows()
{
    // Opening a project settles the backups left for its file.
    for (int row = strgridProjects->rowCount() - 1; row >= 0; --row) {
        const std::optional<RecoveryEntry> entry =
            RecoveryEntry::Load(strgridProjects->item(row, 2)->text());
        // An entry that no longer loads, or whose backup is gone, counts as settled.
        if (!entry || entry->Empty())
            strgridProjects->removeRow(row);
    }
    if (strgridProjects->rowCount() > 0)
        return true;
    // Done: the start tip waits for it to finish.
    done(QDialog::Rejected);
    return false;
}

QList<int> TformRecoveryProject::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : strgridProjects->selectionModel()->selectedRows())
        rows << index.row();
    // Sorted ascending, so the delete loop can walk the list backwards from the highest row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TformRecoveryProject::btnRemoveFromListClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QString detail = QStringLiteral("当前选中的工程包括：\r\n");
    for (int row : rows)
        detail += strgridProjects->item(row, 0)->text() + QStringLiteral("\r\n");
    if (ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("确定将所选择的工程从列表中删除？") +
                           QStringLiteral("\r\n删除后，这些没有正确保存的工程将不能恢复。"),
                       MessageKind::Warning, MessageButton::Yes | MessageButton::No, detail,
                       MessageUse::DestroysData) != MessageResult::Yes)
        return;
    // With no entries stored at all, nothing is discarded and no message follows.
    if (RecoveryEntry::Keys().isEmpty())
        return;
    int failed = 0;
    QStringList workDirs;
    // From the last, so the rows still to do keep their numbers.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const std::optional<RecoveryEntry> entry =
            RecoveryEntry::Load(strgridProjects->item(*it, 2)->text());
        // A row is removed only when its entry loaded and Discard succeeded; otherwise it stays
        // listed and counts as a failure.
        if (entry && entry->Discard()) {
            strgridProjects->removeRow(*it);
            workDirs << entry->workDir;
        } else {
            ++failed;
        }
    }
    // The work folders are removed in one call after the loop, and only those of discarded
    // entries.
    ProjectRecovery::RemoveSettledWorkFolders(workDirs);
    // One failure is enough for the failure message, even when other rows were removed.
    ShowMessageBox(QString(),
                   failed > 0 ? QStringLiteral("删除失败，请以管理员身份运行程序。")
                              : QStringLiteral("已成功将选择的工程从待恢复工程列表中删除。"),
                   MessageKind::Information, MessageButton::OK);
    // With the list empty, Delete is disabled; Restore stays enabled but finds no selection and
    // does nothing.
    if (strgridProjects->rowCount() == 0) {
        btnRemoveFromList->setEnabled(false);
        strgridProjects->clearSelection();
    }
}

void TformRecoveryProject::OKBtnClick()
{
    const QList<int> rows = selectedRows();
    if (rows.size() > 1) {
        ShowMessageBox(QString(), QStringLiteral("一次只能恢复一个工程。"), MessageKind::Warning,
                       MessageButton::OK);
        return;
    }
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    const std::optional<RecoveryEntry> entry =
        RecoveryEntry::Load(strgridProjects->item(row, 2)->text());
    if (!entry)
        return;
    // The callback tells Restore whether a file is already open as a project in the controller. An
    // empty target means nothing was restored, and the row stays.
    const QString target = entry->Restore(this, [](const QString& fileName) {
        const CenterController* controller = MainWindowHost::current().Controller();
        return controller && controller->IndexOfProject(fileName) >= 0;
    });
    if (target.isEmpty())
        return;
    // After a restore, the entry's work folder is removed and its row taken out before the project
    // opens.
    ProjectRecovery::RemoveSettledWorkFolders({entry->workDir});
    strgridProjects->removeRow(row);
    // Out of the way of the questions of opening; finished (and the start tip that waits
    // for it) only once the project is open.
    const std::function<bool(const QString&)> open = openProject;
    // Opening can run other dialogs and event loops while this window waits. So the callback is
    // copied into a local first, and the QPointer is checked before done, so neither step relies
    // on this window still existing.
    const QPointer<TformRecoveryProject> self(this);
    hide();
    if (open)
        open(target);
    // Finishes as Accepted whatever the open callback returned.
    if (self)
        done(QDialog::Accepted);
}

void TformRecoveryProject::CancelBtnClick()
{
    // Closing a QDialog rejects it, so Cancel finishes the dialog as Rejected.
    close();
}
