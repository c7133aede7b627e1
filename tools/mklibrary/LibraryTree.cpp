/*
 * Reads the library outline text into a flat list of nodes and throws SourceError with the file
 * and line at the first fault. Indentation gives the nesting: parse keeps a stack of the keys of
 * the open ancestors and takes each node's parent key from it. The list therefore comes out in
 * file order with every parent before its children, and the lookups below only filter that list.
 */
#include "mklibrary/LibraryTree.h"

#include "mklibrary/SourceError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

LibraryTree LibraryTree::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SourceError(QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString()));
    return parse(path, QString::fromUtf8(file.readAll()));
}

LibraryTree LibraryTree::parse(const QString& file, const QString& text)
{
    // A node line reads: indent, key, type letter F/T/D, DirCode, title, then " = fileName" for
    // templates. For example, "  1.01 T AB01 Frame = ab01" gives depth 1, key 1.01, type 2 and
    // file ab01.
    static const QRegularExpression form(
        QStringLiteral("^( *)(\\d+(?:\\.\\d+)?) ([FTD]) (\\S+) (.+?)(?: = (\\S+))?$"));
    LibraryTree tree;
    QList<double> parents;
    QSet<QString> codes;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Trailing CR and blanks are cut so that the anchored pattern also matches lines with
        // Windows endings.
        while (line.endsWith('\r') || line.endsWith(' '))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
            continue;
        const QRegularExpressionMatch m = form.match(line);
        if (!m.hasMatch())
            throw SourceError(file, i + 1, QStringLiteral("not a node line"));
        LibraryNode node;
        if (m.captured(1).size() % 2 != 0)
            throw SourceError(file, i + 1, QStringLiteral("indent by two blanks per level"));
        node.depth = int(m.captured(1).size() / 2);
        node.pt = m.captured(2).toDouble();
        node.type = m.captured(3) == "F" ? 1 : m.captured(3) == "T" ? 2 : 3;
        node.dirCode = m.captured(4);
        node.title = m.captured(5);
        node.fileName = m.captured(6);
        if (node.depth > parents.size())
            throw SourceError(file, i + 1, QStringLiteral("indented below no parent"));
        // Cutting the stack to the node's depth leaves only its ancestors. For example, after keys
        // 1, 1.01 and 1.0101, a depth-1 line keeps [1] and takes parent 1.
        parents = parents.mid(0, node.depth);
        node.fpt = parents.isEmpty() ? 0 : parents.last();
        // Keys must strictly increase, which also rules out a repeated key.
        if (!tree.items.isEmpty() && node.pt <= tree.items.last().pt)
            throw SourceError(file, i + 1, QStringLiteral("keys must grow in file order"));
        if (node.dirCode.size() > 20)
            throw SourceError(file, i + 1, QStringLiteral("a DirCode has at most 20 characters"));
        // The uniqueness check covers every node's DirCode, whatever the node's type.
        if (codes.contains(node.dirCode))
            throw SourceError(file, i + 1, QStringLiteral("DirCode %1 twice").arg(node.dirCode));
        codes.insert(node.dirCode);
        if ((node.type == 2) != !node.fileName.isEmpty())
            throw SourceError(file, i + 1, QStringLiteral("templates and only they name a file"));
        tree.items << node;
        parents << node.pt;
    }
    return tree;
}

QList<LibraryNode> LibraryTree::roots() const
{
    return children(0);
}

QList<LibraryNode> LibraryTree::children(double pt) const
{
    QList<LibraryNode> result;
    for (const LibraryNode& node : items) {
        if (node.fpt == pt)
            result << node;
    }
    return result;
}

QStringList LibraryTree::fileNames() const
{
    QStringList names;
    for (const LibraryNode& node : items) {
        if (!node.fileName.isEmpty() && !names.contains(node.fileName))
            names << node.fileName;
    }
    return names;
}
