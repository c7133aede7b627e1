/*
 * Moves one worksheet between a project and a ".kwt" archive. Export takes the cell data from the
 * worksheet's open window, or else from its file, adds the parent key, origin key, title and cell
 * drawings, and writes the archive. Import reads the archive and decrypts it with the project
 * password. Below a template node it writes a new file and lets WorksheetAdder add the record and
 * node. Over a worksheet it replaces that worksheet's file and record. The drawings, tree node and
 * window are updated only after the file and record both succeed, and every failure is reported in
 * a message box.
 */
#include "navigator/WorksheetExchange.h"

#include "core/CellDrawingFile.h"
#include "core/CellFilePassword.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TformWithButton.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "navigator/WorksheetAdder.h"
#include "navigator/WorksheetArchive.h"
#include "navigator/WorksheetFiles.h"
#include "platform/paths/WholeFileWriter.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "platform/table/TableTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTreeWidget>

namespace {

// Pairs of description and pattern separated by "|": worksheet archives first, then all files.
const QString worksheetFilter = QStringLiteral("工作表文件(*.kwt)|*.kwt|所有文件(*.*)|*.*");

// The file dialog of an exchange, in the folder used last or else in `defaultFolder`.
FileRequest exchangeRequest(QWidget* parent, const QString& title,
                            const FolderSetting& defaultFolder)
{
    FileRequest request;
    request.parent = parent;
    request.title = title;
    // Export and Import both read and write LastExportDir, so a folder chosen in either dialog is
    // offered by the next dialog of either kind.
    request.directory = Settings().read(SettingKeys::LastExportDir, defaultFolder);
    request.filter = worksheetFilter;
    return request;
}

void nodeNotFound()
{
    ShowSystemMessageBox(QStringLiteral("没有定位到节点。"), TolvaneApplication::title(),
                         QMessageBox::Critical);
}

void importFailed(const QString& reason)
{
    ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工作表没有导入。"), MessageKind::Error,
                   MessageButton::OK, reason);
}

} // namespace

WorksheetExchange::WorksheetExchange(ProjectFile& project, QTreeWidget* tree,
                                     const QString& libraryDir, const NodeTreeOptions& options)
    : project(project), tree(tree), libraryDir(libraryDir), options(options)
{
}

bool WorksheetExchange::IsLibraryTemplate(double key) const
{
    // The library table is opened afresh on each call. A missing key, a record of another node
    // type, or any table error gives false, so an origin from another library counts as unknown.
    try {
        Table library(libraryDir, templateTableName);
        library.Open();
        return library.FindKey(key) &&
               library.FieldByName(QStringLiteral("Type")).AsInteger() == NodeType::TemplateNode;
    } catch (const TableError&) {
        return false;
    }
}

void WorksheetExchange::WriteDrawings(const ExchangeContent& content, double pt)
{
    QStringList written;
    // A failure is only reported, with the drawing folder as detail; the worksheet record and file
    // the caller already made stay as they are.
    if (!CellDrawingFile::WriteAll(CellDrawingFile::Folder(project), pt, content.drawings, written))
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("单元格绘图文件没有全部导入。"),
                       MessageKind::Error, MessageButton::OK, CellDrawingFile::Folder(project));
}

