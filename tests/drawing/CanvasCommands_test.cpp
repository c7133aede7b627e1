/*
 * Tests the canvas commands that work on the shape list without the pointer: copy, cut and paste,
 * the shape menu, grouping, pinning to the top, keyboard drawing and nudging, snapping, zoom
 * steps, and font and line changes. Each test gets a fresh 400 by 300 DrawingSurface and works on
 * its TOpenGLPanel. Shapes are added through fixture helpers that all go through
 * InsertBelowPinned, so new shapes land below any shapes pinned to the top. Tests select shapes by
 * writing Selected directly, and keys go to the surface's host widget rather than to the panel.
 * Index 0 of Shapes is the bottom of the drawing order and the last element is the topmost shape.
 */
#include "drawing/DrawingSurface.h"
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TOpenGLPanel.h"
#include "support/ScriptedPrompt.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CanvasCommands : public ::testing::Test
{
protected:
    DrawingSurface surface{QSize(400, 300)};
    // A reference into surface; it is declared after surface, so members are initialised in that
    // order and the surface exists before Canvas() is called.
    TOpenGLPanel& canvas = surface.Canvas();

    // Returns the inserted shape, which the tests compare by address with entries of Shapes. Pen
    // colour 0xFF and width 2 are read back from pasted copies.
    OGLLine* line(QPoint a, QPoint b)
    {
        return static_cast<OGLLine*>(canvas.InsertBelowPinned(
            std::make_unique<OGLLine>(canvas.Context(), a, b, 0xFF, 2.0f)));
    }
    // The size argument 10 is the font size the zoom tests read back, 20 at zoom 2.
    OGLTexture* text(QPoint at, const QString& value = QStringLiteral("字"))
    {
        return static_cast<OGLTexture*>(canvas.InsertBelowPinned(
            std::make_unique<OGLTexture>(canvas.Context(), value, at.x(), at.y(), 134, 0x00FF00,
                                         -13, QStringLiteral("arial"), 10, 0)));
    }
    // A filled semi-ellipse with two different colours, so a pasted copy can be checked for the
    // right one; the second is the one read back as the fill colour.
    OGLSemiEllipse* semi(QPoint a, QPoint b)
    {
        return static_cast<OGLSemiEllipse*>(
            canvas.InsertBelowPinned(std::make_unique<OGLSemiEllipse>(
                canvas.Context(), a, b, fmFilled, 0x123456, 0x654321, 3.0f)));
    }
    // An outline rectangle, used as a pinned shape and as a source of snap points.
    OGLRectangle* rect(QPoint a, QPoint b)
    {
        return static_cast<OGLRectangle*>(canvas.InsertBelowPinned(
            std::make_unique<OGLRectangle>(canvas.Context(), a, b, fmOutline, 0, 0xFFFFFF, 1.0f)));
    }
    // The captions of the shape menu, sub-items after their item as "item/sub".
    QStringList menuAt(QPoint p)
    {
        // ShowShapeMenu may leave ShapeMenu null. An empty list therefore stands for either no
        // menu or a menu with no items.
        canvas.ShowShapeMenu(p.x(), p.y());
        QStringList captions;
        if (!canvas.ShapeMenu)
            return captions;
        // A sub-item's caption follows its parent's caption, so the list keeps the menu's order.
        for (QAction* action : canvas.ShapeMenu->actions()) {
            captions << action->text();
            if (action->menu()) {
                for (QAction* sub : action->menu()->actions())
                    captions << action->text() + "/" + sub->text();
            }
        }
        // The menu is closed, so no popup stays open between assertions.
        canvas.ShapeMenu->close();
        return captions;
    }
    // Walks a path in the "item/sub" form that menuAt produces, one level per part, and descends
    // into a sub-menu whenever the matched action has one. When several actions share a caption,
    // the last one wins. An unmatched part yields nullptr. It reads ShapeMenu as left by a
    // preceding ShowShapeMenu call, so that call must come first.
    QAction* menuItem(const QString& path)
    {
        const QStringList parts = path.split('/');
        QList<QAction*> actions = canvas.ShapeMenu->actions();
        QAction* found = nullptr;
        for (const QString& part : parts) {
            found = nullptr;
            for (QAction* action : actions) {
                if (action->text() == part)
                    found = action;
            }
            if (!found)
                return nullptr;
            if (found->menu())
                actions = found->menu()->actions();
        }
        return found;
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // keyClick sends a press and then a release, so handlers acting on either one see the key.
        QTest::keyClick(&surface.Host(), Qt::Key(key), modifiers);
    }
};

} // namespace

