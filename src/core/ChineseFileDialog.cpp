#include "core/ChineseFileDialog.h"

#include "core/FileListModel.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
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
    // The date column holds a whole date and time, the longest of their form.
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const int margin =
            2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
        const int wanted =
            details->fontMetrics().horizontalAdvance(QStringLiteral("8888/88/88 88:88")) + margin +
            8;
        if (details->header()->count() > 3)
            details->header()->resizeSection(3,
                                             std::max(details->header()->sectionSize(3), wanted));
    }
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
