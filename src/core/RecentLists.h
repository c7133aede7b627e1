#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QMenu;

// One entry behind the recent-worksheet menu.
struct RecentDocItem
{
    QString project;
    double pt = 0;
    QString docName{};
    // The entry's name in the list.
    QString key{};
};

// The per-user lists of recent projects and worksheets in the registry store, and the
// menus that show them.
class RecentLists
{
public:
    static QString projectsKey()
    {
        return QStringLiteral("SOFTWARE\\DAIHENG\\KESTRIN\\RECENT\\PROJECTS");
    }
    static QString documentsKey()
    {
        return QStringLiteral("SOFTWARE\\DAIHENG\\KESTRIN\\RECENT\\DOCUMENTS");
    }

    // Puts a project at the head of its list: an entry for the same file is replaced, and
    // the oldest goes when the list is full. False, after a message, when the list cannot
    // be written.
    static bool AddProject(const QString& fileName);
    // The same for a worksheet of a project, known by its key.
    static bool AddDocument(const QString& project, const QString& docName, double pt);
    // The file paths, newest first.
    static QStringList projects();
    // Whether entry, a project path the lists hold, names the project opened as shownName
    // from fileName: the name the user opened it by, or another name of the same file.
    static bool NamesProject(const QString& entry, const QString& shownName,
                             const QString& fileName);
    // Takes the worksheets pts of that project off the list.
    static void RemoveDocuments(const QString& shownName, const QString& fileName,
                                const QList<double>& pts);
    // Takes one worksheet entry off the list by its name.
    static bool RemoveDocument(const QString& key);

    // Fill a menu with the list; "无" (disabled) when it is empty. The chosen entry goes to
    // open: the project's path, or the index of the worksheet's item in items.
    static bool LoadRecentProjectsMenu(QMenu* menu,
                                       const std::function<void(const QString&)>& open);
    static bool LoadRecentDocumentsMenu(QMenu* menu, std::vector<RecentDocItem>& items,
                                        const std::function<void(int)>& open);

    // The current date and time as the lists name their entries: days since 30 December
    // 1899 with the time as fraction.
    static double timeStamp();
};
