#pragma once

#include <QString>
#include <memory>

class Table;

// The tips of the day, "tips.db" in the library folder: Sn (1 to N), Title and Content.
// The current record is shared by the status bar, the tip menu and the tip dialog.
class TipsTable
{
public:
    // Opens the table; throws TableError when it cannot be read.
    explicit TipsTable(const QString& folder);
    ~TipsTable();
    TipsTable(const TipsTable&) = delete;
    TipsTable& operator=(const TipsTable&) = delete;

    static QString tableName() { return QStringLiteral("tips.db"); }

    // Number of records, counted when the table was opened.
    int tipCount() const { return m_count; }
    // Moves to a random tip numbered 1 to tipCount; false, and no current tip, when the
    // table holds none of those numbers.
    bool randomTip();
    // Move one record on or back, wrapping around at either end.
    void next();
    void previous();
    // Reads the table again, staying on the current record.
    void refresh();

    bool hasCurrent() const;
    QString title() const;
    QString content() const;

private:
    std::unique_ptr<Table> m_table;
    int m_count = 0;
    bool m_valid = false;
};
