#include "app/mainwindow/StartupProbe.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <ctime>

namespace {

double probeMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

void StartupProbe::watch(QWidget& window)
{
    const QString file = qEnvironmentVariable("TOLVANE_STARTUP_PROBE");
    if (!file.isEmpty())
        new StartupProbe(window, file);
}

StartupProbe::StartupProbe(QWidget& window, const QString& file) : QObject(&window), m_file(file)
{
    window.installEventFilter(this);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        // The window and its children are painted in one pass; the loop is idle after it.
        m_painted = true;
        watched->removeEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &StartupProbe::idle, Qt::SingleShotConnection);
    }
    return false;
}

void StartupProbe::idle()
{
    const double cpuMs = probeMs(CLOCK_THREAD_CPUTIME_ID);
    const double clockMs = probeMs(CLOCK_MONOTONIC);
    QFile out(m_file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QByteArray::number(cpuMs, 'f', 1) + ' ' + QByteArray::number(clockMs, 'f', 1) +
                  '\n');
    out.close();
    // Closed as the user closes it, so that no recovery entry is left for the next start.
    if (!static_cast<QWidget*>(parent())->close())
        QCoreApplication::quit();
}
