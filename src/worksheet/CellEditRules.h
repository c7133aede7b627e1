#pragma once

#include <QString>
#include <functional>

class CellDocument;

// What finishing an edit does to the worksheet, by the rules the template keeps in the cell
// notes: limits derived for other cells ("SetMax", "SetMin"), drop-down lists that learn
// new values, project properties that follow the cell, remarks that enter the library,
// signs of numbers, and judging. The window supplies what reaches beyond the document.
class CellEditRules
{
public:
    struct Hooks
    {
        // The judging warning for text as the cell's new value; false refuses the edit.
        // Asked before anything is changed.
        std::function<bool(int col, int row, int sheet, const QString& text)> confirmValue;
        // Judges text as the cell's value without asking.
        std::function<void(int col, int row, int sheet, const QString& text)> evaluate;
        std::function<void(int col, int row, int sheet, const QString& value)> isUnqualifiedWord;
        // The property question for a cell bound to a project property.
        std::function<void(int col, int row, int sheet, const QString& value)> askPropertyUpdate;
        // A text typed into a remark cell ("name" = "评语").
        std::function<void(int col, int row, const QString& text)> learnRemark;
        std::function<void()> setModified;
    };

    CellEditRules(CellDocument& document, Hooks hooks);

    bool fillSigned = true;
    bool fillSignNewLine = true;
    QString dropDownFile;

    // OnEditFinish for (col, row) of sheet: may replace text; returns the approval.
    int EditFinish(int col, int row, int sheet, QString& text);
    // A pasted text passes the same rules: stores their result and returns 1, or keeps
    // the old text and returns 0.
    int PasteText(int col, int row, int sheet, const QString& text);
    // OnDropCellSelected: the picked value is already the cell's text. 0 when the judging
    // warning was declined: nothing else was done and the pick is to be taken back.
    int DropCellSelected(int col, int row, int sheet);
    // Whether deleting the selection may clear this cell: read-only and locked cells keep
    // their text. An approved cell loses its verdict and mark.
    int AllowClearCell(int col, int row, int sheet);

    // Writes "max" (key "SetMax") and "min" ("SetMin") into the notes of the areas the
    // edited cell's note names, with newText standing for the edited cell.
    static void PropagateLimits(CellDocument& doc, int sheet, int col, int row,
                                const QString& newText);
    // "+" before a positive number and a line break after the sign, as switched on.
    static QString SignFormat(const QString& text, bool fillSigned, bool fillSignNewLine);
    // The property question: Yes hands the value to applyProperty, No asks whether to lock
    // the cell and calls lockCell on Yes. A value with a line break cannot be a property.
    static void AskPropertyUpdate(
        const CellDocument& doc, int sheet, int col, int row, const QString& value,
        const std::function<void(const QString& name, const QString& value)>& applyProperty,
        const std::function<void()>& lockCell);

private:
    void learnDropDown(int col, int row, int sheet, const QString& text);

    CellDocument& doc;
    Hooks hooks;
};
