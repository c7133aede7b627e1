// The drawing form as a clerk uses it: keys go to the widget that has the focus, the pointer
// to the canvas, and what was drawn stays where it was put.
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/ShapeMath.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TFormDraw.h"
#include "drawing/TFormGraphProperty.h"
#include "drawing/TOpenGLPanel.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <gtest/gtest.h>

namespace {

class DrawingInUse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    TOpenGLPanel& canvas() { return *form.Canvas(); }

    // Keys go where the window system sends them: to the focus widget.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k, m);
    }
    void press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(&canvas(), Qt::LeftButton, m, p);
    }
    void move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, p, canvas().mapToGlobal(p), Qt::NoButton,
                          canvas().ButtonDown ? Qt::LeftButton : Qt::NoButton, m);
        QApplication::sendEvent(&canvas(), &event);
    }
    void release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(&canvas(), Qt::LeftButton, m, p);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(from, m);
        move(to, m);
        release(to, m);
    }
    template <class T>
    T* last()
    {
        return dynamic_cast<T*>(canvas().Shapes.back().get());
    }
    void zoomInTimes(int n)
    {
        for (int i = 0; i < n; ++i)
            QTest::mouseClick(form.btnZoomin, Qt::LeftButton);
    }

    TFormDraw form;
};

// Where a pointer coordinate c at zoom z is kept at zoom 1: the value shown at c nearest to
// c / z, or c / z rounded where no value shows at c.
int expectedZoom1(int c, double z)
{
    int best = ShapeMath::Round(c / z);
    bool found = false;
    for (int k = int(c / z) - 2; k <= int(c / z) + 2; ++k) {
        if (int(z * k) == c && (!found || std::abs(k - c / z) < std::abs(best - c / z))) {
            best = k;
            found = true;
        }
    }
    return best;
}

QPoint expectedZoom1(QPoint p, double z)
{
    return QPoint(expectedZoom1(p.x(), z), expectedZoom1(p.y(), z));
}

} // namespace

TEST_F(DrawingInUse, EscapeAtTheFocusedCanvasLeavesTheForm)
{
    // Fresh: the form closes without a question, also after a click on the canvas.
    press(QPoint(50, 50));
    release(QPoint(50, 50));
    EXPECT_EQ(QApplication::focusWidget(), form.OGLPnl1);
    key(Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);

    // Modified: the question comes; Cancel keeps it open, No closes it.
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    canvas().SetTool(dtLine);
    drag(QPoint(20, 20), QPoint(120, 60));
    ASSERT_TRUE(canvas().Modified);
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No}) {
        ScriptedPrompt prompt;
        prompt.onDialog([answer](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            EXPECT_NE(box, nullptr);
            if (!box)
                return 0;
            EXPECT_EQ(box->text(), QStringLiteral("图形已经修改，是否需要保存？"));
            box->button(answer)->click();
            return dialog.result();
        });
        key(Qt::Key_Escape);
        EXPECT_EQ(form.isVisible(), answer == QMessageBox::Cancel);
    }

    // The line dialog opens in the middle of the screen, wherever the form is.
    form.move(0, 0);
    TFormGraphProperty dialog(&form);
    dialog.show();
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_LE((dialog.frameGeometry().center() - screen.center()).manhattanLength(), 1);
}

TEST_F(DrawingInUse, ANudgedLineEndIsDraggedFromWhereItIs)
{
    canvas().SetTool(dtLine);
    drag(QPoint(100, 100), QPoint(200, 100));
    auto* line = last<OGLLine>();
    canvas().SetTool(dtSelect);
    press(QPoint(200, 100));
    release(QPoint(200, 100));
    ASSERT_TRUE(line->Selected);
    key(Qt::Key_Right);
    ASSERT_EQ(line->GetP2(), QPoint(201, 100));
    // The pointer has not moved since the click: it presses where the end was and drags.
    press(QPoint(200, 100));
    move(QPoint(220, 110));
    release(QPoint(220, 110));
    EXPECT_EQ(line->GetP1(), QPoint(101, 100));
    EXPECT_EQ(line->GetP2(), QPoint(221, 110));
}