// Copy, then paste twice. The copies go between the source at index 0 and the pinned rectangle at
// the back. Each paste is offset 5 more than the one before: the first copy starts at
// (10,10)+(5,5) = (15,15), and the second ends at (50,20)+(10,10) = (60,30). Only the latest copy
// stays selected and becomes LastLine.
TEST_F(CanvasCommands, PasteCopiesFiveFurtherEachTimeBelowThePinnedShapes)
{
    OGLLine* source = line(QPoint(10, 10), QPoint(50, 20));
    OGLRectangle* pinned = rect(QPoint(0, 0), QPoint(5, 5));
    canvas.CurrentShape = pinned;
    // The rectangle is made CurrentShape and pinned, so the pasted lines must go below it.
    canvas.BringToTopClick();
    source->Selected = true;
    canvas.CopySelection();
    canvas.PasteClipboard();
    canvas.PasteClipboard();
    ASSERT_EQ(canvas.Shapes.size(), 4u);
    EXPECT_EQ(canvas.Shapes.back().get(), pinned);
    const auto* first = static_cast<OGLLine*>(canvas.Shapes[1].get());
    const auto* second = static_cast<OGLLine*>(canvas.Shapes[2].get());
    EXPECT_EQ(first->GetP1(), QPoint(15, 15));
    EXPECT_EQ(second->GetP2(), QPoint(60, 30));
    EXPECT_EQ(second->GetPenColor(), 0xFFu);
    EXPECT_EQ(second->GetPenWidth(), 2.0f);
    EXPECT_FALSE(source->Selected);
    EXPECT_FALSE(first->Selected);
    EXPECT_TRUE(second->Selected);
    EXPECT_EQ(canvas.LastLine, second);
    EXPECT_TRUE(canvas.Modified);
}

// Cut hides the three shapes and clears their selection but leaves them in Shapes at 0 to 2. The
// paste then appends at 3 to 5, in the original order and with each kind's own attributes, each
// moved by (5,5), and selects the three copies.
TEST_F(CanvasCommands, CutThenPasteKeepsKindsAndOrder)
{
    line(QPoint(10, 10), QPoint(50, 20))->Selected = true;
    text(QPoint(100, 100))->Selected = true;
    semi(QPoint(200, 50), QPoint(260, 50))->Selected = true;
    canvas.CutSelection();
    EXPECT_EQ(canvas.CountSelected(), 0);
    EXPECT_FALSE(canvas.HasSelection());
    for (const auto& s : canvas.Shapes) {
        EXPECT_TRUE(s->Hidden);
        EXPECT_FALSE(s->Selected) << "a cut shape keeps no selection";
    }
    canvas.PasteClipboard();
    ASSERT_EQ(canvas.Shapes.size(), 6u);
    const auto* l = dynamic_cast<OGLLine*>(canvas.Shapes[3].get());
    const auto* t = dynamic_cast<OGLTexture*>(canvas.Shapes[4].get());
    const auto* s = dynamic_cast<OGLSemiEllipse*>(canvas.Shapes[5].get());
    ASSERT_TRUE(l && t && s);
    EXPECT_EQ(l->GetP1(), QPoint(15, 15));
    EXPECT_EQ(QPoint(t->GetX(), t->GetY()), QPoint(105, 105));
    EXPECT_EQ(t->GetText(), QStringLiteral("字"));
    EXPECT_EQ(t->GetTextColor(), 0x00FF00u);
    EXPECT_EQ(s->GetP1(), QPoint(205, 55));
    EXPECT_EQ(s->GetFillMode(), fmFilled);
    EXPECT_EQ(s->GetFillColor(), 0x654321u);
    EXPECT_EQ(canvas.CountSelected(), 3);
}

