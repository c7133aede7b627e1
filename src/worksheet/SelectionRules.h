#pragma once

#include <QDate>
#include <QString>

class CellDocument;

// The input aids of a newly selected cell that work on the document alone: check boxes
// that keep their state in the note and drive other cells ("Checked", "SelfSet",
// "radio"), drop-down items merged from the clerk's lists, and the date form of the
// calendar.
class SelectionRules
{
public:
    static constexpr int dropDownCell = 3;
    static constexpr int checkBoxCell = 4;

    // The selection moved onto (col, row): a checked box writes its "SelfSet" cell and
    // clears the other members of its "radio" group. Returns true when a cell changed.
    static bool CheckBoxSelected(CellDocument& doc, int sheet, int col, int row);
    // The user toggled the box at (col, row) (its text is "1" or "0" now): records the
    // state in "Checked" and applies "SelfSet" and "radio".
    static bool CheckBoxToggled(CellDocument& doc, int sheet, int col, int row);
    // Merges the list's items into an editable drop-down cell (cell items the list lacks
    // first); a cell that cannot be edited keeps its stored items.
    static void RefillDropDown(CellDocument& doc, int sheet, int col, int row,
                               const QString& dropDownFile);
    static bool IsChecked(const CellDocument& doc, int sheet, int col, int row);
    // A date cell: "name" is "日期1" or "日期2".
    static bool IsDateCell(const CellDocument& doc, int sheet, int col, int row);
    static bool IsRemarkCell(const CellDocument& doc, int sheet, int col, int row);
    // "2008年 3月 5日", "2008年12月25日": a blank before a one-digit month or day.
    static QString FormatPickedDate(const QDate& date);

private:
    static bool applySelfSet(CellDocument& doc, int sheet, int col, int row);
    static bool applyRadio(CellDocument& doc, int sheet, int col, int row);
};
