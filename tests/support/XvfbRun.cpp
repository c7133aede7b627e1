#include "support/XvfbRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace {

// ctest gives each test 600 s (./test): a run on the X server, with its server and window
// manager, ends well within that, before the first process's own start and end.
constexpr qint64 runBudgetMs = 540'000;
// What the run on the server needs after its last wait: its windows closed, its exit.
constexpr qint64 runEndMs = 30'000;
// The end of the run's time, in milliseconds since the epoch, handed to the run.
constexpr char deadlineVariable[] = "TOLVANE_XVFB_DEADLINE";

QString wholeSeconds(qint64 ms)
{
    return QString::number((ms + 999) / 1000);
}

// Reads process's output until it holds word, the process ends or deadline passes.
QByteArray readUntil(QProcess& process, const QByteArray& word, const QDeadlineTimer& deadline)
{
    QByteArray said;
    while (!said.contains(word) && process.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        said += process.readAllStandardOutput();
    }
    return said + process.readAllStandardOutput();
}

// Starts Xvfb on a display it picks itself (-displayfd: it writes the number once it
// listens, so parallel tests never share one). The display, ":N", or empty with why in why.
QString startServer(QProcess& server, QSize screen, const QDeadlineTimer& deadline, QString& why)
{
    server.setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer waited;
    waited.start();
    server.start();
    const QByteArray display = readUntil(server, "\n", deadline).trimmed();
    if (!display.isEmpty())
        return QLatin1Char(':') + QString::fromLatin1(display);
    why = server.state() != QProcess::NotRunning
              ? QStringLiteral("Xvfb gave no display number within %1 s")
                    .arg(wholeSeconds(waited.elapsed()))
              : QStringLiteral("Xvfb ended before it gave a display number");
    return {};
}

// Starts openbox on display and waits until it manages the screen: its start-up command
// runs once it does, and writes a line that is waited for. Empty, or why it is not there.
QString startWindowManager(QProcess& manager, const QString& display,
                           const QDeadlineTimer& deadline)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    manager.setProcessEnvironment(environment);
    manager.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer waited;
    waited.start();
    manager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                  {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                   QStringLiteral("echo managing")});
    if (readUntil(manager, "managing", deadline).contains("managing"))
        return {};
    return manager.state() != QProcess::NotRunning
               ? QStringLiteral("openbox did not say it manages %1 within %2 s")
                     .arg(display, wholeSeconds(waited.elapsed()))
               : QStringLiteral("openbox ended before it managed %1").arg(display);
}

// Runs testName of this program on display with extra settings, and waits for it until
// deadline, which the run knows.
void runChild(const QString& display, const QString& testName,
              const QList<std::pair<QString, QString>>& settings, const QDeadlineTimer& deadline)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(
        QLatin1String(deadlineVariable),
        QString::number(QDateTime::currentMSecsSinceEpoch() + deadline.remainingTime()));
    for (const auto& [name, value] : settings)
        environment.insert(name, value);
    // The X libraries keep a few allocations to the end of the process.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer waited;
    waited.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + testName});
    if (!child.waitForFinished(int(deadline.remainingTime()))) {
        ADD_FAILURE() << "the run on the X server did not end within "
                      << wholeSeconds(waited.elapsed()).toStdString() << " s";
        child.kill();
        child.waitForFinished(10000);
        return;
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(10000);
}

} // namespace

QString XvfbRun::childTarget(const char* variable)
{
    return qEnvironmentVariable(variable);
}

bool XvfbRun::runSelf(const char* variable, const QString& file, const QString& testName,
                      QSize screen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return false;
    const QDeadlineTimer deadline(runBudgetMs);
    QProcess server;
    QString why;
    const QString display = startServer(server, screen, deadline, why);
    if (display.isEmpty()) {
        ADD_FAILURE() << why.toStdString();
        stop(server);
        return true;
    }
    QFile::remove(file);
    runChild(display, testName, {{QLatin1String(variable), file}}, deadline);
    stop(server);
    return true;
}

QString XvfbRun::runSelfOnDesktop(const char* variable, const QString& testName, QSize screen)
{
    for (const char* program : {"Xvfb", "openbox", "xdotool", "xprop"})
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
    const QDeadlineTimer deadline(runBudgetMs);
    QProcess server;
    QString why;
    const QString display = startServer(server, screen, deadline, why);
    if (display.isEmpty()) {
        ADD_FAILURE() << "no desktop: " << why.toStdString();
        stop(server);
        return {};
    }
    QProcess manager;
    why = startWindowManager(manager, display, deadline);
    if (!why.isEmpty())
        ADD_FAILURE() << "no desktop: " << why.toStdString();
    else
        runChild(display, testName, {{QLatin1String(variable), QStringLiteral("1")}}, deadline);
    stop(manager);
    stop(server);
    return {};
}

int XvfbRun::timeLeft()
{
    bool known = false;
    const qint64 end = qEnvironmentVariable(deadlineVariable).toLongLong(&known);
    const qint64 left =
        known ? end - QDateTime::currentMSecsSinceEpoch() - runEndMs : runBudgetMs - runEndMs;
    return int(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max()));
}
