#pragma once

#include "platform/cell/CellBook.h"
#include "platform/cell/CellChangeRecorder.h"
#include "platform/cell/CellFileError.h"

#include <QObject>
#include <QRgb>
#include <QString>

class WholeFileBatch;

// A spreadsheet document: sheets, cells, formats, notes, merges, palettes, pictures,
// print setup and its .cll file. No widget: a hidden instance is this object alone,
// and the TCell widget views one.
//
// Cells are (col, row, sheet) from 0; ranges (col1, row1, col2, row2) inclusive. Reads
// outside a sheet give empty values; writes outside a sheet are ignored. Results follow
// the program's convention: 1 done, 0 failed.
//
// Writes emit change notices but never touch the modified flag: the caller decides what
// counts as a change of the user (SetModified).
class CellDocument : public QObject
{
    Q_OBJECT

public:
    explicit CellDocument(QObject* parent = nullptr);
    ~CellDocument() override;

    // The whole content, for painters, exporters and undo.
    const CellBook& book() const { return data; }
    const CellSheet* sheet(int sheet) const;
    // A copy of the cell (a default cell outside the sheet or when never written).
    Cell cell(int col, int row, int sheet) const;
    // Replaces a cell as a whole (undo, formatted paste).
    void setCell(int col, int row, int sheet, const Cell& cell);
    // Replaces a sheet as a whole (undo of structural commands).
    void replaceSheet(int sheet, const CellSheet& content);
    // Replaces every sheet (undo of a change of the sheet list); current sheet kept if it
    // still exists.
    void replaceSheets(const std::vector<CellSheet>& sheets);
    // Puts back column widths (rowsAxis false) or row heights, (index, size) each.
    void setSizes(int sheet, bool rowsAxis, const std::vector<std::pair<int, int>>& sizes);
    // Puts back the merges, page breaks and diagonals of a sheet.
    void setSheetOutline(int sheet, const std::vector<CellRange>& merges,
                         const std::set<int>& rowBreaks, const std::set<int>& colBreaks,
                         const std::vector<CellDiagonal>& diagonals);
    // Told before every change of cells, sizes, merges and sheets; nullptr for none. The
    // recorder must outlive its use.
    void setRecorder(CellChangeRecorder* recorder) { changes = recorder; }
    CellChangeRecorder* recorder() const { return changes; }
    // Size, row and column sizes, page breaks, merges and diagonals of a sheet, to put back
    // after undoing a row or column command.
    CellSheet::Layout sheetLayout(int sheet) const;
    void setSheetLayout(int sheet, const CellSheet::Layout& layout);

    // --- Files ---
    // Loads path; "" opens an unprotected file. On failure the content stays as it was and
    // lastError() says why.
    int OpenFile(const QString& path, const QString& password);
    // The same from the bytes of a file; the file name stays unchanged.
    int openData(const QByteArray& bytes, const QString& password);
    // The password the next save writes ("" none).
    int SetFilePassword(const QString& password);
    // type 0: save as the document's own file (it becomes GetFileName, modified clears);
    // type 1: write a copy of the current content. 1 on success, 0 on failure (the file on
    // disk is then unchanged). With batch, the folder is synced by it.
    int SaveFile(const QString& path, int type, WholeFileBatch* batch = nullptr);
    // The bytes SaveFile would write.
    QByteArray saveData() const;
    // Takes the content of other, unsaved changes included, with no file and no password:
    // a copy to print or set up apart from the window that shows other.
    void copyContent(const CellDocument& other);
    // Detaches the document from its file; the content stays.
    void closefile();
    // The attached file; once detached, the file last saved (a copy included); "" for a
    // document never opened or saved.
    QString GetFileName() const;
    // Appends sheets of an unprotected file: count sheets from first, -1 all. 1 done.
    int AppendSheetFromFile(const QString& path, int first, int count);
    int AppendSheetFromFileEx(const QString& path, const QString& password, int first, int count);
    // Empties the document: one default sheet, empty palettes and pictures, no file.
    void ResetContent();
    CellFileError lastError() const { return error; }
    // The system's error number of the last failed save; 0 when none failed that way.
    int lastSystemError() const { return error == CellFileError::WriteFailed ? systemError : 0; }
    // What lastError says, with the system's reason of a failed save.
    QString lastErrorText() const;