// At zoom 2 the copy is built from zoom-1 geometry plus the offset: (10,10) becomes (15,15)
// stored, shown at twice that, (30,30). The text copy shows font size 20 and returns to 10 at zoom
// 1, so the doubled display values were not copied as if they were zoom-1 values.
TEST_F(CanvasCommands, PasteAtZoomTwoBuildsFromTheZoomOneGeometry)
{
    OGLLine* source = line(QPoint(10, 10), QPoint(50, 20));
    OGLTexture* label = text(QPoint(40, 40));
    canvas.SetZoom(2.0);
    source->Selected = true;
    label->Selected = true;
    canvas.CopySelection();
    canvas.PasteClipboard();
    const auto* copy = static_cast<OGLLine*>(canvas.Shapes[2].get());
    const auto* textCopy = static_cast<OGLTexture*>(canvas.Shapes[3].get());
    EXPECT_EQ(copy->GetZoomP1(), QPoint(15, 15));
    EXPECT_EQ(copy->GetP1(), QPoint(30, 30));
    EXPECT_EQ(textCopy->GetZoomPos(), QPoint(45, 45));
    EXPECT_EQ(textCopy->GetFontSize(), 20);
    canvas.SetZoom(1.0);
    EXPECT_EQ(copy->GetP2(), QPoint(55, 25));
    EXPECT_EQ(textCopy->GetFontSize(), 10) << "the copy is not twice as large at zoom 1";
}

// The header's sub-items list the shown shapes under the point, topmost first and numbered per
// kind. The upper text is therefore 1 and the lower text 2, and the hidden line at y 106 is left
// out. Opening the menu switches the tool to dtSelect and keeps dtLine in RememberedTool.
TEST_F(CanvasCommands, ShapeMenuListsWhatLiesUnderThePoint)
{
    line(QPoint(0, 105), QPoint(200, 105));
    text(QPoint(100, 100), QStringLiteral("下"));
    OGLTexture* upper = text(QPoint(100, 100), QStringLiteral("上"));
    OGLLine* hidden = line(QPoint(0, 106), QPoint(200, 106));
    hidden->Hidden = true;
    canvas.SetTool(dtLine);
    EXPECT_EQ(menuAt(QPoint(105, 105)),
              (QStringList{"通过当前点的图形有:", "通过当前点的图形有:/文字 1",
                           "通过当前点的图形有:/文字 2", "通过当前点的图形有:/线段 1"}));
    EXPECT_EQ(canvas.Tool, dtSelect);
    EXPECT_EQ(canvas.RememberedTool, dtLine);

    // Picking the lower text edits it alone, drawn above the upper one.
    canvas.ShowShapeMenu(105, 105);
    menuItem("通过当前点的图形有:/文字 2")->trigger();
    EXPECT_TRUE(canvas.SingleEditMode);
    ASSERT_NE(canvas.CurrentShape, upper);
    EXPECT_EQ(static_cast<OGLTexture*>(canvas.CurrentShape)->GetText(), QStringLiteral("下"));
    EXPECT_FALSE(canvas.CurrentShape->Hidden);

    // Deleting it ends the mode and removes it.
    OGLShape* picked = canvas.CurrentShape;
    canvas.DeleteSelection();
    EXPECT_FALSE(canvas.SingleEditMode);
    // Deletion here only marks the shape Hidden; the object stays in Shapes, so the pointer is
    // still valid to read.
    EXPECT_TRUE(picked->Hidden);
    EXPECT_EQ(canvas.Tool, dtLine) << "the drawing tool comes back";
}

