/*
 * Converts between rows of cell texts and tab-separated clipboard text. toText quotes fields only
 * where needed. fromText reads the text with a small state machine that tracks quoting and field
 * start, and it normalises line breaks inside fields to CR LF.
 */
#include "platform/cellview/CellTextTable.h"

#include "platform/formula/FormulaValue.h"

namespace {

QString quoted(const QString& field)
{
    // A field is quoted only if it holds a tab, CR or LF, or if it starts with a quote. So a"b
    // stays as it is, while "x becomes """x".
    if (!field.contains(QLatin1Char('\t')) && !field.contains(QLatin1Char('\n')) &&
        !field.contains(QLatin1Char('\r')) && !field.startsWith(QLatin1Char('"')))
        return field;
    QString out = field;
    out.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Line breaks inside a cell are CR LF whatever the clipboard used.
QString withCrLf(const QString& text)
{
    QString out = text;
    // The order matters: CR LF is first collapsed to LF so it does not become CR CR LF. For
    // example, "a\rb\nc" comes out as "a\r\nb\r\nc".
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return out;
}

} // namespace

QString CellTextTable::toText(const QList<QStringList>& rows)
{
    QString out;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\t');
            out += quoted(row[i]);
        }
        // Every row ends with CR LF, the last one too; fromText reads that final break without
        // adding an empty row.
        out += QLatin1String("\r\n");
    }
    return out;
}

QString CellTextTable::plainText(const QString& cellText)
{
    // A number as formulas read it; its only line break can be the one after its sign.
    if (FormulaValue::fromCellText(cellText).type() != FormulaValue::Type::Number)
        return cellText;
    // For example, "+\r\n80" becomes "+80".
    QString line = cellText.trimmed();
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    return line;
}

QList<QStringList> CellTextTable::fromText(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    bool fieldStarted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (inQuotes) {
            if (ch == QLatin1Char('"')) {
                // Inside quotes a doubled quote is one literal quote, and a single quote ends the
                // quoting. Characters after it still join the same field, so "ab"c reads as abc.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        // A quote opens quoting only at the start of a field; anywhere else it is literal text.
        if (ch == QLatin1Char('"') && !fieldStarted) {
            inQuotes = true;
            fieldStarted = true;
        } else if (ch == QLatin1Char('\t')) {
            row << withCrLf(field);
            field.clear();
            fieldStarted = false;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CR LF counts as one break, and a lone CR or LF also ends the row. So "\n\n" gives
            // two rows, each with one empty field.
            if (ch == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << withCrLf(field);
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    // The last field is flushed only if something was started, so a trailing break adds no row and
    // empty text gives none. A closing "" still counts, because the quote set fieldStarted.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << withCrLf(field);
        rows << row;
    }
    return rows;
}
