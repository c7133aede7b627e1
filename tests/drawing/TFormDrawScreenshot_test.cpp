// A picture of the drawing editor with every kind of shape, the rectangle selected, drawn
// by the X server (Xvfb) for a person to check.
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/TFormDraw.h"
#include "drawing/TOpenGLPanel.h"
#include "support/TestEnvironment.h"
#include "support/XvfbRun.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Names the environment variable that passes the screenshot's target path to the child run; the
// child finds its path there and the parent finds none.
constexpr char formChildVariable[] = "TOLVANE_DRAWING_FORM_SCREENSHOT_FILE";

QString formScreenshotFile()
{
    // The parent passes this path to the child and then reads the picture back from it, so both
    // sides must build the same name.
    return QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("drawing-form.png"));
}

// Inserts one shape of each kind, in the canvas's own colour encoding, where red sits in the low
// byte.
void drawOneOfEach(TOpenGLPanel& canvas)
{
    const ShapeContext& k = canvas.Context();
    canvas.InsertBelowPinned(
        std::make_unique<OGLLine>(k, QPoint(40, 40), QPoint(300, 120), 0x000000, 2));
    // The rectangle's fill 0x80FFFF has red 0xFF, green 0xFF and blue 0x80, so it paints as
    // qRgb(0xFF, 0xFF, 0x80), the light yellow the parent counts.
    OGLShape* rectangle = canvas.InsertBelowPinned(std::make_unique<OGLRectangle>(
        k, QPoint(340, 40), QPoint(520, 160), fmFilled, 0xC00000, 0x80FFFF, 2));
    // Selecting the rectangle puts the selection marks in the picture.
    rectangle->Selected = true;
    canvas.InsertBelowPinned(std::make_unique<OGLEllipse>(k, QPoint(40, 180), QPoint(240, 300),
                                                          fmOutline, 0x0000C0, 0xFFFFFF, 3));
    canvas.InsertBelowPinned(std::make_unique<OGLSemiEllipse>(k, QPoint(300, 320), QPoint(500, 320),
                                                              fmOutline, 0x008000, 0xFFFFFF, 2));
    canvas.InsertBelowPinned(std::make_unique<OGLTexture>(k, QStringLiteral("基础平面图 1:100"), 40,
                                                          360, 134, 0x000000, -16,
                                                          QStringLiteral("宋体"), 12, 0));
}

} // namespace

TEST(DrawingFormScreenshot, DrawnByXvfb)
{
    // An empty target means this process is the parent. It reruns this one test under Xvfb at
    // 1024×768 with the variable set, then checks the file the child wrote.
    const QString target = XvfbRun::childTarget(formChildVariable);
    if (target.isEmpty()) {
        if (!XvfbRun::runSelf(formChildVariable, formScreenshotFile(),
                              QStringLiteral("DrawingFormScreenshot.DrawnByXvfb"),
                              QSize(1024, 768)))
            GTEST_SKIP() << "Xvfb is not installed";
        const QImage picture(formScreenshotFile());
        ASSERT_FALSE(picture.isNull()) << "no picture at " << formScreenshotFile().toStdString();
        // The grab covers the form's window, so the picture has the form's own size, the 832×564
        // that StartsAsTheUserExpects checks.
        EXPECT_EQ(picture.size(), QSize(832, 564));
        // The selected rectangle's light yellow fill is on the canvas.
        int filled = 0;
        // Only every second pixel in each direction is sampled. 832×564 gives 416×282 = 117,312
        // samples. The 180×120 rectangle alone covers about 5,400 of them, so more than 1000
        // yellow samples means its fill was really drawn.
        for (int y = 0; y < picture.height(); y += 2) {
            for (int x = 0; x < picture.width(); x += 2)
                filled += picture.pixel(x, y) == qRgb(0xFF, 0xFF, 0x80) ? 1 : 0;
        }
        EXPECT_GT(filled, 1000);
        return;
    }

    // The child must draw through a real X server ("xcb"), not an offscreen platform, or the
    // screenshot would not show what an X server paints.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TFormDraw form;
    form.move(0, 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, XvfbRun::timeLeft()));
    // The shapes go straight into the canvas, not through the form's tools. The form's edit
    // actions are therefore refreshed by hand and the canvas is asked to repaint.
    drawOneOfEach(*form.Canvas());
    form.UpdateEditActions();
    form.Canvas()->update();
    // The pause lets the event loop run the repaint before the window is grabbed; an early grab
    // could miss the shapes.
    QTest::qWait(300);
    const QPixmap picture = form.screen()->grabWindow(form.winId());
    ASSERT_TRUE(picture.save(target));
}

// On a real X server the box for a new text is seen on the white canvas: its edge stands
// out from the canvas around it.
TEST(DrawingFormScreenshot, TextBoxIsSeenOnAnXServer)
{
    constexpr char variable[] = "TOLVANE_DRAWING_TEXT_BOX_FILE";
    // Same parent/child split as DrawnByXvfb, with its own variable and file, so the two tests
    // never share a target.
    const QString target = XvfbRun::childTarget(variable);
    if (target.isEmpty()) {
        const QString file =
            QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("drawing-text-box.png"));
        if (!XvfbRun::runSelf(variable, file,
                              QStringLiteral("DrawingFormScreenshot.TextBoxIsSeenOnAnXServer"),
                              QSize(1024, 768)))
            GTEST_SKIP() << "Xvfb is not installed";
        // The parent checks only that a picture exists; the edge check runs in the child, where
        // the text box's geometry is known.
        EXPECT_FALSE(QImage(file).isNull());
        return;
    }

    TFormDraw form;
    form.move(0, 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, XvfbRun::timeLeft()));
    // Choosing the text tool and clicking the canvas at (100, 100) opens the text box there.
    QTest::mouseClick(form.btnText, Qt::LeftButton);
    TOpenGLPanel* canvas = form.Canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(canvas->TextEditor);
    // The wait gives the box time to be laid out and painted before it is checked and grabbed.
    QTest::qWait(300);
    ASSERT_TRUE(canvas->TextEditor->isVisible());
    const QImage shot = form.screen()->grabWindow(form.winId()).toImage();
    ASSERT_TRUE(shot.save(target));
    // The box is mapped into form coordinates because the shot is of the form's window, so pixel
    // (x, y) in the shot is the same point in the form.
    const QRect box(canvas->TextEditor->mapTo(&form, QPoint(0, 0)), canvas->TextEditor->size());
    // Along the box's top and bottom edges most pixels differ from the white canvas.
    int marked = 0, total = 0;
    // Four pixels are skipped at each end so rounded or blended corners do not count. For a
    // 200-pixel-wide box, x runs from left+4 to left+194, 191 columns. Two rows give total = 382,
    // so more than 286 must differ from white.
    for (int x = box.left() + 4; x < box.right() - 4; ++x) {
        for (int y : {box.top(), box.bottom()}) {
            ++total;
            marked += shot.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(marked, total * 3 / 4) << "the box is white on white";
}
