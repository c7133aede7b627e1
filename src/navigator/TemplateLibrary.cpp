/*
 * Manages templates kept in three tables keyed by a floating-point Pt: the library's template
 * table, an optional mirror table in the same folder, and the project's node table. Each template
 * also has a .cll file in the library folder and an item in the navigator tree. A project record
 * points at its library record through OriginPt. New records get a key halfway between the
 * neighbours where they are placed, so they sort into position without renumbering. Each command
 * that changes the library first switches libraryDir to the changeable folder, then keeps the
 * file, the tables and the tree item in step.
 */
#include "navigator/TemplateLibrary.h"

#include "core/CellFilePassword.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/RecordRemoval.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/TformWithButton.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "navigator/TemplateArchive.h"
#include "navigator/TemplateEditor.h"
#include "navigator/WorksheetFiles.h"
#include "platform/paths/WholeFileWriter.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "platform/table/TableTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTreeWidget>

namespace {

const QString ptField = QStringLiteral("Pt");
const QString templateFilter = QStringLiteral("模板文件(*.kwm)|*.kwm|所有文件(*.*)|*.*");

// The delete question: it names the worksheets that go with the template.
QString deleteQuestion(const QStringList& worksheets)
{
    const QString question = QStringLiteral("是否删除模板？删除后将不能恢复。");
    // At most five titles are named, with a suffix when there are more, while the count gives the
    // full number. Example: seven worksheets name the first five and state 7.
    if (worksheets.isEmpty())
        return question;
    constexpr int named = 5;
    QString names = worksheets.mid(0, named).join(QStringLiteral("、"));
    if (worksheets.size() > named)
        names += QStringLiteral("等");
    return question + QStringLiteral("\r\n模板下的%1个工作表（%2）将一起被永久删除，不能恢复。")
                          .arg(worksheets.size())
                          .arg(names);
}

// The nearest key before (after) k in table, whatever the table's filter; the filter is
// put back.
std::optional<double> neighbourKey(Table& table, double k, bool before)
{
    if (!table.Active())
        table.Open();
    const TableFilter filter = table.Filter();
    const bool filtered = table.Filtered();
    // With Pt restricted to below (above) k, the last (first) remaining record gives the key; when
    // nothing passes the filter, no key is returned.
    table.SetFilter(
        TableFilter::Compare(ptField, before ? TableFilter::Op::Lt : TableFilter::Op::Gt, k));
    table.SetFiltered(true);
    std::optional<double> key;
    if (!table.IsEmpty()) {
        if (before)
            table.Last();
        else
            table.First();
        key = table.FieldByName(ptField).AsFloat();
    }
    // The caller's filter and filtered flag are restored, so code browsing this table sees no
    // change.
    table.SetFilter(filter);
    table.SetFiltered(filtered);
    return key;
}

bool keyFree(double key, Table& table, std::initializer_list<Table*> others)
{
    // A key is free only when no record in table, or in any non-null other table, holds it. The
    // check runs with filtering off, so hidden records count too, and each filter state is put
    // back.
    const auto unfilteredFree = [key](Table& t) {
        if (!t.Active())
            t.Open();
        const TableFilter filter = t.Filter();
        const bool filtered = t.Filtered();
        t.SetFiltered(false);
        const bool found = t.FindKey(key);
        t.SetFilter(filter);
        t.SetFiltered(filtered);
        return !found;
    };
    if (!unfilteredFree(table))
        return false;
    for (Table* other : others) {
        if (other && !unfilteredFree(*other))
            return false;
    }
    return true;
}

void libraryMissing()
{
    ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板库中无法找到此模板的记录！"),
                   MessageKind::Error, MessageButton::OK);
}

