#pragma once

#include <QSize>
#include <QString>

// Tests drawn or driven on an X server: the test starts Xvfb and runs its own program once
// more on it, with only that test. The screenshot tests save a picture to the file named in
// an environment variable; the desktop tests run under a window manager (RealDesktop).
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
    // test ran (its failures are reported to the running test); otherwise why no desktop
    // could be started.
    static QString runSelfOnDesktop(const char* variable, const QString& testName, QSize screen);
};
