// A picture of the canvas with every kind of shape, one of each kind selected, drawn by
// the X server (Xvfb) for a person to check. The test starts Xvfb and runs itself once
// more on it; that second run shows the canvas and takes the picture.
#include "drawing/OGLEllipse.h"
#include "drawing/OGLLine.h"
#include "drawing/OGLRectangle.h"
#include "drawing/OGLSemiEllipse.h"
#include "drawing/OGLTexture.h"
#include "drawing/TCanvasPanel.h"
#include "drawing/TOpenGLPanel.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr char childVariable[] = "TOLVANE_DRAWING_SCREENSHOT_FILE";

QString screenshotFile()
{
    return QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("drawing-canvas.png"));
}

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
    const QString target = qEnvironmentVariable(childVariable);
    if (target.isEmpty()) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        QProcess server;
        server.setProgram(xvfb);
        // -displayfd 1: the server writes its display number to its output once it listens.
        server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                             QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        server.start();
        ASSERT_TRUE(server.waitForStarted(10000));
        QByteArray display;
        while (!display.contains('\n') && server.waitForReadyRead(20000))
            display += server.readAllStandardOutput();
        ASSERT_FALSE(display.trimmed().isEmpty()) << "Xvfb gave no display";

        QFile::remove(screenshotFile());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"),
                           QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QLatin1String(childVariable), screenshotFile());
        // The X libraries keep a few allocations to the end of the process.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":detect_leaks=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DrawingScreenshot.DrawnByXvfb")});
        ASSERT_TRUE(child.waitForFinished(120000));
        server.terminate();
        server.waitForFinished(10000);
        EXPECT_EQ(child.exitCode(), 0);
        const QImage picture(screenshotFile());
        ASSERT_FALSE(picture.isNull()) << "no picture at " << screenshotFile().toStdString();
        EXPECT_EQ(picture.size(), QSize(656, 336));
        return;
    }

    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TCanvasPanel host;
    host.setGeometry(0, 0, 656, 336);
    host.GLPanel->SetBackColor(0xFFFFFF);
    drawEveryKind(*host.GLPanel);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::qWait(300);
    const QPixmap picture = host.screen()->grabWindow(host.winId());
    ASSERT_TRUE(picture.save(target));
}
