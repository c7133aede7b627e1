/*
 * Keeps the recent-project and recent-worksheet lists under two registry keys and builds the menus
 * from them. Projects are values of one key, each named by a time stamp with the file path as
 * data, so the order of the names is the order of age. Worksheets are subkeys with random
 * four-letter names, each holding time, project, docname and pt as strings. Adding first drops a
 * duplicate or, when the list is full, the oldest entry, then writes the new one. The menu loaders
 * pass each action's path or item index to the caller's callback.
 */
#include "core/RecentLists.h"

#include "core/MessageBox.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "platform/paths/PathUtil.h"
#include "platform/settings/RegistryStore.h"
#include <cmath>

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Text that is not a number becomes infinity, so such names sort after every stamp and the
// isfinite checks below pass over them.
double numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::infinity();
}

QString stampText(double stamp)
{
    // The 'g' format drops trailing zeros, so 45000.5 is written "45000.5", and a stamp with five
    // integer digits keeps up to ten decimals.
    return QString::number(stamp, 'g', 15);
}

// Menus show the text as typed: "&" is no mnemonic here.
QString menuCaption(const QString& text)
{
    // Doubling each ampersand keeps a path such as "R&D\x.kpj" from turning a letter into a
    // shortcut.
    QString caption = text;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

void addNone(QMenu* menu)
{
    QAction* none = menu->addAction(QStringLiteral("无"));
    none->setEnabled(false);
}

// A name for a new entry that sorts after every name of the list. Names are written with 15
// significant digits, so a stamp that clashes moves on by that step until its text is new.
QString freshStampName(const QStringList& names)
{
    // Starts at the newest of the current time and every numeric name, so a clock that was set
    // back still gives a name after the existing ones.
    double stamp = RecentLists::timeStamp();
    for (const QString& name : names) {
        const double existing = numberOf(name);
        if (std::isfinite(existing) && existing >= stamp)
            stamp = existing;
    }
    // The step is one unit of the fifteenth significant digit. For a stamp near 45000.5,
    // floor(log10) is 4 and the step is 1e-10. The max with 1.0 keeps log10 away from a zero or
    // negative stamp.
    const double step = std::pow(10.0, std::floor(std::log10(std::max(stamp, 1.0))) - 14);
    QString text = stampText(stamp);
    // A candidate counts as taken while any numeric name is at or above it, so the loop ends only
    // once the text is strictly greater than all of them.
    const auto taken = [&names](const QString& candidate) {
        return std::any_of(names.begin(), names.end(), [&candidate](const QString& name) {
            const double existing = numberOf(name);
            return std::isfinite(existing) && existing >= numberOf(candidate);
        });
    };
    while (taken(text)) {
        stamp += step;
        text = stampText(stamp);
    }
    return text;
}

void reportRegistryFailure(const QString& fileName, const RegistryStore& store)
{
    ShowMessageBox({},
                   QStringLiteral("操作注册表失败:") + fileName + QStringLiteral(",ErrorCode=") +
                       QString::number(store.lastError()),
                   MessageKind::Warning, MessageButton::OK);
}

// A worksheet's title, with its project where another project has one of that title too;
// the project's full path where the file names are alike as well.
QString documentCaption(const std::vector<RecentDocItem>& items, const RecentDocItem& item)
{
    const QString fileName = QFileInfo(item.project).fileName();
    bool clash = false;
    bool sameFileName = false;
    for (const RecentDocItem& other : items) {
        // Only other projects with the same worksheet title count as a clash; entries of the
        // item's own project never do.
        if (other.docName != item.docName || other.project == item.project)
            continue;
        clash = true;
        sameFileName = sameFileName || QFileInfo(other.project).fileName() == fileName;
    }
    // For example, "Sheet1" from C:\a\p.kpj and from D:\b\q.kpj shows as "Sheet1（p.kpj）". If both
    // files were named p.kpj, the full native path would go in the brackets instead.
    if (!clash)
        return item.docName;
    return item.docName + QStringLiteral("（") +
           (sameFileName ? QDir::toNativeSeparators(item.project) : fileName) +
           QStringLiteral("）");
}

} // namespace