    // --- Modified flag ---
    void SetModified(bool modified);
    bool IsModified() const { return modifiedFlag; }

    // --- Sheets ---
    int GetTotalSheets() const;
    int GetCurSheet() const;
    void SetCurSheet(int sheet);
    QString GetSheetLabel(int sheet) const;
    void SetSheetLabel(int sheet, const QString& label);
    // Inserts count empty sheets before sheet (sheet = GetTotalSheets() appends); the first
    // new one becomes the current sheet.
    void InsertSheet(int sheet, int count);
    // Deletes count sheets from first; the last sheet is never deleted.
    void DeleteSheet(int first, int count);
    // Copies the content of sheet source onto sheet target (label excepted).
    void CopySheet(int target, int source);

    // --- Rows and columns ---
    int GetCols(int sheet) const;
    int GetRows(int sheet) const;
    void SetCols(int cols, int sheet);
    void SetRows(int rows, int sheet);
    // rewritten: see CellSheet::insertRows.
    void InsertCol(int col, int count, int sheet, CellSheet::Rewritten* rewritten = nullptr);
    void InsertRow(int row, int count, int sheet, CellSheet::Rewritten* rewritten = nullptr);
    void DeleteCol(int col, int count, int sheet, CellSheet::Rewritten* rewritten = nullptr);
    void DeleteRow(int row, int count, int sheet, CellSheet::Rewritten* rewritten = nullptr);
    // Sizes in pixels at 100 % (96 dpi); mode is kept for the caller's argument order.
    int GetColWidth(int mode, int col, int sheet) const;
    int GetRowHeight(int mode, int row, int sheet) const;
    void SetColWidth(int mode, int width, int col, int sheet);
    void SetRowHeight(int mode, int height, int row, int sheet);
    // The height row needs to show its texts in their fonts (wrapped cells at their width).
    int GetRowBestHeight(int row, int sheet = -1) const;
    // Page break before row / col when flag is 1, none when 0.
    void SetRowPageBreak(int row, int flag, int sheet);
    void SetColPageBreak(int col, int flag, int sheet);
    int GetRowPageBreak(int row, int sheet) const;
    int GetColPageBreak(int col, int sheet) const;

    // --- Cell content ---
    // The text, or for a formula its last computed value.
    QString GetCellString(int col, int row, int sheet) const;
    void SetCellString(int col, int row, int sheet, const QString& text);
    void S(int col, int row, int sheet, const QString& text)
    {
        SetCellString(col, row, sheet, text);
    }
    // A number as text in the general format.
    void D(int col, int row, int sheet, double value);
    double GetCellDouble(int col, int row, int sheet) const;
    // The formula of a formula cell, else "".
    QString GetCellFormula(int col, int row, int sheet) const;
    QString GetCellNote(int col, int row, int sheet) const;
    // "" removes the note.
    void SetCellNote(int col, int row, int sheet, const QString& note);
    // Clears text, note and formats of a range.
    void ClearArea(int col1, int row1, int col2, int row2, int sheet);

    // --- Cell input and type ---
    int GetCellInput(int col, int row, int sheet) const;
    void SetCellInput(int col, int row, int sheet, int type);
    int GetCellType(int col, int row, int sheet) const;
    // 0 plain, 3 drop-down list, 4 check box.
    void SetCellType(int col, int row, int sheet, int type);
    // Makes the cell a drop-down list cell with items (CR LF separated); flags are kept for
    // the caller's argument order.
    void SetDroplistCell(int col, int row, int sheet, const QString& items, int flags);
    QString GetDroplistCellItemString(int col, int row, int sheet) const;

