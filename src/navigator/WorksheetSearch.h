#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

class CellDocument;
class QTreeWidget;
class Table;

// Looks for the nodes of a project tree by title or by the text of any cell of their
// worksheet files. A content search opens and scans the files on worker threads, each in
// a document of its own that is dropped after its scan; no file is written. Hits come in
// tree order, the same as one thread would find them. Worksheets open in a window are
// scanned on the calling thread.
class WorksheetSearch
{
public:
    enum Condition { ByTitle = 0, ByContent = 1 };
    enum Oper { Equal = 0, Contains = 1 };

    struct Request
    {
        int condition = ByTitle;
        int oper = Contains;
        QString value;
        // Only worksheets (and, by content, no template nodes).
        bool worksheetsOnly = true;
    };

    // A node of the tree in the tree's own order (each node before its children).
    struct Node
    {
        double pt = 0;
        double originPt = 0;
        qint16 type = 0;
        bool deleted = false;
        QString title;
    };

    // One hit per matching node, by title or by content: a worksheet is listed once, however
    // many of its sheets hold the text.
    struct Hit
    {
        double pt = 0;
        QString title;
    };

    static std::vector<Node> Nodes(const QTreeWidget& tree);
    static bool Matches(const QString& text, const Request& request);

    // Where the files are: the project table (for each worksheet's FileName), its work
    // folder and password; the template library table, its folder and password.
    Table* projectTable = nullptr;
    QString workDir;
    QString password;
    Table* library = nullptr;
    QString libraryDir;
    QString libraryPassword;
    // The document of a worksheet open in a window, whose cells may hold more than its file;
    // null when the worksheet is not open.
    std::function<const CellDocument*(double pt)> openDocument;
    // Threads that open and scan files; 0 takes ParallelScan::DefaultWorkers().
    int workers = 0;

    std::vector<Hit> Run(const std::vector<Node>& nodes, const Request& request) const;

private:
    std::vector<Hit> RunByTitle(const std::vector<Node>& nodes, const Request& request) const;
    std::vector<Hit> RunByContent(const std::vector<Node>& nodes, const Request& request) const;
    static bool SheetMatches(const CellDocument& doc, int sheet, const Request& request);
    static bool AnySheetMatches(const CellDocument& doc, const Request& request);
    QString WorksheetFile(double pt) const;
    QString TemplateFile(double originPt) const;
};