void writeRecord(Table& table, double pt, double fpt, double origin, const QString& title,
                 qint16 type, bool jj, const QString& fileName)
{
    // Filtering is turned off and left off. FileName is set only when given, so a blank name
    // leaves that field untouched.
    table.SetFiltered(false);
    table.Append();
    table.FieldByName(ptField).SetFloat(pt);
    table.FieldByName(QStringLiteral("Fpt")).SetFloat(fpt);
    table.FieldByName(QStringLiteral("OriginPt")).SetFloat(origin);
    table.FieldByName(QStringLiteral("Title")).SetString(title);
    table.FieldByName(QStringLiteral("Type")).SetInteger(type);
    table.FieldByName(QStringLiteral("Jj")).SetBoolean(jj);
    table.FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
    if (!fileName.isEmpty())
        table.FieldByName(QStringLiteral("FileName")).SetString(fileName);
    table.Post();
}

void removeRecord(Table& table, double pt) noexcept
{
    // Rollback helper: cancels an unposted edit, deletes every record with that Pt, and swallows
    // table errors so the remaining rollback steps still run.
    try {
        if (table.Active() && table.GetState() != Table::State::Browse)
            table.Cancel();
        table.DeleteWhere(TableFilter::Equals(ptField, pt));
    } catch (const TableError&) {
    }
}

QString folderOf(const QString& path)
{
    // The folder of the chosen file, with a trailing slash, is stored as the next dialog's
    // starting folder.
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

} // namespace

TemplateLibrary::TemplateLibrary(ProjectFile& project, QTreeWidget* tree, const QString& libraryDir,
                                 const NodeTreeOptions& options)
    : project(project), tree(tree), libraryDir(libraryDir), options(options)
{
    // Paths are built as libraryDir + name, so the folder must end in a slash.
    if (!this->libraryDir.endsWith(QLatin1Char('/')))
        this->libraryDir += QLatin1Char('/');
}

QString TemplateLibrary::NoRoomText()
{
    return QStringLiteral("此处已不能再插入模板。");
}

std::optional<double> TemplateLibrary::HalfwayKeyBefore(Table& table, double k,
                                                        std::initializer_list<Table*> alsoFree)
{
    const std::optional<double> previous = neighbourKey(table, k, true);
    // Example: neighbours 2 and 4 give 3; with nothing before 4, half of 4 gives 2. After Fix14
    // the key must lie strictly between the neighbours (or above 0) and be free in every given
    // table. Otherwise there is no key, and callers show NoRoomText.
    const double key = Fix14(previous ? (*previous + k) * 0.5 : k * 0.5);
    if (!(key < k) || !(previous ? key > *previous : key > 0) || !keyFree(key, table, alsoFree))
        return std::nullopt;
    return key;
}

std::optional<double> TemplateLibrary::HalfwayKeyAfter(Table& table, double k,
                                                       std::initializer_list<Table*> alsoFree)
{
    const std::optional<double> next = neighbourKey(table, k, false);
    // Example: neighbours 4 and 6 give 5; with nothing after 4 the key is 4.5. The same checks
    // apply as for a key before k.
    const double key = Fix14(next ? (*next + k) * 0.5 : k + 0.5);
    if (!(key > k) || (next && !(key < *next)) || !keyFree(key, table, alsoFree))
        return std::nullopt;
    return key;
}

bool TemplateLibrary::IsCustomTemplate(Table& library, double key)
{
    // A template with no library record counts as custom, and so does one with a blank DirCode;
    // filtering is left off.
    if (!library.Active())
        library.Open();
    library.SetFiltered(false);
    if (!library.FindKey(key))
        return true;
    return library.FieldByName(QStringLiteral("DirCode")).AsString().trimmed().isEmpty();
}

bool TemplateLibrary::UseChangeableLibrary()
{
    QString reason;
    // Every later table and file access of this object goes to the folder returned here. An empty
    // folder means the library cannot be changed, and the reason is shown as the message detail.
    const QString folder = TemplateLibraryFolder::ForChange(&reason);
    if (folder.isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板库不能修改。"),
                       MessageKind::Error, MessageButton::OK, reason);
        return false;
    }
    libraryDir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return true;
}

