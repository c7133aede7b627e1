#pragma once

#include "platform/cellview/CellMerge.h"

#include <QString>

#include <functional>
#include <utility>

struct Cell;
class CellSheet;

// The texts of cells that follow a source outside the document (a project property), for
// the steps that hold cells out of it (rows, columns and pages removed) or bind them anew
// where they stand. The owner shows those cells anew from outside the history from time to
// time; a cell a step puts back or binds anew after that takes its source's text as it is
// then, as the cells that kept their source in the document did.
class CellSourceTexts
{
public:
    // A source's text now, by the name the source gives.
    using Text = std::function<QString(const QString& name)>;

    void setSource(CellMerge::TextSource source) { m_source = std::move(source); }
    const CellMerge::TextSource& source() const { return m_source; }
    void setText(Text text) { m_text = std::move(text); }
    // The cells that follow a source were shown anew.
    void shown() { ++m_shown; }
    // Now, to tell later whether the cells were shown anew since.
    quint64 mark() const { return m_shown; }
    // The cell with its source's text as it is now, if it follows one.
    void show(Cell& cell) const;
    // A cell taken out or bound otherwise at since, as it goes back into the document or
    // takes its source again.
    void putBack(Cell& cell, quint64 since) const;
    // The cells of a sheet taken out at since, but those at the spots where stayed tells
    // that a cell stayed in the document.
    void putBack(CellSheet& sheet, quint64 since,
                 const std::function<bool(int col, int row)>& stayed = {}) const;

private:
    CellMerge::TextSource m_source;
    Text m_text;
    quint64 m_shown = 0;
};
