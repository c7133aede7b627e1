/*
 * Copies chosen worksheets from another project's table into the target project under matching
 * templates. Import reads the target's templates, then ImportOne checks each sheet's source
 * records, finds its template, writes a new .cll file, inserts the record and copies the cells'
 * drawings, all inside one table transaction. Every file written is listed in written, so Undo can
 * remove them when a TableError or ImportStopped ends the import. A problem with one sheet counts
 * it as skipped or failed and the import goes on. Tree nodes are added by ShowNodes only after the
 * commit.
 */
#include "navigator/ProjectImporter.h"

#include "core/CellDrawingFile.h"
#include "core/ProjectFile.h"
#include "navigator/WorksheetFiles.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"
#include "platform/table/TableTransaction.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTreeWidget>

namespace {

// A failure of the target: the import stops and leaves nothing behind.
struct ImportStopped
{
    // Becomes the error text of the Result that Import returns.
    QString reason;
};

const QString importPtField = QStringLiteral("Pt");

// A field the table lacks reads as an empty string instead of raising an error.
QString text(Table& table, const QString& field)
{
    const std::optional<Field> f = table.FindField(field);
    return f ? f->AsString() : QString();
}

// Source fields a worksheet keeps.
const QStringList& copiedFields()
{
    // Only those the source has are read, and only those the target has are written.
    static const QStringList fields{QStringLiteral("Jj"), QStringLiteral("Deleted"),
                                    QStringLiteral("CreateTime"), QStringLiteral("ModifyTime"),
                                    QStringLiteral("OriginPt")};
    return fields;
}

// A depth-first walk in which the first item found for a key wins, so a later duplicate Pt never
// replaces it.
void collectItems(QTreeWidgetItem* item, QHash<double, QTreeWidgetItem*>& out)
{
    const double key = GetNodeRec(item).Pt;
    if (!out.contains(key))
        out.insert(key, item);
    for (int i = 0; i < item->childCount(); ++i)
        collectItems(item->child(i), out);
}

} // namespace

ProjectImporter::ProjectImporter(ProjectFile& target, const NodeTreeOptions& options,
                                 StatusSink status)
    : target(target), options(options), status(std::move(status))
{
}

QString ProjectImporter::Summary(const Result& result)
{
    // 3 imported, 1 skipped and 0 failed fill the three numbers in that order.
    return QStringLiteral("已导入%1个工作表，跳过%2个，失败%3个。")
        .arg(result.imported)
        .arg(result.skipped)
        .arg(result.failed);
}

void ProjectImporter::ReadTemplates()
{
    Table& table = *target.table;
    if (!table.Active())
        table.Open();
    table.SetFiltered(false);
    // The table's children are gathered once here, so InsertRecord can place each new key after
    // its template's last child.
    lastChildren.emplace(table);
    for (table.First(); !table.Eof(); table.Next()) {
        if (table.FieldByName(QStringLiteral("Type")).AsInteger() != NodeType::TemplateNode)
            continue;
        TemplateNode node;
        node.pt = table.FieldByName(importPtField).AsFloat();
        node.originPt = table.FieldByName(QStringLiteral("OriginPt")).AsFloat();
        node.title = text(table, QStringLiteral("Title"));
        node.dirCode = text(table, QStringLiteral("DirCode"));
        // emplace keeps the first record of a Pt and ignores a later duplicate.
        templates.emplace(node.pt, node);
    }
}

const ProjectImporter::TemplateNode*
ProjectImporter::Match(const TemplateNode& sourceTemplate) const
{
    const TemplateNode* match = nullptr;
    for (const auto& [pt, node] : templates) {
        // A source template with a DirCode matches on DirCode alone; one without a DirCode matches
        // only a target template also without one whose OriginPt and Title are equal.
        const bool same = sourceTemplate.dirCode.isEmpty()
                              ? node.dirCode.isEmpty() &&
                                    node.originPt == sourceTemplate.originPt &&
                                    node.title == sourceTemplate.title
                              : node.dirCode == sourceTemplate.dirCode;
        if (!same)
            continue;
        // A second match makes the template ambiguous, and the sheet is skipped rather than put
        // under the wrong one.
        if (match)
            return nullptr;
        match = &node;
    }
    return match;
}

ProjectImporter::Result ProjectImporter::Import(Table& source, const QString& sourceDir,
                                                const std::vector<NodeRec>& sheets)
{
    Result result;
    try {
        ReadTemplates();
        if (!source.Active())
            source.Open();
        source.SetFiltered(false);
        // Names already in the work folder are collected once, so new file names do not clash with
        // them.
        takenNames = WorksheetFiles::FoldedNames(target.GetWorkDir());
        // One transaction: the table file is written once, and a stop drops every record.
        TableTransaction transaction(*target.table);
        for (size_t k = 0; k < sheets.size(); ++k) {
            // The index and count serve only the progress percentage.
            switch (ImportOne(source, sourceDir, sheets[k], int(k), int(sheets.size()))) {
            case Outcome::Imported:
                ++result.imported;
                break;
            case Outcome::Skipped:
                ++result.skipped;
                break;
            case Outcome::Failed:
                ++result.failed;
                break;
            }
        }
        transaction.Commit();
    } catch (const TableError& error) {
        // Records go with the uncommitted transaction; files written on disk are removed here.
        Undo();
        return Result{0, 0, 0, error.text()};
    } catch (const ImportStopped& stop) {
        Undo();
        return Result{0, 0, 0, stop.reason};
    }
    // New nodes appear only after the commit, so a stopped import never shows nodes without
    // records.
    ShowNodes();
    target.SetModified(true);
    if (status)
        status(QStringLiteral("导入工程工作表完成。"), 0);
    return result;
}

