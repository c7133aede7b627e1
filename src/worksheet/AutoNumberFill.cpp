/*
 * Plans random sample values for acceptance-form cells. Plan walks the given cells and skips
 * filled cells (unless overwrite is set), merged cells that are not the top-left one, and locked
 * cells. It takes limits from the cell note's max/min, from the row's requirement under the 设计要求
 * heading, or from ReadCellLimits for ComEvaluate cells. MakeFillValue turns the limits into a
 * formatted number. The heading is searched once per plan, and references in limits are expanded
 * through CellJudge.
 */
#include "worksheet/AutoNumberFill.h"

#include "core/CellNoteProps.h"
#include "core/NameValueList.h"
#include "core/RandomSource.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"
#include "worksheet/CellJudge.h"
#include "worksheet/Unitpfunction.h"

#include <cmath>

namespace {

// Blanks and control characters at both ends go, and so do the limit's delimiters.
QString stripLimit(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    QString result = text.mid(first, last - first);
    // The brackets are removed wherever they stand, so " [12.5] " becomes "12.5".
    for (const QChar c : {u'[', u']', u'(', u')'})
        result.remove(c);
    return result;
}

std::optional<double> finiteNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isZeroText(const QString& text)
{
    // Only the part before the exponent letter is checked, so "0.000", "-0.00" and "0E+07" all
    // count as zero.
    for (const QChar c : text) {
        if (c.isDigit() && c != u'0')
            return false;
        if (c == u'E' || c == u'e')
            break;
    }
    return true;
}

// v with precision decimals after rounding to 6 significant digits; beyond 6 digits
// before the point in scientific form.
QString formatValue(double v, int precision)
{
    // Rounding to six significant digits comes first. 1234.5678 becomes 1234.57, which precision 1
    // writes as "1234.6". 1234567 becomes 1234570 and is written as "1.23457E+06".
    const double rounded = QString::number(v, 'g', 6).toDouble();
    if (std::fabs(rounded) >= 1e6)
        return QString::number(rounded, 'G', 6);
    QString text = QString::number(rounded, 'f', precision);
    // A value that rounds to zero is written without a sign.
    if (text.startsWith(u'-') && isZeroText(text))
        text.remove(0, 1);
    return text;
}

QString noteLimit(const NameValueList& note, const char* key, const CellJudge& judge, int sheet)
{
    return judge.ExpandCellReferences(note.value(QString::fromLatin1(key)), sheet);
}

} // namespace

QString AutoNumberFill::MakeFillValue(const QString& max, const QString& min, double range,
                                      bool isSigned, bool signNewLine, int precision,
                                      const Random& random)
{
    // An empty min means 0. An empty max becomes twice min when min is not negative and 0
    // otherwise, so min 5 alone spans 5 to 10 and min -3 alone spans -3 to 0.
    const QString minText = min.isEmpty() ? QStringLiteral("0") : stripLimit(min);
    const std::optional<double> lo = finiteNumber(minText);
    if (!lo)
        return {};
    QString maxText = stripLimit(max);
    if (max.isEmpty())
        maxText = *lo >= 0 ? QString::number(*lo * 2, 'g', 15) : QStringLiteral("0");
    const std::optional<double> hi = finiteNumber(maxText);
    if (!hi)
        return {};
    // A caller-given random makes the value repeatable; otherwise RandomSource supplies r.
    const int r = random ? random() : int(RandomSource::bounded(0, RandMax + 1));
    const double span = *hi - *lo;
    // range narrows the band around the middle of the span. With lo 10, hi 20 and range 0.5, r
    // from 0 to RandMax gives 10 + (0 to 5) + 2.5, that is 12.5 to 17.5; range 1 uses the whole
    // span.
    const double v = *lo + (double(r) / RandMax) * span * range + (1 - range) * span / 2;
    if (!std::isfinite(v))
        return {};

    const QString t = formatValue(v, std::clamp(precision, 0, MaxPrecision));
    const QString lineBreak = QStringLiteral("\r\n");
    // A zero text goes out unsigned. A positive value gets "+" only when isSigned. With
    // signNewLine the sign stands on its own line, as in "+\r\n3.2" or "-\r\n3.2".
    if (isZeroText(t))
        return t;
    if (v > 0 && isSigned)
        return (signNewLine ? QStringLiteral("+") + lineBreak : QStringLiteral("+")) + t;
    if (v < 0 && t.size() > 1 && signNewLine)
        return QStringLiteral("-") + lineBreak + t.mid(1);
    return t;
}

