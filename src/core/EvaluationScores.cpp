/*
 * Turns the text in source worksheet cells into the evaluation's seven scores. Evaluate asks the
 * Fetch callback for each worksheet in turn. It counts text in fixed areas of sheet 0 into Tally
 * totals with Count or CountAll, then passes the counts through the score functions into name and
 * text pairs, appended in a fixed order. AreaOf guards every cell read by requiring the label to
 * resolve to an area inside sheet 0.
 */
#include "core/EvaluationScores.h"

#include "core/Utility.h"
#include "platform/cell/CellDocument.h"

#include <algorithm>
#include <cmath>

const QString EvaluationScores::basicName = QStringLiteral("基本条件得分");
const QString EvaluationScores::generalName = QStringLiteral("一般规定得分");
const QString EvaluationScores::measuredName = QStringLiteral("实测实量得分");
const QString EvaluationScores::appearanceName = QStringLiteral("观感得分");
const QString EvaluationScores::documentsName = QStringLiteral("资料得分");
const QString EvaluationScores::qualityName = QStringLiteral("质量指标得分");
const QString EvaluationScores::divisionName = QStringLiteral("分部工程得分");

namespace {

const QString failing = QStringLiteral("不符合要求");
const QString missing = QStringLiteral("缺项");
const QString unqualified = QStringLiteral("不合格");
const QString goodMark = QStringLiteral("○");
const QString badMark = QStringLiteral("×");

// The cells of label on sheet 0, when the label names an area inside the sheet.
bool AreaOf(const CellDocument& doc, const QString& label, int& col1, int& row1, int& col2,
            int& row2)
{
    // A document with no sheets is refused. So is a label that LabelToArea answers with anything
    // but 1, and an area that reaches past sheet 0's column or row count.
    if (doc.GetTotalSheets() < 1 || doc.LabelToArea(label, col1, row1, col2, row2) != 1)
        return false;
    return col2 < doc.GetCols(0) && row2 < doc.GetRows(0);
}

std::optional<QString> CellText(const CellDocument& doc, const QString& label)
{
    int col1, row1, col2, row2;
    if (!AreaOf(doc, label, col1, row1, col2, row2))
        return std::nullopt;
    // Only the top-left cell of the area is read.
    return doc.GetCellString(col1, row1, 0);
}

double Clamp(double score, double high)
{
    return std::clamp(score, 0.0, high);
}

} // namespace

EvaluationScores::Tally& EvaluationScores::Tally::operator+=(const Tally& other)
{
    filled += other.filled;
    bad += other.bad;
    good += other.good;
    return *this;
}

const QList<double>& EvaluationScores::SourceParents()
{
    static const QList<double> keys = {3203, 3203.5, 3204, 3205, 3206, 3207, 3208, 3211.5, 3212};
    return keys;
}

bool EvaluationScores::IsSourceParent(double parentPt)
{
    return SourceParents().contains(parentPt);
}

std::optional<EvaluationScores::Tally> EvaluationScores::Count(const CellDocument& doc,
                                                               const QString& area,
                                                               const QStringList& badTexts,
                                                               const QString& goodText)
{
    int col1, row1, col2, row2;
    if (!AreaOf(doc, area, col1, row1, col2, row2))
        return std::nullopt;
    Tally tally;
    for (int col = col1; col <= col2; ++col) {
        for (int row = row1; row <= row2; ++row) {
            const QString text = doc.GetCellString(col, row, 0);
            if (text.isEmpty())
                continue;
            // Any non-empty cell counts as filled. A cell can count as both bad and good if
            // goodText is among badTexts; an empty goodText never counts as good.
            ++tally.filled;
            if (badTexts.contains(text))
                ++tally.bad;
            if (!goodText.isEmpty() && text == goodText)
                ++tally.good;
        }
    }
    return tally;
}

EvaluationScores::Tally EvaluationScores::CountAll(const CellDocument& doc,
                                                   const QStringList& areas,
                                                   const QStringList& badTexts,
                                                   const QString& goodText)
{
    Tally total;
    for (const QString& area : areas) {
        // A refused area is skipped, so CountAll always yields a tally, which is zero when every
        // area is refused.
        if (const auto tally = Count(doc, area, badTexts, goodText))
            total += *tally;
    }
    return total;
}

int EvaluationScores::PassScore(const Tally& tally)
{
    // Example: 6 filled cells with none bad give 5; one bad cell, or no filled cell, gives 0.
    return tally.filled > 0 && tally.bad == 0 ? 5 : 0;
}

