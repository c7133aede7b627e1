/*
 * Drives the canvas with synthetic mouse, key and input-method events: drawing with each tool,
 * Shift constraints and snapping, the drag preview, band and click selection, moving and handle
 * resizing, in-place text entry, picking from the shape menu, cropping and the zoom tool. Presses
 * and releases go to the panel itself through QTest, while moves are built by hand so they can
 * carry modifiers. A drag is a press, one move and a release; a click is a press and a release at
 * one point. Shapes are added below the pinned ones, and last<T>() reads the topmost shape, giving
 * nullptr when it is of another type.
 */
#include "drawing/DrawingSurface.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TOpenGLPanel.h"

#include <QApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// Chinese text arrives through the input method, committed in one piece.
void typeText(QWidget* editor, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(editor, &event);
}

class CanvasPointer : public ::testing::Test
{
protected:
    DrawingSurface surface{QSize(400, 300)};
    // Declared after surface, so the surface is constructed before this reference is bound.
    TOpenGLPanel& canvas = surface.Canvas();

    void press(QPoint p, Qt::KeyboardModifiers m = kNone, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(&canvas, b, m, p);
    }
    // QTest moves carry no modifiers, so the event is made here as the window system
    // would deliver it.
    void move(QPoint p, Qt::KeyboardModifiers m = kNone)
    {
        // The buttons argument follows ButtonDown, so a move after a press reads as a drag and any
        // other move reads as hovering.
        QMouseEvent event(QEvent::MouseMove, p, canvas.mapToGlobal(p), Qt::NoButton,
                          canvas.ButtonDown ? Qt::LeftButton : Qt::NoButton, m);
        QApplication::sendEvent(&canvas, &event);
    }
    void release(QPoint p, Qt::KeyboardModifiers m = kNone, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(&canvas, b, m, p);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = kNone)
    {
        press(from, m);
        move(to, m);
        release(to, m);
    }
    void click(QPoint p, Qt::KeyboardModifiers m = kNone)
    {
        press(p, m);
        release(p, m);
    }
    OGLLine* line(QPoint a, QPoint b)
    {
        return static_cast<OGLLine*>(
            canvas.InsertBelowPinned(std::make_unique<OGLLine>(canvas.Context(), a, b, 0, 1.0f)));
    }
    OGLRectangle* rect(QPoint a, QPoint b)
    {
        return static_cast<OGLRectangle*>(canvas.InsertBelowPinned(
            std::make_unique<OGLRectangle>(canvas.Context(), a, b, fmOutline, 0, 0xFFFFFF, 1.0f)));
    }
    OGLTexture* text(QPoint at, const QString& value)
    {
        return static_cast<OGLTexture*>(canvas.InsertBelowPinned(std::make_unique<OGLTexture>(
            canvas.Context(), value, at.x(), at.y(), 134, 0, -13, QStringLiteral("arial"), 10, 0)));
    }
    template <class T>
    T* last()
    {
        return dynamic_cast<T*>(canvas.Shapes.back().get());
    }
};

} // namespace

