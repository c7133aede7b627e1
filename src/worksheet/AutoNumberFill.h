#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class CellDocument;
class CellJudge;

// Sample values for acceptance forms: every chosen cell with limits (its own "max"/"min",
// those of the row's design requirement below the "设计要求" heading, or those of the
// nearest limit column for "ComEvaluate") gets a random number between them.
class AutoNumberFill
{
public:
    // A pseudo-random integer from 0 to RandMax inclusive.
    using Random = std::function<int()>;
    static constexpr int RandMax = 32767;
    // More decimals than a double holds are refused by the dialog.
    static constexpr int MaxPrecision = 15;

    struct Options
    {
        double range = 1.0;
        int precision = 0;
        bool overwrite = false;
        bool isSigned = true;
        bool signNewLine = true;
    };

    struct Fill
    {
        int col;
        int row;
        QString value;
    };

    // One value between the two limit texts ("[12.5]", "(3)" or plain numbers), formatted
    // with precision decimals and the sign rules. Empty when a limit is not a finite number.
    static QString MakeFillValue(const QString& max, const QString& min, double range,
                                 bool isSigned, bool signNewLine, int precision,
                                 const Random& random = {});

    // The first cell whose text holds "设计要求", column by column from column 1.
    static std::optional<QPoint> FindDesignHeading(const CellDocument& document, int sheet);

    AutoNumberFill(const CellDocument& document, const CellJudge& judge);

    // The values for the cells of sheet, in the order given; cells that get none are left
    // out.
    QList<Fill> Plan(const QList<QPoint>& cells, int sheet, const Options& options,
                     const Random& random = {}) const;

private:
    const CellDocument& doc;
    const CellJudge& judge;
};
