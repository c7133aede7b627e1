/*
 * A scroll-area widget that shows a CellDocument's current sheet and turns keys, mouse and
 * input-method events into moves of the selection, cell edits and undoable commands. The
 * constructor builds the parts: CellUndo gets hooks to read and restore the place and to relayout,
 * while CellEditing, CellClipboard, CellHeaderResize and CellSheetCommands reach the widget's
 * internals through CellViewAccess. Document signals drive the view: cell changes repaint whole
 * rows, structure changes relayout and may forget the undo steps, and the undo stack's clean state
 * and the document's modified flag follow each other. Repaints go through requestPaint, whose
 * pending region scrolling shifts along, and paintEvent hands each dirty rectangle to
 * CellViewPainter. Most public commands save an open edit first so its text lands before the
 * selection or document changes.
 */
#include "platform/cellview/TCell.h"

#include "platform/cell/CellDocument.h"
#include "platform/cellview/CellClipboard.h"
#include "platform/cellview/CellCommand.h"
#include "platform/cellview/CellContextMenu.h"
#include "platform/cellview/CellDropList.h"
#include "platform/cellview/CellEditing.h"
#include "platform/cellview/CellHeaderResize.h"
#include "platform/cellview/CellSelection.h"
#include "platform/cellview/CellSheetCommands.h"
#include "platform/cellview/CellUndo.h"
#include "platform/cellview/CellViewPainter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>

namespace {

// QUndoStack drops the oldest steps beyond this many.
constexpr int kUndoLimit = 200;
// Width of a drop-down cell's button in unscaled pixels; mousePressEvent multiplies it by the
// sheet's screen scale.
constexpr int kDropButtonWidth = 16;

using Resize = CellHeaderResize::Resize;

} // namespace

TCell::TCell(QWidget* parent) : QAbstractScrollArea(parent), doc(new CellDocument(this)), sel(*doc)
{
    viewPainter = std::make_unique<CellViewPainter>(*doc);
    undo = new QUndoStack(this);
    undo->setUndoLimit(kUndoLimit);
    // The shape hook maps to rememberShape, so sizes the view's own commands change are taken as
    // known and documentStructureChanged does not forget the undo steps over them.
    cellUndo = std::make_unique<CellUndo>(
        *doc, *undo,
        CellUndo::View{[this] { return place(); },
                       [this](const CellCommand::Place& p) {
                           restoreSelection(p.sheet, p.selection, p.col, p.row);
                       },
                       [this] { relayout(); }, [this] { rememberShape(); },
                       [this] { emit OnChangeCell(sel.curCol, sel.curRow); }});
    editorWidget = new CellEditor(viewport());
    dropListWidget = new CellDropList(this);
    // The parts get the widget twice: as TCell for its public interface and as CellViewAccess for
    // its layout, selection, undo record and editors.
    CellViewAccess& access = *this;
    cellEditing = std::make_unique<CellEditing>(*this, access);
    clipboard = std::make_unique<CellClipboard>(*this, access);
    headerResize = std::make_unique<CellHeaderResize>(*this, access);
    contextMenu = std::make_unique<CellContextMenu>(*this);
    sheetCommands = std::make_unique<CellSheetCommands>(*this, access);
    autoScroll = new QTimer(this);
    autoScroll->setInterval(50);
    // The timer repeats the last drag position every 50 ms so the selection keeps growing while
    // the pointer stays outside; it stops itself once the drag has ended or the left button is up.
    connect(autoScroll, &QTimer::timeout, this, [this] {
        if (dragging && (QApplication::mouseButtons() & Qt::LeftButton))
            dragTo(lastDragPos);
        else
            autoScroll->stop();
    });
    tabs = new QTabBar(this);
    tabs->setShape(QTabBar::RoundedSouth);
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->setContextMenuPolicy(Qt::CustomContextMenu);

    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every paint fills its whole rectangle (cells, outside colour, headings), so Qt need not
    // clear the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking shows the resize cursor over the borders of the headings.
    viewport()->setMouseTracking(true);

    connect(doc, &CellDocument::cellsChanged, this, &TCell::documentCellsChanged);
    connect(doc, &CellDocument::structureChanged, this, &TCell::documentStructureChanged);
    // Switching sheets keeps the undo steps: they know their sheet.
    connect(doc, &CellDocument::currentSheetChanged, this, [this](int) {
        // An edit open on another sheet is cancelled rather than saved, since its cell is no
        // longer shown.
        if (isEditing() && cellEditing->editedSheet() != sheetIndex())
            cancelEdit();
        relayout();
    });
    connect(doc, &CellDocument::modifiedChanged, this, &TCell::documentModifiedChanged);
    connect(doc, &CellDocument::contentReplaced, this, [this] {
        cellUndo->forget();
        // The edit would land in a document that is no longer there.
        cancelEdit();
    });
    connect(undo, &QUndoStack::canUndoChanged, this, &TCell::undoStateChanged);
    connect(undo, &QUndoStack::canRedoChanged, this, &TCell::undoStateChanged);
    // While forget() clears the stack its clean signal is ignored, so the document's modified flag
    // stays as forget promises.
    connect(undo, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (!cellUndo->forgetting())
            doc->SetModified(!clean);
    });
    connect(editorWidget, &CellEditor::commitRequested, this,
            [this](CellEditor::Move move) { cellEditing->commitEdit(move); });
    connect(editorWidget, &CellEditor::cancelRequested, this, [this] { cellEditing->cancel(); });
    // The editor is placed again on each text change, so it can follow the text's size.
    connect(editorWidget, &QPlainTextEdit::textChanged, this, [this] {
        if (isEditing())
            cellEditing->placeEditor();
    });
    // Losing focus saves the edit; OnExit is raised only when focus went outside this widget and
    // its children.
    connect(editorWidget, &CellEditor::focusLost, this, [this] {
        SaveEdit();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != this && !isAncestorOf(focus)))
            emit OnExit();
    });
    connect(dropListWidget, &CellDropList::picked, this,
            [this](const QString& text) { cellEditing->dropPicked(text); });
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
        // The tab bar reports -1 when it has no tabs; selecting the tab already current does
        // nothing.
        if (index >= 0 && index != doc->GetCurSheet()) {
            SaveEdit();
            doc->SetCurSheet(index);
        }
    });
    // A right click on a tab makes that tab's sheet current first, so the menu acts on it.
    connect(tabs, &QTabBar::customContextMenuRequested, this, [this](const QPoint& pos) {
        SaveEdit();
        const int tab = tabs->tabAt(pos);
        if (tab >= 0 && tab != doc->GetCurSheet())
            doc->SetCurSheet(tab);
        contextMenu->show(sel.curCol, sel.curRow, SheetTabArea, tabs->mapToGlobal(pos));
    });
    // Builds the axes, tabs and scroll ranges for the first sheet.
    relayout();
}