double RecentLists::timeStamp()
{
    // Local time is used. Noon on day 45000 gives 45000 plus 43 200 000 / 86 400 000, which is
    // 45000.5.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    return double(days) + double(now.time().msecsSinceStartOfDay()) / 86400000.0;
}

bool RecentLists::AddProject(const QString& fileName)
{
    RegistryStore store;
    if (!store.openKey(projectsKey(), true)) {
        reportRegistryFailure(fileName, store);
        return false;
    }
    const QStringList names = store.getValueNames();
    // The same file again replaces its entry, so the list never holds it twice.
    std::optional<QString> victim;
    for (const QString& name : names) {
        // Paths match as exact strings, so the same file spelled with other case or separators
        // gets an entry of its own.
        if (store.readString(name).value_or(QString()) == fileName) {
            victim = name;
            break;
        }
    }
    // When the list is full, the value with the smallest stamp, the oldest, goes; a replaced
    // duplicate already makes room, so no second entry is dropped.
    if (!victim && names.size() >= maxRecentProjects) {
        victim =
            *std::min_element(names.begin(), names.end(), [](const QString& a, const QString& b) {
                return numberOf(a) < numberOf(b);
            });
    }
    if (victim)
        store.deleteValue(*victim);
    // The names are read again after the deletion, so the removed stamp plays no part in choosing
    // the new one.
    const QStringList kept = store.getValueNames();
    if (!store.writeString(freshStampName(kept), fileName)) {
        reportRegistryFailure(fileName, store);
        return false;
    }
    return true;
}

bool RecentLists::AddDocument(const QString& project, const QString& docName, double pt)
{
    RegistryStore store;
    if (!store.openKey(documentsKey(), true)) {
        reportRegistryFailure(project, store);
        return false;
    }
    const QString ptText = stampText(pt);
    const QStringList names = store.getKeyNames();
    std::optional<QString> victim;
    double oldest = std::numeric_limits<double>::infinity();
    std::optional<QString> oldestName;
    for (const QString& name : names) {
        // Subkeys that cannot be opened are skipped, yet they still count in names.size() for the
        // full-list check.
        RegistryStore entry;
        if (!entry.openKey(documentsKey() + QLatin1Char('\\') + name, false))
            continue;
        // A duplicate has the same project path and a pt that reads back as the same number.
        if (entry.readString(QStringLiteral("project")).value_or(QString()) == project &&
            numberOf(entry.readString(QStringLiteral("pt")).value_or(QString())) == pt) {
            victim = name;
            break;
        }
        const double time = numberOf(entry.readString(QStringLiteral("time")).value_or(QString()));
        // The first readable entry starts the search, and any entry with an earlier time replaces
        // it; an unreadable time counts as infinity.
        if (!oldestName || time < oldest) {
            oldest = time;
            oldestName = name;
        }
    }
    if (!victim && names.size() >= maxRecentDocuments)
        victim = oldestName;
    // The new entry is written even when the old one stays.
    if (victim && !store.deleteKey(*victim))
        ShowMessageBox({}, QStringLiteral("注册表操作发生错误。"), MessageKind::Warning,
                       MessageButton::OK);

    QString name;
    do {
        name = RandomLetters(4);
    } while (store.keyExists(name));
    RegistryStore entry;
    // The && chain stops at the first failed write, and the error reported is the one from entry.
    const bool written = entry.openKey(documentsKey() + QLatin1Char('\\') + name, true) &&
                         entry.writeString(QStringLiteral("time"), stampText(timeStamp())) &&
                         entry.writeString(QStringLiteral("project"), project) &&
                         entry.writeString(QStringLiteral("docname"), docName) &&
                         entry.writeString(QStringLiteral("pt"), ptText);
    if (!written)
        reportRegistryFailure(project, entry);
    return written;
}

QStringList RecentLists::projects()
{
    RegistryStore store;
    if (!store.openKey(projectsKey(), false))
        return {};
    // Sorting the names as text matches their numeric order while every stamp has the same count
    // of integer digits, and walking the result backwards gives newest first.
    QStringList names = store.getValueNames();
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        paths << store.readString(*it).value_or(QString());
    return paths;
}

