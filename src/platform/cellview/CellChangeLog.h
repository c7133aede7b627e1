#pragma once

#include "platform/cell/Cell.h"
#include "platform/cell/CellChangeRecorder.h"
#include "platform/cell/CellDiagonal.h"
#include "platform/cell/CellPicture.h"
#include "platform/cell/CellRange.h"
#include "platform/cell/CellSheet.h"
#include "platform/cellview/CellMerge.h"
#include "platform/cellview/CellSourceTexts.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

class CellDocument;
class CellSourceStep;

// What one step of the user changed in a document, place by place: the cells it touched,
// the column widths and row heights, the merges, breaks, diagonals and labels of the sheets
// whose outline it changed, and the picture list, each as it was before and after. A change
// of rows, columns or sheets inside a step is kept as the whole sheet (or all sheets): rare,
// and the places above would no longer say where things are; the moves of rows, columns
// and sheets are kept beside it, to tell where a cell of one state stands in the other.
//
// Installed as the document's recorder while the step's change runs; finish() then reads
// what the places hold now. Putting a state back (put) changes only what still holds the
// other state (CellMerge): what was written since from outside the history stays. A sheet
// put back whole takes along its view options and what was written since into the cells
// that stand on both sides, and the cells that come back show their sources as they are
// (CellSourceTexts), as do the cells a put binds anew where they stand; the state it leaves
// and the one it found are what the opposite put starts from and brings back. The text of a
// cell that follows a source whose own step goes with this one is decided by that step
// (CellSourceStep), not by what the cell holds.
class CellChangeLog : public CellChangeRecorder
{
public:
    // sources tells which cell texts follow a source outside the document (CellMerge), and
    // what the sources give now.
    explicit CellChangeLog(CellDocument& document,
                           std::shared_ptr<const CellSourceTexts> sources = nullptr);
    CellChangeLog(const CellChangeLog&) = delete;
    CellChangeLog& operator=(const CellChangeLog&) = delete;

    void cellChanging(int sheet, int col, int row) override;
    void sizeChanging(int sheet, bool rowsAxis, int index) override;
    void outlineChanging(int sheet) override;
    void sheetChanging(int sheet) override;
    void linesMoving(int sheet, bool rowsAxis, int pos, int count) override;
    void sheetsChanging() override;
    void sheetsMoving(int pos, int count) override;
    void picturesChanging() override;

    // Leaves the texts of the cells that follow step's source on both sides to step, each
    // time this log is put (the first step of a source decides). The step belongs to the same
    // step of the user as this log, and lives as long.
    void follow(const CellSourceStep& step);
    // Takes in the places of a log that ran inside this one and that this one lacks: their
    // state before is the state before this step too.
    void absorb(CellChangeLog& inner);
    // After the change: reads what the places hold now and drops those that hold what they
    // held. False when nothing changed.
    bool finish();
    // Puts every place as it was before the change (after false) or after it.
    void put(bool after);
    // Whether a sheet's rows or columns or the list of sheets changed.
    bool reshaped() const { return !sheets.empty() || book.has_value(); }
    // Whether more than cells changed: the view's layout then follows.
    bool laidOut() const { return reshaped() || !sizes.empty() || !outlines.empty(); }

private:
    struct Outline
    {
        QString label;
        std::vector<CellRange> merges;
        std::set<int> rowBreaks;
        std::set<int> colBreaks;
        std::vector<CellDiagonal> diagonals;
        bool operator==(const Outline&) const = default;
    };
    template <typename T>
    struct Change
    {
        T before;
        T after;
    };
    using CellKey = std::pair<int, CellSheet::Key>;
    using SizeKey = std::tuple<int, bool, int>;
    // A change of the shape of a sheet or of the list of sheets, in the order they came.
    struct Move
    {
        enum Kind { Lines, Sheets, Content, Book } kind;
        int sheet = 0;
        bool rowsAxis = false;
        // Inserted at pos, or -count removed from there (Lines, Sheets).
        int pos = 0;
        int count = 0;
    };
    // A place on one side of the step: sheet -1 when it has none on that side, col -1 when
    // only its sheet stands there.
    struct Spot
    {
        int sheet;
        int col;
        int row;
    };

    Cell storedCell(int sheet, CellSheet::Key key) const;
    int storedSize(const SizeKey& key) const;
    Outline storedOutline(int sheet) const;
    // Puts the places kept one by one at their state before or after.
    void putPlaces(bool after);
    void putSheets(bool after);
    void putPictures(bool after);
    // Where a place of the state before stands in the state after (forward), or back.
    Spot across(Spot at, bool forward) const;
    // Puts into to, sheet sheet of the state put, what the sheet now holds that the state
    // the last put left (from) does not: its view options, and cells written since.
    void carry(int sheet, const CellSheet& now, const CellSheet& from, CellSheet& to,
               bool forward) const;
    // Gives the cells of to, sheet sheet of the state put, that did not stand in the document
    // or stood there with another source, the texts of their sources (CellSourceTexts::putBack).
    void showPutBack(int sheet, CellSheet& to, bool after) const;
    // Keeps a text written since into a cell as the opposite put's state of the cell.
    static void keepWrittenSince(Change<Cell>& change, const Cell& now, const Cell& put,
                                 bool after);
    // The step that decides the text of a cell put from other to to (put: the cell as put).
    const CellSourceStep* decidingStep(const Cell& put, const Cell& other, const Cell& to) const;
    void keepSheet(int sheet);
    void keepBook();
    // Writes the state before of the places of sheet into copy, a copy of that sheet as it
    // stands, and forgets them: copy is then the sheet as it was before the step.
    void foldPlaces(int sheet, CellSheet& copy);
    bool keptWhole(int sheet) const { return book || sheets.count(sheet) != 0; }

    CellDocument& doc;
    std::shared_ptr<const CellSourceTexts> sources;
    CellMerge::TextSource textSource;
    // When the sheets kept whole that the document does not hold were taken out of it.
    quint64 takenOut = 0;
    std::map<CellKey, Change<Cell>> cells;
    std::map<SizeKey, Change<int>> sizes;
    std::map<int, Change<Outline>> outlines;
    std::map<int, Change<CellSheet>> sheets;
    std::optional<Change<std::vector<CellSheet>>> book;
    std::optional<Change<std::vector<CellPicture>>> pictures;
    std::vector<Move> moves;
    std::map<QString, const CellSourceStep*> followed;
};