// Also drops the new nodes, so none is shown after a stop, and clears the status display.
void ProjectImporter::Undo()
{
    for (const QString& file : written)
        QFile::remove(file);
    written.clear();
    newNodes.clear();
    if (status)
        status(QString(), 0);
}

ProjectImporter::Outcome ProjectImporter::ImportOne(Table& source, const QString& sourceDir,
                                                    const NodeRec& sheet, int index, int count)
{
    TemplateNode from;
    SourceSheet read;
    try {
        // The source table is positioned on the template first and then on the worksheet; either
        // one missing or of the wrong type skips the sheet.
        if (!source.FindKey(sheet.Fpt) ||
            source.FieldByName(QStringLiteral("Type")).AsInteger() != NodeType::TemplateNode)
            return Outcome::Skipped;
        from.originPt = source.FieldByName(QStringLiteral("OriginPt")).AsFloat();
        from.title = text(source, QStringLiteral("Title"));
        from.dirCode = text(source, QStringLiteral("DirCode"));
        if (!source.FindKey(sheet.Pt) ||
            source.FieldByName(QStringLiteral("Type")).AsInteger() != NodeType::Worksheet)
            return Outcome::Skipped;
        read.title = text(source, QStringLiteral("Title"));
        read.fileName = text(source, QStringLiteral("FileName"));
        for (const QString& field : copiedFields()) {
            if (const std::optional<Field> value = source.FindField(field))
                read.values.append({field, value->Value()});
        }
    } catch (const TableError&) {
        // A source record that cannot be read fails this sheet only.
        return Outcome::Failed;
    }
    const TemplateNode* match = Match(from);
    if (!match)
        return Outcome::Skipped;
    const TemplateNode& parent = templates[match->pt];
    // Progress is the share of sheets begun: index 2 of 5 shows 40.
    if (status)
        status(QStringLiteral("正在导入") + read.title, count > 0 ? index * 100 / count : 0);

    const QString fileBase = WorksheetFiles::NewBaseName(takenNames);
    const QString file = target.GetWorkDir() + fileBase + QStringLiteral(".cll");
    // WriteFile returns false for a sheet that cannot be read; a file that cannot be written
    // throws ImportStopped past this call.
    if (!WriteFile(source, sourceDir, read, file))
        return Outcome::Failed;
    const std::optional<double> key = InsertRecord(parent, read, fileBase);
    if (!key) {
        QFile::remove(file);
        // The .cll file is the entry WriteFile pushed last.
        written.pop_back();
        return Outcome::Failed;
    }
    // The sketches of its cells come along, named for the new key.
    QStringList drawings;
    const bool copied =
        CellDrawingFile::CopyAll(CellDrawingFile::Folder(sourceDir, source.TableName()), sheet.Pt,
                                 CellDrawingFile::Folder(target), *key, drawings);
    // Added even on failure, so the shrink below drops exactly these entries and the .cll before
    // them.
    written.insert(written.end(), drawings.begin(), drawings.end());
    if (!copied) {
        Table& table = *target.table;
        // The inserted record, the drawings and the file go again, so the failed sheet leaves no
        // trace.
        table.DeleteWhere(TableFilter::Equals(importPtField, *key));
        for (const QString& path : drawings)
            QFile::remove(path);
        QFile::remove(file);
        written.resize(written.size() - size_t(drawings.size()) - 1);
        return Outcome::Failed;
    }
    // The next sheet under the same template then gets a key after this one.
    lastChildren->Added(parent.pt, *key);
    NewNode node;
    node.rec.Pt = *key;
    node.rec.Fpt = parent.pt;
    // OriginPt defaults to the new key and Jj to true; values from the source override both below.
    node.rec.OriginPt = *key;
    node.rec.Jj = true;
    node.rec.Type = NodeType::Worksheet;
    for (const auto& [field, value] : read.values) {
        if (field == QLatin1String("OriginPt"))
            node.rec.OriginPt = value.toDouble();
        else if (field == QLatin1String("Jj"))
            node.rec.Jj = value.toBool();
        else if (field == QLatin1String("Deleted"))
            node.rec.Deleted = value.toBool();
    }
    node.title = read.title;
    newNodes.push_back(node);
    return Outcome::Imported;
}

