/*
 * Adds worksheet records and their .cll files to the project. AddDocFromTemplate finds the library
 * record of the selected template node, asks for a title, copies the template file under a new
 * base name, and AddFile inserts the node under the template. Clone copies the current worksheet's
 * file, or its window's unsaved data, with its cell drawings and places the clone right after its
 * source. InsertRecord is the shared step: it inserts the node and record and writes FileName and
 * Jj. On a table error it removes the record, the node and the copied file again. newKey holds the
 * key inserted last, and -1 after a failure.
 */
#include "navigator/WorksheetAdder.h"

#include "core/CellDrawingFile.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/TformWithButton.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "navigator/WorksheetFiles.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QFile>
#include <QGuiApplication>
#include <QTreeWidget>
#include <optional>

namespace {

const QString titleField = QStringLiteral("Title");

QString FloatToStr(double value)
{
    // 15 significant digits print whole keys without exponent or trailing zeros; 1234 gives
    // "1234".
    return QString::number(value, 'g', 15);
}

void operationStopped()
{
    ShowSystemMessageBox(QStringLiteral("操作终止。"), TolvaneApplication::title(),
                         QMessageBox::Critical);
}

} // namespace

WorksheetAdder::WorksheetAdder(ProjectFile& project, QTreeWidget* tree, Table& library,
                               const QString& libraryDir, const NodeTreeOptions& options)
    : project(project), tree(tree), library(library), libraryDir(libraryDir), options(options)
{
}

QTreeWidgetItem* WorksheetAdder::InsertRecord(bool asChild, const QString& title, double originKey,
                                              const QString& fileBase, bool jj)
{
    Table& table = *project.table;
    const QString file = project.GetWorkDir() + fileBase + QStringLiteral(".cll");
    // newKey is reset so that the cleanup only deletes a record this call created.
    newKey = -1;
    QTreeWidgetItem* node = nullptr;
    bool missing = false;
    try {
        node = InsertTreeRecord(tree, table, asChild, titleField, title, &newKey, 0, originKey,
                                options);
        if (node) {
            // The filter is dropped so that FindKey sees the new record even when a filter would
            // hide it.
            table.SetFiltered(false);
            missing = !table.FindKey(newKey);
            if (missing)
                throw TableError(QStringLiteral("没有定位到纪录"));
            table.Edit();
            table.FieldByName(QStringLiteral("FileName")).SetString(fileBase);
            table.FieldByName(QStringLiteral("Jj")).SetBoolean(jj);
            table.Post();
            project.ShowNodeJj(newKey, jj);
            return node;
        }
    } catch (const TableError&) {
        // The record is taken out again below: a worksheet without its file is no use.
        try {
            // A pending edit is cancelled first, so it is never posted and Delete starts from
            // browse state.
            if (table.Active() && table.GetState() != Table::State::Browse)
                table.Cancel();
            if (newKey != -1 && table.Active() && table.FindKey(newKey))
                table.Delete();
        } catch (const TableError&) {
        }
    }
    // Deleting a QTreeWidgetItem also removes it from its tree. A null node does nothing.
    delete node;
    // The file copied by the caller is removed, because a failed insert leaves no worksheet to own
    // it.
    QFile::remove(file);
    const double lost = newKey;
    newKey = -1;
    // recordMissing is optional. Without it, or for any other error, the generic stop message is
    // shown.
    if (missing && recordMissing)
        recordMissing(lost);
    else
        operationStopped();
    return nullptr;
}

QTreeWidgetItem* WorksheetAdder::AddDocFromTemplate(double k, const QString& sample)
{
    Table& table = *project.table;
    if (!table.Active())
        table.Open();
    table.SetFiltered(false);
    // The selected template node's own record; k is the key of its library record.
    QTreeWidgetItem* parent = tree->currentItem();
    // FindKey also positions the project table on the template node's record, which the Type and
    // DirCode reads below use.
    if (!parent || !table.FindKey(GetNodeRec(parent).Pt)) {
        ShowMessageBox(QString(),
                       QStringLiteral("错误：没有定位到纪录") + FloatToStr(k) +
                           QStringLiteral("，请与软件供应商联系。"),
                       MessageKind::Error, MessageButton::OK);
        return nullptr;
    }
    const int type = table.FieldByName(QStringLiteral("Type")).AsInteger();
    const QString dirCode = table.FieldByName(QStringLiteral("DirCode")).AsString();

    // The library changes under us (renamed, imported and deleted templates).
    if (library.Active())
        library.Refresh();
    else
        library.Open();
    // A template the user added has no DirCode: its library record is the one keyed k.
    library.SetFilter(dirCode.trimmed().isEmpty()
                          ? TableFilter::Equals(QStringLiteral("Pt"), k)
                          : TableFilter::Equals(QStringLiteral("Type"), type) &&
                                TableFilter::Equals(QStringLiteral("DirCode"), dirCode));
    library.SetFiltered(true);
    // Eof right after filtering means no library record matches.
    if (library.Eof()) {
        library.SetFiltered(false);
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板库中无法找到此模板的记录！"),
                       MessageKind::Error, MessageButton::OK,
                       QStringLiteral("此模板如果是一个自定义的模板，可能已经被删除，如果不是自定"
                                      "义的模板，请重新安装程序再试。"));
        return nullptr;
    }
    QString title = library.FieldByName(titleField).AsString();
    // A non-empty sample names the source file in place of the library record's FileName.
    const QString source =
        sample.isEmpty() ? library.FieldByName(QStringLiteral("FileName")).AsString() : sample;
    // The library's filter is removed before the title dialog, so it is off whether the user
    // confirms or cancels.
    library.SetFiltered(false);
    // title is edited in place. Cancelling returns null before anything is copied.
    if (!InputQueryBox(QStringLiteral("工作表名称"), QStringLiteral("请输入工作表的名称"), title))
        return nullptr;

    tree->setCurrentItem(parent);
    const QString fileBase = WorksheetFiles::NewBaseName(project.GetWorkDir());
    if (!WorksheetFiles::CopyNew(WorksheetFiles::FindCll(libraryDir, source),
                                 project.GetWorkDir() + fileBase + QStringLiteral(".cll"))) {
        // The error text is read right after the failed copy, before other calls can replace it.
        const QString reason = GetLastErrorText();
        ShowMessageBox(QStringLiteral("错误"),
                       QStringLiteral("无法复制模板文件“%1.cll”，工作表没有增加。").arg(source),
                       MessageKind::Error, MessageButton::OK, reason);
        return nullptr;
    }
    return AddFile(parent, title, k, fileBase);
}