// Each tool turns a drag into its own shape kind, with the press point as P1 and the release point
// as P2. The semi-ellipse is drawn last and becomes LastSemiEllipse.
TEST_F(CanvasPointer, EachDrawingToolMakesItsShape)
{
    struct Case
    {
        DrawTool tool;
        ShapeKind kind;
    } cases[] = {{dtLine, ShapeKind::Line},
                 {dtRectangle, ShapeKind::Rectangle},
                 {dtEllipse, ShapeKind::Ellipse},
                 {dtSemiEllipse, ShapeKind::SemiEllipse}};
    int y = 20;
    for (const Case& c : cases) {
        canvas.SetTool(c.tool);
        drag(QPoint(20, y), QPoint(80, y + 30));
        ASSERT_EQ(canvas.Shapes.back()->Kind(), c.kind);
        const auto* made = static_cast<OGLTwoPointShape*>(canvas.Shapes.back().get());
        EXPECT_EQ(made->GetP1(), QPoint(20, y));
        EXPECT_EQ(made->GetP2(), QPoint(80, y + 30));
        y += 60;
    }
    EXPECT_EQ(canvas.LastSemiEllipse, canvas.Shapes.back().get());
    EXPECT_TRUE(canvas.Modified);

    // A click makes nothing; a drag back to the press point makes a zero-size shape.
    canvas.SetTool(dtRectangle);
    // A press and release with no move in between adds nothing, so the count stays at 4.
    click(QPoint(300, 200));
    EXPECT_EQ(canvas.Shapes.size(), 4u);
    // Moving away and back before the release still counts as a drag, so a rectangle with both
    // corners at (300,200) is made.
    press(QPoint(300, 200));
    move(QPoint(320, 220));
    move(QPoint(300, 200));
    release(QPoint(300, 200));
    ASSERT_EQ(canvas.Shapes.size(), 5u);
    EXPECT_EQ(last<OGLRectangle>()->GetP2(), QPoint(300, 200));
}

// With Shift, the drag from (100,100) to (200,157) rises 57 over a run of 100 and flattens to
// (200,100). The ellipse end becomes the square corner (30,30), because the legs are 40 and 20.
TEST_F(CanvasPointer, ShiftConstrainsAndTheEndSnaps)
{
    canvas.SetTool(dtLine);
    drag(QPoint(100, 100), QPoint(200, 157), Qt::ShiftModifier);
    EXPECT_EQ(last<OGLLine>()->GetP2(), QPoint(200, 100));
    canvas.SetTool(dtEllipse);
    drag(QPoint(10, 10), QPoint(50, 30), Qt::ShiftModifier);
    EXPECT_EQ(last<OGLEllipse>()->GetP2(), QPoint(30, 30));
    // The semicircle has no Shift constraint.
    canvas.SetTool(dtSemiEllipse);
    drag(QPoint(10, 200), QPoint(50, 230), Qt::ShiftModifier);
    EXPECT_EQ(last<OGLSemiEllipse>()->GetP2(), QPoint(50, 230));

    // Without Shift the dragged end snaps onto a shape near it.
    OGLLine* target = line(QPoint(300, 0), QPoint(300, 300));
    canvas.SetTool(dtLine);
    // (296,151) is 4 pixels from the vertical line at x 300, so the end is replaced by that line's
    // SnapPoint.
    drag(QPoint(200, 150), QPoint(296, 151));
    EXPECT_EQ(last<OGLLine>()->GetP2(), target->SnapPoint(296, 151));
    EXPECT_NE(last<OGLLine>()->GetP2(), QPoint(296, 151));
}

// The rectangle being dragged from (50,50) to (150,120) is painted before any shape exists: the
// pixel (100,50) on its top edge changes in the render.
TEST_F(CanvasPointer, PreviewIsPaintedWhileDragging)
{
    canvas.SetTool(dtRectangle);
    const QImage empty = surface.Render();
    press(QPoint(50, 50));
    move(QPoint(150, 120));
    const QImage preview = surface.Render();
    EXPECT_NE(preview.pixelColor(100, 50), empty.pixelColor(100, 50));
    EXPECT_TRUE(canvas.Shapes.empty());
    // Ctrl held: no preview and no shape.
    move(QPoint(160, 130), Qt::ControlModifier);
    release(QPoint(160, 130), Qt::ControlModifier);
    EXPECT_TRUE(canvas.Shapes.empty());
    EXPECT_EQ(surface.Render(), empty);
}