void WorksheetExchange::Export(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const NodeRec rec = GetNodeRec(node);
    // Only worksheet nodes can be exported; any other node returns without a message.
    if (rec.Type != NodeType::Worksheet)
        return;
    FileRequest request = exchangeRequest(tree, QStringLiteral("选择导出的文件"),
                                          SettingKeys::DefaultWorksheetExportDir);
    // The suggested name is the node's title plus ".kwt".
    request.fileName = node->text(0) + QStringLiteral(".kwt");
    request.defaultSuffix = QStringLiteral("kwt");
    request.overwritePrompt = true;
    QString target = Prompt::current().saveFileName(request);
    if (target.isEmpty())
        return;
    Settings().write(SettingKeys::LastExportDir,
                     QFileInfo(target).absolutePath() + QLatin1Char('/'));
    // The dialog asked about the name chosen, not about one we extend.
    if (!target.endsWith(QLatin1String(".kwt"), Qt::CaseInsensitive)) {
        // For example, "report" becomes "report.kwt", and if that file exists the user is asked a
        // second time, because the dialog's overwrite prompt covered only "report".
        target += QStringLiteral(".kwt");
        if (QFileInfo::exists(target) &&
            ShowMessageBox(QStringLiteral("确认"),
                           QStringLiteral("文件“%1”已存在，要替换它吗？")
                               .arg(QDir::toNativeSeparators(target)),
                           MessageKind::Confirmation, MessageButton::Yes | MessageButton::No, {},
                           MessageUse::DestroysData) != MessageResult::Yes)
            return;
    }

    ExchangeContent content;
    QString source;
    // The source file is looked up first. A missing record or a table error leaves it empty, which
    // matters only when no open window supplies the data.
    try {
        Table& table = *project.table;
        if (LocateRecord(table, rec.Pt))
            source = WorksheetFiles::FindCll(
                project.GetWorkDir(), table.FieldByName(QStringLiteral("FileName")).AsString());
    } catch (const TableError&) {
        source.clear();
    }
    TformWithButton* window = project.WindowOf(rec.Pt);
    // Data from an open window wins, so unsaved edits go out. An empty result falls back to the
    // file on disk.
    if (window)
        content.cell = window->CurrentData();
    if (content.cell.isEmpty()) {
        QFile file(source);
        // An empty path, a file larger than ExchangeArchive::maxCellBytes, or a file that cannot
        // be opened ends the export before anything is written.
        if (source.isEmpty() || file.size() > ExchangeArchive::maxCellBytes ||
            !file.open(QIODevice::ReadOnly)) {
            ShowMessageBox(QString(), QStringLiteral("没有定位到节点。"), MessageKind::Error,
                           MessageButton::OK);
            return;
        }
        content.cell = file.readAll();
    }
    // The parent and origin keys let the importer check where the worksheet lands and whether it
    // is the same template.
    content.property.parent = rec.Fpt;
    content.property.origin = rec.OriginPt;
    content.property.title = node->text(0);
    // Reads the drawings stored for this worksheet's key in the project's drawing folder.
    content.drawings = CellDrawingFile::ReadAll(CellDrawingFile::Folder(project), rec.Pt);
    QString reason;
    if (!WorksheetArchive::Write(target, content, reason)) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("工作表没有导出。"),
                       MessageKind::Error, MessageButton::OK, reason);
        return;
    }
    ShowMessageBox(QStringLiteral("成功"), QStringLiteral("成功导出工作表。"),
                   MessageKind::Information, MessageButton::OK);
}

