#include "navigator/ProjectImporter.h"

#include "core/ProjectFile.h"
#include "navigator/WorksheetFiles.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QFile>
#include <QSaveFile>
#include <QTreeWidget>
#include <algorithm>

namespace {

const QString ptField = QStringLiteral("Pt");

QString text(Table& table, const QString& field)
{
    const std::optional<Field> f = table.FindField(field);
    return f ? f->AsString() : QString();
}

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
    std::map<double, double> lastChild;
    for (table.First(); !table.Eof(); table.Next()) {
        const double pt = table.FieldByName(ptField).AsFloat();
        const double fpt = table.FieldByName(QStringLiteral("Fpt")).AsFloat();
        auto& last = lastChild[fpt];
        last = std::max(last, pt);
        if (table.FieldByName(QStringLiteral("Type")).AsInteger() != NodeType::TemplateNode)
            continue;
        TemplateNode node;
        node.pt = pt;
        node.originPt = table.FieldByName(QStringLiteral("OriginPt")).AsFloat();
        node.title = text(table, QStringLiteral("Title"));
        node.dirCode = text(table, QStringLiteral("DirCode"));
        templates.emplace(pt, node);
    }
    for (auto& [pt, node] : templates) {
        const auto found = lastChild.find(pt);
        if (found != lastChild.end())
            node.lastChild = found->second;
    }
}

const ProjectImporter::TemplateNode*
ProjectImporter::Match(const TemplateNode& sourceTemplate) const
{
    const TemplateNode* match = nullptr;
    for (const auto& [pt, node] : templates) {
        const bool same = sourceTemplate.dirCode.isEmpty()
                              ? node.dirCode.isEmpty() &&
                                    node.originPt == sourceTemplate.originPt &&
                                    node.title == sourceTemplate.title
                              : node.dirCode == sourceTemplate.dirCode;
        if (!same)
            continue;
        if (match)
            return nullptr;
        match = &node;
    }
    return match;
}

ProjectImporter::Result ProjectImporter::Import(Table& source, const QString& sourceDir,
                                                const std::vector<NodeRec>& sheets)
{
    ReadTemplates();
    if (QTreeWidget* tree = target.TreeView()) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            collectItems(tree->topLevelItem(i), treeNodes);
    }
    if (!source.Active())
        source.Open();
    source.SetFiltered(false);
    Result result;
    for (size_t k = 0; k < sheets.size(); ++k) {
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
    if (QTreeWidget* tree = target.TreeView()) {
        if (options.alphaSort && result.imported > 0)
            SortTreeByName(tree);
        if (lastShown)
            tree->setCurrentItem(lastShown);
    }
    target.SetModified(true);
    if (status)
        status(QStringLiteral("导入工程工作表完成。"), 0);
    return result;
}

ProjectImporter::Outcome ProjectImporter::ImportOne(Table& source, const QString& sourceDir,
                                                    const NodeRec& sheet, int index, int count)
{
    TemplateNode from;
    try {
        if (!source.FindKey(sheet.Fpt) ||
            source.FieldByName(QStringLiteral("Type")).AsInteger() != NodeType::TemplateNode)
            return Outcome::Skipped;
        from.originPt = source.FieldByName(QStringLiteral("OriginPt")).AsFloat();
        from.title = text(source, QStringLiteral("Title"));
        from.dirCode = text(source, QStringLiteral("DirCode"));
        if (!source.FindKey(sheet.Pt) ||
            source.FieldByName(QStringLiteral("Type")).AsInteger() != NodeType::Worksheet)
            return Outcome::Skipped;
    } catch (const TableError&) {
        return Outcome::Failed;
    }
    const TemplateNode* match = Match(from);
    if (!match)
        return Outcome::Skipped;
    TemplateNode& parent = templates[match->pt];
    if (status)
        status(QStringLiteral("正在导入") + text(source, QStringLiteral("Title")),
               count > 0 ? index * 100 / count : 0);

    const QString fileBase = WorksheetFiles::NewBaseName(target.GetWorkDir());
    const QString file = target.GetWorkDir() + fileBase + QStringLiteral(".cll");
    if (!WriteFile(source, sourceDir, file))
        return Outcome::Failed;
    const double key = InsertRecord(parent, source, fileBase);
    if (key < 0) {
        QFile::remove(file);
        return Outcome::Failed;
    }
    parent.lastChild = key;
    ShowNode(parent.pt, key, source);
    return Outcome::Imported;
}