// At zoom 2 each pixel is half a zoom-1 unit. The line end (-7,3) becomes (-3.5,1.5) and rounds to
// (-4,2). The rectangle end (30,21) becomes (15,10.5) and is stored as (15,11), which is shown at
// (30,22), one pixel below the release point.
TEST_F(CanvasPointer, ZoomTwoCreationStoresZoomOneCorners)
{
    canvas.SetZoom(2.0);
    canvas.move(0, 0);
    canvas.SetTool(dtLine);
    // Pixels between two zoom-1 points go to the nearer one, halves away from zero.
    drag(QPoint(10, 10), QPoint(-7, 3));
    EXPECT_EQ(last<OGLLine>()->GetZoomP2(), QPoint(-4, 2));
    canvas.SetTool(dtRectangle);
    drag(QPoint(10, 10), QPoint(30, 21));
    const auto* r = last<OGLRectangle>();
    EXPECT_EQ(r->GetZoomP1(), QPoint(5, 5));
    EXPECT_EQ(r->GetZoomP2(), QPoint(15, 11));
    EXPECT_EQ(r->GetP2(), QPoint(30, 22));
}

// A band needs two pixels of travel on an axis. Moving from x 150 to 151 selects nothing; moving
// to 152 selects the line the band crosses, and the hidden copy under it is skipped. On release
// the selected line becomes CurrentShape.
TEST_F(CanvasPointer, BandSelectsFromTwoPixels)
{
    OGLLine* a = line(QPoint(100, 100), QPoint(200, 100));
    OGLLine* hidden = line(QPoint(100, 100), QPoint(200, 100));
    hidden->Hidden = true;
    press(QPoint(150, 99));
    move(QPoint(151, 100));
    EXPECT_FALSE(a->Selected) << "one pixel across is no band";
    move(QPoint(152, 100));
    EXPECT_TRUE(a->Selected);
    EXPECT_FALSE(hidden->Selected);
    release(QPoint(152, 100));
    EXPECT_EQ(canvas.CurrentShape, a);

    // A Ctrl band selects nothing.
    click(QPoint(350, 250));
    EXPECT_FALSE(a->Selected);
    drag(QPoint(90, 90), QPoint(250, 150), Qt::ControlModifier);
    EXPECT_FALSE(a->Selected);
}

// The two lines share group 0. A click on a selects the whole group, and a click on b while the
// group is selected narrows the selection to b. Ctrl clicks toggle one shape at a time.
TEST_F(CanvasPointer, ClicksSelectGroupsThenMembers)
{
    OGLLine* a = line(QPoint(0, 50), QPoint(100, 50));
    OGLLine* b = line(QPoint(0, 80), QPoint(100, 80));
    OGLLine* deleted = line(QPoint(0, 120), QPoint(100, 120));
    deleted->Hidden = true;
    a->Grouped = b->Grouped = true;
    a->GroupId = b->GroupId = 0;
    click(QPoint(50, 50));
    EXPECT_TRUE(a->Selected && b->Selected);
    click(QPoint(50, 80));
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(b->Selected);
    // Ctrl toggles only the shape under the pointer, even in a group.
    click(QPoint(50, 50), Qt::ControlModifier);
    EXPECT_TRUE(a->Selected && b->Selected);
    click(QPoint(50, 80), Qt::ControlModifier);
    EXPECT_TRUE(a->Selected);
    EXPECT_FALSE(b->Selected);
    // A click where only a deleted shape lies selects nothing.
    click(QPoint(50, 120));
    EXPECT_EQ(canvas.CountSelected(), 0);
    EXPECT_FALSE(deleted->Selected);
}

