/*
 * Reformats the display text of a file system model's size, type and date columns and renames all
 * four headers. The identity proxy passes everything else through unchanged, including the name
 * column. data() reaches the source model through files(), maps the index back and reads the row's
 * QFileInfo.
 */
#include "core/FileListModel.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

#include <algorithm>

namespace {

enum Column { Name, Size, Type, Modified };

} // namespace

const QFileSystemModel* FileListModel::files() const
{
    return qobject_cast<const QFileSystemModel*>(sourceModel());
}

QString FileListModel::sizeText(qint64 bytes)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Negative sizes count as 0 and any partial kilobyte rounds up: 1 byte gives 1 KB, 1025 bytes
    // gives 2 KB and 0 gives 0 KB.
    return chinese.toString((std::max<qint64>(bytes, 0) + 1023) / 1024) + QStringLiteral(" KB");
}

QString FileListModel::typeText(const QString& suffix, bool folder)
{
    if (folder)
        return QStringLiteral("文件夹");
    // A file without an extension is typed plainly as 文件.
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    const QFileSystemModel* model = files();
    // Nothing is reformatted without a QFileSystemModel source, or for any role other than
    // display.
    if (!model || role != Qt::DisplayRole || index.column() == Name)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = model->fileInfo(source);
    const bool folder = model->isDir(source);
    switch (index.column()) {
    case Size:
        return folder ? QString() : sizeText(info.size());
    case Type:
        return typeText(info.suffix(), folder);
    case Modified:
        return QLocale(QLocale::Chinese, QLocale::China)
            .toString(info.lastModified(), QStringLiteral("yyyy/M/d H:mm"));
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QIdentityProxyModel::headerData(section, orientation, role);
    switch (section) {
    case Name:
        return QStringLiteral("名称");
    case Size:
        return QStringLiteral("大小");
    case Type:
        return QStringLiteral("类型");
    case Modified:
        return QStringLiteral("修改日期");
    default:
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
}
