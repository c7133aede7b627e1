/*
 * Lists the projects recorded under a registry key as still open when the program last ended, and
 * lets the user either restore one from its working copy or remove entries. Each entry is a subkey
 * whose name is kept in the hidden third column. Its ProjectName or FileName gives the shown name,
 * Time the opening time, and TempFileName the working copy. Restoring copies the working copy over
 * the recorded project file through restoreFile, then deletes the copy and the entry, closes the
 * dialog and passes the path to openProject. Removing deletes the working copies and subkeys of
 * the selected rows.
 */
#include "core/TformRecoveryProject.h"

#include "core/CenterController.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "core/TformMain.h"
#include "core/Utility.h"
#include "platform/settings/RegistryStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString openingKey = QStringLiteral("\\SOFTWARE\\DAIHENG\\KESTRIN\\OPENDINGPROJECT");

QString entryKey(const QString& name)
{
    // Path of one entry's subkey: the entry name appended after a backslash.
    return openingKey + QLatin1Char('\\') + name;
}

QString timeText(std::optional<double> days)
{
    if (!days)
        return QStringLiteral("N/A");
    // Time is a count of days from midnight on 1899-12-30, with the fraction as time of day; for
    // example 1.5 gives 1899-12-31 12:00:00. A missing value, or a result QDateTime cannot hold,
    // shows N/A.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime time = epoch.addMSecs(qint64(*days * 86400000.0));
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QStringLiteral("N/A");
}