// The press on the rectangle's left edge grabs the shape, not a handle. The two moves add up to
// (30,10) from the press point, so P1 goes from (100,100) to (130,110), with no other shape near
// enough to snap.
TEST_F(CanvasPointer, MovesWithAndWithoutSnapping)
{
    OGLRectangle* moved = rect(QPoint(100, 100), QPoint(140, 130));
    click(QPoint(100, 105));
    ASSERT_TRUE(moved->Selected);
    // Far from every other shape: the move follows the pointer.
    press(QPoint(100, 105));
    EXPECT_FALSE(canvas.DraggingHandle);
    move(QPoint(110, 110));
    move(QPoint(130, 115));
    release(QPoint(130, 115));
    EXPECT_EQ(moved->GetP1(), QPoint(130, 110));
    EXPECT_FALSE(canvas.MoveSnapped);
    EXPECT_TRUE(canvas.Modified);

    // Near a line, a step snaps; a snapped step below 4 pixels moves nothing but
    // advances the press point.
    OGLLine* wall = line(QPoint(175, 0), QPoint(175, 300));
    // The rectangle now spans (130,110)-(170,140), and its corner (170,110) lies 5 pixels from the
    // wall, so a one-pixel move starts a snap from that corner.
    press(QPoint(130, 118));
    ASSERT_TRUE(canvas.Dragging);
    ASSERT_FALSE(canvas.DraggingHandle);
    move(QPoint(131, 118));
    EXPECT_TRUE(canvas.MoveSnapped);
    EXPECT_EQ(canvas.SnapFrom, QPoint(170, 110));
    EXPECT_EQ(canvas.SnapTo, wall->SnapPoint(170, 110));
    // jump is the snap distance plus the one-pixel pointer step. The branch expects whichever
    // result the 4-pixel threshold gives.
    const QPoint jump = canvas.SnapTo - canvas.SnapFrom + QPoint(1, 0);
    if (std::abs(jump.x()) >= 4 || std::abs(jump.y()) >= 4)
        EXPECT_EQ(moved->GetP1(), QPoint(130, 110) + jump);
    else
        EXPECT_EQ(moved->GetP1(), QPoint(130, 110));
    // Either way, PressPoint moves by the snap distance, so later moves are measured from the
    // snapped position.
    EXPECT_EQ(canvas.PressPoint, QPoint(131, 118) + canvas.SnapTo - canvas.SnapFrom);
    release(canvas.PressPoint);
}

// The rectangle's right edge at x 140 lies 10 pixels from the line at x 150. A 5-pixel move
// triggers a snap of (10,0), so P1 lands at (115,100). The system cursor moves to (115,105), the
// press point shifted by the jump. It is first set to (0,0) so that the check sees a real change.
TEST_F(CanvasPointer, ASnappedJumpOfTenPixelsWarpsThePointer)
{
    OGLRectangle* moved = rect(QPoint(100, 100), QPoint(140, 130));
    line(QPoint(150, 0), QPoint(150, 300));
    click(QPoint(100, 105));
    QCursor::setPos(0, 0);
    press(QPoint(100, 105));
    move(QPoint(105, 105));
    ASSERT_TRUE(canvas.MoveSnapped);
    EXPECT_EQ(canvas.SnapTo - canvas.SnapFrom, QPoint(10, 0));
    EXPECT_EQ(QCursor::pos(), canvas.mapToGlobal(QPoint(115, 105)));
    EXPECT_EQ(moved->GetP1(), QPoint(115, 100));
    release(QPoint(115, 105));
}

// With Shift, the whole offset from the grab point is constrained. (120,107) gives (0,7), which is
// vertical, so P1 is (100,107). (130,108) gives (10,8), steep enough to become a diagonal of the
// shorter leg, (8,8), so P1 is (108,108).
TEST_F(CanvasPointer, ShiftMovesFromTheGrabPoint)
{
    OGLLine* l = line(QPoint(100, 100), QPoint(150, 100));
    click(QPoint(120, 100));
    press(QPoint(120, 100), Qt::ShiftModifier);
    move(QPoint(125, 107), Qt::ShiftModifier);
    move(QPoint(120, 107), Qt::ShiftModifier);
    EXPECT_EQ(l->GetP1(), QPoint(100, 107)) << "measured from the grab, not step by step";
    move(QPoint(130, 108), Qt::ShiftModifier);
    EXPECT_EQ(l->GetP1(), QPoint(108, 108));
    release(QPoint(130, 108), Qt::ShiftModifier);
}