// With one shape selected, the menu at an empty point offers nothing. With two it offers grouping,
// and once they are grouped it offers ungrouping. The first group takes id 0, so NextGroupId moves
// on to 1.
TEST_F(CanvasCommands, ShapeMenuOffersGroupingByTheSelection)
{
    OGLLine* a = line(QPoint(0, 10), QPoint(100, 10));
    OGLLine* b = line(QPoint(0, 20), QPoint(100, 20));
    a->Selected = true;
    EXPECT_TRUE(menuAt(QPoint(300, 200)).isEmpty());
    b->Selected = true;
    EXPECT_EQ(menuAt(QPoint(300, 200)), QStringList{"组合"});
    canvas.ShowShapeMenu(300, 200);
    menuItem("组合")->trigger();
    EXPECT_TRUE(a->Grouped && b->Grouped);
    EXPECT_EQ(a->GroupId, b->GroupId);
    EXPECT_EQ(canvas.NextGroupId, 1);
    EXPECT_EQ(menuAt(QPoint(300, 200)), QStringList{"取消组合"});

    // A grouped shape goes into no second group.
    OGLLine* c = line(QPoint(0, 30), QPoint(100, 30));
    c->Selected = true;
    {
        // The handler answers the modal warning. It checks the title and the message label, then
        // presses OK by its caption, so GroupClick returns without grouping c. The braces end the
        // prompt's scope right after the call.
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统提示"));
            bool shown = false;
            for (QLabel* label : dialog.findChildren<QLabel*>())
                shown = shown || label->text() == QStringLiteral("当前已经有图形被组合，不允许"
                                                                 "同一个图形组合在两个组中！");
            EXPECT_TRUE(shown);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        canvas.GroupClick();
    }
    EXPECT_FALSE(c->Grouped);

    // Ungrouping dissolves the whole group, unselected members too.
    for (const auto& s : canvas.Shapes)
        s->Selected = false;
    a->Selected = true;
    // Only a is selected, yet b, its group partner, also loses Grouped and gets GroupId -1.
    canvas.UngroupClick();
    EXPECT_FALSE(a->Grouped || b->Grouped);
    EXPECT_EQ(b->GroupId, -1);
}

// PinnedTopCount counts the pinned shapes kept at the back of Shapes. Pinning a again moves it to
// the top without raising the count. Pinning b twice counts it once. Re-pinning a afterwards lifts
// it above b, so the count is 2 and a is last.
TEST_F(CanvasCommands, PinningKeepsTheCountWithinTheShapes)
{
    OGLLine* a = line(QPoint(0, 10), QPoint(100, 10));
    OGLLine* b = line(QPoint(0, 20), QPoint(100, 20));
    canvas.CurrentShape = a;
    a->Selected = true;
    EXPECT_TRUE(menuAt(QPoint(50, 10)).contains("将当前图形置于顶层"));
    canvas.BringToTopClick();
    EXPECT_EQ(canvas.Shapes.back().get(), a);
    EXPECT_EQ(canvas.PinnedTopCount, 1);
    // Again on a pinned shape: to the top, the count stays.
    canvas.BringToTopClick();
    canvas.BringToTopClick();
    EXPECT_EQ(canvas.PinnedTopCount, 1);
    canvas.CurrentShape = b;
    canvas.BringToTopClick();
    canvas.BringToTopClick();
    canvas.CurrentShape = a;
    canvas.BringToTopClick();
    EXPECT_EQ(canvas.PinnedTopCount, 2);
    EXPECT_EQ(canvas.Shapes.back().get(), a);
    // A new shape still goes below the pinned ones, and the current shape is held by
    // identity, not by its place.
    OGLLine* c = line(QPoint(0, 30), QPoint(100, 30));
    // Both lines are pinned, so the unpinned part of Shapes is empty and c lands at index 0.
    EXPECT_EQ(canvas.Shapes.front().get(), c);
    EXPECT_EQ(canvas.CurrentShape, a);
}

TEST_F(CanvasCommands, HiddenShapesAreNeverSelected)
{
    OGLLine* shown = line(QPoint(0, 10), QPoint(100, 10));
    OGLLine* deleted = line(QPoint(0, 20), QPoint(100, 20));
    deleted->Hidden = true;
    // Ctrl+A through the host and SelectAll both skip the hidden line, so one shape ends up
    // selected.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(shown->Selected);
    EXPECT_FALSE(deleted->Selected);
    canvas.SelectAll();
    EXPECT_FALSE(deleted->Selected);
    EXPECT_EQ(canvas.CountSelected(), 1);
}