std::optional<QPoint> AutoNumberFill::FindDesignHeading(const CellDocument& document, int sheet)
{
    const QString heading = QStringLiteral("设计要求");
    // Row 0 and column 0 are never searched, and within a column the topmost match wins.
    for (int col = 1; col < document.GetCols(sheet); ++col)
        for (int row = 1; row < document.GetRows(sheet); ++row)
            if (document.GetCellString(col, row, sheet).contains(heading))
                return QPoint(col, row);
    return std::nullopt;
}

AutoNumberFill::AutoNumberFill(const CellDocument& document, const CellJudge& judge)
    : doc(document), judge(judge)
{
}

QList<AutoNumberFill::Fill> AutoNumberFill::Plan(const QList<QPoint>& cells, int sheet,
                                                 const Options& options, const Random& random) const
{
    const std::optional<QPoint> heading = FindDesignHeading(doc, sheet);
    QList<Fill> fills;
    for (const QPoint& cell : cells) {
        const int col = cell.x();
        const int row = cell.y();
        if (!options.overwrite && !doc.GetCellString(col, row, sheet).isEmpty())
            continue;
        int c1 = col, r1 = row, c2 = col, r2 = row;
        doc.GetMergeRange(col, row, sheet, c1, r1, c2, r2);
        // Only the cell that shows a merged area takes a value; locked cells keep theirs.
        if (c1 != col || r1 != row || CellNoteProps::IsCellLocked(doc, sheet, col, row))
            continue;

        NameValueList note = NameValueList::fromText(doc.GetCellNote(col, row, sheet));
        QString max = noteLimit(note, "max", judge, sheet);
        QString min = noteLimit(note, "min", judge, sheet);
        // The requirement is used only when the note has neither limit and the cell lies below and
        // to the right of the heading. The heading's column is then read on the cell's row,
        // widened to its merged area.
        if (max.isEmpty() && min.isEmpty() && heading && heading->x() < col && heading->y() < row) {
            // The requirement of the row is the text of the area that covers its cell.
            int d1 = heading->x(), e1 = row, d2 = d1, e2 = row;
            doc.GetMergeRange(heading->x(), row, sheet, d1, e1, d2, e2);
            const NameValueList required =
                NameValueList::fromText(GetMaxMin(TypedNumber(doc.GetCellString(d1, e1, sheet))));
            max = noteLimit(required, "max", judge, sheet);
            min = noteLimit(required, "min", judge, sheet);
        }

        QString value;
        // A read-only cell that has limits falls to the ComEvaluate path. It is filled only when
        // its note's ComEvaluate (or ComEva) flag is "true" in any letter case and ReadCellLimits
        // succeeds.
        if ((!max.isEmpty() || !min.isEmpty()) &&
            !CellNoteProps::IsReadOnlyCell(doc, sheet, col, row)) {
            value = MakeFillValue(max, min, options.range, options.isSigned, options.signNewLine,
                                  options.precision, random);
        } else {
            QString compare = note.value(QStringLiteral("ComEvaluate"));
            if (compare.isEmpty())
                compare = note.value(QStringLiteral("ComEva"));
            QString ownMax, ownMin;
            if (compare.toLower() == QLatin1String("true") &&
                ReadCellLimits(doc, ownMax, ownMin, sheet, col, row))
                value = MakeFillValue(ownMax, ownMin, options.range, options.isSigned,
                                      options.signNewLine, options.precision, random);
        }
        // A limit that is not a finite number yields an empty value, which leaves the cell out of
        // the plan.
        if (!value.isEmpty())
            fills.append({col, row, value});
    }
    return fills;
}