QString TemplateLibrary::LibraryFile(double key, QString* base)
{
    // The key is looked up in the library table, then the named .cll file is looked for in
    // libraryDir. Either failure shows its own message and returns empty, and base is set only on
    // success.
    Table library(libraryDir, templateTableName);
    library.Open();
    if (!library.FindKey(key)) {
        libraryMissing();
        return QString();
    }
    const QString name = library.FieldByName(QStringLiteral("FileName")).AsString();
    const QString path = WorksheetFiles::FindCll(libraryDir, name);
    if (path.isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("没有找到模板文件“%1.cll”。").arg(name), MessageKind::Error,
                       MessageButton::OK);
        return QString();
    }
    if (base)
        *base = name;
    return path;
}

QTreeWidgetItem* TemplateLibrary::AddTemplate(const NewTemplate& t, const QString& fileBase,
                                              QTreeWidgetItem* parent, QTreeWidgetItem* before)
{
    // Writes the library record, then the mirror record when that table exists, then the project
    // record, and only then adds the tree item. The caller has already written the .cll file under
    // fileBase.
    Table library(libraryDir, templateTableName);
    Table mirror(libraryDir, projectTableTemplateName);
    Table& table = *project.table;
    // Counts the finished steps: 1 after the library, 2 after the mirror step, which also counts
    // when there is no mirror.
    int written = 0;
    try {
        library.Open();
        writeRecord(library, t.libraryKey, t.parent, t.libraryKey, t.title, t.type, t.jj, fileBase);
        ++written;
        if (Table::Exists(libraryDir, projectTableTemplateName)) {
            mirror.Open();
            writeRecord(mirror, t.libraryKey, t.parent, t.libraryKey, t.title, t.type, t.jj,
                        t.fileNameEverywhere ? fileBase : QString());
        }
        ++written;
        if (!table.Active())
            table.Open();
        writeRecord(table, t.projectKey, t.parent, t.libraryKey, t.title, t.type, t.jj,
                    t.fileNameEverywhere ? fileBase : QString());
    } catch (const TableError& error) {
        // Undoes in reverse order: the project's unposted record is cancelled, the mirror and
        // library records written so far are deleted, and the caller's .cll file is removed.
        try {
            if (table.Active() && table.GetState() != Table::State::Browse)
                table.Cancel();
        } catch (const TableError&) {
        }
        if (written > 1)
            removeRecord(mirror, t.libraryKey);
        if (written > 0)
            removeRecord(library, t.libraryKey);
        QFile::remove(libraryDir + fileBase + QStringLiteral(".cll"));
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板没有加入模板库。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return nullptr;
    }
    NodeRec rec;
    rec.Pt = t.projectKey;
    rec.Fpt = t.parent;
    rec.OriginPt = t.libraryKey;
    rec.Type = t.type;
    rec.Jj = true;
    rec.Deleted = false;
    auto* item = new QTreeWidgetItem(QStringList{t.title});
    SetNodeRec(item, rec);
    SetNodeImage(item, 4, options.images);
    // With a before item, the new item takes that item's index and pushes it down; without one it
    // goes last.
    const int index =
        before ? (parent ? parent->indexOfChild(before) : tree->indexOfTopLevelItem(before))
               : (parent ? parent->childCount() : tree->topLevelItemCount());
    if (parent)
        parent->insertChild(index, item);
    else
        tree->insertTopLevelItem(index, item);
    tree->setCurrentItem(item);
    project.SetModified(true);
    return item;
}