TCell::~TCell()
{
    // Children die after this part of the object: their last signals must not reach it.
    for (QObject* child :
         {static_cast<QObject*>(editorWidget), static_cast<QObject*>(dropListWidget),
          static_cast<QObject*>(tabs), static_cast<QObject*>(doc), static_cast<QObject*>(undo)})
        child->disconnect(this);
}

int TCell::sheetIndex() const
{
    return doc->GetCurSheet();
}

const CellSelection& TCell::selection() const
{
    return sel;
}

const CellAxis& TCell::colAxis() const
{
    return cols;
}

const CellAxis& TCell::rowAxis() const
{
    return rows;
}

CellUndo& TCell::undoRecord()
{
    return *cellUndo;
}

CellEditing& TCell::editing()
{
    return *cellEditing;
}

CellDropList& TCell::dropList()
{
    return *dropListWidget;
}

void TCell::rememberShape()
{
    // Kept for documentStructureChanged, which compares the document's shape with it.
    knownShape = shape();
}

// --- Geometry ---

int TCell::headerWidth() const
{
    // The side heading is as wide as five digits plus 8 pixels of padding, or 0 when the sheet
    // hides it.
    if (!doc->IsSideLabelShown(sheetIndex()))
        return 0;
    return fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 8;
}

int TCell::headerHeight() const
{
    if (!doc->IsTopLabelShown(sheetIndex()))
        return 0;
    return fontMetrics().height() + 6;
}

QRect TCell::cellArea() const
{
    // The width and height are clamped to 0 when the viewport is smaller than the headings.
    const QRect all = viewport()->rect();
    return QRect(all.left() + headerWidth(), all.top() + headerHeight(),
                 std::max(0, all.width() - headerWidth()),
                 std::max(0, all.height() - headerHeight()));
}

// Rebuilds both axes from the current sheet's sizes at its screen scale, brings the selection,
// tabs and scroll bars in line, and queues a full repaint. A missing sheet leaves both axes empty.
void TCell::relayout()
{
    // The frame follows the book's Border property; it is set only when it changes.
    const QFrame::Shape frame =
        doc->GetProperty(CellBook::Border) != 0 ? QFrame::StyledPanel : QFrame::NoFrame;
    if (frameShape() != frame)
        setFrameShape(frame);
    const int s = sheetIndex();
    const CellSheet* sheet = doc->sheet(s);
    const double scale = doc->GetScreenScale(s);
    QVector<int> widths;
    QVector<int> heights;
    if (sheet) {
        widths.resize(sheet->cols);
        for (int c = 0; c < sheet->cols; ++c)
            widths[c] = sheet->colWidth(c);
        heights.resize(sheet->rows);
        for (int r = 0; r < sheet->rows; ++r)
            heights[r] = sheet->rowHeight(r);
    }
    cols.setSizes(widths, scale);
    rows.setSizes(heights, scale);
    // On a change of sheet the selection stores the old sheet's scroll position and may hand back
    // the new sheet's remembered one.
    if (shownSheet != s) {
        pendingScroll = sel.switchSheet(
            shownSheet, QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), s);
        shownSheet = s;
    }
    sel.clampTo(cols.count(), rows.count());
    syncTabs();
    updateScrollBars();
    // The remembered scroll position is applied only after updateScrollBars, because a scroll bar
    // clamps its value to its range and the old sheet's range could cut it short.
    if (pendingScroll) {
        horizontalScrollBar()->setValue(pendingScroll->x());
        verticalScrollBar()->setValue(pendingScroll->y());
        pendingScroll.reset();
    }
    if (isEditing())
        cellEditing->placeEditor();
    // The viewport is repainted in full, since sizes, frame and headings may all have changed.
    requestPaint(viewport()->rect());
}

void TCell::updateScrollBars()
{
    const QRect area = cellArea();
    const double scale = doc->GetScreenScale(sheetIndex());
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The range lets the last column reach the right edge: a total of 3000 pixels in an 800-pixel
    // area scrolls from 0 to 2200. Steps are at least 1 pixel.
    h->setRange(0, std::max(0, cols.total() - area.width()));
    h->setPageStep(std::max(1, area.width()));
    h->setSingleStep(std::max(1, int(20 * scale)));
    v->setRange(0, std::max(0, rows.total() - area.height()));
    v->setPageStep(std::max(1, area.height()));
    v->setSingleStep(std::max(1, int(20 * scale)));
}

void TCell::placeTabs()
{
    // The sheet tabs sit in a strip between the cells and the horizontal scroll bar.
    const bool shown = doc->IsSheetLabelShown(sheetIndex());
    const int height = shown ? tabs->sizeHint().height() : 0;
    // placeTabs runs on resize events and changing the margins resizes the viewport again, so the
    // margin is set only when it differs.
    if (viewportMargins().bottom() != height)
        setViewportMargins(0, 0, 0, height);
    tabs->setVisible(shown);
    if (shown) {
        const QRect view = viewport()->geometry();
        // The tabs take the bottom margin just below the viewport, above the horizontal scroll
        // bar.
        tabs->setGeometry(view.left(), view.bottom() + 1, view.width(), height);
    }
}

