/*
 * Judges a cell's numeric value against the "max" and "min" limits in its note. It marks the
 * result with a picture and a text colour and records a per-cell verdict under "qualified". read
 * gathers the value and the limits, expanding "$label" references and falling back to a limit
 * column to the left. EvaluateCellValue turns that into Inside, OnLimit or Outside.
 * RefreshQualifiedMarks and HasUnqualifiedCell keep jj equal to "no cell on any sheet holds
 * false", and setJj reports the matching tree icon. The picture indexes come from the first cell's
 * note or from the program's img folder.
 */
#include "worksheet/CellJudge.h"

#include "core/CellNoteProps.h"
#include "core/MessageBox.h"
#include "core/NameValueList.h"
#include "core/Utility.h"
#include "platform/cell/CellDocument.h"
#include "platform/paths/PathUtil.h"
#include "worksheet/CellRules.h"
#include "worksheet/Unitpfunction.h"

#include <QRgb>
#include <cmath>

namespace {

const QString keyQualified = QStringLiteral("qualified");
const QString keyCircle = QStringLiteral("ImageIndexCircle");
const QString keyTriangle = QStringLiteral("ImageIndexTrangle");

// A number as the user or the limit wrote it; blanks around it are allowed.
bool trimmedNumber(const QString& text, double* value)
{
    // Values that are not finite are refused, so no later comparison meets NaN or infinity.
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

// The number between the first and the last character of a limit.
bool limitNumber(const QString& limit, double* value)
{
    // Each limit carries one delimiter at each end: "[12.5]" gives 12.5, and "[]" or "5" gives
    // nothing.
    if (limit.size() < 2)
        return false;
    return trimmedNumber(limit.mid(1, limit.size() - 2), value);
}

QString numberText(double value)
{
    // Fifteen significant digits, so 12.0 prints as "12" and 0.1 as "0.1".
    return QString::number(value, 'g', 15);
}

// Settings keep colours with red in the low byte.
QRgb toRgb(int color)
{
    // A setting of 0xFF becomes pure red and 0 becomes black.
    return qRgb(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
}

bool isLabelChar(QChar c)
{
    // Only ASCII letters and digits continue a label, so "$B3+1" reads the label "B3".
    return c.unicode() < 128 && c.isLetterOrNumber();
}

} // namespace

CellJudge::CellJudge(CellDocument& document) : doc(document) {}

std::optional<CellJudge::Reading> CellJudge::read(int col, int row, int sheet,
                                                  const QString& text) const
{
    const QString note = doc.GetCellNote(col, row, sheet);
    if (note.isEmpty())
        return std::nullopt;
    const NameValueList props = NameValueList::fromText(note);

    // An empty text means the cell's stored text is judged.
    QString value = text.isEmpty() ? doc.GetCellString(col, row, sheet) : text;
    if (value.startsWith(QLatin1Char('\'')))
        value.remove(0, 1);
    const qsizetype lineBreak = value.indexOf(QStringLiteral("\r\n"));
    // Only the first line break is removed, so a signed value laid out as "+\r\n5" reads as "+5",
    // which is 5.
    if (lineBreak >= 0)
        value.remove(lineBreak, 2);

    Reading reading;
    reading.max = ExpandCellReferences(props.value(QStringLiteral("max")), sheet);
    reading.min = ExpandCellReferences(props.value(QStringLiteral("min")), sheet);
    if (reading.max.isEmpty() && reading.min.isEmpty() &&
        (!props.value(QStringLiteral("ComEvaluate")).isEmpty() ||
         !props.value(QStringLiteral("ComEva")).isEmpty())) {
        // ReadCellLimits leaves the last column's values behind when it fails, so both limits are
        // cleared here.
        if (!ReadCellLimits(doc, reading.max, reading.min, sheet, col, row)) {
            reading.max.clear();
            reading.min.clear();
        }
    }
    // Nothing is judged when there is no value, no limit, or neither verdict has a mark.
    if (value.isEmpty() || (reading.max.isEmpty() && reading.min.isEmpty()) ||
        (settings.qualifiedMark == AutoEvaluateSettings::NoMark &&
         settings.unqualifiedMark == AutoEvaluateSettings::NoMark))
        return std::nullopt;
    if (!trimmedNumber(value, &reading.value))
        return std::nullopt;
    return reading;
}

bool CellJudge::ConfirmValue(int col, int row, int sheet, const QString& text) const
{
    const std::optional<Reading> reading = read(col, row, sheet, text);
    double m = 0;
    if (!reading || !limitNumber(reading->max, &m))
        return true;
    const double v = reading->value;
    const double multiple = settings.warningMultiple;
    // Only a value outside a positive maximum, by the multiple or more.
    if (v <= m || multiple == 0 || m <= 0 || v < multiple * m)
        return true;
    const QString question = QStringLiteral("你输入的数字") + numberText(v) +
                             QStringLiteral("超过最大值") + numberText(m) + QStringLiteral(" ") +
                             numberText(multiple) + QStringLiteral("倍，是否确定录入？");
    return ShowMessageBox(QStringLiteral("警告"), question, MessageKind::Warning,
                          MessageButton::Yes | MessageButton::No) == MessageResult::Yes;
}

bool CellJudge::EvaluateCellValue(int col, int row, int sheet, const QString& text, bool silent)
{
    // A non-silent empty edit removes the verdict and the mark and does not judge.
    if (text.isEmpty() && !silent) {
        clearVerdict(col, row, sheet);
        return true;
    }
    const std::optional<Reading> reading = read(col, row, sheet, text);
    if (!reading)
        return true;
    const double v = reading->value;
    Verdict verdict = Verdict::Inside;

    if (!reading->max.isEmpty()) {
        double m = 0;
        // An unreadable maximum leaves the cell untouched and still approves the edit.
        if (!limitNumber(reading->max, &m))
            return true;
        // The question comes before any change, so declining leaves the cell as it was.
        if (!silent && !ConfirmValue(col, row, sheet, text))
            return false;
        // With max [10]: 9 is Inside, 10 is OnLimit, and 11 is Outside.
        verdict = v < m ? Verdict::Inside : v == m ? Verdict::OnLimit : Verdict::Outside;
        if (verdict == Verdict::Inside) {
            doc.SetCellImage(col, row, sheet, -1, 1, 1, 1);
            setTextColor(col, row, sheet, 0);
        } else {
            setTextColor(col, row, sheet,
                         verdict == Verdict::OnLimit ? settings.criticalColor
                                                     : settings.unqualifiedColor);
        }
    }

    // The minimum is tested only when the maximum found the value Inside. With max 10 and min 2, a
    // value of 1 is Outside and 2 is OnLimit.
    if (!reading->min.isEmpty() && verdict == Verdict::Inside) {
        double n = 0;
        if (!limitNumber(reading->min, &n))
            return true;
        verdict = v < n ? Verdict::Outside : v == n ? Verdict::OnLimit : Verdict::Inside;
    }

    switch (verdict) {
    case Verdict::Inside:
        doc.SetCellImage(col, row, sheet, -1, 1, 1, 1);
        setTextColor(col, row, sheet, 0);
        break;
    case Verdict::OnLimit:
        placeMark(col, row, sheet, settings.qualifiedMark);
        setTextColor(col, row, sheet, settings.criticalColor);
        break;
    case Verdict::Outside:
        placeMark(col, row, sheet, settings.unqualifiedMark);
        setTextColor(col, row, sheet, settings.unqualifiedColor);
        break;
    }
    // OnLimit still counts as qualified.
    RefreshQualifiedMarks(col, row, sheet, verdict != Verdict::Outside);
    return true;
}

void CellJudge::RecheckJj()
{
    const bool qualified = !HasUnqualifiedCell();
    // The icon is reported only when the verdict actually changes.
    if (qualified != jj)
        setJj(qualified);
}

QString CellJudge::ExpandCellReferences(const QString& limit, int sheet) const
{
    QString text = limit;
    int expansions = 0;
    // Each search restarts from the beginning because a replaced cell text may bring new "$"
    // references. Those references are expanded in turn.
    for (qsizetype dollar = text.indexOf(QLatin1Char('$')); dollar >= 0;
         dollar = text.indexOf(QLatin1Char('$'))) {
        // A cell that leads back to itself would expand without end.
        if (++expansions > MaxReferenceExpansions)
            return {};
        qsizetype end = dollar + 1;
        while (end < text.size() && isLabelChar(text[end]))
            ++end;
        const QString label = text.mid(dollar + 1, end - dollar - 1);
        QString cellText;
        int col = 0;
        int row = 0;
        // An unknown label, or a bare "$", is replaced by nothing, which also removes the "$" and
        // lets the loop move on.
        if (!label.isEmpty() && doc.LabelToCell(label, col, row))
            cellText = TypedNumber(doc.GetCellString(col, row, sheet));
        text.replace(dollar, end - dollar, cellText);
        if (text.size() > MaxLimitLength)
            return {};
    }
    if (text.size() <= 1)
        return text;
    // "[$B3*2]" with B3 holding 4 becomes "[4*2]"; only "4*2" is calculated, and the delimiters
    // are put back.
    QString inner = text.mid(1, text.size() - 2);
    Unitpfunction::CalculateStr(inner, 5);
    return text.front() + inner + text.back();
}

void CellJudge::RefreshQualifiedMarks(int col, int row, int sheet, bool qualified)
{
    if (!qualified) {
        CellNoteProps::SetCellNoteValue(doc, sheet, col, row, keyQualified,
                                        QStringLiteral("false"));
        // One false verdict makes the worksheet unqualified without any scan.
        setJj(false);
        return;
    }
    CellNoteProps::SetCellNoteValue(doc, sheet, col, row, keyQualified, QStringLiteral("true"));
    // A true verdict may still leave false verdicts in other cells, so every sheet is scanned
    // before jj becomes true.
    if (!HasUnqualifiedCell())
        setJj(true);
}

void CellJudge::IsUnqualifiedWord(int col, int row, int sheet, const QString& value)
{
    const QString words =
        CellNoteProps::GetCellNoteValue(doc, sheet, col, row, QStringLiteral("UnQualifiedWords"));
    const bool unqualified =
        !words.isEmpty() && words.split(QLatin1Char(',')).contains(value, Qt::CaseSensitive);
    RefreshQualifiedMarks(col, row, sheet, !unqualified);
}

bool CellJudge::HasUnqualifiedCell() const
{
    const auto unqualified = [](const Cell& cell) {
        return !cell.note.isEmpty() &&
               NameValueList::fromText(cell.note).value(keyQualified) == QLatin1String("false");
    };
    // The scan stops at the first sheet that has a false verdict.
    for (int s = 0; s < doc.GetTotalSheets(); ++s) {
        if (!CellRules::StoredCells(doc, s, unqualified).isEmpty())
            return true;
    }
    return false;
}

bool CellJudge::ReadMarkIndexes()
{
    bool circleOk = false;
    bool triangleOk = false;
    // The indexes live in the note of cell (0,0) of sheet 0, and the members change only when both
    // parse.
    const int circle = CellNoteProps::GetCellNoteValue(doc, 0, 0, 0, keyCircle).toInt(&circleOk);
    const int triangle =
        CellNoteProps::GetCellNoteValue(doc, 0, 0, 0, keyTriangle).toInt(&triangleOk);
    if (!circleOk || !triangleOk)
        return false;
    circleImageIndex = circle;
    triangleImageIndex = triangle;
    return true;
}

bool CellJudge::LoadEvaluationMarks()
{
    const QString folder = PathUtil::join(GetAppDir(), QStringLiteral("img"));
    auto add = [&](const QString& name) {
        // The file name is matched case-insensitively, and the depth settings choose which variant
        // is loaded.
        const QString found = PathUtil::findCaseInsensitive(folder, name);
        return found.isEmpty() ? -1 : doc.AddImage(found);
    };
    const int circle = add(QStringLiteral("circle%1.wmf").arg(AutoEvaluateSettings::circleDepth()));
    const int triangle =
        add(QStringLiteral("sanjiao%1.wmf").arg(AutoEvaluateSettings::triangleDepth()));
    // The members take the new indexes even when one is -1, so placeMark leaves cells without that
    // picture.
    circleImageIndex = circle;
    triangleImageIndex = triangle;
    // Without both pictures nothing is recorded, so the next load tries again.
    if (circle < 0 || triangle < 0)
        return false;
    CellNoteProps::SetCellNoteValue(doc, 0, 0, 0, keyCircle, QString::number(circle));
    CellNoteProps::SetCellNoteValue(doc, 0, 0, 0, keyTriangle, QString::number(triangle));
    return true;
}

void CellJudge::setJj(bool value)
{
    jj = value;
    // The hook hears every assignment, including one that does not change jj.
    if (onTreeIcon)
        onTreeIcon(value ? QualifiedIcon : UnqualifiedIcon);
}

void CellJudge::setTextColor(int col, int row, int sheet, int color)
{
    doc.SetCellTextColor(col, row, sheet, doc.FindColorIndex(toRgb(color), 1));
}

void CellJudge::placeMark(int col, int row, int sheet, int mark)
{
    // A mark setting other than Circle or Triangle gives no picture.
    const int index = mark == AutoEvaluateSettings::Circle     ? circleImageIndex
                      : mark == AutoEvaluateSettings::Triangle ? triangleImageIndex
                                                               : -1;
    // No mark, or a picture the document lacks: the cell keeps what it shows.
    if (index >= 0)
        doc.SetCellImage(col, row, sheet, index, 1, 1, 1);
}

void CellJudge::clearVerdict(int col, int row, int sheet)
{
    // The key is emptied only when the note already has one, so cells that were never judged gain
    // no "qualified" entry.
    if (NameValueList::fromText(doc.GetCellNote(col, row, sheet)).contains(keyQualified))
        CellNoteProps::SetCellNoteValue(doc, sheet, col, row, keyQualified, QString());
    if (!HasUnqualifiedCell())
        setJj(true);
    doc.SetCellImage(col, row, sheet, -1, 1, 1, 1);
}

bool ReadCellLimits(const CellDocument& document, QString& max, QString& min, int sheet, int col,
                    int row)
{
    // Columns are searched leftward from the one before col. A column whose cell on this row has a
    // limit is used only if a "√" stands at or above row. Otherwise the search goes on further
    // left.
    for (int c = col - 1; c >= 0; --c) {
        max = CellNoteProps::GetCellNoteValue(document, sheet, c, row, QStringLiteral("max"));
        min = CellNoteProps::GetCellNoteValue(document, sheet, c, row, QStringLiteral("min"));
        if (max.isEmpty() && min.isEmpty())
            continue;
        for (int r = row; r >= 0; --r) {
            if (document.GetCellString(c, r, sheet).contains(QStringLiteral("√")))
                return true;
        }
    }
    return false;
}
