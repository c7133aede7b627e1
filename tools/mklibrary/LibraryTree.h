#pragma once

#include <QList>
#include <QString>

// One record of the template library as data/library/tree.txt gives it.
struct LibraryNode
{
    double pt = 0;
    double fpt = 0;
    // 1 folder, 2 template node, 3 folder of outside documents.
    int type = 1;
    QString dirCode;
    QString title;
    // Base name of the template file (lib/<fileName>.cll); empty for folders.
    QString fileName;
    int depth = 0;
};

// The library tree: nodes in file order, which is key order. Reading checks that keys grow,
// that parents exist, that templates name a file and that template DirCodes are unique.
class LibraryTree
{
public:
    static LibraryTree readFile(const QString& path);
    static LibraryTree parse(const QString& file, const QString& text);

    const QList<LibraryNode>& nodes() const { return items; }
    // The top-level records in key order.
    QList<LibraryNode> roots() const;
    QList<LibraryNode> children(double pt) const;
    // Distinct template file names in first-use order.
    QStringList fileNames() const;

private:
    QList<LibraryNode> items;
};