// Keypad 6 adds a line that continues 50 to the right from the end of the topmost shown line. The
// first new line starts at (100,100), and each later one continues from the one before, so the
// three ends are 150, 200 and 250.
TEST_F(CanvasCommands, KeypadDrawsOnFromTheTopmostLine)
{
    line(QPoint(50, 100), QPoint(100, 100));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&surface.Host(), Qt::Key_6, Qt::KeypadModifier);
    ASSERT_EQ(canvas.Shapes.size(), 4u);
    const int ends[] = {150, 200, 250};
    for (int i = 0; i < 3; ++i) {
        const auto* l = static_cast<OGLLine*>(canvas.Shapes[size_t(i + 1)].get());
        EXPECT_EQ(l->GetP2(), QPoint(ends[i], 100));
    }
    // Backspace takes them away again, newest first, then the first line.
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Backspace);
        EXPECT_TRUE(canvas.Shapes[size_t(3 - i)]->Hidden) << i;
        EXPECT_EQ(i < 3 ? false : true, canvas.Shapes[0]->Hidden);
    }
    EXPECT_TRUE(canvas.Modified);
    // With no shown line the keypad draws nothing; 5 never does.
    QTest::keyClick(&surface.Host(), Qt::Key_6, Qt::KeypadModifier);
    // All four lines are hidden, so keypad 6 finds no line to continue and the count stays at 4.
    EXPECT_EQ(canvas.Shapes.size(), 4u);
    line(QPoint(0, 0), QPoint(100, 100));
    QTest::keyClick(&surface.Host(), Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(&surface.Host(), Qt::Key_6); // not the keypad
    // Keypad 5 and a plain 6 added nothing; the one extra shape is the line just inserted.
    EXPECT_EQ(canvas.Shapes.size(), 5u);
    QTest::keyClick(&surface.Host(), Qt::Key_3, Qt::KeypadModifier);
    // Keypad 3 continues down and right: from the end (100,100) to (135,135), a step of 35 on each
    // axis.
    EXPECT_EQ(static_cast<OGLLine*>(canvas.Shapes.back().get())->GetP2(), QPoint(135, 135));
    // An auto-repeated release draws nothing.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_6, Qt::KeypadModifier, QString(), true);
    // The last argument marks the release as auto-repeated. The count stays at 6, which includes
    // the keypad 3 line, so a repeated release adds no line.
    QApplication::sendEvent(&surface.Host(), &repeated);
    EXPECT_EQ(canvas.Shapes.size(), 6u);
}

// Zoom 2 doubles the display of the stored line, so its end (100,100) is shown at (200,200). The
// keypad step is applied in zoom-1 units: the new line is stored as (100,100)-(150,100) and its
// end is shown at (300,200), not 50 display pixels further on.
TEST_F(CanvasCommands, KeypadAtZoomTwoStoresZoomOneUnits)
{
    line(QPoint(50, 100), QPoint(100, 100));
    canvas.SetZoom(2.0);
    ASSERT_EQ(static_cast<OGLLine*>(canvas.Shapes[0].get())->GetP2(), QPoint(200, 200));
    QTest::keyClick(&surface.Host(), Qt::Key_6, Qt::KeypadModifier);
    const auto* added = static_cast<OGLLine*>(canvas.Shapes.back().get());
    EXPECT_EQ(added->GetZoomP1(), QPoint(100, 100));
    EXPECT_EQ(added->GetZoomP2(), QPoint(150, 100));
    EXPECT_EQ(added->GetP2(), QPoint(300, 200));
}

