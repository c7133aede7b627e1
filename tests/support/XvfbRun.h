#pragma once

#include <QSize>
#include <QString>

// Tests drawn or driven on an X server: the test starts Xvfb and runs its own program once
// more on it, with only that test. The screenshot tests save a picture to the file named in
// an environment variable; the desktop tests run under a window manager (RealDesktop).
// A run has the time ctest gives one test: the server, the window manager and the run on
// them are waited for as long as that allows, and a wait that runs out fails the test with
// what it waited for.
class XvfbRun
{
public:
    // The picture file when this process is the run on Xvfb; empty in the first run.
    static QString childTarget(const char* variable);
    // Starts Xvfb with a screen of `screen`, runs `testName` of this program on it with
    // `variable` set to `file`, and waits. Failures are reported to the running test.
    // False when Xvfb is not installed.
    static bool runSelf(const char* variable, const QString& file, const QString& testName,
                        QSize screen);
    // Starts Xvfb with a screen of `screen` and openbox on it, runs `testName` of this
    // program there with `variable` set to "1", waits and tears both down. Empty when the
    // test ran (its failures, a desktop that did not come up in time among them, are reported
    // to the running test); otherwise which program the desktop needs is not installed.
    static QString runSelfOnDesktop(const char* variable, const QString& testName, QSize screen);
    // In the run on the X server: the milliseconds its waits may still take, up to the end of
    // the time the run was given less what its own end needs.
    static int timeLeft();
};
