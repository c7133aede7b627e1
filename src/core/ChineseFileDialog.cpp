#include "core/ChineseFileDialog.h"

#include "core/FileListModel.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QListView>
#include <QSplitter>
#include <QUrl>

#include <algorithm>

ChineseFileDialog::ChineseFileDialog(const FileRequest& request, FileMode mode, AcceptMode accept)
    : QFileDialog(request.parent, request.title, request.directory)
{
    setOption(DontUseNativeDialog);
    setProxyModel(new FileListModel(this));
    setFileMode(mode);
    setAcceptMode(accept);
    if (mode == Directory)
        setOption(ShowDirsOnly);
    else if (!request.filter.isEmpty())
        setNameFilter(request.nameFilters());
    if (!request.defaultSuffix.isEmpty())
        setDefaultSuffix(request.defaultSuffix);
    setOption(DontConfirmOverwrite, !request.overwritePrompt);
    if (!request.fileName.isEmpty())
        selectFile(request.fileName);
    setSidebarUrls({QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())});
    if (auto* sidebar = findChild<QListView*>(QStringLiteral("sidebar"))) {
        // The side bar names its places after their folders; it renames them when the
        // folder changes, so the name is given again then.
        connect(sidebar->model(), &QAbstractItemModel::dataChanged, this,
                &ChineseFileDialog::nameHomeFolder);
        nameHomeFolder();
        // Wide enough for its names.
        if (auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"))) {
            const int wanted = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 8;
            splitter->setSizes({wanted, std::max(wanted * 4, width() - wanted)});
        }
    }
}

void ChineseFileDialog::nameHomeFolder()
{
    auto* sidebar = findChild<QListView*>(QStringLiteral("sidebar"));
    if (!sidebar)
        return;
    QAbstractItemModel* places = sidebar->model();
    const QUrl home = QUrl::fromLocalFile(QDir::homePath());
    const QString name = QStringLiteral("主文件夹");
    for (int row = 0; row < places->rowCount(); ++row) {
        const QModelIndex index = places->index(row, 0);
        // The side bar keeps each place's address under the first user role.
        if (index.data(Qt::UserRole + 1).toUrl() == home && index.data().toString() != name)
            places->setData(index, name);
    }
}