void TCell::syncTabs()
{
    // Blocking the tab bar's signals keeps the rebuild from firing currentChanged, which would
    // switch the document's sheet.
    const QSignalBlocker block(tabs);
    const int total = doc->GetTotalSheets();
    while (tabs->count() > total)
        tabs->removeTab(tabs->count() - 1);
    while (tabs->count() < total)
        tabs->addTab(QString());
    // Tabs are added or removed at the end only, then relabelled where their text differs.
    for (int i = 0; i < total; ++i)
        if (tabs->tabText(i) != doc->GetSheetLabel(i))
            tabs->setTabText(i, doc->GetSheetLabel(i));
    tabs->setCurrentIndex(sheetIndex());
    placeTabs();
}

// Returns the inclusive pixel rectangle of the cells in viewport coordinates: the right edge is
// the start of col2 + 1 minus one, so columns 2 to 2 of width 64 span 128 to 191 past the scrolled
// origin.
QRect TCell::viewRect(int col1, int row1, int col2, int row2) const
{
    const QRect area = cellArea();
    const int x = area.left() - horizontalScrollBar()->value();
    const int y = area.top() - verticalScrollBar()->value();
    return QRect(QPoint(x + cols.position(col1), y + rows.position(row1)),
                 QPoint(x + cols.position(col2 + 1) - 1, y + rows.position(row2 + 1) - 1));
}

// Unlike viewRect, this covers the cell's merged area and is in the widget's coordinates (shifted
// by the viewport's position); an index outside the sheet gives a null rectangle.
QRect TCell::cellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= cols.count() || row >= rows.count())
        return QRect();
    const QRect m = sel.mergedArea(col, row);
    return viewRect(m.left(), m.top(), m.right(), m.bottom()).translated(viewport()->pos());
}

void TCell::GetCellRect(int col, int row, int& left, int& top, int& right, int& bottom) const
{
    const QRect r = cellRect(col, row);
    left = r.left();
    top = r.top();
    // The widget's interface gives right and bottom one past the last pixel.
    right = r.right() + 1;
    bottom = r.bottom() + 1;
}

// The column and row are computed from the scrolled position even over the headings, so a heading
// hit still says which column or row it is over; an index outside the axis becomes -1.
TCell::Hit TCell::hitTest(const QPoint& pos) const
{
    Hit hit;
    const QRect area = cellArea();
    const int x = pos.x() - area.left() + horizontalScrollBar()->value();
    const int y = pos.y() - area.top() + verticalScrollBar()->value();
    hit.col = cols.indexAt(x);
    hit.row = rows.indexAt(y);
    if (pos.x() < area.left() && pos.y() < area.top())
        hit.corner = true;
    else if (pos.y() < area.top())
        hit.area = TopLabelArea;
    else if (pos.x() < area.left())
        hit.area = SideLabelArea;
    if (hit.col >= cols.count() || hit.col < 0)
        hit.col = -1;
    if (hit.row >= rows.count() || hit.row < 0)
        hit.row = -1;
    return hit;
}

// Scrolls the least distance that shows the cell's merged area along each axis asked for; a cell
// larger than the view is aligned at its start. With the view at 0 and 800 pixels wide, a cell
// spanning 750 to 850 scrolls to 50.
void TCell::ensureVisible(int col, int row)
{
    // -1 leaves that direction as it is.
    if (col >= cols.count() || row >= rows.count() || (col < 0 && row < 0))
        return;
    // With one index -1 only the other axis is scrolled, and no merged area is looked up.
    const QRect m = (col >= 0 && row >= 0) ? sel.mergedArea(col, row) : QRect(col, row, 1, 1);
    const QRect area = cellArea();
    auto bring = [](QScrollBar* bar, int first, int last, int length) {
        if (first < bar->value() || last - first > length)
            bar->setValue(first);
        else if (last > bar->value() + length)
            bar->setValue(last - length);
    };
    if (col >= 0)
        bring(horizontalScrollBar(), cols.position(m.left()), cols.position(m.right() + 1),
              area.width());
    if (row >= 0)
        bring(verticalScrollBar(), rows.position(m.top()), rows.position(m.bottom() + 1),
              area.height());
}

void TCell::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeTabs();
    updateScrollBars();
}

// Resizes of the viewport itself (as when margins change) reach here rather than resizeEvent, so
// both places redo the tabs and scroll ranges.
bool TCell::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        placeTabs();
        updateScrollBars();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// The region awaiting paint is kept so scrollContentsBy can move it with the content; paintEvent
// clears it.
void TCell::requestPaint(const QRect& rect)
{
    pendingPaint += rect;
    viewport()->update(rect);
}

void TCell::scrollContentsBy(int dx, int dy)
{
    // The cells move together with their headings along the scrolled direction; only the
    // uncovered strip is painted again, and what was waiting to be painted moves along.
    const QRect area = cellArea();
    const QRect all = viewport()->rect();
    QRect moved;
    if (dx == 0)
        moved = QRect(0, area.top(), all.width(), area.height());
    else if (dy == 0)
        moved = QRect(area.left(), 0, area.width(), all.height());
    // A diagonal scroll has no single band that moves with its heading, so the whole viewport is
    // repainted.
    if (moved.isEmpty()) {
        requestPaint(all);
    } else {
        viewport()->scroll(dx, dy, moved);
        const QRegion waiting = pendingPaint.translated(dx, dy).intersected(moved);
        for (const QRect& r : waiting)
            requestPaint(r);
    }
    if (isEditing())
        cellEditing->placeEditor();
}

// --- Selection ---