// Once the click has selected the line, a press on its end (200,100) grabs the P2 handle. P2
// follows the pointer while P1 stays put. At (297,150), 3 pixels from the line at x 300, P2 takes
// that line's SnapPoint.
TEST_F(CanvasPointer, HandleDragsResizeAndSnap)
{
    OGLLine* l = line(QPoint(100, 100), QPoint(200, 100));
    OGLLine* other = line(QPoint(300, 0), QPoint(300, 300));
    click(QPoint(150, 100));
    press(QPoint(200, 100));
    EXPECT_TRUE(canvas.DraggingHandle);
    move(QPoint(250, 150));
    EXPECT_EQ(l->GetP2(), QPoint(250, 150));
    EXPECT_EQ(l->GetP1(), QPoint(100, 100));
    move(QPoint(297, 150));
    EXPECT_EQ(l->GetP2(), other->SnapPoint(297, 150));
    release(QPoint(297, 150));
    EXPECT_TRUE(canvas.Modified);
}

// The text tool opens a 120-pixel editor at the click point. Return commits a text shape there and
// hides the editor.
TEST_F(CanvasPointer, TypedTextIsCommittedWhenLeft)
{
    canvas.SetTool(dtText);
    click(QPoint(40, 50));
    ASSERT_TRUE(canvas.TextEditor);
    EXPECT_FALSE(canvas.TextEditor->isHidden());
    EXPECT_EQ(canvas.TextEditor->width(), 120);
    EXPECT_EQ(canvas.TextEditor->pos(), QPoint(40, 50));
    typeText(canvas.TextEditor, QStringLiteral("第一"));
    QTest::keyClick(canvas.TextEditor, Qt::Key_Return);
    ASSERT_EQ(canvas.Shapes.size(), 1u);
    EXPECT_EQ(last<OGLTexture>()->GetText(), QStringLiteral("第一"));
    EXPECT_EQ(QPoint(last<OGLTexture>()->GetX(), last<OGLTexture>()->GetY()), QPoint(40, 50));
    EXPECT_TRUE(canvas.TextEditor->isHidden());

    // Left by a press elsewhere, a right press or a tool change: kept each time.
    const auto leave = std::vector<std::function<void()>>{
        [&] { click(QPoint(200, 200)); }, [&] { press(QPoint(10, 250), kNone, Qt::RightButton); },
        [&] { canvas.SetTool(dtLine); }};
    // Each round types a digit, leaves the editor one of the three ways and expects one more text
    // shape, read through LastText. A right press may open the shape menu, which is closed so it
    // does not carry into the next round.
    for (size_t i = 0; i < leave.size(); ++i) {
        canvas.SetTool(dtText);
        click(QPoint(40, 80 + int(i) * 30));
        QTest::keyClicks(canvas.TextEditor, QString::number(i));
        leave[i]();
        ASSERT_EQ(canvas.Shapes.size(), 2 + i) << i;
        EXPECT_EQ(canvas.LastText->GetText(), QString::number(i));
        if (canvas.ShapeMenu)
            canvas.ShapeMenu->close();
    }
    // Escape drops it; Enter in an empty box makes nothing.
    canvas.SetTool(dtText);
    click(QPoint(40, 200));
    QTest::keyClicks(canvas.TextEditor, QStringLiteral("x"));
    QTest::keyClick(canvas.TextEditor, Qt::Key_Escape);
    click(QPoint(40, 230));
    QTest::keyClick(canvas.TextEditor, Qt::Key_Return);
    canvas.SetTool(dtSelect);
    // Only the first text and the three digits remain; neither the escaped box nor the empty box
    // made a shape.
    EXPECT_EQ(canvas.Shapes.size(), 4u);
}

