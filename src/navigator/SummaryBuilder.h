#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CellDocument;
class QTreeWidgetItem;

// One row of a summary: the texts read from one worksheet.
struct SummaryEntry
{
    QString division;
    QString name;
    QString capacity;
    QString place;
    QString lotCount;
    QString contractor;
    QString supervisor;
};

// Fills a summary worksheet ("_统表3" inspection lots, "_统表2" sub-items, "_统表1"
// sub-divisions) from the worksheets in the part of the tree that follows the summary's
// folder: one numbered row per worksheet, with sheets appended or removed so that the rows
// fit, and the counts written beside their labels.
class SummaryBuilder
{
public:
    enum class Kind { None, InspectionLots, SubItems, SubDivisions };
    enum class Result { Done, NothingToDo, NoSerialLabel, AppendFailed };

    // The document of a worksheet to read: an open window's, or the file opened into
    // scratch; null when it cannot be read.
    using Reader = std::function<const CellDocument*(double pt, CellDocument& scratch)>;
    // Appends the template's sheets to the summary; false when nothing was appended.
    using AppendSheets = std::function<bool()>;

    SummaryBuilder(Kind kind, Reader reader);

    // Removes blanks, full-width blanks, CR and LF wherever they stand.
    static QString StripBlanks(const QString& text);
    // Drops leading digits, dots and Latin letters; an empty text is first replaced by fallback.
    static QString StripLeadingCode(const QString& text, const QString& fallback);
    // The name in front of keyword without its leading code (the whole title when the
    // keyword is absent).
    static QString NameBefore(const QString& title, const QString& keyword);
    // The kind a summary folder's title asks for.
    static Kind KindOf(const QString& folderTitle);
    static int RowsPerSheet(Kind kind);
    // The text right of the merged range of the first cell of sheet 0 whose text is label.
    static QString LabelValue(const CellDocument& doc, const QString& label);

    // Reads the worksheets around the summary node. False when the summary's folder has no
    // following sibling: nothing is to be done.
    bool Collect(const QTreeWidgetItem* summaryNode);
    const std::vector<SummaryEntry>& Entries() const { return entries; }
    int DivisionCount() const { return divisionCount; }
    // Titles of worksheets that could not be read (left out).
    const QStringList& Unreadable() const { return unreadable; }

    // Writes the entries into the summary.
    Result Write(CellDocument& summary, const AppendSheets& append) const;

private:
    struct Layout;

    void addWorksheet(const QTreeWidgetItem* node, SummaryEntry entry);
    void readValues(const CellDocument& doc, SummaryEntry& entry) const;
    Layout findLayout(const CellDocument& summary) const;

    Kind kind;
    Reader reader;
    std::vector<SummaryEntry> entries;
    QStringList divisions;
    int divisionCount = 0;
    QStringList unreadable;
};