void TCell::MoveToCell(int col, int row)
{
    // Saves an open edit; an index outside the sheet clears the selection instead of moving it.
    SaveEdit();
    if (col < 0 || row < 0 || col >= cols.count() || row >= rows.count()) {
        const QRect before = sel.cells;
        sel.clear();
        updateSelectionArea(before);
        return;
    }
    setCurrent(col, row, false, false);
}

// Selects the clamped, normalized range; selectRange(5, 5, -3, 2) selects columns 0 to 5 and rows
// 2 to 5. The current cell is the top left of the merged area at the range's top left corner,
// which is also the anchor. Nothing happens on a sheet with no rows or columns.
void TCell::selectRange(int col1, int row1, int col2, int row2)
{
    const int maxCol = cols.count() - 1;
    const int maxRow = rows.count() - 1;
    if (maxCol < 0 || maxRow < 0)
        return;
    const QRect r =
        CellSelection::normalized(std::clamp(col1, 0, maxCol), std::clamp(row1, 0, maxRow),
                                  std::clamp(col2, 0, maxCol), std::clamp(row2, 0, maxRow));
    SaveEdit();
    setSelection(r.left(), r.top(), r.right(), r.bottom());
    const QRect m = sel.mergedArea(r.left(), r.top());
    sel.curCol = m.left();
    sel.curRow = m.top();
    sel.anchorCol = r.left();
    sel.anchorRow = r.top();
}

void TCell::GetSelectRange(int& col1, int& row1, int& col2, int& row2) const
{
    sel.range(col1, row1, col2, row2);
}

void TCell::GetFirstSelectedCell(int& col, int& row)
{
    sel.first(col, row);
}

int TCell::GetNextSelectedCell(int& col, int& row)
{
    // The interface's values are inverted: 0 while a further cell was found, 1 when there is none.
    return sel.next(col, row) ? 0 : 1;
}

void TCell::setSelection(int fromCol, int fromRow, int col, int row)
{
    const QRect before = sel.cells;
    sel.selectTo(fromCol, fromRow, col, row);
    updateSelectionArea(before);
}

// Repaints what the old and new selection cover, grown by 3 pixels for the 2-pixel outline, plus
// the heading strips beside them that show the highlight; with both selections empty the whole
// viewport is repainted.
void TCell::updateSelectionArea(const QRect& before)
{
    // The old and new selection plus the headings that highlight them.
    QRect cellsChanged = before.united(sel.cells);
    if (cellsChanged.isEmpty()) {
        requestPaint(viewport()->rect());
        return;
    }
    QRect r = viewRect(cellsChanged.left(), cellsChanged.top(), cellsChanged.right(),
                       cellsChanged.bottom())
                  .adjusted(-3, -3, 3, 3);
    requestPaint(r.intersected(cellArea()));
    requestPaint(QRect(r.left(), 0, r.width(), headerHeight()));
    requestPaint(QRect(0, r.top(), headerWidth(), r.height()));
}

// Makes (col, row) current, or with extend selects from the anchor to it; indices outside the
// sheet are ignored. OnSelChanged is raised only for moves the user made.
void TCell::setCurrent(int col, int row, bool extend, bool byUser)
{
    if (col < 0 || row < 0 || col >= cols.count() || row >= rows.count())
        return;
    const int oldCol = sel.curCol;
    const int oldRow = sel.curRow;
    if (extend && sel.curCol >= 0) {
        setSelection(sel.anchorCol, sel.anchorRow, col, row);
        ensureVisible(col, row);
        return;
    }
    const QRect before = sel.cells;
    sel.collapseTo(col, row);
    updateSelectionArea(before);
    ensureVisible(sel.curCol, sel.curRow);
    if (byUser)
        emit OnSelChanged(oldCol, oldRow, sel.curCol, sel.curRow);
}

void TCell::moveBy(int dCol, int dRow, bool extend)
{
    // Without a current cell any move goes to the first cell.
    if (sel.curCol < 0) {
        setCurrent(0, 0, false, true);
        return;
    }
    const QPoint to = sel.stepTarget(dCol, dRow, extend, cols.count(), rows.count());
    const int col = to.x();
    const int row = to.y();
    if (extend) {
        setSelection(sel.anchorCol, sel.anchorRow, col, row);
        ensureVisible(col, row);
    } else {
        setCurrent(col, row, false, true);
    }
}

void TCell::moveAfterEdit(CellEditor::Move move)
{
    using Move = CellEditor::Move;
    int dir = doc->GetProperty(CellBook::CurCellMoveDir);
    switch (move) {
    case Move::None:
        return;
    case Move::Enter:
    case Move::BackEnter: {
        // 0 and 2 down, 1 right, 3 left, 4 up; anything else stays.
        const int sign = move == Move::Enter ? 1 : -1;
        if (dir == 0 || dir == 2)
            moveBy(0, sign, false);
        else if (dir == 1)
            moveBy(sign, 0, false);
        else if (dir == 3)
            moveBy(-sign, 0, false);
        else if (dir == 4)
            moveBy(0, -sign, false);
        return;
    }
    case Move::Tab:
    case Move::Right:
        moveBy(1, 0, false);
        return;
    case Move::BackTab:
    case Move::Left:
        moveBy(-1, 0, false);
        return;
    case Move::Up:
        moveBy(0, -1, false);
        return;
    case Move::Down:
        moveBy(0, 1, false);
        return;
    }
}

// --- Editing ---

bool TCell::isEditing() const
{
    return cellEditing->isEditing();
}

// Opens the editor on the current cell's stored text; 1 when it opened.
int TCell::beginEdit()
{
    return cellEditing->startEdit(cellEditing->storedText(sel.curCol, sel.curRow), false) ? 1 : 0;
}

void TCell::SaveEdit()
{
    cellEditing->save();
}

void TCell::cancelEdit()
{
    cellEditing->cancel();
}

void TCell::RefuseChange()
{
    cellEditing->refuseChange();
}

// --- Undo ---

void TCell::applySheet(int sheet, const std::function<void()>& change, const QString& caption)
{
    cellUndo->applySheet(sheet, change, caption);
}

