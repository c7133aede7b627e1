#pragma once

#include "platform/cellview/CellCommand.h"

#include <QPoint>

class CellDocument;
class CellViewAccess;
class TCell;

// Dragging a border of a TCell's headings sets a column width or row height; the whole
// drag is one undo step, which keeps that one size before and after.
class CellHeaderResize
{
public:
    struct Resize
    {
        enum Kind { None, Col, Row } kind = None;
        int index = -1;
        int start = 0;
        int startSize = 0;
        CellCommand::Place place;
    };

    CellHeaderResize(TCell& cellView, CellViewAccess& viewAccess);

    // The border of a column (row) heading at pos, in the viewport; None when there is none
    // or the document is read-only.
    Resize borderAt(const QPoint& pos) const;
    bool active() const { return resizing.kind != Resize::None; }
    // Starts a drag when pos is on a border.
    bool start(const QPoint& pos);
    void move(const QPoint& pos);
    void finish();

private:
    TCell& view;
    CellViewAccess& access;
    CellDocument& doc;
    Resize resizing;
};
