/*
 * Lets the user drag a border between column or row headings to resize it, as one undo step. start
 * finds the border with borderAt and stores the drag's start position, the size before and the
 * view's place. Each move writes the new size straight into the document outside the recorded
 * history. finish compares the final size with the one before and records a single step whose undo
 * and redo put back just that one size.
 */
#include "platform/cellview/CellHeaderResize.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellUndo.h"
#include "platform/cellview/CellViewAccess.h"
#include "platform/cellview/TCell.h"

#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

CellHeaderResize::CellHeaderResize(TCell& cellView, CellViewAccess& viewAccess)
    : view(cellView), access(viewAccess), doc(*cellView.document())
{
}

CellHeaderResize::Resize CellHeaderResize::borderAt(const QPoint& pos) const
{
    Resize border;
    const QRect area = access.cellArea();
    if (doc.GetProperty(CellBook::WorkbookReadonly) != 0)
        return border;
    // Within 3 pixels of a border counts as on it.
    const int grip = 3;
    // Gives the index whose far border is near the position, or, near its near border, the index
    // before; an empty axis gives -1.
    auto nearest = [grip](const CellAxis& axis, int at) {
        const int index = std::clamp(axis.indexAt(at), 0, axis.count() - 1);
        if (axis.count() == 0)
            return -1;
        if (std::abs(at - axis.position(index + 1)) <= grip)
            return index;
        if (index > 0 && std::abs(at - axis.position(index)) <= grip)
            return index - 1;
        return -1;
    };
    // Only the top heading strip, right of the side headings, resizes columns, and only the side
    // strip rows; the corner and the cells give None.
    if (pos.y() < area.top() && pos.x() >= area.left()) {
        border.index =
            nearest(access.colAxis(), pos.x() - area.left() + view.horizontalScrollBar()->value());
        border.kind = border.index >= 0 ? Resize::Col : Resize::None;
    } else if (pos.x() < area.left() && pos.y() >= area.top()) {
        border.index =
            nearest(access.rowAxis(), pos.y() - area.top() + view.verticalScrollBar()->value());
        border.kind = border.index >= 0 ? Resize::Row : Resize::None;
    }
    return border;
}

bool CellHeaderResize::start(const QPoint& pos)
{
    Resize border = borderAt(pos);
    if (border.kind == Resize::None)
        return false;
    const int s = access.sheetIndex();
    border.start = border.kind == Resize::Col ? pos.x() : pos.y();
    border.startSize = border.kind == Resize::Col ? doc.GetColWidth(0, border.index, s)
                                                  : doc.GetRowHeight(0, border.index, s);
    border.place = access.place();
    resizing = border;
    return true;
}

void CellHeaderResize::move(const QPoint& pos)
{
    const int s = access.sheetIndex();
    const double scale = doc.GetScreenScale(s);
    const int delta = (resizing.kind == Resize::Col ? pos.x() : pos.y()) - resizing.start;
    // The pixel offset is divided by the screen scale: 30 px at scale 1.5 adds 20 to the size; a
    // size below 0 is held at 0.
    const int size = std::max(0, resizing.startSize + int(std::lround(delta / scale)));
    access.undoRecord().runOwnUnguarded([&] {
        if (resizing.kind == Resize::Col)
            doc.SetColWidth(0, size, resizing.index, s);
        else
            doc.SetRowHeight(0, size, resizing.index, s);
    });
}

void CellHeaderResize::finish()
{
    const Resize done = resizing;
    // Cleared first, so active() is false even when finish returns early.
    resizing = Resize();
    const int s = access.sheetIndex();
    const bool rows = done.kind == Resize::Row;
    if (done.kind == Resize::None || !doc.sheet(s))
        return;
    const int after = rows ? doc.GetRowHeight(0, done.index, s) : doc.GetColWidth(0, done.index, s);
    // A drag that ends at its start size records no step.
    if (after == done.startSize)
        return;
    // The undo and redo lambdas hold a QPointer, so they do nothing once the document is deleted.
    QPointer<CellDocument> target(&doc);
    const auto put = [target, s, rows, index = done.index](int size) {
        if (target)
            target->setSizes(s, rows, {{index, size}});
    };
    access.undoRecord().record(
        rows ? TCell::tr("行高") : TCell::tr("列宽"), [put, after] { put(after); },
        [put, before = done.startSize] { put(before); }, done.place, access.place(), true);
}
