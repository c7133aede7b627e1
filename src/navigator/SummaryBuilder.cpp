/*
 * Collect walks the tree siblings that follow a summary's folder and turns each live worksheet
 * node below them into one SummaryEntry. It reads each entry's values from the cells beside their
 * labels, through the reader given at construction, and records division names and unreadable
 * titles as it goes. Write asks findLayout where the serial label, column labels and count labels
 * sit in the summary, fits the sheet count to the entries, writes the counts, and fills every
 * numbered row. Write only uses what Collect left, and Collect clears that state first, so a
 * builder can be run again. Every cell scan here goes column by column, top to bottom, which
 * decides which copy of a repeated label wins.
 */
#include "navigator/SummaryBuilder.h"

#include "core/NodeTree.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"

#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <utility>

namespace {

const QString serialLabel = QStringLiteral("序号");
const QString lotCapacity = QStringLiteral("检验批容量");
const QString lotPlace = QStringLiteral("检验批部位");
const QString lotCount = QStringLiteral("检验批数量");
const QString contractorResult = QStringLiteral("施工单位检查结果");
const QString supervisorResult = QStringLiteral("监理单位验收结论");
const QString acceptance = QStringLiteral("工程质量验收");
const QString lotSummary = QStringLiteral("_统表3");

using EntryField = QString SummaryEntry::*;

struct ColumnLabel
{
    QString label;
    EntryField field;
};

// The header labels whose columns Write fills on each row, by kind; None gives an empty list.
// Column positions come from findLayout, not from this order.
std::vector<ColumnLabel> columnLabels(SummaryBuilder::Kind kind)
{
    using K = SummaryBuilder::Kind;
    switch (kind) {
    case K::InspectionLots:
        return {{QStringLiteral("检验批名称"), &SummaryEntry::name},
                {lotCapacity, &SummaryEntry::capacity},
                {QStringLiteral("部位/区段"), &SummaryEntry::place},
                {contractorResult, &SummaryEntry::contractor},
                {supervisorResult, &SummaryEntry::supervisor}};
    case K::SubItems:
        return {{QStringLiteral("分项工程名称"), &SummaryEntry::name},
                {lotCount, &SummaryEntry::lotCount},
                {contractorResult, &SummaryEntry::contractor},
                {supervisorResult, &SummaryEntry::supervisor}};
    case K::SubDivisions:
        return {{QStringLiteral("子分部工程名称"), &SummaryEntry::division},
                {QStringLiteral("分项工程名称"), &SummaryEntry::name},
                {lotCount, &SummaryEntry::lotCount},
                {contractorResult, &SummaryEntry::contractor},
                {supervisorResult, &SummaryEntry::supervisor}};
    case K::None:
        break;
    }
    return {};
}

// Labels whose value cell receives a count, and what it receives.
enum class CountOf { Entries, Divisions };

// Labels that may stand anywhere in the summary, each with the total its value cell receives; only
// SubDivisions also gets the distinct division count.
std::vector<std::pair<QString, CountOf>> countLabels(SummaryBuilder::Kind kind)
{
    using K = SummaryBuilder::Kind;
    switch (kind) {
    case K::InspectionLots:
        return {{lotCount, CountOf::Entries}};
    case K::SubItems:
        return {{QStringLiteral("分项工程数量"), CountOf::Entries}};
    case K::SubDivisions:
        return {{QStringLiteral("分项工程数量"), CountOf::Entries},
                {QStringLiteral("子分部工程数量"), CountOf::Divisions}};
    case K::None:
        break;
    }
    return {};
}

// The cell right of the merged range holding (col, row), in the range's top row.
void valueCell(const CellDocument& doc, int col, int row, int& valueCol, int& valueRow)
{
    // The range starts as the cell itself and is filled from GetMergeRange on sheet 0. Example: a
    // label merged over columns 2–4 and rows 5–6 gives the value cell column 5, row 5.
    int col1 = col, row1 = row, col2 = col, row2 = row;
    doc.GetMergeRange(col, row, 0, col1, row1, col2, row2);
    valueCol = col2 + 1;
    valueRow = row1;
}

// A cell counts as a label when its input kind is 5, or when it has a colour index (not negative)
// whose RGB, top byte masked off, is not white.
bool isLabelCell(const CellDocument& doc, int col, int row)
{
    if (doc.GetCellInput(col, row, 0) == 5)
        return true;
    const int back = doc.GetCellBackColor(col, row, 0);
    return back >= 0 && (doc.GetColor(back) & 0xFFFFFF) != 0xFFFFFF;
}

bool titleHas(const QTreeWidgetItem* node, const QString& text)
{
    return node->text(0).contains(text);
}

} // namespace