void TCell::applySheetIf(int sheet, const std::function<bool()>& change, const QString& caption)
{
    cellUndo->applySheetIf(sheet, change, caption);
}

// The sheet is made current and laid out before the selection is restored, so the axes and counts
// it is clamped to are the right sheet's; without a range or current cell the selection is cleared
// through MoveToCell.
void TCell::restoreSelection(int sheet, const QRect& range, int col, int row)
{
    if (sheet != doc->GetCurSheet())
        doc->SetCurSheet(sheet);
    relayout();
    if (range.isEmpty() || col < 0) {
        MoveToCell(col, row);
        return;
    }
    const QRect before = sel.cells;
    sel.restore(range, col, row, cols.count(), rows.count());
    updateSelectionArea(before);
    ensureVisible(sel.curCol, sel.curRow);
}

CellCommand::Place TCell::place() const
{
    return {sheetIndex(), sel.cells, sel.curCol, sel.curRow};
}

void TCell::ApplyToRange(int col1, int row1, int col2, int row2,
                         const std::function<void()>& change, const QString& caption)
{
    // An open edit is saved first, so it becomes its own step before the range changes.
    SaveEdit();
    cellUndo->applyRegion(sheetIndex(), CellRange{col1, row1, col2, row2}, change, caption);
}

int TCell::UpdateImage(int index, const QString& path)
{
    // Returns what replacePicture returns, 1 when the picture was replaced.
    return cellUndo->replacePicture(index, path, tr("更换图片"));
}

void TCell::RevertOwnStepsToSaved()
{
    cellUndo->settleOwnSteps();
}

void TCell::ResumeOwnSteps()
{
    cellUndo->resumeOwnSteps();
}

void TCell::beginUndoGroup(const QString& caption)
{
    SaveEdit();
    cellUndo->beginGroup(caption);
}

void TCell::PushUndoStep(QUndoCommand* command)
{
    cellUndo->push(command);
}

void TCell::endUndoGroup()
{
    cellUndo->endGroup();
}

void TCell::EnableUndo(int enable)
{
    cellUndo->setEnabled(enable != 0);
}

int TCell::GetUndoState() const
{
    return cellUndo->canUndo() ? 1 : 0;
}

int TCell::GetRedoState() const
{
    return cellUndo->canRedo() ? 1 : 0;
}

void TCell::Undo()
{
    // An open edit is saved first, so the undo acts on the document with that edit in it.
    SaveEdit();
    if (cellUndo->undo())
        stepTaken(true);
}

void TCell::stepTaken(bool undoing)
{
    const CellOwnStep::Failure& failure = cellUndo->lastFailure();
    // A refused step changed nothing; only files it could not put back count as a change.
    if (!failure.Failed() || failure.partial)
        emit OnChangeCell(sel.curCol, sel.curRow);
    // OnUndoRedo is raised only when the step was fully taken; a refused one raises OnStepRefused
    // with its direction.
    if (!failure.Failed())
        emit OnUndoRedo();
    else
        emit OnStepRefused(undoing);
}

const CellOwnStep::Failure& TCell::LastStepFailure() const
{
    return cellUndo->lastFailure();
}

void TCell::Redo()
{
    SaveEdit();
    if (cellUndo->redo())
        stepTaken(false);
}

// --- Document notices ---

void TCell::documentCellsChanged(int sheet, int col1, int row1, int col2, int row2)
{
    // Notices for other sheets need no repaint.
    if (sheet != sheetIndex())
        return;
    // The changed range is grown to the merged areas it touches, then repainted over the full
    // width of its rows, with 2 pixels to spare.
    const QRect changed = sel.expandToMerges(CellSelection::normalized(col1, row1, col2, row2));
    // Text that overflows into neighbours is not tracked: repaint the rows in full.
    QRect r = viewRect(0, changed.top(), std::max(0, cols.count() - 1), changed.bottom());
    requestPaint(r.adjusted(-2, -2, 2, 2).intersected(cellArea()));
}

// The shape is each sheet's (columns, rows) pair, in sheet order.
std::vector<std::pair<int, int>> TCell::shape() const
{
    std::vector<std::pair<int, int>> result;
    for (int i = 0; i < doc->GetTotalSheets(); ++i)
        result.emplace_back(doc->GetCols(i), doc->GetRows(i));
    return result;
}

void TCell::documentStructureChanged(int sheet)
{
    // A program change of the number of sheets or of a sheet's size makes the recorded
    // positions meaningless; pictures, labels, merges, sizes and view options leave them
    // valid.
    auto now = shape();
    if (!cellUndo->isOwnChange() && now != knownShape)
        cellUndo->forget();
    // When the number of sheets changed, the per-sheet selections are forgotten and shownSheet is
    // reset so relayout treats the current sheet as newly shown.
    if (now.size() != knownShape.size()) {
        sel.forgetSheets();
        shownSheet = -1;
    }
    knownShape = std::move(now);
    // A negative sheet or the shown one needs a full relayout; any other sheet only needs its tab.
    if (sheet < 0 || sheet == sheetIndex())
        relayout();
    else
        syncTabs();
}

void TCell::documentModifiedChanged(bool modified)
{
    // The other direction of the link: once the document is unmodified, the stack's current index
    // becomes clean, so undoing past it marks the document modified again.
    if (!modified && !undo->isClean())
        undo->setClean();
}

// --- Screen ---

void TCell::SetScreenScale(int sheet, double scale)
{
    doc->SetScreenScale(sheet, scale);
}

double TCell::GetScreenScale(int sheet) const
{
    return doc->GetScreenScale(sheet);
}

void TCell::LocalizeControl(int language)
{
    // The control's own texts are Chinese already.
    Q_UNUSED(language);
}

void TCell::Invalidate()
{
    requestPaint(viewport()->rect());
}

