/*
 * Reads the chosen records at construction and drives their removal in two calls: CloseWindows
 * before the table rows are deleted, and RemoveFiles after. Windows are held by QPointer, so one
 * destroyed during a dialog or a save is skipped. A worksheet's file is removed only when no
 * remaining row names it.
 */
#include "core/RecordRemoval.h"

#include "core/CellDrawingFile.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/NodeRec.h"
#include "core/ProjectFile.h"
#include "core/RecentLists.h"
#include "core/TformWithButton.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableFilter.h"

#include <QFile>
#include <QPointer>
#include <QSet>

RecordRemoval::RecordRemoval(ProjectFile& project, const TableFilter& which) : project(project)
{
    Table table(project.GetWorkDir(), project.GetTableName());
    // Indexing on Pt gives the records, and so WorksheetTitles, in Pt order.
    table.SetIndexFieldNames(QStringLiteral("Pt"));
    table.OpenWhere(which);
    for (table.First(); !table.Eof(); table.Next()) {
        records.push_back({table.FieldByName(QStringLiteral("Pt")).AsFloat(),
                           qint16(table.FieldByName(QStringLiteral("Type")).AsInteger()),
                           table.FieldByName(QStringLiteral("Title")).AsString(),
                           table.FieldByName(QStringLiteral("FileName")).AsString()});
    }
}

QStringList RecordRemoval::WorksheetTitles() const
{
    QStringList titles;
    for (const Record& record : records) {
        if (record.type == NodeType::Worksheet)
            titles << record.title;
    }
    return titles;
}

bool RecordRemoval::CloseWindows()
{
    std::vector<QPointer<TformWithButton>> windows;
    for (const Record& record : records) {
        // Records without an open window are passed over; the others are kept in table order.
        if (TformWithButton* window = project.WindowOf(record.pt))
            windows.emplace_back(window);
    }
    std::vector<QPointer<TformWithButton>> saved;
    std::vector<QPointer<TformWithButton>> refused;
    for (const auto& window : windows) {
        window->FinishEntry();
        if (!window->IsModified())
            continue;
        const MessageResult answer = ShowMessageBox(
            QStringLiteral("确认保存"),
            QStringLiteral("工作表\"%1\"已经被修改，是否需要保存？").arg(window->title),
            MessageKind::Confirmation,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        if (answer == MessageResult::Yes)
            saved.push_back(window);
        else if (answer == MessageResult::No)
            refused.push_back(window);
        else
            return false;
    }
    for (const auto& window : saved) {
        // A SaveDocument result other than 1 stops the removal, and windows saved before it stay
        // saved.
        if (window && window->SaveDocument(false) != 1)
            return false;
    }
    for (const auto& window : refused) {
        if (window) {
            // The refused changes are thrown away and the flag is cleared, so the window closes as
            // unmodified.
            window->DiscardUnsaved();
            window->SetModified(false);
        }
    }
    for (const auto& window : windows) {
        if (window && !window->CloseForRemoval())
            return false;
    }
    return true;
}

QSet<QString> RecordRemoval::NamedFiles() const
{
    QSet<QString> named;
    // This is read after the records are deleted, so it holds only the names the remaining rows
    // use.
    Table table(project.GetWorkDir(), project.GetTableName());
    table.Open();
    for (table.First(); !table.Eof(); table.Next())
        named.insert(table.FieldByName(QStringLiteral("FileName")).AsString().toLower());
    return named;
}

void RecordRemoval::RemoveFiles()
{
    const QString drawings = CellDrawingFile::Folder(project);
    const QSet<QString> named = NamedFiles();
    // Worksheet files are found without regard to case, as their windows find them.
    const QStringList entries = PathUtil::Entries(project.GetWorkDir());
    for (const Record& record : records) {
        if (record.type != NodeType::Worksheet)
            continue;
        // Drawings are removed for every worksheet record, even when its file is kept because
        // another row names it.
        CellDrawingFile::RemoveAll(drawings, record.pt);
        if (!PathUtil::isPlainName(record.fileName) || named.contains(record.fileName.toLower()))
            continue;
        const QString name =
            PathUtil::findCaseInsensitive(entries, record.fileName + QStringLiteral(".cll"));
        if (name.isEmpty() || !QFile::remove(project.GetWorkDir() + name))
            continue;
        // The project forgets the file only after the file was actually removed.
        project.ForgetWorksheetFile(name);
    }
    ForgetRecent();
}

void RecordRemoval::ForgetRecent()
{
    QList<double> pts;
    for (const Record& record : records) {
        if (record.type == NodeType::Worksheet)
            pts << record.pt;
    }
    // With no worksheets there is no registry access and no menu reload.
    if (pts.isEmpty())
        return;
    RecentLists::RemoveDocuments(project.GetShownName(), project.GetFileName(), pts);
    MainWindowHost::current().LoadRecentMenus();
}
