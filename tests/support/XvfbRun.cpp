#include "support/XvfbRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Starts Xvfb on a display it picks itself (-displayfd: it writes the number once it
// listens, so parallel tests never share one). The display, ":N", or empty.
QString startServer(QProcess& server, QSize screen)
{
    server.setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start();
    if (!server.waitForStarted(10000))
        return {};
    QByteArray display;
    while (!display.contains('\n') && server.waitForReadyRead(20000))
        display += server.readAllStandardOutput();
    if (display.trimmed().isEmpty())
        return {};
    return QLatin1Char(':') + QString::fromLatin1(display.trimmed());
}

// Starts openbox on display and waits until it manages the screen: its start-up command
// runs once it does, and writes a line that is waited for (bounded).
bool startWindowManager(QProcess& manager, const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    manager.setProcessEnvironment(environment);
    manager.setStandardErrorFile(QProcess::nullDevice());
    manager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                  {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                   QStringLiteral("echo managing")});
    if (!manager.waitForStarted(10000))
        return false;
    QByteArray said;
    while (!said.contains("managing") && manager.waitForReadyRead(20000))
        said += manager.readAllStandardOutput();
    return said.contains("managing");
}

// Runs testName of this program on display with extra settings, and waits for it.
void runChild(const QString& display, const QString& testName,
              const QList<std::pair<QString, QString>>& settings)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const auto& [name, value] : settings)
        environment.insert(name, value);
    // The X libraries keep a few allocations to the end of the process.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + testName});
    EXPECT_TRUE(child.waitForFinished(240000)) << "the run on the X server did not end";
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
    QProcess server;
    const QString display = startServer(server, screen);
    if (display.isEmpty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return true;
    }
    QFile::remove(file);
    runChild(display, testName, {{QLatin1String(variable), file}});
    stop(server);
    return true;
}

QString XvfbRun::runSelfOnDesktop(const char* variable, const QString& testName, QSize screen)
{
    for (const char* program : {"Xvfb", "openbox", "xdotool", "xprop"})
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
    QProcess server;
    const QString display = startServer(server, screen);
    if (display.isEmpty())
        return QStringLiteral("Xvfb could not start a display");
    QProcess manager;
    if (!startWindowManager(manager, display)) {
        stop(server);
        return QStringLiteral("openbox did not start on %1").arg(display);
    }
    runChild(display, testName, {{QLatin1String(variable), QStringLiteral("1")}});
    stop(manager);
    stop(server);
    return {};
}