TEST_F(CanvasPointer, TypedTextStopsAtTheFileLimit)
{
    canvas.SetTool(dtText);
    click(QPoint(10, 10));
    // 127 two-byte characters fill 254 bytes; the next one does not fit.
    typeText(canvas.TextEditor, QString(126, QChar(0x5B57)) + QStringLiteral("a字字"));
    // 126 two-byte characters and "a" take 253 bytes. The next two-byte character would bring this
    // to 255, so it and the one after it are dropped, and the editor keeps 127 characters.
    EXPECT_EQ(canvas.TextEditor->text(), QString(126, QChar(0x5B57)) + QStringLiteral("a"));
    QTest::keyClick(canvas.TextEditor, Qt::Key_Return);
    EXPECT_EQ(last<OGLTexture>()->GetText().size(), 127);
}

// A first click on an unselected text only selects it. A second click on the selected text opens
// the editor over it, at its position and filled with its current text.
TEST_F(CanvasPointer, ASecondClickEditsTheTextAgain)
{
    OGLTexture* label = text(QPoint(50, 50), QStringLiteral("旧文字"));
    OGLLine* below = line(QPoint(0, 200), QPoint(300, 200));
    click(QPoint(55, 55));
    ASSERT_TRUE(label->Selected);
    EXPECT_FALSE(canvas.TextEditor);
    click(QPoint(55, 55));
    ASSERT_TRUE(canvas.TextEditor);
    EXPECT_EQ(canvas.TextEditor->text(), QStringLiteral("旧文字"));
    EXPECT_EQ(canvas.TextEditor->pos(), QPoint(50, 50));
    canvas.TextEditor->setText(QStringLiteral("新"));
    QTest::keyClick(canvas.TextEditor, Qt::Key_Escape);
    EXPECT_EQ(label->GetText(), QStringLiteral("旧文字")) << "Escape keeps the old text";

    // The same two clicks open the editor again for the next edit.
    click(QPoint(55, 55));
    click(QPoint(55, 55));
    const int width = label->GetTextWidth();
    canvas.TextEditor->setText(QStringLiteral("新的文字内容"));
    click(QPoint(150, 200)); // left by a press: applied, no new text
    EXPECT_EQ(label->GetText(), QStringLiteral("新的文字内容"));
    EXPECT_GT(label->GetTextWidth(), width);
    EXPECT_EQ(canvas.Shapes.size(), 2u);
    // The press that closed the editor also selected the line under it.
    EXPECT_TRUE(below->Selected);
    EXPECT_TRUE(canvas.Modified);

    // An empty box keeps the text.
    click(QPoint(55, 55));
    click(QPoint(55, 55));
    canvas.TextEditor->clear();
    QTest::keyClick(canvas.TextEditor, Qt::Key_Return);
    EXPECT_EQ(label->GetText(), QStringLiteral("新的文字内容"));
}

// A right click opens the shape menu, whose first item's sub-menu lists both rectangles under
// (50,100), upper first. Index 1 picks the lower one, making it CurrentShape in SingleEditMode.
TEST_F(CanvasPointer, PickedShapeIsEditedAloneAndLeftByAClickElsewhere)
{
    OGLRectangle* lower = rect(QPoint(50, 50), QPoint(150, 150));
    OGLRectangle* upper = rect(QPoint(50, 50), QPoint(150, 150));
    press(QPoint(50, 100), kNone, Qt::RightButton);
    release(QPoint(50, 100), kNone, Qt::RightButton);
    ASSERT_TRUE(canvas.ShapeMenu);
    QMenu* shapes = canvas.ShapeMenu->actions().front()->menu();
    ASSERT_TRUE(shapes);
    ASSERT_EQ(shapes->actions().size(), 2);
    shapes->actions().at(1)->trigger(); // 矩形 2: the lower one
    canvas.ShapeMenu->close();
    EXPECT_EQ(canvas.CurrentShape, lower);
    EXPECT_TRUE(canvas.SingleEditMode);
    // New shapes below the pinned ones do not lose the edited shape.
    line(QPoint(0, 0), QPoint(10, 10));
    // Its handle is dragged although the upper rectangle lies on it.
    press(QPoint(150, 150));
    move(QPoint(170, 160));
    release(QPoint(170, 160));
    EXPECT_EQ(lower->GetP2(), QPoint(170, 160));
    EXPECT_EQ(upper->GetP2(), QPoint(150, 150));
    // A click on empty space ends the mode; the rectangle stays shown and is deselected.
    click(QPoint(300, 250));
    EXPECT_FALSE(canvas.SingleEditMode);
    EXPECT_FALSE(lower->Hidden);
    EXPECT_FALSE(lower->Selected);
}

