#pragma once

#include "worksheet/AutoEvaluateSettings.h"

#include <QString>
#include <functional>
#include <optional>

class CellDocument;

// Judges measured values of a worksheet against the limits in their cell notes ("max",
// "min", or those of the nearest limit column to the left for "ComEvaluate"), marks them
// with the circle or triangle picture and a text colour, keeps each cell's verdict in its
// note ("qualified") and the worksheet's own verdict jj, and reports the tree icon that
// follows it.
class CellJudge
{
public:
    enum class Verdict { Inside, OnLimit, Outside };

    // Tree icons of a worksheet node.
    static constexpr int QualifiedIcon = 2;
    static constexpr int UnqualifiedIcon = 11;
    // Nested cell references a limit may hold; beyond it the limit counts as absent.
    static constexpr int MaxReferenceExpansions = 64;
    static constexpr int MaxLimitLength = 4096;

    explicit CellJudge(CellDocument& document);

    AutoEvaluateSettings settings;
    int circleImageIndex = -1;
    int triangleImageIndex = -1;
    // The worksheet is qualified: no cell of it holds the verdict "false".
    bool jj = true;
    // Told the tree icon each time jj is set.
    std::function<void(int icon)> onTreeIcon;

    // Judges text as the new value of the cell and applies mark, colour and verdict. An
    // empty text clears the cell's verdict (silent false) or judges the cell's own text
    // (silent true); silent never asks. False when the user declined a value far above
    // its maximum: the edit is to be refused; nothing was changed then.
    bool EvaluateCellValue(int col, int row, int sheet, const QString& text, bool silent);
    // The warning for text as the cell's new value: asks whether to take a number far above
    // the cell's maximum (as judging would find it) and returns false when the user declines.
    // Changes nothing.
    bool ConfirmValue(int col, int row, int sheet, const QString& text) const;
    // Sets jj from the verdicts the cells hold (after an undo brought verdicts back).
    void RecheckJj();
    // The limit with its "$label" references replaced by the texts of those cells of sheet
    // and the part between its delimiters calculated with 5 decimals. Empty when the
    // references do not end.
    QString ExpandCellReferences(const QString& limit, int sheet) const;
    // Records a verdict in the cell's note and recomputes jj.
    void RefreshQualifiedMarks(int col, int row, int sheet, bool qualified);
    // A drop-down value is unqualified when it is one of the cell's "UnQualifiedWords".
    void IsUnqualifiedWord(int col, int row, int sheet, const QString& value);
    // Whether some cell of the worksheet holds the verdict "false".
    bool HasUnqualifiedCell() const;
    // jj (and the tree icon) from the verdicts the worksheet holds now, after sheets, rows
    // or columns went or came back.
    void RecomputeJj() { setJj(!HasUnqualifiedCell()); }

    // Takes the picture indexes from the note of the first cell; false when either is
    // missing or not a number.
    bool ReadMarkIndexes();
    // Adds the two mark pictures of the program's img folder to the document and records
    // their indexes in the note of the first cell. False when a picture is unreadable.
    bool LoadEvaluationMarks();

private:
    // A value and the limits it is judged against; none when nothing is to be judged.
    struct Reading
    {
        double value = 0;
        QString max;
        QString min;
    };
    std::optional<Reading> read(int col, int row, int sheet, const QString& text) const;
    void setJj(bool value);
    void setTextColor(int col, int row, int sheet, int color);
    void placeMark(int col, int row, int sheet, int mark);
    void clearVerdict(int col, int row, int sheet);

    CellDocument& doc;
};

// The limits of the nearest column left of (col, row) whose cell on that row has a "max" or
// "min" and which holds a cell with "√" at or above that row. False when there is none.
bool ReadCellLimits(const CellDocument& document, QString& max, QString& min, int sheet, int col,
                    int row);
