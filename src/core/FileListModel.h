#pragma once

#include <QIdentityProxyModel>

class QFileSystemModel;

// The file dialog's list as a Chinese desktop shows it: columns 名称, 大小, 类型, 修改日期;
// sizes in KB rounded up, type names from the extension ("KPJ 文件"), dates as 2026/12/13 9:05.
// Sits over the dialog's own file system model.
class FileListModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static QString sizeText(qint64 bytes);
    static QString typeText(const QString& suffix, bool folder);

private:
    const QFileSystemModel* files() const;
};
