#pragma once

#include <QSize>
#include <QString>

// Screenshots drawn by an X server: the test starts Xvfb and runs its own program once
// more on it, with only that test; the second run shows the window and saves a picture
// to the file named in an environment variable.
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
};