QTreeWidgetItem* WorksheetAdder::AddFile(QTreeWidgetItem* parent, const QString& title,
                                         double originKey, const QString& fileBase)
{
    // A template node without children receives the node as a child. Otherwise its last child is
    // made current and asChild is false, so InsertTreeRecord inserts relative to that child rather
    // than to the template node.
    const bool asChild = parent->childCount() == 0;
    tree->setCurrentItem(asChild ? parent : parent->child(parent->childCount() - 1));
    QTreeWidgetItem* node = InsertRecord(asChild, title, originKey, fileBase, true);
    if (!node) {
        // After a failed insert the template node is current again.
        tree->setCurrentItem(parent);
        return nullptr;
    }
    if (options.alphaSort)
        SortTreeByName(tree);
    tree->setCurrentItem(node);
    project.SetModified(true);
    return node;
}

QTreeWidgetItem* WorksheetAdder::Clone()
{
    QTreeWidgetItem* source = tree->currentItem();
    if (!source)
        return nullptr;
    const NodeRec rec = GetNodeRec(source);
    // Only Type 0 nodes (worksheets) are cloned.
    if (rec.Type != 0)
        return nullptr;
    QString title = source->text(0);
    if (!InputQueryBox(QStringLiteral("输入标题"), QStringLiteral("请输入新的工作表的标题："),
                       title))
        return nullptr;
    Table& table = *project.table;
    if (!table.Active())
        table.Open();
    table.SetFiltered(false);
    QString sourceFile;
    bool savedJj = true;
    if (table.FindKey(rec.Pt)) {
        sourceFile = WorksheetFiles::FindCll(
            project.GetWorkDir(), table.FieldByName(QStringLiteral("FileName")).AsString());
        savedJj = table.FieldByName(QStringLiteral("Jj")).AsBoolean();
    }
    if (sourceFile.isEmpty()) {
        ShowMessageBox(QStringLiteral("克隆错误"), QStringLiteral("找不到源内容。"),
                       MessageKind::Error, MessageButton::OK,
                       QStringLiteral("Pt=") + FloatToStr(rec.Pt));
        return nullptr;
    }
    const QString fileBase = WorksheetFiles::NewBaseName(project.GetWorkDir());
    const QString target = project.GetWorkDir() + fileBase + QStringLiteral(".cll");
    // An open window's unsaved edits belong to the clone as well.
    TformWithButton* window = project.WindowOf(rec.Pt);
    // Empty data means there is no open window or it has nothing to give, and the file on disk is
    // copied instead.
    const QByteArray current = window ? window->CurrentData() : QByteArray();
    if (current.isEmpty() ? !WorksheetFiles::CopyNew(sourceFile, target)
                          : !WorksheetFiles::WriteNew(target, current)) {
        const QString reason = GetLastErrorText();
        ShowMessageBox(QStringLiteral("克隆错误"),
                       QStringLiteral("无法复制工作表文件，没有克隆工作表。"), MessageKind::Error,
                       MessageButton::OK, reason);
        return nullptr;
    }
    // The clone's verdict is that of what it holds.
    const std::optional<bool> shown = current.isEmpty() ? std::nullopt : window->Verdict();
    QTreeWidgetItem* node =
        InsertRecord(false, title, rec.OriginPt, fileBase, shown.value_or(savedJj));
    if (!node) {
        tree->setCurrentItem(source);
        return nullptr;
    }
    // The clone's cells keep their sketches editable.
    const QString drawings = CellDrawingFile::Folder(project);
    QStringList written;
    // Drawings are keyed by the record key, so the source's are copied from rec.Pt to newKey in
    // the same folder. A partial copy is reported, but the clone is kept.
    if (!CellDrawingFile::CopyAll(drawings, rec.Pt, drawings, newKey, written))
        ShowMessageBox(QStringLiteral("克隆错误"), QStringLiteral("单元格绘图文件没有全部复制。"),
                       MessageKind::Error, MessageButton::OK, drawings);
    // The clone's key follows its source's: show it there now, not only after a rebuild.
    if (QTreeWidgetItem* parent = source->parent()) {
        parent->removeChild(node);
        // The index of source is taken after node was removed, so +1 is the place right after
        // source.
        parent->insertChild(parent->indexOfChild(source) + 1, node);
    } else {
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
        // Top-level items follow the same rule: take node out, then insert it after source.
        tree->insertTopLevelItem(tree->indexOfTopLevelItem(source) + 1, node);
    }
    // Sorting by name may then move the clone away from its source.
    if (options.alphaSort)
        SortTreeByName(tree);
    tree->setCurrentItem(node);
    project.SetModified(true);
    return node;
}
