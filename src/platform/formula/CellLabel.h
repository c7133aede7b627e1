#pragma once

#include <QString>
#include <QStringView>

// Cell labels as the control shows them: column letters then the 1-based row ("G5"),
// ranges as "G5:G10". Cells are (col, row) from 0.
class CellLabel
{
public:
    // The largest column and row a label can name ("XFD", 1048576).
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxRows = 1048576;

    // "A" for 0, "Z" for 25, "AA" for 26, ...
    static QString columnName(int col);
    // "G5" for (6, 4).
    static QString toLabel(int col, int row);
    // Reads "G5", "g5" or "$G$5"; false (col and row untouched) for anything else,
    // including columns past "XFD" and rows past 1048576.
    static bool fromLabel(QStringView label, int* col, int* row);

    static bool isDigit(QChar c);
    // A character of a word a formula reads whole: a label, a name or a number
    // (letters, digits, "$", "_", ".").
    static bool isWordChar(QChar c);
};
