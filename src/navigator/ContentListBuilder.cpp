/*
 * Builds a contents table in a cell document from a navigator tree. The constructor takes the
 * template's entry-row format. Each Fill walks one subtree and inserts formatted rows above the
 * template's last two rows. Finish then deletes those two rows and draws the closing border, so it
 * must come after every Fill.
 */
#include "navigator/ContentListBuilder.h"

#include "core/NodeTree.h"
#include "platform/cell/CellDocument.h"
#include "platform/text/Gb18030.h"

#include <QTreeWidgetItem>

namespace {

constexpr int serialCol = 1;
constexpr int codeCol = 2;
constexpr int titleCol = 3;

// Length of the text in GB18030 bytes. Common CJK characters count 2 and ASCII characters count 1.
qsizetype legacyBytes(const QString& text)
{
    return qsizetype(Gb18030::fromUtf8(text.toStdString()).size());
}

} // namespace

ContentListBuilder::ContentListBuilder(CellDocument& doc) : doc(doc)
{
    // With fewer than two rows, entryRow is negative and no format is taken, so entry rows stay
    // unformatted.
    const int entryRow = doc.GetRows(0) - 2;
    for (int c = 0; entryRow >= 0 && c < doc.GetCols(0); ++c) {
        Cell cell = doc.cell(c, entryRow, 0);
        cell.text.clear();
        cell.value.clear();
        entryFormat.push_back(cell);
    }
}

void ContentListBuilder::SplitNodeText(const QString& text, QString& code, QString& title)
{
    // Without an "_", the code is empty and the whole text is the title.
    const qsizetype at = text.lastIndexOf(QLatin1Char('_'));
    code = at < 0 ? QString() : text.left(at);
    title = at < 0 ? text : text.mid(at + 1);
    code = ShortCode(code);
}

QString ContentListBuilder::ShortCode(const QString& code)
{
    // Example: "AB统表12345" is 11 bytes. The head loop keeps "AB" (2 bytes), the tail loop keeps
    // "12345" (5 bytes), and the result is "AB12345".
    if (!code.contains(QStringLiteral("统表")) || legacyBytes(code) <= 7)
        return code;
    // Whole characters only: a character that would be cut in two is left out.
    QString head;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const qsizetype n = legacyBytes(code.mid(i, 1));
        if (bytes + n > 2)
            break;
        head += code[i];
        bytes += n;
    }
    QString tail;
    bytes = 0;
    for (qsizetype i = code.size() - 1; i >= 0; --i) {
        const qsizetype n = legacyBytes(code.mid(i, 1));
        if (bytes + n > 5)
            break;
        tail.prepend(code[i]);
        bytes += n;
    }
    return head + tail;
}

void ContentListBuilder::Fill(const QTreeWidgetItem* node, bool complete)
{
    if (node)
        fillRows(node, 0, complete);
}

void ContentListBuilder::Finish()
{
    // Removes the entry row and the row after it, which still close the template after all the
    // inserted rows.
    doc.DeleteRow(doc.GetRows(0) - 2, 2, 0);
    const int last = doc.GetRows(0) - 1;
    for (int c = 0; c < doc.GetCols(0); ++c)
        doc.SetCellBorder(c, last, 0, 3, 3);
}

void ContentListBuilder::fillRows(const QTreeWidgetItem* node, int depth, bool complete)
{
    const NodeRec rec = GetNodeRec(node);
    // A worksheet and its whole subtree are left out.
    if (rec.Type == NodeType::Worksheet)
        return;
    if (rec.Type == NodeType::TemplateNode && !complete && node->childCount() == 0)
        return;
    QString code, title;
    SplitNodeText(node->text(0), code, title);
    title = QString(depth * 2, QLatin1Char(' ')) + title;
    // The node given to Fill is depth 0, so a blank row comes before each of its child folders
    // except the first.
    if (rec.Type == NodeType::Folder && depth == 1) {
        if (!firstFolder)
            doc.InsertRow(doc.GetRows(0) - 1, 1, 0);
        firstFolder = false;
    }
    doc.InsertRow(doc.GetRows(0) - 1, 1, 0);
    // After the insert, this is the new row just above the template's two trailing rows.
    const int row = doc.GetRows(0) - 3;
    for (int c = 0; c < int(entryFormat.size()); ++c)
        doc.setCell(c, row, 0, entryFormat[size_t(c)]);
    doc.S(titleCol, row, 0, title);
    doc.S(codeCol, row, 0, code);
    if (rec.Type == NodeType::TemplateNode || rec.Type == NodeType::DocumentFolder)
        doc.S(serialCol, row, 0, QString::number(++serialNo));
    if (rec.Type == NodeType::Folder)
        doc.SetCellFont(titleCol, row, 0, doc.FindFontIndex(QStringLiteral("黑体"), 1));
    doc.SetRowHeight(1, int(doc.GetRowBestHeight(row, 0) * 1.5), row, 0);
    for (int i = 0; i < node->childCount(); ++i)
        fillRows(node->child(i), depth + 1, complete);
}