// Positions found by findLayout: the serial label's column, the row below it where numbered rows
// start, each data column with its field, and each count's value cell. When serialFound stays
// false, Write stops.
struct SummaryBuilder::Layout
{
    bool serialFound = false;
    int serialCol = 0;
    int firstRow = 0;
    std::vector<std::pair<int, EntryField>> columns;
    struct Count
    {
        int col;
        int row;
        CountOf what;
    };
    std::vector<Count> counts;
};

SummaryBuilder::SummaryBuilder(Kind kind, Reader reader) : kind(kind), reader(std::move(reader)) {}

// Keeps every character except ASCII space, CR, LF and U+3000; tabs stay. Cell texts pass through
// this before any label comparison, so a label typed with spacing or line breaks inside still
// matches.
QString SummaryBuilder::StripBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n') &&
            c != QChar(0x3000))
            out += c;
    }
    return out;
}

QString SummaryBuilder::StripLeadingCode(const QString& text, const QString& fallback)
{
    const QString source = text.isEmpty() ? fallback : text;
    qsizetype start = 0;
    // Counts the leading ASCII digits, dots and Latin letters and cuts them off. Example: "3.1
    // Walls" gives " Walls", because the space ends the code; a title made only of such characters
    // comes out empty.
    while (start < source.size()) {
        const QChar c = source[start];
        const bool code = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('.') ||
                          (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        if (!code)
            break;
        ++start;
    }
    return source.mid(start);
}

QString SummaryBuilder::NameBefore(const QString& title, const QString& keyword)
{
    // When the keyword is missing, or stands at position 0, the text before it is empty, and
    // StripLeadingCode then works on the whole title.
    const qsizetype at = title.indexOf(keyword);
    return StripLeadingCode(at < 0 ? QString() : title.left(at), title);
}

SummaryBuilder::Kind SummaryBuilder::KindOf(const QString& folderTitle)
{
    // The tags are tested in the order "_统表3", "_统表2", "_统表1", so a title holding several of them
    // gets the first kind matched.
    if (folderTitle.contains(QStringLiteral("_统表3")))
        return Kind::InspectionLots;
    if (folderTitle.contains(QStringLiteral("_统表2")))
        return Kind::SubItems;
    if (folderTitle.contains(QStringLiteral("_统表1")))
        return Kind::SubDivisions;
    return Kind::None;
}

// A kind of None gives 0, which Write takes as nothing to do.
int SummaryBuilder::RowsPerSheet(Kind kind)
{
    switch (kind) {
    case Kind::InspectionLots:
        return 15;
    case Kind::SubItems:
        return 10;
    case Kind::SubDivisions:
        return 8;
    case Kind::None:
        break;
    }
    return 0;
}

QString SummaryBuilder::LabelValue(const CellDocument& doc, const QString& label)
{
    // Blanks are stripped before comparing. An empty result can mean either no matching label or
    // an empty value cell.
    for (int c = 0; c < doc.GetCols(0); ++c) {
        for (int r = 0; r < doc.GetRows(0); ++r) {
            if (StripBlanks(doc.GetCellString(c, r, 0)) != label)
                continue;
            int valueCol = 0, valueRow = 0;
            valueCell(doc, c, r, valueCol, valueRow);
            return doc.GetCellString(valueCol, valueRow, 0);
        }
    }
    return QString();
}

bool SummaryBuilder::Collect(const QTreeWidgetItem* summaryNode)
{
    // The results are cleared before anything can fail, so a false return leaves an empty builder
    // rather than the previous run's entries.
    entries.clear();
    divisions.clear();
    divisionCount = 0;
    unreadable.clear();
    // The summary's parent is its folder; the worksheets sit under the folder's later siblings,
    // found under the folder's own parent or at the top level of the tree.
    const QTreeWidgetItem* folder = summaryNode ? summaryNode->parent() : nullptr;
    if (!folder)
        return false;
    std::vector<const QTreeWidgetItem*> following;
    if (const QTreeWidgetItem* container = folder->parent()) {
        for (int i = container->indexOfChild(const_cast<QTreeWidgetItem*>(folder)) + 1;
             i < container->childCount(); ++i)
            following.push_back(container->child(i));
    } else if (QTreeWidget* tree = folder->treeWidget()) {
        for (int i = tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(folder)) + 1;
             i < tree->topLevelItemCount(); ++i)
            following.push_back(tree->topLevelItem(i));
    }
    // With no later siblings the call returns false; siblings that match nothing still give true
    // with no entries.
    if (following.empty())
        return false;
    for (const QTreeWidgetItem* s : following) {
        switch (kind) {
        case Kind::InspectionLots:
            // A sibling whose title holds either keyword is a lot folder; each of its children is
            // offered as one entry, named from the sibling's title.
            if (!titleHas(s, QStringLiteral("检验批")) && !titleHas(s, QStringLiteral("检测记录")))
                break;
            for (int w = 0; w < s->childCount(); ++w) {
                SummaryEntry entry;
                entry.name = NameBefore(s->text(0), QStringLiteral("检验批"));
                addWorksheet(s->child(w), entry);
            }
            break;
        case Kind::SubItems:
            // Two levels down: children whose title holds lotSummary, and each of their children
            // is one entry named after that lot summary.
            for (int e = 0; e < s->childCount(); ++e) {
                const QTreeWidgetItem* item = s->child(e);
                if (!titleHas(item, lotSummary))
                    continue;
                for (int w = 0; w < item->childCount(); ++w) {
                    SummaryEntry entry;
                    entry.name = NameBefore(item->text(0), acceptance);
                    addWorksheet(item->child(w), entry);
                }
            }
            break;
        case Kind::SubDivisions: {
            // The first child names the division and is skipped by the loop, which starts at 1.
            // Groups whose titles hold acceptance contain lot summaries, and each child of those
            // is an entry named from its own title.
            const QString division =
                s->childCount() > 0 ? NameBefore(s->child(0)->text(0), acceptance) : QString();
            for (int g = 1; g < s->childCount(); ++g) {
                const QTreeWidgetItem* group = s->child(g);
                if (!titleHas(group, acceptance))
                    continue;
                for (int h = 0; h < group->childCount(); ++h) {
                    const QTreeWidgetItem* item = group->child(h);
                    if (!titleHas(item, lotSummary))
                        continue;
                    for (int w = 0; w < item->childCount(); ++w) {
                        SummaryEntry entry;
                        entry.division = division;
                        entry.name = NameBefore(item->child(w)->text(0), acceptance);
                        addWorksheet(item->child(w), entry);
                    }
                }
            }
            break;
        }
        case Kind::None:
            break;
        }
    }
    return true;
}

