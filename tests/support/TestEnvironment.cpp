#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QString TestEnvironment::programDir()
{
    return qEnvironmentVariable("TOLVANE_HOME");
}

void TestEnvironment::installLibrary()
{
    const QDir built(QStringLiteral(TOLVANE_PROGRAM_DIR));
    const QDir target(programDir());
    QDirIterator it(built.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info(source);
        if (info.isExecutable() && info.suffix().isEmpty())
            continue;
        const QString relative = built.relativeFilePath(source);
        const QString destination = target.filePath(relative);
        QDir().mkpath(QFileInfo(destination).path());
        QFile::remove(destination);
        QFile::copy(source, destination);
        QFile(destination).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

QString TestEnvironment::outputDir()
{
    const QString dir = qEnvironmentVariable("TOLVANE_TEST_OUTPUT_DIR",
                                             QDir::currentPath() + QStringLiteral("/test-output"));
    QDir().mkpath(dir);
    return dir;
}
