#pragma once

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