void SummaryBuilder::addWorksheet(const QTreeWidgetItem* node, SummaryEntry entry)
{
    const NodeRec rec = GetNodeRec(node);
    // Only worksheet nodes that are not deleted add a row.
    if (rec.Type != NodeType::Worksheet || rec.Deleted)
        return;
    // scratch lives only for this call, and the document the reader returns is read before it goes
    // away. An unreadable worksheet still adds its entry with only the names set, which shows as a
    // row of blank values, and its title is listed.
    CellDocument scratch;
    if (const CellDocument* doc = reader ? reader(rec.Pt, scratch) : nullptr)
        readValues(*doc, entry);
    else
        unreadable << node->text(0);
    // Each distinct division string counts once, an empty name included.
    if (kind == Kind::SubDivisions && !divisions.contains(entry.division)) {
        divisions << entry.division;
        ++divisionCount;
    }
    entries.push_back(std::move(entry));
}

void SummaryBuilder::readValues(const CellDocument& doc, SummaryEntry& entry) const
{
    // One value per label (the first met), so that a repeated label cannot shift the rows
    // of the entries after it.
    QSet<QString> taken;
    // The row of the last serial label met; it is 0 until one is met.
    int serialRow = 0;
    for (int c = 0; c < doc.GetCols(0); ++c) {
        for (int r = 0; r < doc.GetRows(0); ++r) {
            const QString text = StripBlanks(doc.GetCellString(c, r, 0));
            if (text.isEmpty())
                continue;
            if (text == serialLabel) {
                serialRow = r;
                continue;
            }
            EntryField field = nullptr;
            // Lot worksheets read capacity, place and both results. Other kinds read only the lot
            // count and the results, and a result label on the serial label's row is skipped.
            if (kind == Kind::InspectionLots) {
                if (text == lotCapacity)
                    field = &SummaryEntry::capacity;
                else if (text == lotPlace)
                    field = &SummaryEntry::place;
                else if (text == contractorResult)
                    field = &SummaryEntry::contractor;
                else if (text == supervisorResult)
                    field = &SummaryEntry::supervisor;
            } else if (text == lotCount) {
                field = &SummaryEntry::lotCount;
            } else if ((text == contractorResult || text == supervisorResult) && r != serialRow) {
                field = text == contractorResult ? &SummaryEntry::contractor
                                                 : &SummaryEntry::supervisor;
            }
            if (!field || taken.contains(text))
                continue;
            taken.insert(text);
            int valueCol = 0, valueRow = 0;
            valueCell(doc, c, r, valueCol, valueRow);
            QString value = doc.GetCellString(valueCol, valueRow, 0);
            if (kind == Kind::InspectionLots && text == contractorResult &&
                StripBlanks(value).isEmpty()) {
                // The result may stand in the row below; a label there is no result.
                int col1 = valueCol, row1 = valueRow, col2 = valueCol, row2 = valueRow;
                // The row below is taken from the bottom of the value cell's merge range. Example:
                // a value cell merged over rows 7–8 makes row 9 the one checked.
                doc.GetMergeRange(valueCol, valueRow, 0, col1, row1, col2, row2);
                if (!isLabelCell(doc, valueCol, row2 + 1))
                    value = doc.GetCellString(valueCol, row2 + 1, 0);
            }
            // Counts and capacities are numbers: as typed, without a worksheet's sign layout.
            const bool number =
                field == &SummaryEntry::capacity || field == &SummaryEntry::lotCount;
            entry.*field = number ? TypedNumber(value) : value;
        }
    }
}