TEST_F(DrawingInUse, ShapesStayPutAfterACrop)
{
    canvas().SetTool(dtRectangle);
    drag(QPoint(100, 100), QPoint(200, 160));
    auto* box = last<OGLRectangle>();
    canvas().SetTool(dtText);
    press(QPoint(250, 250));
    release(QPoint(250, 250));
    ASSERT_TRUE(canvas().TextEditor);
    QTest::keyClicks(canvas().TextEditor, QStringLiteral("abc"));
    QTest::keyClick(canvas().TextEditor, Qt::Key_Return);
    auto* label = last<OGLTexture>();
    ASSERT_NE(label, nullptr);

    canvas().SetTool(dtCrop);
    drag(QPoint(50, 50), QPoint(400, 400));
    canvas().CropToSelection();
    ASSERT_TRUE(canvas().Cropped);
    ASSERT_EQ(box->GetP1(), QPoint(50, 50));
    // The handles sit on the shape.
    EXPECT_EQ(box->GetHandle(1), box->GetP1());
    EXPECT_EQ(box->GetHandle(5), box->GetP2());

    // Dragging the bottom-right handle moves only that corner.
    canvas().SetTool(dtSelect);
    press(QPoint(100, 50));
    release(QPoint(100, 50));
    ASSERT_TRUE(box->Selected);
    press(QPoint(150, 110));
    move(QPoint(170, 120));
    release(QPoint(170, 120));
    EXPECT_EQ(box->GetP1(), QPoint(50, 50));
    EXPECT_EQ(box->GetP2(), QPoint(170, 120));

    // A Shift drag of the text right after another crop moves it from where it is.
    canvas().SetTool(dtCrop);
    drag(QPoint(10, 10), QPoint(300, 300));
    canvas().CropToSelection();
    const QPoint at(label->GetX(), label->GetY());
    canvas().SetTool(dtSelect);
    const QPoint inside(at.x() + 2, at.y() + 2);
    press(inside);
    release(inside);
    ASSERT_TRUE(label->Selected);
    press(inside, Qt::ShiftModifier);
    move(inside + QPoint(30, 2), Qt::ShiftModifier);
    release(inside + QPoint(30, 2), Qt::ShiftModifier);
    EXPECT_EQ(QPoint(label->GetX(), label->GetY()), at + QPoint(30, 0));
}

TEST_F(DrawingInUse, ShapesMadeWhileZoomedLandUnderThePointer)
{
    struct Case
    {
        int zoomIns;
        double zoom;
    };
    for (const Case& c : {Case{1, 1.2}, Case{2, 1.44}, Case{3, 1.728}}) {
        SCOPED_TRACE(c.zoom);
        QTest::mouseClick(form.btnZoomBack, Qt::LeftButton);
        zoomInTimes(c.zoomIns);
        ASSERT_NEAR(canvas().Context().ShapeZoom, c.zoom, 1e-9);
        const QPoint a(101, 77), b(619, 333);
        for (DrawTool tool : {dtLine, dtRectangle, dtEllipse, dtSemiEllipse}) {
            canvas().SetTool(tool);
            drag(a, b);
            auto* shape = last<OGLTwoPointShape>();
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->GetZoomP1(), expectedZoom1(a, c.zoom)) << "tool " << int(tool);
            EXPECT_EQ(shape->GetZoomP2(), expectedZoom1(b, c.zoom)) << "tool " << int(tool);
            if (c.zoom == 1.44) {
                EXPECT_EQ(shape->GetZoomP2().x(), 430) << "shown at 619, not two pixels short";
            }
            shape->Hidden = true;
        }
        canvas().SetTool(dtText);
        press(a);
        release(a);
        ASSERT_TRUE(canvas().TextEditor);
        QTest::keyClicks(canvas().TextEditor, QStringLiteral("x"));
        QTest::keyClick(canvas().TextEditor, Qt::Key_Return);
        auto* label = last<OGLTexture>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetZoomPos(), expectedZoom1(a, c.zoom));
        label->Hidden = true;

        // Keypad segments join end to end, stored and shown.
        canvas().SetTool(dtLine);
        drag(QPoint(300, 300), QPoint(400, 300));
        canvas().SetTool(dtSelect);
        press(QPoint(5, 5));
        release(QPoint(5, 5));
        for (Qt::Key k : {Qt::Key_6, Qt::Key_3, Qt::Key_2, Qt::Key_9, Qt::Key_4})
            key(k, Qt::KeypadModifier);
        const size_t n = canvas().Shapes.size();
        for (size_t i = n - 5; i < n; ++i) {
            const auto* prev = static_cast<OGLLine*>(canvas().Shapes[i - 1].get());
            const auto* next = static_cast<OGLLine*>(canvas().Shapes[i].get());
            EXPECT_EQ(next->GetZoomP1(), prev->GetZoomP2()) << "segment " << i;
            EXPECT_EQ(next->GetP1(), prev->GetP2()) << "segment " << i;
        }
        for (auto& shape : canvas().Shapes)
            shape->Hidden = true;
    }
}