void TemplateLibrary::EditTemplate(QTreeWidgetItem* node)
{
    if (!node || GetNodeRec(node).Type != NodeType::TemplateNode)
        return;
    Table& table = *project.table;
    table.SetFiltered(false);
    // The tree's selected record must be found in the unfiltered project table before anything
    // else is done.
    if (!LocateSelectedRecord(tree, table)) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法定位记录到：") + node->text(0),
                       MessageKind::Error, MessageButton::OK);
        return;
    }
    // Nothing is copied for an editor that cannot be started.
    const QString program = TemplateEditor::ProgramPath();
    if (program.isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), TemplateEditor::MissingText(), MessageKind::Error,
                       MessageButton::OK);
        return;
    }
    const NodeRec rec = GetNodeRec(node);
    const double p = rec.Pt;
    const double l = rec.OriginPt;
    const MessageResult answer = ShowMessageBox(
        QStringLiteral("确认"),
        QStringLiteral("是否创建一个当前模板的副本进行编辑？") +
            QStringLiteral("\r\n提示：编辑完模板后请将自定义模板导出，否则重新安装软件后该模板将"
                           "会丢失。"),
        MessageKind::Confirmation, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    // Yes edits a new copy, No edits the template itself, and any other answer stops.
    if (answer != MessageResult::Yes && answer != MessageResult::No)
        return;
    // The library is switched before the file lookup, so the source and any copy are both in the
    // changeable folder.
    if (!UseChangeableLibrary())
        return;
    QString fileBase;
    QString source = LibraryFile(l, &fileBase);
    if (source.isEmpty())
        return;
    if (answer == MessageResult::Yes) {
        QString title = node->text(0) + QStringLiteral("（副本）");
        // The copy's title keeps only what follows its last underscore. Example: "A_Wall" becomes
        // "Wall" followed by the copy suffix; the name entered is then cut to 120 characters.
        const int cut = title.lastIndexOf(QLatin1Char('_'));
        if (cut >= 0)
            title = title.mid(cut + 1);
        if (!InputQueryBox(QStringLiteral("模板名称"), QStringLiteral("请输入模板名称"), title))
            return;
        title = title.left(120);
        NewTemplate t;
        t.title = title;
        t.parent = rec.Fpt;
        t.fileNameEverywhere = true;
        try {
            Table library(libraryDir, templateTableName);
            Table mirror(libraryDir, projectTableTemplateName);
            if (Table::Exists(libraryDir, projectTableTemplateName))
                mirror.Open();
            // The copy sorts just before the original in the library, with its key also free in
            // the mirror, and in the project.
            const std::optional<double> libraryKey =
                HalfwayKeyBefore(library, l, {mirror.Active() ? &mirror : nullptr});
            const std::optional<double> projectKey = HalfwayKeyBefore(table, p);
            if (!libraryKey || !projectKey) {
                ShowMessageBox(QStringLiteral("错误"), NoRoomText(), MessageKind::Error,
                               MessageButton::OK);
                return;
            }
            t.libraryKey = *libraryKey;
            t.projectKey = *projectKey;
            table.SetFiltered(false);
            // Type and Jj are taken from the original's project record when it is found; otherwise
            // NewTemplate's own values stay.
            if (table.FindKey(p)) {
                t.type = qint16(table.FieldByName(QStringLiteral("Type")).AsInteger());
                t.jj = table.FieldByName(QStringLiteral("Jj")).AsBoolean();
            }
        } catch (const TableError& error) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板没有复制。"),
                           MessageKind::Error, MessageButton::OK, error.text());
            return;
        }
        // The copy gets a new file name in the library folder; AddTemplate deletes that file again
        // if the records cannot be written.
        const QString copyBase = WorksheetFiles::NewBaseName(libraryDir);
        if (!WorksheetFiles::CopyNew(source, libraryDir + copyBase + QStringLiteral(".cll"))) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板没有复制。"),
                           MessageKind::Error, MessageButton::OK,
                           QStringLiteral("无法在模板库文件夹中写入文件：") + GetLastErrorText());
            return;
        }
        // The new item goes before the original under the same parent, and the editor is then
        // started on the copy.
        if (!AddTemplate(t, copyBase, node->parent(), node))
            return;
        source = libraryDir + copyBase + QStringLiteral(".cll");
    }
    if (!TemplateEditor::Start(program, source))
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板编辑器没有启动。"),
                       MessageKind::Error, MessageButton::OK, program);
}