bool ProjectImporter::WriteFile(Table& source, const QString& sourceDir, const QString& target)
{
    const QString fileName = text(source, QStringLiteral("FileName"));
    if (!fileName.isEmpty())
        return WorksheetFiles::CopyNew(WorksheetFiles::FindCll(sourceDir, fileName), target);
    // Old projects kept a worksheet in the table; it becomes a file as conversion makes it.
    const std::optional<Field> content = source.FindField(QStringLiteral("Content"));
    QSaveFile out(target);
    if (QFile::exists(target) || !out.open(QIODevice::WriteOnly))
        return false;
    if (content)
        out.write(content->AsBytes());
    if (!out.commit())
        return false;
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

double ProjectImporter::InsertRecord(TemplateNode& parent, Table& source, const QString& fileBase)
{
    Table& table = *target.table;
    // The key is drawn as for any new node: after the template's last child, or as its
    // first child, on a scratch tree of the two nodes.
    QTreeWidget scratch;
    auto* parentItem = new QTreeWidgetItem(&scratch);
    NodeRec parentRec;
    parentRec.Pt = parent.pt;
    parentRec.Type = NodeType::TemplateNode;
    SetNodeRec(parentItem, parentRec);
    QTreeWidgetItem* selected = parentItem;
    if (parent.lastChild >= 0) {
        selected = new QTreeWidgetItem(parentItem);
        NodeRec childRec;
        childRec.Pt = parent.lastChild;
        childRec.Fpt = parent.pt;
        SetNodeRec(selected, childRec);
    }
    scratch.setCurrentItem(selected);
    double key = -1;
    const QString title = text(source, QStringLiteral("Title"));
    try {
        if (!InsertTreeRecord(&scratch, table, selected == parentItem, QStringLiteral("Title"),
                              title, &key, NodeType::Worksheet, -1))
            return -1;
        table.SetFiltered(false);
        if (!table.FindKey(key))
            throw TableError(QStringLiteral("没有定位到工作表节点。"));
        table.Edit();
        table.FieldByName(QStringLiteral("FileName")).SetString(fileBase);
        for (const char* name : {"Jj", "Deleted", "CreateTime", "ModifyTime", "OriginPt"}) {
            const QString field = QString::fromLatin1(name);
            const std::optional<Field> from = source.FindField(field);
            std::optional<Field> to = table.FindField(field);
            if (from && to)
                to->SetValue(from->Value());
        }
        table.Post();
        return key;
    } catch (const TableError&) {
        try {
            if (table.Active() && table.GetState() != Table::State::Browse)
                table.Cancel();
            if (key >= 0 && table.Active() && table.FindKey(key))
                table.Delete();
        } catch (const TableError&) {
        }
        return -1;
    }
}

void ProjectImporter::ShowNode(double parentKey, double key, Table& source)
{
    QTreeWidgetItem* parent = treeNodes.value(parentKey);
    if (!parent)
        return;
    NodeRec rec;
    rec.Pt = key;
    rec.Fpt = parentKey;
    rec.OriginPt = source.FieldByName(QStringLiteral("OriginPt")).AsFloat();
    rec.Jj = source.FieldByName(QStringLiteral("Jj")).AsBoolean();
    rec.Deleted = source.FieldByName(QStringLiteral("Deleted")).AsBoolean();
    rec.Type = NodeType::Worksheet;
    if (rec.Deleted && !options.showDeletedDocs)
        return;
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, text(source, QStringLiteral("Title")));
    SetNodeRec(item, rec);
    if (const std::optional<int> image = NodeImageIndex(rec))
        SetNodeImage(item, *image, options.images);
    lastShown = item;
}