// A serial label fixes the header row, and column labels match only on that row as it stands when
// they are met. Columns left of the serial label are therefore never matched, and a later serial
// label overwrites the earlier position.
SummaryBuilder::Layout SummaryBuilder::findLayout(const CellDocument& summary) const
{
    Layout layout;
    const std::vector<ColumnLabel> columns = columnLabels(kind);
    const auto counts = countLabels(kind);
    QSet<QString> found;
    int headerRow = -1;
    for (int c = 0; c < summary.GetCols(0); ++c) {
        for (int r = 0; r < summary.GetRows(0); ++r) {
            const QString text = StripBlanks(summary.GetCellString(c, r, 0));
            if (text.isEmpty())
                continue;
            if (text == serialLabel) {
                layout.serialFound = true;
                layout.serialCol = c;
                layout.firstRow = r + 1;
                headerRow = r;
                continue;
            }
            if (found.contains(text))
                continue;
            if (r == headerRow) {
                for (const ColumnLabel& column : columns) {
                    if (column.label == text) {
                        layout.columns.emplace_back(c, column.field);
                        found.insert(text);
                    }
                }
                if (found.contains(text))
                    continue;
            }
            // A count label may stand on any row; its total goes into the cell right of the
            // label's merge range.
            for (const auto& [label, what] : counts) {
                if (label != text)
                    continue;
                int valueCol = 0, valueRow = 0;
                valueCell(summary, c, r, valueCol, valueRow);
                layout.counts.push_back({valueCol, valueRow, what});
                found.insert(text);
            }
        }
    }
    return layout;
}

SummaryBuilder::Result SummaryBuilder::Write(CellDocument& summary,
                                             const AppendSheets& append) const
{
    const int rows = RowsPerSheet(kind);
    if (rows == 0)
        return Result::NothingToDo;
    const Layout layout = findLayout(summary);
    if (!layout.serialFound)
        return Result::NoSerialLabel;
    const int n = int(entries.size());
    // Example: 20 entries at 15 rows need 2 sheets, and 0 entries need 1.
    const int needed = n / rows + 1;
    summary.SetCurSheet(0);
    while (summary.GetTotalSheets() < needed) {
        const int before = summary.GetTotalSheets();
        // The loop stops with AppendFailed when there is no callback, when it fails, or when it
        // adds no sheet, so it cannot spin. Sheets appended before that stay in the document.
        if (!append || !append() || summary.GetTotalSheets() <= before)
            return Result::AppendFailed;
    }
    // Surplus sheets are removed from the end, with the last sheet made current first.
    while (summary.GetTotalSheets() > needed) {
        summary.SetCurSheet(summary.GetTotalSheets() - 1);
        summary.DeleteSheet(summary.GetTotalSheets() - 1, 1);
    }
    for (const Layout::Count& count : layout.counts)
        summary.S(count.col, count.row, 0,
                  QString::number(count.what == CountOf::Entries ? n : divisionCount));
    // Every row of every sheet is written, with blanks past the last entry, so values left from a
    // longer earlier summary are cleared. Serial numbers run on across sheets: at 15 rows, the
    // first row of sheet 1 gets 16.
    for (int s = 0; s < summary.GetTotalSheets(); ++s) {
        summary.SetCurSheet(s);
        for (int t = 0; t < rows; ++t) {
            const int i = s * rows + t;
            const int row = layout.firstRow + t;
            const SummaryEntry* entry = i < n ? &entries[size_t(i)] : nullptr;
            summary.S(layout.serialCol, row, s, entry ? QString::number(i + 1) : QString());
            for (const auto& [col, field] : layout.columns)
                summary.S(col, row, s, entry ? entry->*field : QString());
        }
    }
    summary.SetCurSheet(0);
    summary.SetModified(true);
    return Result::Done;
}