bool ProjectImporter::WriteFile(Table& source, const QString& sourceDir, const SourceSheet& sheet,
                                const QString& file)
{
    // What cannot be read is the worksheet's fault; what cannot be written stops the import.
    QFile in;
    QByteArray content;
    // A sheet with a file name is read from its .cll in the source folder; a missing, unopenable
    // or empty file fails the sheet.
    if (!sheet.fileName.isEmpty()) {
        in.setFileName(WorksheetFiles::FindCll(sourceDir, sheet.fileName));
        if (in.fileName().isEmpty() || !in.open(QIODevice::ReadOnly) || in.size() == 0)
            return false;
    } else {
        // Old projects kept a worksheet in the table; it becomes a file as conversion makes it.
        try {
            if (const std::optional<Field> field = source.FindField(QStringLiteral("Content")))
                content = field->AsBytes();
        } catch (const TableError&) {
            return false;
        }
        // No bytes make no worksheet: an empty file would not open.
        if (content.isEmpty())
            return false;
    }
    QFile out(file);
    const auto stop = [&out, &file]() {
        throw ImportStopped{QStringLiteral("无法写入文件 %1：%2")
                                .arg(QDir::toNativeSeparators(file), out.errorString())};
    };
    // NewOnly refuses to overwrite an existing file, and that stops the import.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        stop();
    // Listed only once it is created, so Undo never removes a file the import did not make.
    written.push_back(file);
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!in.isOpen()) {
        if (out.write(content) != content.size())
            stop();
    } else {
        // One 64 KiB buffer is allocated on first use and reused for every later sheet.
        if (buffer.isEmpty())
            buffer.resize(1 << 16);
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            // A read error fails only this sheet: its partial output is removed and its entry
            // dropped.
            if (n < 0) {
                out.remove();
                written.pop_back();
                return false;
            }
            if (n == 0)
                break;
            if (out.write(buffer.constData(), n) != n)
                stop();
        }
    }
    // An error on flush or on close also stops the import, since the file on disk may be
    // incomplete.
    if (!out.flush())
        stop();
    out.close();
    if (out.error() != QFileDevice::NoError)
        stop();
    return true;
}

std::optional<double> ProjectImporter::InsertRecord(const TemplateNode& parent,
                                                    const SourceSheet& sheet,
                                                    const QString& fileBase)
{
    Table& table = *target.table;
    // The key is drawn as for any new node: after the template's last child, or as its
    // first child.
    const std::optional<double> key = NewKeyAfter(table, lastChildren->After(parent.pt));
    // A template that cannot be found gives no key; the TableError stops the whole import.
    if (!key)
        throw TableError(QStringLiteral("没有定位到模板节点。"));
    table.Append();
    try {
        table.FieldByName(QStringLiteral("Pt")).SetFloat(*key);
        table.FieldByName(QStringLiteral("Fpt")).SetFloat(parent.pt);
        table.FieldByName(QStringLiteral("Title")).SetString(sheet.title);
        table.FieldByName(QStringLiteral("FileName")).SetString(fileBase);
        table.FieldByName(QStringLiteral("Type")).SetInteger(NodeType::Worksheet);
        // Defaults first; copied source values set below override Jj, Deleted and OriginPt.
        table.FieldByName(QStringLiteral("Jj")).SetBoolean(true);
        if (std::optional<Field> deleted = table.FindField(QStringLiteral("Deleted")))
            deleted->SetBoolean(false);
        if (std::optional<Field> origin = table.FindField(QStringLiteral("OriginPt")))
            origin->SetFloat(*key);
        for (const auto& [field, value] : sheet.values) {
            if (std::optional<Field> to = table.FindField(field))
                to->SetValue(value);
        }
    } catch (const TableError&) {
        // A value the target cannot hold fails this worksheet only.
        table.Cancel();
        return std::nullopt;
    }
    // Outside the try: a failed Post is a TableError that stops the import instead of failing one
    // sheet.
    table.Post();
    return key;
}

void ProjectImporter::ShowNodes()
{
    QTreeWidget* tree = target.TreeView();
    if (!tree || newNodes.empty())
        return;
    QHash<double, QTreeWidgetItem*> parents;
    // Every existing item is indexed by Pt, so each new node finds its template's item.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collectItems(tree->topLevelItem(i), parents);
    QTreeWidgetItem* lastShown = nullptr;
    for (const NewNode& node : newNodes) {
        QTreeWidgetItem* parent = parents.value(node.rec.Fpt);
        // A node whose template has no item is left out, and so is a deleted node when deleted
        // documents are hidden.
        if (!parent || (node.rec.Deleted && !options.showDeletedDocs))
            continue;
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, node.title);
        SetNodeRec(item, node.rec);
        if (const std::optional<int> image = NodeImageIndex(node.rec))
            SetNodeImage(item, *image, options.images);
        lastShown = item;
    }
    if (options.alphaSort)
        SortTreeByName(tree);
    // The last node added becomes current, after any sort has moved it.
    if (lastShown)
        tree->setCurrentItem(lastShown);
}
