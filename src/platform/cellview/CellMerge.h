#pragma once

#include "platform/cell/Cell.h"
#include "platform/cell/CellPicture.h"
#include "platform/cell/CellSheet.h"

#include <QString>

#include <functional>
#include <vector>

// Puts one state of a step onto what the document holds now, part by part: a part that
// still holds the step's other state takes the state put; a part that something changed
// since (a write from outside the history, a view option) keeps what it holds. Undo and
// redo thus never take back a change the step did not make.
class CellMerge
{
public:
    // The source outside the document whose value a cell's text shows while the cell keeps
    // it (a property it is bound to), or "" for a text of the cell's own.
    using TextSource = std::function<QString(const Cell&)>;

    // The cell now, with the parts that hold from taking to. A text that the source of from
    // wrote since goes with that source when to has another one (or none): the cell gets
    // to's text.
    static Cell cell(const Cell& now, const Cell& from, const Cell& to,
                     const TextSource& source = {});
    // Notes line by line, by name ("name=value", names compared without regard to case):
    // only the lines the step changed follow.
    static QString note(const QString& now, const QString& from, const QString& to);
    // A sheet put back whole keeps the view options it shows now (zoom, headings, grid).
    static void keepView(CellSheet& put, const CellSheet& now);
    // Picture lists, mostly sharing their bytes: those compare without reading them. A list
    // goes back only when it is as the step left it, since cells refer to its indexes.
    static bool samePictures(const std::vector<CellPicture>& a, const std::vector<CellPicture>& b);

    template <typename T>
    static void follow(T& now, const T& from, const T& to)
    {
        if (now == from)
            now = to;
    }
};
