#pragma once

#include "platform/cell/Cell.h"

#include <QString>
#include <vector>

class CellDocument;
class QTreeWidgetItem;

// Writes the table of contents of a folder node into the contents template: one row per
// folder, template node and outside document below it, indented by depth, with serial
// numbers for template nodes and document folders and a blank row between top folders.
class ContentListBuilder
{
public:
    // doc holds the opened template; its entry row gives every entry row its format.
    explicit ContentListBuilder(CellDocument& doc);

    // Code (before the last "_") and title (after it) of a node's text.
    static void SplitNodeText(const QString& text, QString& code, QString& title);
    // A summary code ("统表") cut to its first 2 and last 5 bytes, whole characters only.
    static QString ShortCode(const QString& code);

    // Rows for node and its subtree; complete lists template nodes without worksheets too.
    void Fill(const QTreeWidgetItem* node, bool complete);
    // Removes the template's trailing rows and closes the table with a bottom line.
    void Finish();

private:
    void fillRows(const QTreeWidgetItem* node, int depth, bool complete);

    CellDocument& doc;
    std::vector<Cell> entryFormat;
    int serialNo = 0;
    bool firstFolder = true;
};