    // --- Cell format ---
    int GetCellFont(int col, int row, int sheet) const;
    void SetCellFont(int col, int row, int sheet, int font);
    // The size in points; the default size when none is set.
    double GetCellFontSize(int col, int row, int sheet) const;
    void SetCellFontSize(int col, int row, int sheet, double size);
    int GetCellFontStyle(int col, int row, int sheet) const;
    void SetCellFontStyle(int col, int row, int sheet, int style);
    int GetCellTextColor(int col, int row, int sheet) const;
    void SetCellTextColor(int col, int row, int sheet, int color);
    int GetCellBackColor(int col, int row, int sheet) const;
    void SetCellBackColor(int col, int row, int sheet, int color);
    int GetCellAlign(int col, int row, int sheet) const;
    void SetCellAlign(int col, int row, int sheet, int align);
    int GetCellTextStyle(int col, int row, int sheet) const;
    void SetCellTextStyle(int col, int row, int sheet, int style);
    int GetCellTextOrientation(int col, int row, int sheet) const;
    void SetCellTextOrientation(int col, int row, int sheet, int orientation);
    // Side 0 left, 1 top, 2 right, 3 bottom; style 0 removes the line.
    int GetCellBorder(int col, int row, int sheet, int side) const;
    void SetCellBorder(int col, int row, int sheet, int side, int style);
    int GetCellBorderColor(int col, int row, int sheet, int side) const;
    void SetCellBorderColor(int col, int row, int sheet, int side, int color);
    int GetCellPrintHide(int col, int row, int sheet) const;
    void SetCellPrintHide(int col, int row, int sheet, int hide);
    // Lines over a range of the current sheet. kind 0 all sides of every cell, 1 the
    // outline, 2 left, 3 right, 4 top, 5 bottom sides of every cell, 6 "/" and 7 "\"
    // diagonals from the first to the last cell. color -1 the default.
    void DrawGridLine(int col1, int row1, int col2, int row2, int kind, int style, int color);
    void ClearGridLine(int col1, int row1, int col2, int row2, int kind);

    // --- Merges (on the current sheet unless a sheet is given) ---
    void MergeCells(int col1, int row1, int col2, int row2);
    void MergeCells(int col1, int row1, int col2, int row2, int sheet);
    void UnmergeCells(int col1, int row1, int col2, int row2);
    void UnmergeCells(int col1, int row1, int col2, int row2, int sheet);
    // The merged area holding the cell; an unmerged cell gives itself.
    void GetMergeRange(int col, int row, int& col1, int& row1, int& col2, int& row2) const;
    void GetMergeRange(int col, int row, int sheet, int& col1, int& row1, int& col2,
                       int& row2) const;

    // --- Palettes ---
    // The index of color (add 1: appended when missing); -1 when not found.
    int FindColorIndex(QRgb color, int add);
    // The colour of a palette index (opaque black for an unknown index).
    QRgb GetColor(int index) const;
    int FindFontIndex(const QString& name, int add);
    // The font name of an index; the default font's name for -1 or an unknown index.
    QString GetFontName(int index) const;
    static QString defaultFontName();
    static double defaultFontSize();

    // --- Labels: "G5" is (6, 4); "G5:G10" a range ---
    int LabelToCell(const QString& label, int& col, int& row) const;
    int LabelToArea(const QString& label, int& col1, int& row1, int& col2, int& row2) const;
    QString CellToLabel(int col, int row) const;

