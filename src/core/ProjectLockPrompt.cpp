/*
 * Turns the result of taking a project's lock into questions and warnings for the user. Take calls
 * Acquire once, then loops while the lock is busy: Yes opens read-only, and any other answer
 * except Ignore cancels the opening. Ignore is offered only for a holder on another computer, and
 * must be confirmed again before TakeOver is tried. A folder that cannot be written, or a full
 * disk, is reported after the loop, and the project then opens read-only.
 */
#include "core/ProjectLockPrompt.h"

#include "core/MessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

QString ProjectLockPrompt::HolderText(const ProjectLock::Holder& holder)
{
    QString text = QStringLiteral("%1（计算机 %2，进程 %3")
                       .arg(holder.user, holder.host, QString::number(holder.pid));
    if (holder.since.isValid()) {
        const qint64 minutes =
            std::max<qint64>(0, holder.since.secsTo(QDateTime::currentDateTimeUtc()) / 60);
        // Under 60 minutes the age is given in minutes, under 2880 minutes (48 hours) in hours,
        // and beyond that in days: 150 minutes gives "2 小时", 3000 gives "2 天". A start time ahead
        // of the clock is clamped to 0 minutes.
        const QString age = minutes < 60     ? QStringLiteral("%1 分钟").arg(minutes)
                            : minutes < 2880 ? QStringLiteral("%1 小时").arg(minutes / 60)
                                             : QStringLiteral("%1 天").arg(minutes / 1440);
        text +=
            QStringLiteral("，自 %1 起，已 %2")
                .arg(holder.since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), age);
    }
    return text + QStringLiteral("）");
}

bool ProjectLockPrompt::Take(ProjectLock& lock, const QString& target, bool& readOnly)
{
    ProjectLock::Holder holder;
    ProjectLock::Result result = lock.Acquire(target, holder);
    while (result == ProjectLock::Result::Busy) {
        QString text =
            QStringLiteral("工程文件\"%1\"正被%2打开。\r\n").arg(target, HolderText(holder));
        MessageButtons buttons = MessageButton::Yes | MessageButton::No;
        // Only a holder on another computer gets the Ignore button.
        if (holder.elsewhere) {
            // Nothing here can tell whether a program of another computer still runs.
            text += QStringLiteral("无法判断那台计算机上的程序是否还在运行。\r\n"
                                   "是：以只读方式打开（只能另存为其他文件）；否：不打开；\r\n"
                                   "忽略：接管这个工程（只在确认那台计算机上的程序已经退出时"
                                   "使用）。");
            buttons |= MessageButton::Ignore;
        } else {
            text += QStringLiteral("是否以只读方式打开？（只读打开的工程只能另存为其他文件）");
        }
        const MessageResult answer =
            ShowMessageBox(QStringLiteral("确认"), text, MessageKind::Confirmation, buttons);
        // Leaving the loop with Busy makes readOnly true below, while the project still opens.
        if (answer == MessageResult::Yes)
            break;
        // No, or a closed box, cancels the opening; Ignore goes on only when the second,
        // data-destroying warning is answered Yes.
        if (answer != MessageResult::Ignore ||
            ShowMessageBox(QStringLiteral("警告"),
                           QStringLiteral("确定接管工程\"%1\"？\r\n如果%2上的程序仍在使用这个"
                                          "工程，两边的保存会互相覆盖，资料将会丢失。")
                               .arg(target, HolderText(holder)),
                           MessageKind::Warning, MessageButton::Yes | MessageButton::No, {},
                           MessageUse::DestroysData) != MessageResult::Yes)
            return false;
        // TakeOver replaces only the lock as it was read. If another lock took its place, it
        // returns Busy with the new holder, and the loop asks again about that holder.
        result = lock.TakeOver(target, holder);
    }
    if (result == ProjectLock::Result::FolderReadOnly)
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("工程文件所在的文件夹\"%1\"不能写入，工程以只读方式打开"
                                      "（只能另存为其他文件）。")
                           .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())),
                       MessageKind::Warning, MessageButton::OK);
    if (result == ProjectLock::Result::FolderFull)
        ShowMessageBox(QStringLiteral("警告"),
                       QStringLiteral("工程文件所在的文件夹\"%1\"磁盘空间不足，无法记下谁在使用这个"
                                      "工程，工程以只读方式打开（只能另存为其他文件）。\r\n请腾出"
                                      "空间后重新打开工程。")
                           .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())),
                       MessageKind::Warning, MessageButton::OK);
    // Busy, FolderReadOnly and FolderFull all open the project read-only; false is returned only
    // when the user cancels.
    readOnly = result != ProjectLock::Result::Taken;
    return true;
}
