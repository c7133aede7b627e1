/*
 * Names and writes worksheet files in a work folder. Base names are checked to be plain, so built
 * paths stay inside the folder. New names are drawn as eight random letters until their
 * case-folded ".cll" name is absent from the folder's entries. CopyNew and WriteNew refuse an
 * existing target and set errno on their own refusals.
 */
#include "navigator/WorksheetFiles.h"

#include "core/Utility.h"
#include "platform/paths/CheckedCopy.h"
#include "platform/paths/PathUtil.h"
#include "platform/paths/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

bool WorksheetFiles::IsPlainBaseName(const QString& name)
{
    return PathUtil::isPlainName(name);
}

QString WorksheetFiles::FindCll(const QString& folder, const QString& base)
{
    // A base with a separator or ".." yields empty rather than a path outside the folder.
    if (!IsPlainBaseName(base))
        return {};
    return PathUtil::findCaseInsensitive(folder, base + QStringLiteral(".cll"));
}

QString WorksheetFiles::NewBaseName(const QString& folder)
{
    // Lists the folder on every call; for many new names, call FoldedNames once and use the set
    // form.
    QSet<QString> taken = FoldedNames(folder);
    return NewBaseName(taken);
}

QSet<QString> WorksheetFiles::FoldedNames(const QString& folder)
{
    QSet<QString> names;
    const QStringList entries =
        QDir(PathUtil::toNative(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        names.insert(entry.toCaseFolded());
    return names;
}

QString WorksheetFiles::NewBaseName(QSet<QString>& taken)
{
    // Draws random names until one is free; the name joins taken, so a later call with the same
    // set gets a different one.
    for (;;) {
        const QString name = RandomLetters(8);
        // Compared case-folded, so "AbcDefGh.cll" clashes with "abcdefgh.cll".
        const QString file = (name + QStringLiteral(".cll")).toCaseFolded();
        if (!taken.contains(file)) {
            taken.insert(file);
            return name;
        }
    }
}

bool WorksheetFiles::CopyNew(const QString& source, const QString& target)
{
    if (source.isEmpty() || QFileInfo::exists(target)) {
        // An empty source gives ENOENT and an existing target gives EEXIST; later failures leave
        // errno to CheckedCopy.
        errno = source.isEmpty() ? ENOENT : EEXIST;
        return false;
    }
    if (!CheckedCopy(source, target).Run())
        return false;
    // The copy ends up readable and writable by its owner only, so a read-only source still yields
    // an editable worksheet.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool WorksheetFiles::WriteNew(const QString& target, const QByteArray& bytes)
{
    if (QFileInfo::exists(target)) {
        errno = EEXIST;
        return false;
    }
    return WholeFileWriter(target).Save(bytes);
}