    // --- Pictures ---
    // Adds the file's bytes to the picture list; its index, or -1 when unreadable.
    int AddImage(const QString& path);
    int addImageData(const QByteArray& bytes, const QString& suffix);
    // Replaces picture index by the file's content. 1 done.
    int UpdateImage(int index, const QString& path);
    // Puts a picture in place of picture index (undo of a replacement).
    void setPicture(int index, const CellPicture& picture);
    // Puts the whole picture list back (undo of pictures added).
    void setPictures(const std::vector<CellPicture>& pictures);
    int GetImageCount() const;
    // Shows picture index in the cell (-1 removes it); style and positions as CellImageRef.
    void SetCellImage(int col, int row, int sheet, int index, int style, int horizontal,
                      int vertical);
    int GetCellImageIndex(int col, int row, int sheet) const;

    // --- Properties by index (CellBook::Property) ---
    int GetProperty(int index) const;
    void SetProperty(int index, int value);

    // --- View options kept with the document ---
    void ShowTopLabel(int show, int sheet);
    void ShowSideLabel(int show, int sheet);
    void ShowSheetLabel(int show, int sheet);
    void ShowGridLine(int show, int sheet);
    void ShowPageBreak(int show);
    int IsTopLabelShown(int sheet) const;
    int IsSideLabelShown(int sheet) const;
    int IsSheetLabelShown(int sheet) const;
    int IsGridLineShown(int sheet) const;
    int IsPageBreakShown() const;
    void SetScreenScale(int sheet, double scale);
    double GetScreenScale(int sheet) const;

    // --- Print setup ---
    // Margin index 0 left, 1 top, 2 right, 3 bottom, in 0.1 mm.
    int PrintGetMargin(int index) const;
    // The four margins in the order the callers pass them: top, left, bottom, right.
    void PrintSetMargin(int top, int left, int bottom, int right);
    void PrintSetPaper(int paper);
    int PrintGetPaper() const;
    void PrintSetOrient(int orientation);
    int PrintGetOrient() const;
    void PrintSetPrintCopies(int copies);
    int PrintGetPrintCopies() const;
    void PrintSetScale(double scale);
    double PrintGetScale() const;
    // horizontal, vertical: 1 centres the printout on the page.
    void PrintSetAlign(int horizontal, int vertical);
    // Sum of 1 no grid lines and 2 no headings in print.
    void PrintSetSheetOpt(int options);
    int PrintGetSheetOpt() const;
    // 1: print with the sheets' page breaks.
    void PrintPageBreak(int use);
    const CellPrintSetup& printSetup() const { return data.print; }

    // --- Formulas ---
    // Recalculates the formula cells of every sheet.
    void CalculateAll();

signals:
    // Cells of a range changed (content or format).
    void cellsChanged(int sheet, int col1, int row1, int col2, int row2);
    // The shape of a sheet changed: rows, columns, sizes, merges, page breaks, diagonals,
    // view options. sheet -1: the sheet list or the whole document.
    void structureChanged(int sheet);
    void currentSheetChanged(int sheet);
    void modifiedChanged(bool modified);
    // The whole content was replaced (a file loaded, a copy taken, the document emptied);
    // sent after structureChanged(-1).
    void contentReplaced();

private:
    bool validSheet(int sheet) const;
    CellSheet* writableSheet(int col, int row, int sheet);
    const Cell* findCell(int col, int row, int sheet) const;
    template <typename Fn>
    void editStyle(int col, int row, int sheet, Fn&& fn);
    void changedCell(int col, int row, int sheet);
    void ensureCalculated(int sheet) const;
    int resolveSheet(int sheet) const;
    int loadBook(CellFileError result, CellBook& loaded, bool isProtected, const QString& password);
    int appendFrom(const QString& path, const QString& password, int first, int count);
    // Tells the recorder that the rows (rowsAxis) or columns of sheet go from size to wanted.
    void resizing(int sheet, bool rowsAxis, int size, int wanted);

    CellBook data;
    QString fileName;
    QString lastSaved;
    QString password;
    bool modifiedFlag = false;
    CellFileError error = CellFileError::None;
    int systemError = 0;
    CellChangeRecorder* changes = nullptr;
};
