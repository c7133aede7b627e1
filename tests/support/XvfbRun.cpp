#include "support/XvfbRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

QString XvfbRun::childTarget(const char* variable)
{
    return qEnvironmentVariable(variable);
}

bool XvfbRun::runSelf(const char* variable, const QString& file, const QString& testName,
                      QSize screen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return false;
    QProcess server;
    server.setProgram(xvfb);
    // -displayfd 1: the server writes its display number to its output once it listens.
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server.start();
    if (!server.waitForStarted(10000)) {
        ADD_FAILURE() << "Xvfb did not start";
        return true;
    }
    QByteArray display;
    while (!display.contains('\n') && server.waitForReadyRead(20000))
        display += server.readAllStandardOutput();
    if (display.trimmed().isEmpty()) {
        ADD_FAILURE() << "Xvfb gave no display";
        return true;
    }

    QFile::remove(file);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"),
                       QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QLatin1String(variable), file);
    // The X libraries keep a few allocations to the end of the process.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + testName});
    EXPECT_TRUE(child.waitForFinished(120000));
    server.terminate();
    server.waitForFinished(10000);
    EXPECT_EQ(child.exitCode(), 0);
    return true;
}
