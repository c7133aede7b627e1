/*
 * Maps paths written with "\" separators and Windows case rules onto this case-sensitive file
 * system. It also checks names taken from files and resolves links and the program folder.
 */
#include "platform/paths/PathUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString PathUtil::toNative(const QString& path)
{
    QString native = path;
    // A drive such as "C:" stays as text.
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
}

QString PathUtil::join(const QString& folder, const QString& name)
{
    // join("a\\b", "\\c.txt") gives "a/b/c.txt": one leading separator of the name is dropped; an
    // empty folder returns the name unchanged, slash included.
    const QString relative = toNative(name);
    QString base = toNative(folder);
    if (base.isEmpty())
        return relative;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + (relative.startsWith(QLatin1Char('/')) ? relative.mid(1) : relative);
}

QString PathUtil::findCaseInsensitive(const QString& folder, const QString& name)
{
    const QDir dir(toNative(folder));
    // Tries the exact name on disk first; otherwise the first entry in listing order that differs
    // only by case wins.
    if (dir.exists(name))
        return dir.filePath(name);
    const QString entry = findCaseInsensitive(Entries(folder), name);
    return entry.isEmpty() ? QString() : dir.filePath(entry);
}

QString PathUtil::findCaseInsensitive(const QStringList& entries, const QString& name)
{
    // An exact match wins even when a case variant comes earlier in the list.
    if (entries.contains(name))
        return name;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

QStringList PathUtil::Entries(const QString& folder)
{
    // Hidden and System also list dot files and special files; "." and ".." are left out.
    return QDir(toNative(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool PathUtil::isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // A colon is rejected as a drive marker, and codes below 0x20 as control characters.
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c == QLatin1Char(':'))
            return false;
    }
    return true;
}

QString PathUtil::programDir()
{
    QString dir = qEnvironmentVariable("TOLVANE_HOME");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    // A relative TOLVANE_HOME is made absolute against the current folder.
    dir = QDir(dir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString PathUtil::realPath(const QString& path)
{
    // Only a dangling link is followed by hand, hop by hop, so it resolves to where its file would
    // be; an existing file is left to canonicalFilePath.
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // Links of links, but never round a loop.
    for (int depth = 0; depth < 40 && info.isSymLink() && !info.exists(); ++depth)
        info = QFileInfo(info.symLinkTarget());
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // For a missing file the canonical path is empty, so the folder is resolved and the name
    // appended; if the folder is missing too, the plain absolute path is returned.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}
