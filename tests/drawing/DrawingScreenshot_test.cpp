// A picture of the canvas with every kind of shape, one of each kind selected, drawn by
// the X server (Xvfb) for a person to check.
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TOpenGLPanel.h"
#include "support/TestEnvironment.h"
#include "support/XvfbRun.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// XvfbRun uses this variable to tell a run where to write its picture; an empty target from
// childTarget makes this run the parent that starts the child.
constexpr char childVariable[] = "TOLVANE_DRAWING_SCREENSHOT_FILE";

// Both runs use this path: the parent passes it to runSelf and reads the image back from it
// afterwards.
QString screenshotFile()
{
    return QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("drawing-canvas.png"));
}

// Inserts lines, rectangles, ellipses, semi-ellipses and texts through InsertBelowPinned, with
// some marked Selected, so the picture shows both plain and selected drawing side by side. Each
// column x = 240 + mode * 130 holds one shape of each two-point kind in fill mode 0, 1 or 2,
// filled with the colour at that index of fills.
void drawEveryKind(TOpenGLPanel& canvas)
{
    const ShapeContext& k = canvas.Context();
    const auto add = [&canvas](std::unique_ptr<OGLShape> shape, bool selected) {
        shape->Selected = selected;
        canvas.InsertBelowPinned(std::move(shape));
    };
    add(std::make_unique<OGLLine>(k, QPoint(20, 20), QPoint(200, 60), 0x000000, 2), false);
    add(std::make_unique<OGLLine>(k, QPoint(20, 80), QPoint(200, 120), 0x0000C0, 2), true);
    const TColor fills[] = {0x80FFFF, 0xFFC080, 0x80FF80};
    for (int mode = 0; mode < 3; ++mode) {
        const int x = 240 + mode * 130;
        add(std::make_unique<OGLRectangle>(k, QPoint(x, 20), QPoint(x + 100, 90), mode, 0xC00000,
                                           fills[mode], 3),
            mode == 1);
        add(std::make_unique<OGLEllipse>(k, QPoint(x, 120), QPoint(x + 100, 190), mode, 0x0000C0,
                                         fills[mode], 2),
            mode == 0);
        // Both ends at y 280 give a horizontal diameter 100 wide, so the half ellipse rises above
        // that row.
        add(std::make_unique<OGLSemiEllipse>(k, QPoint(x, 280), QPoint(x + 100, 280), mode,
                                             0x008000, fills[mode], 2),
            mode == 1);
    }
    add(std::make_unique<OGLTexture>(k, QStringLiteral("基础平面图 1:100"), 20, 160, 134, 0x000000,
                                     -16, "arial", 12, 0),
        false);
    add(std::make_unique<OGLTexture>(k, QStringLiteral("标高 ±0.000"), 20, 200, 134, 0x0000C0, -21,
                                     QStringLiteral("宋体"), 16, fsBold),
        true);
}

} // namespace

TEST(DrawingScreenshot, DrawnByXvfb)
{
    const QString target = XvfbRun::childTarget(childVariable);
    if (target.isEmpty()) {
        // runSelf starts this same test again under an 800x600 Xvfb screen; a false result skips
        // the test.
        if (!XvfbRun::runSelf(childVariable, screenshotFile(),
                              QStringLiteral("DrawingScreenshot.DrawnByXvfb"), QSize(800, 600)))
            GTEST_SKIP() << "Xvfb is not installed";
        const QImage picture(screenshotFile());
        ASSERT_FALSE(picture.isNull()) << "no picture at " << screenshotFile().toStdString();
        // The child grabs a window set to 656x336, so a picture of any other size means the grab
        // did not cover the canvas host.
        EXPECT_EQ(picture.size(), QSize(656, 336));
        return;
    }

    // The child must paint through the X server, so any platform other than xcb fails here.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TCanvasPanel host;
    host.setGeometry(0, 0, 656, 336);
    host.GLPanel->SetBackColor(0xFFFFFF);
    drawEveryKind(*host.GLPanel);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, XvfbRun::timeLeft()));
    // After the window is exposed, the short extra wait gives the panel time to paint before the
    // grab reads the screen.
    QTest::qWait(300);
    const QPixmap picture = host.screen()->grabWindow(host.winId());
    ASSERT_TRUE(picture.save(target));
}