void TemplateLibrary::DeleteTemplate(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const NodeRec rec = GetNodeRec(node);
    if (rec.Type != NodeType::TemplateNode)
        return;
    // The template's record and those below it: the worksheets made from it go with it.
    const TableFilter removed =
        TableFilter::Equals(ptField, rec.Pt) || TableFilter::Equals(QStringLiteral("Fpt"), rec.Pt);
    // RecordRemoval is built inside the try, so a table error while it is set up is reported as an
    // unreadable library.
    std::optional<RecordRemoval> removal;
    try {
        Table library(libraryDir, templateTableName);
        // Whether the template is custom is judged by the library record the node points to
        // through OriginPt.
        if (!IsCustomTemplate(library, rec.OriginPt)) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("不是自定义的模板，不能删除。"),
                           MessageKind::Error, MessageButton::OK);
            return;
        }
        removal.emplace(project, removed);
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法读取模板库。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return;
    }
    const QStringList worksheets = removal->WorksheetTitles();
    // The question defaults to No and carries every worksheet title as its detail.
    if (ShowMessageBox(QStringLiteral("警告"), deleteQuestion(worksheets), MessageKind::Warning,
                       MessageButton::Yes | MessageButton::No,
                       worksheets.join(QStringLiteral("\r\n")), MessageUse::DestroysData,
                       MessageButton::No) != MessageResult::Yes)
        return;
    // Open windows of the affected records are closed before the library is switched or any table
    // is touched; if either step fails, nothing is deleted.
    if (!removal->CloseWindows() || !UseChangeableLibrary())
        return;
    try {
        Table library(libraryDir, templateTableName);
        Table mirror(libraryDir, projectTableTemplateName);
        const bool hasMirror = Table::Exists(libraryDir, projectTableTemplateName);
        Table& table = *project.table;
        table.SetFiltered(false);
        // All three transactions are open before any delete, and commits come only after every
        // delete, so an error in a delete reaches the catch with nothing committed.
        TableTransaction inLibrary(library);
        std::optional<TableTransaction> inMirror;
        if (hasMirror)
            inMirror.emplace(mirror);
        TableTransaction inProject(table);
        library.DeleteWhere(TableFilter::Equals(ptField, rec.OriginPt));
        if (hasMirror)
            mirror.DeleteWhere(TableFilter::Equals(ptField, rec.OriginPt));
        table.DeleteWhere(removed);
        inProject.Commit();
        if (inMirror)
            inMirror->Commit();
        inLibrary.Commit();
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板没有删除。"), MessageKind::Error,
                       MessageButton::OK, error.text());
        return;
    }
    // Deleting the tree item also takes its child items out of the tree. Files are removed only
    // after the tables are committed.
    delete FindNode(tree, rec.Pt);
    removal->RemoveFiles();
    // The project file and its working copy must follow the table.
    project.SetModified(true);
    ShowMessageBox(QStringLiteral("成功"), QStringLiteral("成功删除模板"), MessageKind::Information,
                   MessageButton::OK);
}

void TemplateLibrary::ExportTemplate(QTreeWidgetItem* node)
{
    if (!node || GetNodeRec(node).Type != NodeType::TemplateNode)
        return;
    const NodeRec rec = GetNodeRec(node);
    FileRequest request;
    request.parent = tree;
    // The dialog starts in the last template folder and suggests the node's title as the file
    // name.
    request.directory = Settings().read(SettingKeys::LastTemplateDir);
    request.fileName = node->text(0) + QStringLiteral(".kwm");
    request.filter = templateFilter;
    request.defaultSuffix = QStringLiteral("kwm");
    QString target = Prompt::current().saveFileName(request);
    if (target.isEmpty())
        return;
    Settings().write(SettingKeys::LastTemplateDir, folderOf(target));
    // The suffix is added unless the name already ends in it, in any letter case.
    if (!target.endsWith(QLatin1String(".kwm"), Qt::CaseInsensitive))
        target += QStringLiteral(".kwm");
    ExchangeContent content;
    try {
        const QString source = LibraryFile(rec.OriginPt);
        if (source.isEmpty())
            return;
        QFile file(source);
        // Files larger than ExchangeArchive::maxCellBytes are refused before anything is read.
        if (file.size() > ExchangeArchive::maxCellBytes || !file.open(QIODevice::ReadOnly)) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法读取模板文件。"),
                           MessageKind::Error, MessageButton::OK, source);
            return;
        }
        content.cell = file.readAll();
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("无法读取模板库。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return;
    }
    // Along with the file, the archive carries the template's parent key, library key and title.
    content.property.parent = rec.Fpt;
    content.property.origin = rec.OriginPt;
    content.property.title = node->text(0);
    QString reason;
    if (!TemplateArchive::Write(target, content, reason)) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板没有导出。"), MessageKind::Error,
                       MessageButton::OK, reason);
        return;
    }
    ShowMessageBox(QStringLiteral("成功"), QStringLiteral("成功导出模板。"),
                   MessageKind::Information, MessageButton::OK);
}

