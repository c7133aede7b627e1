/*
 * Gives tests the program folder named by TOLVANE_HOME and fills it from the built program folder
 * fixed at build time. It either copies all library files or only the top-level settings files.
 * Copies are made writable by the owner only. It also gives an output folder that the run makes
 * sure exists.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QString TestEnvironment::programDir()
{
    // Empty if TOLVANE_HOME is unset.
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
        // Executable files without a suffix (the built programs) are skipped. A file such as
        // lib/x.so, which has a suffix, is still copied.
        if (info.isExecutable() && info.suffix().isEmpty())
            continue;
        const QString relative = built.relativeFilePath(source);
        const QString destination = target.filePath(relative);
        QDir().mkpath(QFileInfo(destination).path());
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(destination);
        QFile::copy(source, destination);
        // Any permissions the copy kept from the source are replaced by owner read and write.
        QFile(destination).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

void TestEnvironment::installSettings()
{
    const QDir built(QStringLiteral(TOLVANE_PROGRAM_DIR));
    const QDir target(programDir());
    // Only the top level is searched. QDir name filters ignore case by default, so "*.ini" also
    // matches tolvane.INI.
    for (const QString& name : built.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        QFile::remove(target.filePath(name));
        QFile::copy(built.filePath(name), target.filePath(name));
        QFile(target.filePath(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

QString TestEnvironment::outputDir()
{
    // Without the variable set, the folder is test-output under the current directory.
    const QString dir = qEnvironmentVariable("TOLVANE_TEST_OUTPUT_DIR",
                                             QDir::currentPath() + QStringLiteral("/test-output"));
    QDir().mkpath(dir);
    return dir;
}