// Each arrow key nudges the selection by one pixel, so (10,10) becomes (11,11), and marks the
// drawing modified.
TEST_F(CanvasCommands, ArrowsNudgeAndDeleteDeletesOnce)
{
    OGLLine* a = line(QPoint(10, 10), QPoint(50, 10));
    a->Selected = true;
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ(a->GetP1(), QPoint(11, 11));
    EXPECT_TRUE(canvas.Modified);

    // One Delete deletes the selection once: the release does nothing more.
    OGLLine* b = line(QPoint(10, 40), QPoint(50, 40));
    QTest::keyPress(&surface.Host(), Qt::Key_Delete);
    EXPECT_TRUE(a->Hidden);
    // b is selected only after the press, so b staying shown after the release proves that the
    // release deletes nothing.
    b->Selected = true;
    QTest::keyRelease(&surface.Host(), Qt::Key_Delete);
    EXPECT_FALSE(b->Hidden);
}

// ShiftDown and CtrlDown follow the modifier keys as press and release events reach the host. A
// FocusOut clears CtrlDown even though no Ctrl release arrived.
TEST_F(CanvasCommands, ModifierFlagsFollowTheKeysAndFocus)
{
    const auto send = [this](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(&surface.Host(), &event);
    };
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(canvas.ShiftDown && canvas.CtrlDown);
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(canvas.ShiftDown);
    EXPECT_TRUE(canvas.CtrlDown);
    // A release the panel never sees: the focus went elsewhere.
    QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&surface.Host(), &lost);
    EXPECT_FALSE(canvas.CtrlDown);
}

// ConstrainLine keeps a line horizontal, vertical or diagonal. A run of 100 with a rise of 57
// snaps to the axis, while a rise of 58 makes a diagonal whose side is the shorter leg, (58,58).
// Signs follow the drag direction.
TEST_F(CanvasCommands, ConstraintsOfLinesAndSquares)
{
    struct Case
    {
        QPoint from, to, expected;
    };
    const Case lines[] = {{{0, 0}, {100, 57}, {100, 0}},   {{0, 0}, {100, 58}, {58, 58}},
                          {{0, 0}, {0, 80}, {0, 80}},      {{0, 0}, {-100, 50}, {-100, 0}},
                          {{0, 0}, {57, -100}, {0, -100}}, {{0, 0}, {-40, -40}, {-40, -40}}};
    for (const Case& c : lines)
        EXPECT_EQ(TOpenGLPanel::ConstrainLine(c.from, c.to), c.expected)
            << c.to.x() << "," << c.to.y();
    // ConstrainSquare turns the end into a square corner using the shorter leg. From (10,10) to
    // (50,30) the legs are 40 and 20, so the end is (30,30). A zero leg collapses the end onto the
    // start, and equal legs leave it unchanged.
    const Case squares[] = {{{10, 10}, {50, 30}, {30, 30}},
                            {{10, 10}, {-20, 40}, {-20, 40}},
                            {{10, 10}, {10, 50}, {10, 10}},
                            {{10, 10}, {0, 0}, {0, 0}}};
    for (const Case& c : squares)
        EXPECT_EQ(TOpenGLPanel::ConstrainSquare(c.from, c.to), c.expected)
            << c.to.x() << "," << c.to.y();
}

// FindSnap goes through the selected shapes' corners and mid points and reports the first one near
// another shown shape, together with that shape's SnapPoint. The horizontal line at y 200 is far
// from the rectangle, while the vertical line at x 53 lies 3 pixels from the corner (50,10).
TEST_F(CanvasCommands, FindSnapPairsTheFirstCandidateNearAnotherShape)
{
    OGLRectangle* moved = rect(QPoint(10, 10), QPoint(50, 30));
    line(QPoint(0, 200), QPoint(300, 200));
    OGLLine* target = line(QPoint(53, 0), QPoint(53, 100));
    moved->Selected = true;
    QPoint from, to;
    ASSERT_TRUE(canvas.FindSnap(from, to));
    // Corners and mid points in order: (50, 10) is the first near the vertical line.
    EXPECT_EQ(from, QPoint(50, 10));
    EXPECT_EQ(to, target->SnapPoint(50, 10));
    target->Hidden = true;
    // With the only nearby line hidden, no candidate finds a partner.
    EXPECT_FALSE(canvas.FindSnap(from, to));
    // Texts offer no points.
    moved->Selected = false;
    text(QPoint(50, 195))->Selected = true;
    // Only the text is selected now, and it offers no candidate points.
    EXPECT_FALSE(canvas.FindSnap(from, to));
}