// CropToSelection acts only on a frame of at least two pixels dragged with the crop tool. The
// frame (50,60)-(250,160) becomes the panel geometry, and the shapes move by (-50,-60), so the
// line start (100,100) becomes (50,40).
TEST_F(CanvasPointer, CropTakesOnlyADraggedFrame)
{
    line(QPoint(100, 100), QPoint(200, 100));
    canvas.SetTool(dtCrop);
    canvas.CropToSelection(); // no frame yet
    EXPECT_FALSE(canvas.Cropped);
    drag(QPoint(50, 50), QPoint(51, 51));
    EXPECT_FALSE(canvas.CropFrameShown) << "below two pixels";
    canvas.CropToSelection();
    EXPECT_FALSE(canvas.Cropped);
    drag(QPoint(50, 60), QPoint(250, 160));
    EXPECT_TRUE(canvas.CropFrameShown);
    // A later press with another tool does not move the frame.
    canvas.PressPoint = QPoint(0, 0);
    canvas.CurrentPoint = QPoint(5, 5);
    canvas.CropToSelection();
    EXPECT_TRUE(canvas.Cropped);
    EXPECT_EQ(canvas.geometry(), QRect(50, 60, 200, 100));
    EXPECT_EQ(static_cast<OGLLine*>(canvas.Shapes[0].get())->GetP1(), QPoint(50, 40));
    EXPECT_TRUE(canvas.Modified);
}

// A one-pixel drag leaves the zoom at 1.0. Only the band width counts: a band 200 wide and 2 high
// gives 416/200 = 2.08, after which the cursor shows the drag-move shape.
TEST_F(CanvasPointer, ZoomToolZoomsFromTwoPixels)
{
    canvas.SetTool(dtZoom);
    drag(QPoint(100, 100), QPoint(101, 101));
    EXPECT_EQ(canvas.GetShapeZoom(), 1.0);
    drag(QPoint(100, 100), QPoint(300, 102));
    EXPECT_DOUBLE_EQ(canvas.GetShapeZoom(), 416.0 / 200.0); // the host's width over 200
    EXPECT_EQ(canvas.cursor().shape(), Qt::DragMoveCursor);
}

// One right click delivers both a right press and a context-menu event, yet OnShapeMenu runs once
// and one menu is shown. The menu holds the header for the line under the point, then the item the
// hook added.
TEST_F(CanvasPointer, OneRightPressShowsOneMenuWithTheHostItems)
{
    line(QPoint(0, 50), QPoint(200, 50));
    int calls = 0;
    canvas.OnShapeMenu = [&](QMenu& menu) {
        ++calls;
        menu.addAction(QStringLiteral("字体(&T)"));
    };
    press(QPoint(100, 50), kNone, Qt::RightButton);
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(100, 50),
                              canvas.mapToGlobal(QPoint(100, 50)));
    QApplication::sendEvent(&canvas, &context);
    release(QPoint(100, 50), kNone, Qt::RightButton);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(canvas.ShapeMenu);
    const QList<QAction*> items = canvas.ShapeMenu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("通过当前点的图形有:"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("字体(&T)"));
    EXPECT_TRUE(canvas.ShapeMenu->isVisible());
    canvas.ShapeMenu->close();
}