void TemplateLibrary::ImportTemplate(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const NodeRec rec = GetNodeRec(node);
    if (rec.Type != NodeType::TemplateNode && rec.Type != NodeType::Folder)
        return;
    FileRequest request;
    request.parent = tree;
    request.directory = Settings().read(SettingKeys::LastTemplateDir);
    request.filter = templateFilter;
    const QString chosen = Prompt::current().openFileName(request);
    if (chosen.isEmpty())
        return;
    Settings().write(SettingKeys::LastTemplateDir, folderOf(chosen));
    tree->setCurrentItem(node);
    ExchangeContent content;
    QString reason;
    // The archive must read, and its cell data must be made readable with the built-in password;
    // either failure is shown as an invalid format, with its reason.
    if (!TemplateArchive::Read(chosen, content, reason) ||
        !ExchangeArchive::MakeReadable(content.cell, GetBuiltInCellPassword(), reason)) {
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("非法文件格式"), MessageKind::Warning,
                       MessageButton::OK, reason);
        return;
    }
    if (rec.Type == NodeType::Folder) {
        // -1 stands for no replaced template, so any same-titled library template with another key
        // counts as a clash.
        if (KeepTitle(content.property.title, -1))
            InsertTemplate(node, content);
        return;
    }
    const MessageResult answer = ShowMessageBox(
        QStringLiteral("警告确认"),
        QStringLiteral("是否替换当前模板？如果选\"否\"则插入到当前模板前一个位置。"),
        MessageKind::Warning, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    // Yes replaces the template in place, with its own library record left out of the title check;
    // No inserts before it; Cancel does nothing.
    if (answer == MessageResult::Yes && KeepTitle(content.property.title, rec.OriginPt))
        ReplaceTemplate(node, content);
    else if (answer == MessageResult::No && KeepTitle(content.property.title, -1))
        InsertTemplate(node, content);
}

bool TemplateLibrary::KeepTitle(const QString& title, double replaced)
{
    // True when no other template record has this title, or when the user agrees to import anyway.
    // A table error counts as no clash, so the import goes ahead without asking.
    bool taken = false;
    try {
        Table library(libraryDir, templateTableName);
        library.Open();
        library.SetFilter(TableFilter::Equals(QStringLiteral("Type"), NodeType::TemplateNode) &&
                          TableFilter::Equals(QStringLiteral("Title"), title));
        library.SetFiltered(true);
        for (library.First(); !library.Eof() && !taken; library.Next())
            taken = library.FieldByName(ptField).AsFloat() != replaced;
    } catch (const TableError&) {
        taken = false;
    }
    return !taken ||
           ShowMessageBox(QStringLiteral("警告确认"),
                          QStringLiteral("模板库中已有名为“%1”的模板，是否仍然导入？").arg(title),
                          MessageKind::Warning,
                          MessageButton::Yes | MessageButton::No) == MessageResult::Yes;
}

