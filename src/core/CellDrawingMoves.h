#pragma once

#include "platform/cellview/CellOwnStep.h"

#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <functional>
#include <memory>

class ProjectFile;
class TCell;

// The drawing files of a worksheet's cells follow the cells when a command inserts,
// deletes or copies sheets, rows or columns, or takes a cell's picture away. Pushed into
// the control's undo stack inside the command's group, so cells and files are one step.
// A file the step took away is parked outside the saved folders until no undo step can
// bring it back (the command is dropped from the stack). Each redo and undo moves all the
// files or none.
class CellDrawingMoves : public CellOwnStep
{
public:
    // The drawings of the worksheet `pt` in `project`'s table folder.
    CellDrawingMoves(const ProjectFile& project, double pt);
    ~CellDrawingMoves() override;

    // Runs change, the cells' part of a step of the user (caption), with the moves as one
    // step of cell's history. The files move first: when they cannot, nothing changes and
    // the clerk is told why; cells that did not move (change false) take the files back.
    // False when the step did not go ahead.
    static bool Apply(std::unique_ptr<CellDrawingMoves> moves, TCell& cell, const QString& caption,
                      const std::function<bool()>& change);

    // Rows (or columns) from `at` on move by `delta`: inserted when delta > 0; when
    // delta < 0 the -delta rows from `at` are deleted with their drawings.
    void ShiftRows(int sheet, int at, int delta);
    void ShiftCols(int sheet, int at, int delta);
    // Sheets from `at` on move by `delta`, as rows do.
    void ShiftSheets(int at, int delta);
    // The drawings of sheet `from` are copied onto sheet `to`.
    void CopySheet(int from, int to);
    // The drawing of one cell goes with its picture.
    void RemoveCell(int sheet, int col, int row);

    bool IsEmpty() const { return steps.isEmpty(); }
    void redo() override;
    void undo() override;

private:
    enum class Kind { Move, Copy, Remove };
    struct Step
    {
        Kind kind;
        QString from;      // file name in the folder
        QString to;        // file name in the folder (Move, Copy)
        QString park;      // file name in the park folder
        QString displaced; // park name of a file that stood at `to` before
    };
    struct Drawing
    {
        QString name;
        int sheet, col, row;
    };

    // A file that took a new name (from empty: a copy made), to be taken back.
    struct Moved
    {
        QString from;
        QString to;
    };

    QVector<Drawing> Drawings() const;
    // Drawings whose position (row, column or sheet; negative: not concerned) is at `at` or
    // beyond move by `delta`, or go with the lines deleted when delta < 0.
    void Shift(int at, int delta, const std::function<int(const Drawing&)>& position,
               const std::function<QString(const Drawing&)>& movedName);
    QString NameOf(int sheet, int col, int row) const;
    void Plan(Kind kind, const QString& from, const QString& to = QString());
    bool ParkFolder();
    // The file at from takes the name to, replacing what is there; nothing when there is no
    // file at from. False, with the failure, when it cannot.
    bool Move(const QString& from, const QString& to, QVector<Moved>& done);
    bool Copy(const QString& from, const QString& to, QVector<Moved>& done);
    bool Fail(const QString& path, int error, const QString& reason);
    // A redo or undo cut short by the failure: what it moved goes back, newest first.
    void CutShort(const QVector<Moved>& done);
    QString folderPath(const QString& name) const { return folder + name; }
    QString parkPath(const QString& name) const { return park->filePath(name); }

    QString folder;
    QString workDir;
    double pt;
    QVector<Step> steps;
    std::unique_ptr<QTemporaryDir> park;
    bool applied = false;
};
