#pragma once

#include <QString>
#include <functional>

class CellDocument;
class TCell;
class WorksheetTarget;

// The main window's tool-bar commands on one worksheet window: fonts, alignment, lines,
// marks, clearing, zoom and the whole worksheet's font size. In limited editing the
// commands skip or refuse the read-only cells; in full editing they act on every cell.
class WorksheetCommands
{
public:
    WorksheetCommands(WorksheetTarget& target, bool fullEdit);

    // Line items of the "网格线" menu and of the "抹网格线" menu, in menu order.
    enum DrawItem {
        DrawGrid,
        DrawFrame,
        DrawTop,
        DrawBottom,
        DrawLeft,
        DrawRight,
        DrawSlash,
        DrawBackslash
    };
    enum ClearItem {
        ClearGrid,
        ClearFrame,
        ClearLeft,
        ClearRight,
        ClearTop,
        ClearBottom,
        ClearSlash,
        ClearBackslash
    };

    // 2 bold + 4 italic + 8 underline.
    static int FontStyleValue(bool bold, bool italic, bool underline);
    // The first horizontal button down (left 1, centre 4, right 2) plus the first vertical
    // one (top 8, centre 32, bottom 16); 0 for a group with none down.
    static int AlignmentValue(bool left, bool hCentre, bool right, bool top, bool vCentre,
                              bool bottom);
    // The whole number 1 to 4096 of a font-size text; 0 for any other text.
    static int FontSizeValue(const QString& text);

    void SetFontStyle(int style);
    void SetTextWrap(bool wrap);
    void SetAlignment(int align);
    void SetFontName(const QString& name);
    // False, after telling the user, for a size that is not a whole number 1 to 4096.
    bool SetFontSize(const QString& text);

    // lineStyle 2 "细线" to 8 "点点划线". False when a range command was refused.
    bool DrawLines(DrawItem item, int lineStyle);
    bool ClearLines(ClearItem item);

    // The window's recorded circle or triangle mark into the current cell.
    void PlaceMark(bool circle);
    // "√" or "×" appended to the current cell through the edit rules.
    void AppendMark(const QString& mark);
    // Pictures and drawing files of the writable selected cells.
    void ClearPictures();
    // After a question: text and picture of the writable selected cells, with their verdicts.
    void ClearContents();

    // Both scales times factor; nothing when either would leave 0.1 to 10.
    void Zoom(double factor);
    // Every cell's font size: its whole part + step (at least 1).
    void StepFontSizes(int step);

private:
    struct Selection
    {
        int col1 = -1, row1 = -1, col2 = -1, row2 = -1;
        bool valid() const { return col1 >= 0 && row1 >= 0 && col2 >= col1 && row2 >= row1; }
    };
    Selection selection() const;
    bool writable(int col, int row, int sheet) const;
    // Runs change on each writable cell of the selection as one step, then redraws and marks
    // the window modified.
    template <typename Fn>
    void eachWritable(const char* caption, Fn&& change);
    // Visits the writable cells of the selection.
    template <typename Fn>
    void forWritable(Fn&& visit) const;
    // eachWritable for a change that takes cells' pictures away: their drawing files go too.
    template <typename Fn>
    void clearImagesWith(const char* caption, Fn&& change);
    void changeSheet(const char* caption, const std::function<void()>& change);
    // In limited editing: false, after the message, when the selection holds a read-only
    // cell.
    bool allowRange(const Selection& s, bool diagonal) const;

    WorksheetTarget& target;
    TCell& cell;
    CellDocument& doc;
    bool fullEdit;
};