// Copies the working copy over target through a temporary file beside it.
bool restoreFile(const QString& source, const QString& target)
{
    // The temporary file sits in the target's folder so the final rename stays on one file system
    // and replaces the target in a single step.
    QTemporaryFile temp(QFileInfo(target).absolutePath() + QStringLiteral("/.tolvane-XXXXXX.tmp"));
    // Kept after close, because only its unique name is wanted here.
    temp.setAutoRemove(false);
    if (!temp.open())
        return false;
    const QString tempName = temp.fileName();
    temp.close();
    // QFile::copy will not overwrite an existing file, so the empty file is removed and only its
    // unique name is reused for the copy.
    QFile::remove(tempName);
    bool ok = QFile::copy(source, tempName);
    if (ok) {
        // The copy is flushed to disk before the rename, so the target is not replaced by a file
        // whose data is still only cached.
        const int fd = ::open(QFile::encodeName(tempName).constData(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    // std::rename replaces an existing target; on any failure the temporary file is deleted and
    // the target keeps its old content.
    ok = ok && std::rename(QFile::encodeName(tempName).constData(),
                           QFile::encodeName(target).constData()) == 0;
    if (!ok)
        QFile::remove(tempName);
    return ok;
}

} // namespace

TformRecoveryProject::TformRecoveryProject(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formRecoveryProject"));
    setWindowTitle(QStringLiteral("待恢复的工程"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    grpPrjectList =
        new QGroupBox(QStringLiteral("因为没有正常退出程序，下列的工程可能没有完整保存"), this);
    auto* groupLayout = new QVBoxLayout(grpPrjectList);
    // Column 2 is hidden and holds each row's subkey name, which removal and restore use to find
    // the entry.
    strgridProjects = new QTableWidget(0, 3, grpPrjectList);
    strgridProjects->setHorizontalHeaderLabels(
        {QStringLiteral("工程名称"), QStringLiteral("创建（打开）时间"), QString()});
    strgridProjects->verticalHeader()->hide();
    strgridProjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected for removal, but restore accepts exactly one.
    strgridProjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    strgridProjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strgridProjects->setColumnWidth(0, 280);
    strgridProjects->setColumnWidth(1, 125);
    strgridProjects->setColumnHidden(2, true);
    groupLayout->addWidget(strgridProjects);
    layout->addWidget(grpPrjectList);
    auto* buttons = new QHBoxLayout;
    btnRemoveFromList = new QPushButton(QStringLiteral("删除(&D)"), this);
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
    RegistryStore registry;
    // Without the key there are no entries: the grid stays empty and Delete stays disabled.
    if (!registry.openKey(openingKey, false))
        return;
    const QStringList keys = registry.getKeyNames();
    for (const QString& key : keys) {
        RegistryStore entry;
        // Entries whose subkey cannot be opened are left out of the list.
        if (!entry.openKey(entryKey(key), false))
            continue;
        QString name = entry.readString(QStringLiteral("ProjectName")).value_or(QString());
        // Falls back to the file name when no project name was stored; both can be empty, which
        // gives a blank name cell.
        if (name.isEmpty())
            name = entry.readString(QStringLiteral("FileName")).value_or(QString());
        const int row = strgridProjects->rowCount();
        strgridProjects->insertRow(row);
        strgridProjects->setItem(row, 0, new QTableWidgetItem(name));
        strgridProjects->setItem(
            row, 1, new QTableWidgetItem(timeText(entry.readFloat(QStringLiteral("Time")))));
        strgridProjects->setItem(row, 2, new QTableWidgetItem(key));
    }
    // The first row is preselected so OK can restore it without a click.
    if (strgridProjects->rowCount() > 0) {
        strgridProjects->selectRow(0);
        btnRemoveFromList->setEnabled(true);
    }
}

QList<int> TformRecoveryProject::selectedRows() const
{
    QList<int> rows;
    // selectedRows lists fully selected rows in the order they were selected; sorting puts them in
    // grid order.
    for (const QModelIndex& index : strgridProjects->selectionModel()->selectedRows())
        rows << index.row();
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
    // Only Yes continues; the selected project names appear in the message's detail.
    if (ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("确定将所选择的工程从列表中删除？") +
                           QStringLiteral("\r\n删除后，这些没有正确保存的工程将不能恢复。"),
                       MessageKind::Warning, MessageButton::Yes | MessageButton::No, detail,
                       MessageUse::DestroysData) != MessageResult::Yes)
        return;
    RegistryStore registry;
    if (!registry.openKey(openingKey, false))
        return;
    int failed = 0;
    // From the last, so the rows still to do keep their numbers.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        // The entry's working copy is removed first, then its subkey. The row leaves the grid only
        // when the subkey was deleted; otherwise the failure is counted.
        const QString key = strgridProjects->item(*it, 2)->text();
        RegistryStore entry;
        if (entry.openKey(entryKey(key), false)) {
            const QString copy =
                entry.readString(QStringLiteral("TempFileName")).value_or(QString());
            if (!copy.isEmpty())
                QFile::remove(copy);
        }
        if (registry.deleteKey(entryKey(key)))
            strgridProjects->removeRow(*it);
        else
            ++failed;
    }
    // One message covers all rows: any failure shows the administrator hint, otherwise the success
    // text.
    ShowMessageBox(QString(),
                   failed > 0 ? QStringLiteral("删除失败，请以管理员身份运行程序。")
                              : QStringLiteral("已成功将选择的工程从待恢复工程列表中删除。"),
                   MessageKind::Information, MessageButton::OK);
    if (strgridProjects->rowCount() == 0) {
        btnRemoveFromList->setEnabled(false);
        strgridProjects->clearSelection();
    }
}

void TformRecoveryProject::OKBtnClick()
{
    const QList<int> rows = selectedRows();
    // More than one selected row is refused with a message, and no selection does nothing.
    if (rows.size() > 1) {
        ShowMessageBox(QString(), QStringLiteral("一次只能恢复一个工程。"), MessageKind::Warning,
                       MessageButton::OK);
        return;
    }
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    const QString key = strgridProjects->item(row, 2)->text();
    const QString name = strgridProjects->item(row, 0)->text();
    RegistryStore entry;
    if (!entry.openKey(entryKey(key), false))
        return;
    // Restored only to the project file the entry recorded, never to a path made from the
    // project's name.
    QString target = entry.readString(QStringLiteral("FileName")).value_or(QString());
    // An empty, relative or missing recorded path makes the user choose where to save, with
    // overwrite confirmation; cancelling ends the restore.
    if (target.isEmpty() || QFileInfo(target).isRelative() || !QFileInfo(target).isFile()) {
        FileRequest request;
        request.parent = this;
        request.filter = QStringLiteral("资料管理工程文件(*.kpj)|*.kpj|所有文件(*.*)|*.*");
        request.defaultSuffix = QStringLiteral("kpj");
        request.overwritePrompt = true;
        target = Prompt::current().saveFileName(request);
        if (target.isEmpty())
            return;
    }
    // Made absolute before comparing with the paths of open projects.
    target = QFileInfo(target).absoluteFilePath();
    // A project that is currently open is not overwritten underneath it; the user is told to close
    // it first.
    if (formMain && formMain->controller && formMain->controller->IndexOfProject(target) >= 0) {
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("工程\"%1\"已经打开，请先关闭它再恢复。").arg(target),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    // Only an existing target needs confirmation, and only Yes continues.
    if (QFileInfo::exists(target) &&
        ShowMessageBox(QStringLiteral("确认"),
                       QStringLiteral("确定需要恢复工程\"%1\"?\r\n现有的工程文件\"%2\"将被覆盖。")
                           .arg(name, target),
                       MessageKind::Confirmation, MessageButton::Yes | MessageButton::No, {},
                       MessageUse::DestroysData) != MessageResult::Yes)
        return;
    const QString copy = entry.readString(QStringLiteral("TempFileName")).value_or(QString());
    // Without the working copy there is nothing to restore; the detail shows the recorded copy
    // name, which may be empty.
    if (copy.isEmpty() || !QFileInfo(copy).isFile()) {
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("备份文件已经不存在，恢复工程\"%1\"没有成功。").arg(name),
                       MessageKind::Warning, MessageButton::OK,
                       QStringLiteral("备份文件名：") + copy);
        return;
    }
    if (QFileInfo::exists(target))
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    if (!restoreFile(copy, target)) {
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("恢复工程\"%1\"没有成功。").arg(name),
                       MessageKind::Warning, MessageButton::OK,
                       QStringLiteral("错误原因：") + GetLastErrorText());
        return;
    }
    // The working copy, the entry and its row are removed only after a successful restore, so a
    // failure leaves all of them in place for another try.
    QFile::remove(copy);
    RegistryStore().deleteKey(entryKey(key));
    strgridProjects->removeRow(row);
    // Closing may delete this window while the project opens (it runs dialogs and events):
    // nothing of it is used after close().
    const std::function<bool(const QString&)> open = openProject;
    close();
    if (open)
        open(target);
}

void TformRecoveryProject::CancelBtnClick()
{
    close();
}
