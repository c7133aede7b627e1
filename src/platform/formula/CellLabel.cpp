/*
 * Converts between zero-based (col, row) cells and their labels. It writes column letters in base
 * 26 with no zero digit. It reads an optional "$" before the letters and before the digits, and
 * rejects anything out of range as soon as it is passed.
 */
#include "platform/formula/CellLabel.h"

namespace {

constexpr int maxColumns = CellLabel::kMaxColumns;
constexpr int maxRows = CellLabel::kMaxRows;

bool isLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

} // namespace

bool CellLabel::isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool CellLabel::isWordChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == QLatin1Char('$') || c == QLatin1Char('_') ||
           c == QLatin1Char('.');
}

QString CellLabel::columnName(int col)
{
    QString name;
    // Base 26 with digits 1..26. For col 27, n = 28 gives 'B' and then n = 1 gives 'A', so the
    // name is "AB". For col 26, n = 27 gives 'A' and then 'A', so the name is "AA".
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString CellLabel::toLabel(int col, int row)
{
    return columnName(col) + QString::number(row + 1);
}

bool CellLabel::fromLabel(QStringView label, int* col, int* row)
{
    qsizetype i = 0;
    const qsizetype n = label.size();
    if (i < n && label[i] == QLatin1Char('$'))
        ++i;
    int c = 0;
    const qsizetype letters = i;
    while (i < n && isLetter(label[i])) {
        c = c * 26 + (label[i].toUpper().unicode() - u'A' + 1);
        // Checking inside the loop keeps a long run of letters from overflowing c.
        if (c > maxColumns)
            return false;
        ++i;
    }
    if (i == letters)
        return false;
    if (i < n && label[i] == QLatin1Char('$'))
        ++i;
    int r = 0;
    const qsizetype digits = i;
    while (i < n && isDigit(label[i])) {
        r = r * 10 + (label[i].unicode() - u'0');
        if (r > maxRows)
            return false;
        ++i;
    }
    // Rejects a label with no digits, one with anything after them, and row "0".
    if (i == digits || i != n || r == 0)
        return false;
    *col = c - 1;
    *row = r - 1;
    return true;
}