double EvaluationScores::MeasuredScore(const QString& text)
{
    QString value = text;
    if (value.startsWith(QLatin1Char('\'')))
        value.remove(0, 1);
    if (value.endsWith(QLatin1Char('%')))
        value.chop(1);
    value = TypedNumber(value);
    bool ok = false;
    // "-" and "." pass the numeric check but are no number.
    const double v = IsNumeric(value) ? value.toDouble(&ok) : 0;
    // Example: "'92.5%" becomes 92.5 if TypedNumber leaves it so; ceil(95 - 92.5) = 3, giving 20 -
    // 1.5 = 18.5. A value of 100 gives 22.5, clamped to 20; text that is not a number falls to 0.
    return Clamp(20 - std::ceil(95 - (ok ? v : 0)) * 0.5, 20);
}

double EvaluationScores::AppearanceScore(const Tally& tally)
{
    if (tally.filled <= 0)
        return 0;
    // Example: 40 filled, 34 good and 1 bad give a good share of 85; ceil(5) = 5, so 20 - 2.5 - 15
    // = 2.5.
    const double goodShare = tally.good * 100.0 / tally.filled;
    return Clamp(20 - std::ceil(90 - goodShare) * 0.5 - tally.bad * 15, 20);
}

int EvaluationScores::DocumentsScore(const Tally& tally)
{
    // Example: 3 bad cells give 14; ten or more bad cells give 0.
    return tally.filled > 0 ? std::max(0, 20 - 2 * tally.bad) : 0;
}

int EvaluationScores::QualityScore(const Tally& quality, const std::optional<Tally>& vetoes)
{
    // Example: 1 bad quality cell gives 13, and 1 veto takes off 10 more, giving 3; the result
    // never drops below 0.
    int score = quality.filled > 0 ? 15 - 2 * quality.bad : 0;
    if (vetoes)
        score -= 10 * vetoes->bad;
    return std::max(0, score);
}

QString EvaluationScores::MeasuredCell(double parentPt)
{
    if (parentPt == 3205)
        return QStringLiteral("A36");
    if (parentPt == 3206)
        return QStringLiteral("B31");
    return QStringLiteral("A19");
}

QString EvaluationScores::ScoreText(double score)
{
    // Prints up to 15 significant digits with trailing zeros dropped: 18.5 gives "18.5" and 5
    // gives "5".
    return QString::number(score, 'g', 15);
}

QList<QPair<QString, QString>> EvaluationScores::Evaluate(const Fetch& fetch)
{
    QList<QPair<QString, QString>> scores;
    const auto put = [&scores](const QString& name, double score) {
        scores.append({name, ScoreText(score)});
    };
    const QStringList failingTexts = {failing, missing};

    // With no worksheet the score is 0. When the worksheet's area is refused, no pair is added at
    // all.
    if (const CellDocument* doc = fetch({3203}, nullptr); !doc)
        put(basicName, 0);
    else if (const auto tally = Count(*doc, QStringLiteral("G5:G10"), failingTexts))
        put(basicName, PassScore(*tally));

    if (const CellDocument* doc = fetch({3203.5}, nullptr); !doc)
        put(generalName, 0);
    else if (const auto tally = Count(*doc, QStringLiteral("F5:F13"), {unqualified}))
        put(generalName, PassScore(*tally));

    double parent = 0;
    // parent receives the key of the worksheet found, which picks the cell that MeasuredCell
    // names.
    if (const CellDocument* doc = fetch({3204, 3205, 3206}, &parent); !doc)
        put(measuredName, 0);
    else if (const auto text = CellText(*doc, MeasuredCell(parent)))
        put(measuredName, MeasuredScore(*text));

    const CellDocument* appearance = fetch({3208}, nullptr);
    // CountAll cannot fail, so the appearance and documents scores are always added, as 0 when
    // there is no worksheet.
    put(appearanceName,
        appearance ? AppearanceScore(CountAll(*appearance,
                                              {QStringLiteral("E5:N15"), QStringLiteral("E17:N25"),
                                               QStringLiteral("E27:N29")},
                                              {badMark}, goodMark))
                   : 0);

    const CellDocument* documents = fetch({3207}, nullptr);
    put(documentsName,
        documents ? DocumentsScore(CountAll(*documents,
                                            {QStringLiteral("D4:D19"), QStringLiteral("D21:D24"),
                                             QStringLiteral("D26:D29"), QStringLiteral("D31:D42")},
                                            failingTexts))
                  : 0);

    if (const CellDocument* doc = fetch({3211.5}, nullptr); !doc) {
        put(qualityName, 0);
    } else {
        // The quality worksheet is counted before the veto worksheet is fetched, because a fetched
        // document can be read only until the next fetch.
        const Tally quality = CountAll(*doc, {QStringLiteral("F4:F12")}, {failing});
        std::optional<Tally> vetoes;
        // A missing veto worksheet leaves vetoes empty, so no deduction is made.
        if (const CellDocument* veto = fetch({3212}, nullptr))
            vetoes = CountAll(*veto, {QStringLiteral("F4:F17")}, {failing});
        put(qualityName, QualityScore(quality, vetoes));
    }

    put(divisionName, 10);
    return scores;
}