// The expected values fit a factor of 1.2 per ZoomIn: 1.2 to the 13th power is about 10.7, the
// first value above 10. Because a refused ZoomIn is not counted, 13 ZoomOut calls return exactly
// to 1.0 and to the original 400 by 300 geometry.
TEST_F(CanvasCommands, ZoomStepsActOnTheZoomInForce)
{
    for (int i = 0; i < 13; ++i)
        canvas.ZoomIn();
    EXPECT_GT(canvas.GetShapeZoom(), 10.0);
    const double top = canvas.GetShapeZoom();
    canvas.ZoomIn(); // refused above 10, and not counted
    EXPECT_EQ(canvas.GetShapeZoom(), top);
    for (int i = 0; i < 13; ++i)
        canvas.ZoomOut();
    EXPECT_EQ(canvas.GetShapeZoom(), 1.0);
    EXPECT_EQ(canvas.geometry(), QRect(0, 0, 400, 300));

    canvas.ZoomIn();
    canvas.ZoomIn();
    // After two steps, ZoomBack here returns to 1.0, so the next ZoomIn gives 1.2 and not 1.44.
    canvas.ZoomBack();
    canvas.ZoomIn();
    EXPECT_DOUBLE_EQ(canvas.GetShapeZoom(), 1.2);

    // After another zoom the steps start from it.
    canvas.SetZoom(3.0);
    canvas.ZoomOut();
    canvas.ZoomIn();
    EXPECT_EQ(canvas.GetShapeZoom(), 3.0);
}

// FirstSelectedText skips the selected line and returns the text. The font change reaches only the
// text: size 30 comes with font height -40, just as the helper's size 10 comes with -13. The text
// box is measured again.
TEST_F(CanvasCommands, FontAndLineCommandsChangeTheSelectionAndMarkModified)
{
    OGLTexture* label = text(QPoint(10, 10), QStringLiteral("abc"));
    OGLLine* l = line(QPoint(0, 50), QPoint(100, 50));
    label->Selected = true;
    l->Selected = true;
    EXPECT_EQ(canvas.FirstSelectedText(), label);
    const int before = label->GetTextWidth();
    ShapeFont font;
    font.Name = QStringLiteral("arial");
    font.Size = 30;
    font.Style = fsBold;
    QSignalSpy modified(&canvas, &TOpenGLPanel::modifiedChanged);
    canvas.ApplyFontToSelectedTexts(font, 0x0000FF);
    // The later line change emits no further modifiedChanged. The second signal, carrying false,
    // comes from SetModified(false).
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(label->GetFontSize(), 30);
    EXPECT_EQ(label->GetFontHeight(), -40);
    EXPECT_EQ(label->GetFontStyle(), fsBold);
    EXPECT_GT(label->GetTextWidth(), before) << "the box is measured again";
    canvas.ApplyLineToSelection(0x00FF00, 4);
    EXPECT_EQ(l->GetPenColor(), 0x00FF00u);
    EXPECT_EQ(l->GetPenWidth(), 4.0f);
    canvas.SetModified(false);
    EXPECT_EQ(modified.count(), 2);
    EXPECT_FALSE(modified.last().at(0).toBool());
}

// A font size applied at zoom 2 is the displayed size: 12 on screen is stored as 6 at zoom 1.
// Passing through zoom 1 in SaveToBytes changes neither value.
TEST_F(CanvasCommands, AFontSetAtZoomTwoSurvivesTheSave)
{
    OGLTexture* label = text(QPoint(10, 10), QStringLiteral("abc"));
    canvas.SetZoom(2.0);
    label->Selected = true;
    ShapeFont font;
    font.Size = 12;
    canvas.ApplyFontToSelectedTexts(font, 0);
    canvas.SaveToBytes(); // zooms to 1 and back
    EXPECT_EQ(label->GetFontSize(), 12);
    EXPECT_EQ(label->GetZoomFontSize(), 6);
}
