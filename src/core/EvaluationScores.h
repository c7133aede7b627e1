#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CellDocument;

// The seven scores of a project's evaluation, worked out from the content of its source
// worksheets. Only arithmetic on documents already in memory: finding and opening the
// worksheets is the caller's.
class EvaluationScores
{
public:
    // The first worksheet under one of parents (null when there is none), with its parent
    // key in *parentPt when asked. A document is read only until the next call.
    using Fetch =
        std::function<const CellDocument*(const QList<double>& parents, double* parentPt)>;

    // Cells of an area of sheet 0 with text, with one of the bad texts, with the good text.
    struct Tally
    {
        int filled = 0;
        int bad = 0;
        int good = 0;
        Tally& operator+=(const Tally& other);
    };

    static const QString basicName;
    static const QString generalName;
    static const QString measuredName;
    static const QString appearanceName;
    static const QString documentsName;
    static const QString qualityName;
    static const QString divisionName;

    // The parent keys whose worksheets feed the scores.
    static const QList<double>& SourceParents();
    static bool IsSourceParent(double parentPt);

    // (property name, value) in the order they are written; a score whose cell label the
    // worksheet refuses is left out.
    static QList<QPair<QString, QString>> Evaluate(const Fetch& fetch);

    // Counts area (such as "G5:G10") of sheet 0; nothing when the label is not an area
    // within the sheet.
    static std::optional<Tally> Count(const CellDocument& doc, const QString& area,
                                      const QStringList& badTexts, const QString& goodText = {});
    // The same over several areas; a refused area counts nothing.
    static Tally CountAll(const CellDocument& doc, const QStringList& areas,
                          const QStringList& badTexts, const QString& goodText = {});

    static int PassScore(const Tally& tally);
    // The score of a measured-values text: "'", then "%" taken off; what is not a number
    // counts 0.
    static double MeasuredScore(const QString& text);
    static double AppearanceScore(const Tally& tally);
    static int DocumentsScore(const Tally& tally);
    // quality: F4:F12 of the quality worksheet; vetoes: F4:F17 of the veto worksheet if any.
    static int QualityScore(const Tally& quality, const std::optional<Tally>& vetoes);
    // The label of the measured-values cell for the worksheet's parent key.
    static QString MeasuredCell(double parentPt);
    // Shortest text of a score (5, 0, 17.5).
    static QString ScoreText(double score);
};
