#pragma once

#include "core/LastChildKeys.h"
#include "core/NodeTree.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class ProjectFile;
class Table;

// Copies worksheets of another project into a project: each goes, with its own title and a
// new copy of its file, under the one template node of the target that matches its
// template node in the source (same DirCode; for a custom template with no DirCode, same
// OriginPt and title). A worksheet comes whole or not at all: one without a match is
// skipped, one whose source cannot be read fails and is counted. The import itself is one
// step: when the target cannot take a worksheet (its table or folder fails), nothing of the
// import stays.
class ProjectImporter
{
public:
    struct Result
    {
        int imported = 0;
        int skipped = 0;
        int failed = 0;
        // Why the import stopped with the target as it was; empty when it ran through.
        QString error;
    };
    using StatusSink = std::function<void(const QString& text, int progress)>;

    ProjectImporter(ProjectFile& target, const NodeTreeOptions& options, StatusSink status = {});

    // sheets are worksheet records of source, whose files lie in sourceDir. Marks the target
    // modified unless the import stopped.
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
    };
    // What a worksheet record of the source brings along.
    struct SourceSheet
    {
        QString title;
        QString fileName;
        QList<std::pair<QString, QVariant>> values;
    };
    // A new node, shown once the import is kept.
    struct NewNode
    {
        NodeRec rec;
        QString title;
    };
    enum class Outcome { Imported, Skipped, Failed };

    void ReadTemplates();
    const TemplateNode* Match(const TemplateNode& sourceTemplate) const;
    Outcome ImportOne(Table& source, const QString& sourceDir, const NodeRec& sheet, int index,
                      int count);
    bool WriteFile(Table& source, const QString& sourceDir, const SourceSheet& sheet,
                   const QString& file);
    // The new record's key; none when a value of the source does not fit the target.
    std::optional<double> InsertRecord(const TemplateNode& parent, const SourceSheet& sheet,
                                       const QString& fileBase);
    void ShowNodes();
    // Removes the files written so far; the transaction drops the records.
    void Undo();

    ProjectFile& target;
    NodeTreeOptions options;
    StatusSink status;
    std::map<double, TemplateNode> templates;
    // New worksheets go after the last child of their template node.
    std::optional<LastChildKeys> lastChildren;
    QSet<QString> takenNames;
    std::vector<QString> written;
    std::vector<NewNode> newNodes;
    QByteArray buffer;
};