void WorksheetExchange::Import(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const NodeRec rec = GetNodeRec(node);
    // Only a worksheet node (to replace) or a template node (to add below) can receive an import.
    if (rec.Type != NodeType::Worksheet && rec.Type != NodeType::TemplateNode)
        return;
    const FileRequest request = exchangeRequest(tree, QStringLiteral("选择导入的文件"),
                                                SettingKeys::DefaultWorksheetImportDir);
    const QString chosen = Prompt::current().openFileName(request);
    if (chosen.isEmpty())
        return;
    Settings().write(SettingKeys::LastExportDir,
                     QFileInfo(chosen).absolutePath() + QLatin1Char('/'));
    tree->setCurrentItem(node);

    ExchangeContent content;
    QString reason;
    // Both reading the archive and making its cell data readable with the project password must
    // succeed. Either failure gives one warning with the reason, before the project is touched.
    if (!WorksheetArchive::Read(chosen, content, reason) ||
        !ExchangeArchive::MakeReadable(content.cell, GetCellFilePassword(&project), reason)) {
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("非法文件格式"), MessageKind::Warning,
                       MessageButton::OK, reason);
        return;
    }
    const ExchangeProperty& property = content.property;
    // Decides whether the archive's origin key is taken over. An origin that is not a library
    // template never reaches the records.
    const bool knownOrigin = IsLibraryTemplate(property.origin);

    // On a template node the import becomes a new worksheet below it.
    if (rec.Type == NodeType::TemplateNode) {
        // A parent key that differs from this node only causes a question; answering yes imports
        // below this node anyway.
        if (property.parent != rec.Pt &&
            ShowMessageBox(QStringLiteral("警告确认"),
                           QStringLiteral("导入工作表的父节点并不是当前节点，确定作为当前节点的子"
                                          "节点导入？"),
                           MessageKind::Warning,
                           MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
            return;
        // The file comes first; the adder removes it again when the record cannot be made.
        const QString fileBase = WorksheetFiles::NewBaseName(project.GetWorkDir());
        // NewBaseName picked a name that no file in the folder has, in any letter case, and
        // WriteNew refuses an existing target, so no worksheet file is replaced here.
        if (!WorksheetFiles::WriteNew(project.GetWorkDir() + fileBase + QStringLiteral(".cll"),
                                      content.cell)) {
            importFailed(QStringLiteral("无法在工程的工作文件夹中写入文件：") + GetLastErrorText());
            return;
        }
        try {
            Table library(libraryDir, templateTableName);
            library.Open();
            // The library table opened above is lent to the adder, and both live only inside this
            // try block.
            WorksheetAdder adder(project, tree, library, libraryDir, options);
            // Replaces the adder's default message with one that names the missing key.
            adder.recordMissing = [](double key) {
                ShowMessageBox(QStringLiteral("错误"),
                               QStringLiteral("无法定位到") + ExchangeProperty::keyText(key),
                               MessageKind::Error, MessageButton::OK);
            };
            // The origin is the archive's when it is a library template, else the template node's
            // own origin. A null result means the adder has already removed the file and told the
            // user, so the import just ends.
            if (!adder.AddFile(node, property.title, knownOrigin ? property.origin : rec.OriginPt,
                               fileBase))
                return;
            // The drawings are keyed by the new worksheet's key, which exists only after AddFile
            // succeeded.
            WriteDrawings(content, adder.NewKey());
        } catch (const TableError& error) {
            // Removes the file written above so that no file without a record stays in the work
            // folder.
            QFile::remove(project.GetWorkDir() + fileBase + QStringLiteral(".cll"));
            importFailed(error.text());
            return;
        }
        ShowMessageBox(QStringLiteral("信息"), QStringLiteral("成功导入工作表"),
                       MessageKind::Information, MessageButton::OK);
        return;
    }

    // On a worksheet node, a differing origin asks first, and the replacement is always confirmed
    // too, so a mismatch means two questions.
    if (rec.OriginPt != property.origin &&
        ShowMessageBox(QStringLiteral("警告确认"),
                       QStringLiteral("导入工作表的和当前节点的工作表并不是同一个工作表，确定导入到"
                                      "当前工作表？"),
                       MessageKind::Warning,
                       MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
        return;
    if (ShowMessageBox(QStringLiteral("警告确认"), QStringLiteral("确定替换当前工作表内容？"),
                       MessageKind::Warning,
                       MessageButton::Yes | MessageButton::No) != MessageResult::Yes)
        return;

    QString path;
    Table& table = *project.table;
    try {
        if (!LocateRecord(table, rec.Pt)) {
            nodeNotFound();
            return;
        }
        const QString fileName = table.FieldByName(QStringLiteral("FileName")).AsString();
        // A record whose file name has separators or ".." is refused, so the write below cannot
        // leave the work folder.
        if (!WorksheetFiles::IsPlainBaseName(fileName)) {
            importFailed(QStringLiteral("工作表文件名不正确。"));
            return;
        }
        // An existing file found in any letter case is overwritten under its own spelling;
        // otherwise the record's name plus ".cll" in the work folder is used.
        path = WorksheetFiles::FindCll(project.GetWorkDir(), fileName);
        if (path.isEmpty())
            path = project.GetWorkDir() + fileName + QStringLiteral(".cll");
        WholeFileWriter file(path);
        // Write only stages the bytes; the old file stays in place until Commit below.
        if (!file.Write(content.cell)) {
            importFailed(QStringLiteral("无法写入工作表文件：") + file.Reason());
            return;
        }
        // The record edit sits in a transaction that is committed only after the file has replaced
        // the old one.
        TableTransaction transaction(table);
        table.Edit();
        table.FieldByName(QStringLiteral("Title")).SetString(property.title);
        // The origin key is overwritten only when the archive's origin is a library template; the
        // title always is.
        if (knownOrigin)
            table.FieldByName(QStringLiteral("OriginPt")).SetFloat(property.origin);
        table.Post();
        // The file replaces the old one only with the record written.
        if (!file.Commit()) {
            importFailed(QStringLiteral("无法写入工作表文件：") + file.Reason());
            return;
        }
        transaction.Commit();
    } catch (const TableError& error) {
        // Cancels an edit that the error left open, so the table is back in browse state for later
        // callers.
        if (table.Active() && table.GetState() != Table::State::Browse)
            table.Cancel();
        importFailed(error.text());
        return;
    }
    // The drawings, node data, node text and open window change only after both the file and the
    // record were written.
    WriteDrawings(content, rec.Pt);
    NodeRec changed = rec;
    if (knownOrigin)
        changed.OriginPt = property.origin;
    SetNodeRec(node, changed);
    node->setText(0, property.title);
    project.WorksheetSaved(path);
    if (TformWithButton* window = project.WindowOf(rec.Pt)) {
        // An open window reloads its document from the replaced file and takes the new title.
        window->ReloadDocument();
        window->SetTitle(property.title);
    }
    project.SetModified(true);
    ShowMessageBox(QStringLiteral("信息"), QStringLiteral("成功导入工作表"),
                   MessageKind::Information, MessageButton::OK);
}