void TCell::ReDraw()
{
    relayout();
    // Unlike Invalidate, which only queues an update, this paints at once.
    viewport()->repaint();
}

// --- Context menu ---

int TCell::AddPopMenu(int id, const QString& caption, int flags)
{
    Q_UNUSED(flags);
    // flags is ignored; 1 when the menu took the entry.
    return contextMenu->add(id, caption) ? 1 : 0;
}

void TCell::contextMenuEvent(QContextMenuEvent* event)
{
    SaveEdit();
    const Hit hit = hitTest(event->pos());
    // A right click on a cell outside the selection makes it current; inside the selection the
    // selection stays.
    if (hit.area == CellArea && !hit.corner && hit.col >= 0 && hit.row >= 0 &&
        !sel.cells.contains(hit.col, hit.row))
        setCurrent(hit.col, hit.row, false, true);
    // A menu from the keyboard opens at the current cell's centre; a click on the corner shows the
    // cell menu.
    const QPoint global =
        event->reason() == QContextMenuEvent::Mouse
            ? event->globalPos()
            : viewport()->mapToGlobal(
                  viewRect(sel.curCol, sel.curRow, sel.curCol, sel.curRow).center());
    contextMenu->show(sel.curCol, sel.curRow, hit.corner ? CellArea : hit.area, global);
}

// --- Keyboard ---

bool TCell::focusNextPrevChild(bool next)
{
    // Tab moves between cells, not out of the sheet.
    Q_UNUSED(next);
    return false;
}

void TCell::keyPressEvent(QKeyEvent* event)
{
    if (isEditing()) {
        // Keys sent here while the editor is open belong to it; those it leaves come back
        // here through the parent chain and end.
        if (!forwardingKey) {
            forwardingKey = true;
            QCoreApplication::sendEvent(editorWidget, event);
            forwardingKey = false;
        }
        return;
    }
    // The keypad flag is dropped so keypad arrows and keys behave like the main ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    // Clipboard keys come first so the owner can take them through OnClipboardKey.
    if (clipboardKey(event))
        return;
    if (event->matches(QKeySequence::Undo)) {
        Undo();
        return;
    }
    // Ctrl+Y redoes too, besides the platform's redo sequence.
    if (event->matches(QKeySequence::Redo) || (ctrl && !shift && event->key() == Qt::Key_Y)) {
        Redo();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectRange(0, 0, cols.count() - 1, rows.count() - 1);
        return;
    }
    const int s = sheetIndex();
    const int type = sel.curCol >= 0 ? doc->GetCellType(sel.curCol, sel.curRow, s) : 0;
    switch (event->key()) {
    case Qt::Key_Left:
        // Ctrl moves by a whole axis count, toward the sheet's edge.
        moveBy(ctrl ? -cols.count() : -1, 0, shift);
        return;
    case Qt::Key_Right:
        moveBy(ctrl ? cols.count() : 1, 0, shift);
        return;
    case Qt::Key_Up:
        // Alt+Up is swallowed; Alt+Down opens the drop list instead of moving.
        if (mods & Qt::AltModifier)
            return;
        moveBy(0, ctrl ? -rows.count() : -1, shift);
        return;
    case Qt::Key_Down:
        if (mods & Qt::AltModifier) {
            cellEditing->openDropList();
            return;
        }
        moveBy(0, ctrl ? rows.count() : 1, shift);
        return;
    case Qt::Key_Home:
        moveBy(-cols.count(), ctrl ? -rows.count() : 0, shift);
        return;
    case Qt::Key_End:
        moveBy(cols.count(), ctrl ? rows.count() : 0, shift);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int sign = event->key() == Qt::Key_PageUp ? -1 : 1;
        // The current cell moves by as many rows of the current row's height as fit the cell area:
        // 600 pixels of rows 20 pixels high make 30. The view scrolls by one page step beforehand.
        const int page =
            std::max(1, cellArea().height() / std::max(1, rows.size(std::max(sel.curRow, 0))));
        verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                      sign * verticalScrollBar()->pageStep());
        moveBy(0, sign * page, shift);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        moveAfterEdit(shift ? CellEditor::Move::BackEnter : CellEditor::Move::Enter);
        return;
    case Qt::Key_Tab:
        moveBy(1, 0, false);
        return;
    case Qt::Key_Backtab:
        moveBy(-1, 0, false);
        return;
    case Qt::Key_F2:
        beginEdit();
        return;
    case Qt::Key_F4:
        cellEditing->openDropList();
        return;
    case Qt::Key_Delete:
        cellEditing->deleteSelection();
        return;
    case Qt::Key_Backspace:
        cellEditing->startEdit(QString(), true);
        return;
    case Qt::Key_Space:
        // Only for cells of type 4, and only without modifiers, Space toggles the check box;
        // otherwise it falls through to start an edit.
        if (type == 4 && mods == Qt::NoModifier) {
            cellEditing->toggleCheckBox(sel.curCol, sel.curRow);
            return;
        }
        break;
    default:
        break;
    }
    const QString text = event->text();
    // A printable key without Ctrl or Alt opens an empty editor and puts its text in, replacing
    // the cell's content.
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (cellEditing->startEdit(QString(), true))
            editorWidget->insertPlainText(text);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Returns true whenever the key is cut, copy or paste: the owner may handle it through
// OnClipboardKey (handled set non-zero), otherwise the view's own clipboard does.
bool TCell::clipboardKey(QKeyEvent* event)
{
    ClipboardKey command;
    if (event->matches(QKeySequence::Cut))
        command = CutKey;
    else if (event->matches(QKeySequence::Copy))
        command = CopyKey;
    else if (event->matches(QKeySequence::Paste))
        command = PasteKey;
    else
        return false;
    int handled = 0;
    emit OnClipboardKey(command, handled);
    if (handled != 0)
        return true;
    if (command == CutKey)
        cut();
    else if (command == CopyKey)
        copy();
    else
        paste();
    return true;
}

