#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Table;

// A worksheet's record in the project table: what the window reads on loading, the
// verdict flag it writes back on saving, and single keys the commands ask for.
struct WorksheetRecord
{
    QString title;
    bool deleted = false;
    QDateTime createTime;
    QDateTime modifyTime;
    // The template the worksheet was made from.
    double originPt = 0;
    bool jj = true;
    // The parent key.
    double fpt = -1;
    QString fileName;

    // Reads the record of pt; false after telling the user when it is missing or cannot
    // be read.
    static bool Read(Table& table, double pt, WorksheetRecord& record);
    // Writes the verdict flag; false when the record is missing.
    // Throws TableError when the table cannot be written.
    static bool WriteJj(Table& table, double pt, bool jj);
    // A field of the record; empty when the record or the table cannot be read.
    static std::optional<double> Key(Table& table, double pt, const QString& field);
};
