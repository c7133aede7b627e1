#pragma once

#include "core/NodeTree.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

class ProjectFile;
class QTreeWidget;
class QWidget;
class TformLinkDoc;

// Outside documents of a project: Word, Excel, text or other files, linked by their path
// or embedded with their bytes in the record's LinkResource. Type = 50 + embedded +
// 2 x kind; kinds 0 Word, 1 Excel, 2 text, 3 other.
class OutsideDocuments
{
public:
    static constexpr qint64 maxEmbedded = qint64(256) << 20;
    static constexpr qint64 maxText = qint64(16) << 20;

    static qint16 TypeOf(int kind, bool embedded);
    static int KindOf(qint16 type);
    static bool IsEmbedded(qint16 type) { return (type - 50) % 2 == 1; }
    // The kind a file's extension names, without regard to case: ".doc" 0, ".xls" 1,
    // ".txt" 2, anything else 3.
    static int KindOfFile(const QString& path);
    // "doc", "xls", "txt", or empty for the other kind.
    static QString Extension(int kind);
    static QString KindName(int kind);

    // A file's bytes for embedding: empty optional with the reason in error when it is no
    // regular file, too large ("文件太大，不能嵌入。") or unreadable.
    static std::optional<QByteArray> ReadFile(const QString& path, QString& error);
    // Why a linked file cannot be opened in place (missing, not a regular file, executable,
    // extension of another kind); empty when it can.
    static QString LinkProblem(const QString& path, int kind);

    OutsideDocuments(ProjectFile& project, const NodeTreeOptions& options, QWidget* parent);

    // The three commands of the tree on the project's selected node.
    bool Add();
    bool EditProperties();
    bool Export();

private:
    // The record's LinkResource for the dialog's choice; empty optional after a message.
    std::optional<QByteArray> Resource(const TformLinkDoc& dialog);
    QTreeWidget* tree() const;

    ProjectFile& project;
    NodeTreeOptions options;
    QWidget* parent;
};
