#pragma once

#include <QString>

#include <functional>

class CellDocument;
class QDialog;
class DocumentHost;

// The cell tools of a worksheet window: font, background colour and alignment of the
// selected cells, and texts appended to the current cell (special characters, phrases).
// Formats go to every selected cell that may be formatted (read-only ones only under
// "完全编辑"), as one undo step; a cancelled tool changes nothing.
class CellFormatTools
{
public:
    explicit CellFormatTools(DocumentHost& host);

    void ActionCellFontExecute();
    void ActionCellBgColorExecute();
    void ActionAlignStyleExecute();
    // A picture file into the current cell; one the document cannot read is reported and
    // nothing placed.
    void ActionCellGraphicExecute();
    void actSpecialCharExecute();
    // Context command 1207.
    void InsertPhrase();
    // A common document, or the part of it selected, appended to the current cell.
    void ActionLinkSysDocExecute();

private:
    CellDocument& doc() const;
    // The current cell; false when there is none.
    bool currentCell(int& col, int& row) const;
    // Shows dialog; on OK appends what chosen gives to the current cell.
    void appendChosen(QDialog& dialog, const std::function<QString()>& chosen);
    // Runs format on every cell of the selection that may be formatted, as one step.
    void formatSelection(const char* caption,
                         const std::function<void(int col, int row, int sheet)>& format);

    DocumentHost& host;
};