void TemplateLibrary::ReplaceTemplate(QTreeWidgetItem* node, const ExchangeContent& content)
{
    const NodeRec rec = GetNodeRec(node);
    Table& table = *project.table;
    try {
        // The node's project record must be found before the library is switched.
        if (!LocateRecord(table, rec.Pt)) {
            ShowSystemMessageBox(QStringLiteral("没有定位到节点。"), TolvaneApplication::title(),
                                 QMessageBox::Critical);
            return;
        }
        if (!UseChangeableLibrary())
            return;
        // The template's existing .cll file is overwritten under its own name, so its keys and
        // file name stay as they were.
        const QString target = LibraryFile(rec.OriginPt);
        if (target.isEmpty())
            return;
        Table library(libraryDir, templateTableName);
        Table mirror(libraryDir, projectTableTemplateName);
        const bool hasMirror = Table::Exists(libraryDir, projectTableTemplateName);
        const TableFilter where = TableFilter::Equals(ptField, rec.OriginPt);
        // Only the Title field changes in the library and mirror records.
        const Table::FieldValues title{{QStringLiteral("Title"), content.property.title}};
        TableTransaction inLibrary(library);
        std::optional<TableTransaction> inMirror;
        if (hasMirror)
            inMirror.emplace(mirror);
        library.UpdateWhere(title, where);
        if (hasMirror)
            mirror.UpdateWhere(title, where);
        // The file is replaced last: a failure before leaves the tables as they were.
        WholeFileWriter file(target);
        if (!file.Save(content.cell)) {
            ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板没有导入。"),
                           MessageKind::Error, MessageButton::OK,
                           QStringLiteral("无法写入模板文件：") + target + QStringLiteral("\r\n") +
                               file.Reason());
            return;
        }
        // Commits come only after the file is saved, mirror before library.
        if (inMirror)
            inMirror->Commit();
        inLibrary.Commit();
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板没有导入。"), MessageKind::Error,
                       MessageButton::OK, error.text());
        return;
    }
    project.SetModified(true);
    ShowMessageBox(QStringLiteral("信息"), QStringLiteral("成功导入工作表模板."),
                   MessageKind::Information, MessageButton::OK);
}

void TemplateLibrary::InsertTemplate(QTreeWidgetItem* node, const ExchangeContent& content)
{
    const NodeRec rec = GetNodeRec(node);
    // Into a folder, the template goes before the folder's first child (or last when the folder
    // has none), with the folder as its parent. Next to a template, it goes just before that
    // template under the same parent.
    const bool intoFolder = rec.Type == NodeType::Folder;
    QTreeWidgetItem* parent = intoFolder ? node : node->parent();
    QTreeWidgetItem* before = intoFolder ? node->child(0) : node;
    NewTemplate t;
    t.title = content.property.title;
    t.parent = intoFolder ? rec.Pt : rec.Fpt;
    if (!UseChangeableLibrary())
        return;
    try {
        Table library(libraryDir, templateTableName);
        Table mirror(libraryDir, projectTableTemplateName);
        if (Table::Exists(libraryDir, projectTableTemplateName))
            mirror.Open();
        Table* alsoFree = mirror.Active() ? &mirror : nullptr;
        // The library key comes after the folder's key or before the template's library key. The
        // project key comes before the item the new one will precede, or after the folder when
        // that folder is empty.
        const std::optional<double> libraryKey =
            intoFolder ? HalfwayKeyAfter(library, rec.Pt, {alsoFree})
                       : HalfwayKeyBefore(library, rec.OriginPt, {alsoFree});
        Table& table = *project.table;
        const std::optional<double> projectKey =
            before ? HalfwayKeyBefore(table, GetNodeRec(before).Pt)
                   : HalfwayKeyAfter(table, rec.Pt);
        if (!libraryKey || !projectKey) {
            ShowMessageBox(QStringLiteral("错误"), NoRoomText(), MessageKind::Error,
                           MessageButton::OK);
            return;
        }
        t.libraryKey = *libraryKey;
        t.projectKey = *projectKey;
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板没有导入。"), MessageKind::Error,
                       MessageButton::OK, error.text());
        return;
    }
    // The file is written first under a new name; if the records fail, AddTemplate removes the
    // file and shows its own message.
    const QString fileBase = WorksheetFiles::NewBaseName(libraryDir);
    if (!WorksheetFiles::WriteNew(libraryDir + fileBase + QStringLiteral(".cll"), content.cell)) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板没有导入。"), MessageKind::Error,
                       MessageButton::OK,
                       QStringLiteral("无法在模板库文件夹中写入文件：") + GetLastErrorText());
        return;
    }
    AddTemplate(t, fileBase, parent, before);
}