void TCell::inputMethodEvent(QInputMethodEvent* event)
{
    // Text from an input method starts an entry like a typed key.
    if (!isEditing() && (!event->commitString().isEmpty() || !event->preeditString().isEmpty()))
        if (!cellEditing->startEdit(QString(), true))
            return;
    // If no edit could be opened the input method's text is dropped.
    if (isEditing())
        QCoreApplication::sendEvent(editorWidget, event);
}

QVariant TCell::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods place their window at the current cell; with no current cell the first cell is
    // used.
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)
        return viewRect(std::max(sel.curCol, 0), std::max(sel.curRow, 0), std::max(sel.curCol, 0),
                        std::max(sel.curRow, 0))
            .translated(viewport()->pos());
    if (query == Qt::ImEnabled)
        return true;
    return QAbstractScrollArea::inputMethodQuery(query);
}

void TCell::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Focus taken by a popup (a menu or the drop list) is not leaving the control.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        emit OnExit();
}

// --- Mouse ---

void TCell::mousePressEvent(QMouseEvent* event)
{
    SaveEdit();
    setFocus(Qt::MouseFocusReason);
    const Hit hit = hitTest(event->position().toPoint());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Only the left button selects; other buttons go to the base class after the edit was saved
    // and focus taken.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A press on a heading border starts a resize and nothing else.
    if (headerResize->start(event->position().toPoint()))
        return;
    if (hit.corner) {
        selectRange(0, 0, cols.count() - 1, rows.count() - 1);
        return;
    }
    // A press on a column heading selects whole columns: without Shift from this column, with
    // Shift from the anchor column kept; the anchor row is set to 0 after the selection.
    if (hit.area == TopLabelArea && hit.col >= 0) {
        if (!shift)
            setCurrent(hit.col, 0, false, true);
        if (!shift)
            sel.anchorCol = hit.col;
        setSelection(sel.anchorCol, 0, hit.col, rows.count() - 1);
        sel.anchorRow = 0;
        dragging = true;
        dragKind = DragKind::Cols;
        return;
    }
    if (hit.area == SideLabelArea && hit.row >= 0) {
        if (!shift)
            setCurrent(0, hit.row, false, true);
        if (!shift)
            sel.anchorRow = hit.row;
        setSelection(0, sel.anchorRow, cols.count() - 1, hit.row);
        sel.anchorCol = 0;
        dragging = true;
        dragKind = DragKind::Rows;
        return;
    }
    if (hit.col < 0 || hit.row < 0)
        return;
    setCurrent(hit.col, hit.row, shift, true);
    dragging = true;
    dragKind = DragKind::Cells;
    // OnMouseLClick's last argument is 0 on the press and 1 on the release.
    emit OnMouseLClick(hit.col, hit.row, 0);
    // A Shift click only extends the selection; it neither toggles nor opens anything.
    if (shift)
        return;
    const int type = doc->GetCellType(sel.curCol, sel.curRow, sheetIndex());
    if (type == 4) {
        cellEditing->toggleCheckBox(sel.curCol, sel.curRow);
    } else if (type == 3) {
        const QRect r = viewRect(sel.curCol, sel.curRow, sel.curCol, sel.curRow);
        // The merged cell's rectangle is taken back to viewport coordinates to compare with the
        // press; a press within the scaled button width from its right edge opens the list (24
        // pixels at scale 1.5).
        const QRect m = cellRect(sel.curCol, sel.curRow).translated(-viewport()->pos());
        const int button = int(kDropButtonWidth * doc->GetScreenScale(sheetIndex()));
        if (event->position().x() >= m.right() - button && r.isValid())
            cellEditing->openDropList();
    }
}

void TCell::mouseMoveEvent(QMouseEvent* event)
{
    // While a heading resize runs, moves only drive it.
    if (headerResize->active()) {
        headerResize->move(event->position().toPoint());
        return;
    }
    // Without a button pressed the cursor shows whether a heading border is under the pointer.
    if (!(event->buttons() & Qt::LeftButton)) {
        const Resize border = headerResize->borderAt(event->position().toPoint());
        if (border.kind == Resize::Col)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (border.kind == Resize::Row)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
    }
    if (!dragging || !(event->buttons() & Qt::LeftButton))
        return;
    dragTo(event->position().toPoint());
}

void TCell::dragTo(const QPoint& pos)
{
    lastDragPos = pos;
    const QRect area = cellArea();
    const QPoint inside(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right())),
                        std::clamp(pos.y(), area.top(), std::max(area.top(), area.bottom())));
    // The pointer is clamped into the cell area to find a cell even when it is outside.
    Hit hit = hitTest(inside);
    // Past the edge the selection reaches one cell further and the view scrolls along; the
    // timer keeps it going while the pointer stays outside.
    const bool outside = !area.contains(pos);
    if (pos.x() > area.right())
        hit.col = std::min(hit.col + 1, cols.count() - 1);
    if (pos.y() > area.bottom())
        hit.row = std::min(hit.row + 1, rows.count() - 1);
    if (pos.x() < area.left() && dragKind != DragKind::Rows)
        hit.col = std::max(hit.col - 1, 0);
    if (pos.y() < area.top() && dragKind != DragKind::Cols)
        hit.row = std::max(hit.row - 1, 0);
    // A -1 index is past the last column or row, so it becomes the last one.
    if (hit.col < 0)
        hit.col = cols.count() - 1;
    if (hit.row < 0)
        hit.row = rows.count() - 1;
    if (dragKind == DragKind::Cols)
        setSelection(sel.anchorCol, 0, hit.col, rows.count() - 1);
    else if (dragKind == DragKind::Rows)
        setSelection(0, sel.anchorRow, cols.count() - 1, hit.row);
    else
        setSelection(sel.anchorCol, sel.anchorRow, hit.col, hit.row);
    // Whole columns scroll sideways only, whole rows up and down only.
    ensureVisible(dragKind == DragKind::Rows ? -1 : hit.col,
                  dragKind == DragKind::Cols ? -1 : hit.row);
    if (outside)
        autoScroll->start();
    else
        autoScroll->stop();
}

void TCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && headerResize->active()) {
        headerResize->finish();
        return;
    }
    if (event->button() == Qt::LeftButton && dragging) {
        dragging = false;
        autoScroll->stop();
        const Hit hit = hitTest(event->position().toPoint());
        // Only a release over a cell reports a click; the drag ends wherever the button was
        // released.
        if (hit.area == CellArea && hit.col >= 0 && hit.row >= 0)
            emit OnMouseLClick(hit.col, hit.row, 1);
    }
}

void TCell::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Resize border = headerResize->borderAt(event->position().toPoint());
    // The row height changes only when the best height is positive and differs from the current
    // one, and then as one undo step.
    if (border.kind == Resize::Row) {
        // A double click on a row border fits the row to its texts.
        const int s = sheetIndex();
        const int best = doc->GetRowBestHeight(border.index, s);
        if (best > 0 && best != doc->GetRowHeight(0, border.index, s))
            applySheet(
                s, [&] { doc->SetRowHeight(0, best, border.index, s); }, tr("行高"));
        return;
    }
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.area != CellArea || hit.corner || hit.col < 0 || hit.row < 0)
        return;
    // The press before the double click has already made this cell current.
    const int type = doc->GetCellType(sel.curCol, sel.curRow, sheetIndex());
    if (type == 4)
        cellEditing->toggleCheckBox(sel.curCol, sel.curRow);
    else if (type == 3)
        cellEditing->openDropList();
    else
        beginEdit();
}

// --- Clipboard ---

void TCell::copy()
{
    clipboard->copy();
}

void TCell::cut()
{
    clipboard->cut();
}

void TCell::paste()
{
    clipboard->paste();
}

void TCell::CopyRange(int col1, int row1, int col2, int row2)
{
    clipboard->copyRange(col1, row1, col2, row2);
}

int TCell::Paste(int col, int row, int what, int keepReadOnly, int reserved,
                 const std::function<bool(int col, int row)>& keepCell,
                 const std::function<void(const CellRange& pasted)>& finish)
{
    Q_UNUSED(reserved);
    return clipboard->pasteCells(col, row, what, keepReadOnly != 0, keepCell, finish) ? 1 : 0;
}

// --- Structure ---

void TCell::InsertSheet(int sheet, int count)
{
    sheetCommands->insert(sheet, count);
}

void TCell::DeleteSheet(int first, int count)
{
    sheetCommands->remove(first, count);
}

void TCell::CopySheet(int target, int source)
{
    sheetCommands->copy(target, source);
}

int TCell::AppendSheetFromFileEx(const QString& path, const QString& password, int first, int count,
                                 const std::function<void(int firstNew)>& prepare)
{
    return sheetCommands->appendFromFile(path, password, first, count, prepare);
}

void TCell::SetSheetLabel(int sheet, const QString& label)
{
    sheetCommands->setLabel(sheet, label);
}

void TCell::InsertCol(int col, int count, int sheet)
{
    SaveEdit();
    // A positive count inserts; deletions pass it negated and only when positive.
    cellUndo->applyAxis(sheet, false, col, count, tr("插入列"));
}

void TCell::InsertRow(int row, int count, int sheet)
{
    SaveEdit();
    cellUndo->applyAxis(sheet, true, row, count, tr("插入行"));
}

void TCell::DeleteCol(int col, int count, int sheet)
{
    SaveEdit();
    if (count > 0)
        cellUndo->applyAxis(sheet, false, col, -count, tr("删除列"));
}

void TCell::DeleteRow(int row, int count, int sheet)
{
    SaveEdit();
    if (count > 0)
        cellUndo->applyAxis(sheet, true, row, -count, tr("删除行"));
}

void TCell::MergeCells(int col1, int row1, int col2, int row2)
{
    SaveEdit();
    const int s = sheetIndex();
    // Merges carry no cells: undo puts the sheet's merges back.
    cellUndo->applyRegion(
        s, CellRange{col1, row1, col1, row1}.normalized(),
        [&] { doc->MergeCells(col1, row1, col2, row2, s); }, tr("组合单元格"));
}

void TCell::UnmergeCells(int col1, int row1, int col2, int row2)
{
    SaveEdit();
    const int s = sheetIndex();
    cellUndo->applyRegion(
        s, CellRange{col1, row1, col1, row1}.normalized(),
        [&] { doc->UnmergeCells(col1, row1, col2, row2, s); }, tr("取消单元格组合"));
}

// --- Painting ---

void TCell::paintEvent(QPaintEvent* event)
{
    // Everything waiting is painted now, so the pending region starts over.
    pendingPaint = QRegion();
    QPainter painter(viewport());
    CellViewPainter::Frame frame;
    frame.sheet = sheetIndex();
    frame.area = cellArea();
    frame.origin = QPoint(frame.area.left() - horizontalScrollBar()->value(),
                          frame.area.top() - verticalScrollBar()->value());
    frame.cols = &cols;
    frame.rows = &rows;
    frame.hasCurrent = sel.curCol >= 0;
    frame.selection = sel.cells;
    if (sel.curCol >= 0 && !sel.cells.isEmpty()) {
        frame.selectionRect =
            viewRect(sel.cells.left(), sel.cells.top(), sel.cells.right(), sel.cells.bottom());
        // cellRect is in widget coordinates, so the current cell's rectangle is moved back into
        // the viewport's for the painter.
        frame.currentRect = cellRect(sel.curCol, sel.curRow).translated(-viewport()->pos());
    }
    frame.palette = palette();
    frame.font = font();
    // Scrolling leaves a strip or two to paint; their bounding rectangle may be most of the
    // view.
    for (const QRect& dirty : event->region())
        viewPainter->paint(painter, dirty, frame);
}
