/*
 * Helpers of the state one open project shares with the classes that open, save and recover it.
 * Fail records an error to be told later, and OpenTables and CloseTables handle both tables
 * together. RemoveWorkDir deletes the work folder only when this state made it. The caption comes
 * from the project's name property, the file name, or the tab's position, found through the
 * nearest QTabWidget above the tab sheet. SpaceShortage checks free disk space before a write.
 */
#include "core/ProjectFileState.h"

#include "core/MainWindowHost.h"
#include "core/ProjectSaveJob.h"
#include "core/Utility.h"
#include "core/WorkingCopyJob.h"
#include "platform/paths/FileReplace.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

ProjectFileState::ProjectFileState(Table& projectTable, Table& projectLookupTable,
                                   QWidget* projectTabSheet, QTreeWidget* projectTreeView)
    : table(projectTable), lookupTable(projectLookupTable), tabSheet(projectTabSheet),
      treeView(projectTreeView)
{
}

ProjectFileState::~ProjectFileState() = default;

bool ProjectFileState::Fail(const QString& text)
{
    errorText = text;
    // Cleared so the next report shows this text, and false is returned so a caller can write
    // "return Fail(...)".
    errorTold = false;
    return false;
}

void ProjectFileState::CloseTables()
{
    table.Close();
    lookupTable.Close();
}

bool ProjectFileState::OpenTables()
{
    // Either table's TableError becomes the error text; a table opened before the throw stays
    // open.
    try {
        if (!table.Active())
            table.Open();
        if (!lookupTable.Active())
            lookupTable.Open();
        return true;
    } catch (const TableError& error) {
        return Fail(error.text());
    }
}

void ProjectFileState::RemoveWorkDir()
{
    // Only a folder this state created is deleted; the flag is cleared even when nothing was
    // deleted, while workDir itself keeps its value.
    if (ownsWorkDir && !workDir.isEmpty())
        DeleteDirTree(workDir);
    ownsWorkDir = false;
}

QString ProjectFileState::ShownName() const
{
    return shownName.isEmpty() ? fileName : shownName;
}

QString ProjectFileState::ProjectCaption() const
{
    const QString name = props.Get(QStringLiteral("工程名称"));
    if (!name.isEmpty())
        return name;
    if (named)
        return QFileInfo(ShownName()).fileName();
    // The position is one-based: a sheet at tab index 2 gives "新工程3"; with no tab widget above the
    // sheet it stays 1.
    int position = 1;
    if (tabSheet) {
        for (QWidget* w = tabSheet->parentWidget(); w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                position = tabs->indexOf(tabSheet) + 1;
                break;
            }
        }
    }
    return QStringLiteral("新工程") + QString::number(position);
}

void ProjectFileState::ShowProgress(int percent)
{
    MainWindowHost::current().ShowProgress(percent);
}

void ProjectFileState::ShowCaption()
{
    if (!tabSheet)
        return;
    const QString caption = ProjectCaption();
    tabSheet->setWindowTitle(caption);
    // Only the nearest tab widget above the sheet is looked at; when the sheet is not one of its
    // tabs, no tab text changes.
    for (QWidget* w = tabSheet->parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            const int index = tabs->indexOf(tabSheet);
            if (index >= 0)
                tabs->setTabText(index, caption);
            return;
        }
    }
}

QString ProjectFileState::SpaceShortage(const QString& path, qint64 needed)
{
    // Archive overhead and the folder's own blocks.
    constexpr qint64 slack = 256 * 1024;
    const qint64 free = FileReplace::FreeBytes(path);
    // A negative answer means the free space is unknown, so no shortage is reported. For example,
    // 10 MB needed with 10 MB plus 100 KB free falls short of 10 MB plus 256 KB, so a message is
    // returned.
    if (free < 0 || free >= needed + slack)
        return {};
    const QFileInfo info(path);
    // When the path is a file, the message names the folder that holds it.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QStringLiteral("磁盘空间不足：") + QDir::toNativeSeparators(folder);
}
