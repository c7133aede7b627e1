#pragma once

#include "core/NodeTree.h"

#include <QHash>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class ProjectFile;
class Table;

// Copies worksheets of another project into a project: each goes, with its own title and a
// new copy of its file, under the one template node of the target that matches its
// template node in the source (same DirCode; for a custom template with no DirCode, same
// OriginPt and title). A worksheet comes whole or not at all.
class ProjectImporter
{
public:
    struct Result
    {
        int imported = 0;
        int skipped = 0;
        int failed = 0;
    };
    using StatusSink = std::function<void(const QString& text, int progress)>;

    ProjectImporter(ProjectFile& target, const NodeTreeOptions& options, StatusSink status = {});

    // sheets are worksheet records of source, whose files lie in sourceDir. Marks the target
    // modified.
    Result Import(Table& source, const QString& sourceDir, const std::vector<NodeRec>& sheets);
    // "已导入n个工作表，跳过m个，失败f个。"
    static QString Summary(const Result& result);

private:
    struct TemplateNode
    {
        double pt = 0;
        double originPt = 0;
        QString title;
        QString dirCode;
        // The highest key of its children: new worksheets go after it.
        double lastChild = -1;
    };
    enum class Outcome { Imported, Skipped, Failed };

    void ReadTemplates();
    const TemplateNode* Match(const TemplateNode& sourceTemplate) const;
    Outcome ImportOne(Table& source, const QString& sourceDir, const NodeRec& sheet, int index,
                      int count);
    bool WriteFile(Table& source, const QString& sourceDir, const QString& target);
    double InsertRecord(TemplateNode& parent, Table& source, const QString& fileBase);
    void ShowNode(double parentKey, double key, Table& source);

    ProjectFile& target;
    NodeTreeOptions options;
    StatusSink status;
    std::map<double, TemplateNode> templates;
    QHash<double, QTreeWidgetItem*> treeNodes;
    QTreeWidgetItem* lastShown = nullptr;
};
