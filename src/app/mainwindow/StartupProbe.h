#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Measures the start for bench/startup: when the environment variable TOLVANE_STARTUP_PROBE
// names a file, the program writes there the CPU time its main thread used up to the first
// idle turn of the event loop after the main window was painted and the system's monotonic
// clock at that moment, both in milliseconds; then it closes the window. Without the variable it
// does nothing.
class StartupProbe : public QObject
{
    Q_OBJECT

public:
    // Watches window when the variable is set; the probe is owned by the window.
    static void watch(QWidget& window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartupProbe(QWidget& window, const QString& file);
    void idle();

    QString m_file;
    bool m_painted = false;
};