bool RecentLists::LoadRecentProjectsMenu(QMenu* menu,
                                         const std::function<void(const QString&)>& open)
{
    RegistryStore store;
    // The key is opened here as the Add methods open it, only so that a failure shows a message;
    // projects() opens it again to read.
    if (!store.openKey(projectsKey(), true)) {
        ShowSystemMessageBox(QStringLiteral("操作注册表失败！"),
                             QStringLiteral("操作注册表失败,ErrorCode=") +
                                 QString::number(store.lastError()),
                             QMessageBox::Critical);
        return false;
    }
    menu->clear();
    const QStringList paths = projects();
    if (paths.isEmpty()) {
        addNone(menu);
        return true;
    }
    for (const QString& path : paths) {
        QAction* item = menu->addAction(menuCaption(path));
        item->setData(path);
        // The lambda keeps its own copies of open and path. Using the menu as context ends the
        // connection when the menu is destroyed.
        QObject::connect(item, &QAction::triggered, menu, [open, path] { open(path); });
    }
    return true;
}

bool RecentLists::LoadRecentDocumentsMenu(QMenu* menu, std::vector<RecentDocItem>& items,
                                          const std::function<void(int)>& open)
{
    RegistryStore store;
    if (!store.openKey(documentsKey(), true)) {
        ShowSystemMessageBox(QStringLiteral("操作注册表失败,ErrorCode=") +
                                 QString::number(store.lastError()),
                             QStringLiteral("操作注册表失败！"), QMessageBox::Critical);
        return false;
    }
    QStringList names = store.getKeyNames();
    menu->clear();
    items.clear();
    // The keys are random letters, so this orders by name, not by time. Because the actions are
    // prepended below, the menu shows the items in the reverse of this order.
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        RegistryStore entry;
        if (!entry.openKey(documentsKey() + QLatin1Char('\\') + name, false))
            continue;
        bool isNumber = false;
        const double pt =
            entry.readString(QStringLiteral("pt")).value_or(QString()).toDouble(&isNumber);
        // A damaged entry is left out rather than stopping the whole menu.
        if (!isNumber)
            continue;
        // items must stay as filled here while the menu is shown, because each action passes its
        // position in this vector, not the entry's key.
        items.push_back({entry.readString(QStringLiteral("project")).value_or(QString()), pt,
                         entry.readString(QStringLiteral("docname")).value_or(QString()), name});
    }
    QList<QAction*> actions;
    for (int index = 0; index < int(items.size()); ++index) {
        // The actions are parented to the menu, so menu->clear() on the next load deletes them.
        auto* item = new QAction(menuCaption(documentCaption(items, items[size_t(index)])), menu);
        item->setData(index);
        QObject::connect(item, &QAction::triggered, menu, [open, index] { open(index); });
        actions.prepend(item);
    }
    if (actions.isEmpty())
        addNone(menu);
    else
        menu->addActions(actions);
    return true;
}

bool RecentLists::NamesProject(const QString& entry, const QString& shownName,
                               const QString& fileName)
{
    // An empty entry never matches. Otherwise the shown name and the path are compared first, and
    // then PathUtil::realPath(entry) is compared with fileName.
    return !entry.isEmpty() &&
           (entry == shownName || entry == fileName || PathUtil::realPath(entry) == fileName);
}

void RecentLists::RemoveDocuments(const QString& shownName, const QString& fileName,
                                  const QList<double>& pts)
{
    RegistryStore store;
    if (pts.isEmpty() || !store.openKey(documentsKey(), false))
        return;
    for (const QString& name : store.getKeyNames()) {
        RegistryStore entry;
        if (!entry.openKey(documentsKey() + QLatin1Char('\\') + name, false) ||
            !NamesProject(entry.readString(QStringLiteral("project")).value_or(QString()),
                          shownName, fileName))
            continue;
        bool isNumber = false;
        const double pt =
            entry.readString(QStringLiteral("pt")).value_or(QString()).toDouble(&isNumber);
        // pt values are matched as exact doubles read back from their text; an entry whose pt
        // cannot be read stays.
        if (isNumber && pts.contains(pt))
            store.deleteKey(name);
    }
}

bool RecentLists::RemoveDocument(const QString& key)
{
    RegistryStore store;
    // An empty key returns false without touching the store.
    return !key.isEmpty() && store.openKey(documentsKey(), false) && store.deleteKey(key);
}
