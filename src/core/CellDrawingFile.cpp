#include "CellDrawingFile.h"

#include "ProjectFile.h"
#include "platform/paths/CheckedCopy.h"
#include "platform/paths/WholeFileBatch.h"
#include "platform/paths/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString keyText(double pt)
{
    return QString::number(pt, 'g', 15);
}

const QRegularExpression& namePattern()
{
    // key, sheet index, cell label as the spreadsheet gives it.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9][0-9.eE+-]{0,23})!([0-9]{1,4})!([A-Z]{1,3}[1-9][0-9]{0,6})$"));
    return pattern;
}

// A file written beside its path, not yet under its name.
template <typename Writer>
using Pending = std::pair<QString, std::unique_ptr<Writer>>;

// Runs after and answers false, with errno as it was before.
bool failKeepingErrno(const std::function<void()>& after)
{
    const int error = errno;
    after();
    errno = error;
    return false;
}

// The files written whole take their names (for the owner alone when ownerOnly) and their
// folder is synced once; then the drawings they replace (replaced, names in folder) that none
// of them took the place of go. A failure leaves those in place.
template <typename Writer>
bool commitAll(std::vector<Pending<Writer>>& files, WholeFileBatch& batch, const QString& folder,
               const QStringList& replaced, QStringList& written, bool ownerOnly)
{
    QSet<QString> taken;
    for (auto& [path, writer] : files) {
        if (!writer->Commit())
            return false;
        if (ownerOnly)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        written << path;
        taken.insert(QFileInfo(path).fileName());
    }
    if (!batch.Sync())
        return false;
    for (const QString& name : replaced) {
        if (!taken.contains(name))
            QFile::remove(QDir(folder).filePath(name));
    }
    return true;
}

} // namespace

QString CellDrawingFile::Name(double pt, int sheet, const QString& cellLabel)
{
    return keyText(pt) + QLatin1Char('!') + QString::number(sheet) + QLatin1Char('!') + cellLabel;
}

QString CellDrawingFile::Folder(const ProjectFile& project)
{
    return Folder(project.GetWorkDir(), project.GetTableName());
}

QString CellDrawingFile::Folder(const QString& workDir, const QString& tableName)
{
    QString folder = workDir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QFileInfo(tableName).completeBaseName() + QLatin1Char('/');
}

QString CellDrawingFile::Path(const ProjectFile& project, double pt, int sheet,
                              const QString& cellLabel)
{
    return Folder(project) + Name(pt, sheet, cellLabel);
}

bool CellDrawingFile::IsName(const QString& name)
{
    return namePattern().match(name).hasMatch();
}

QString CellDrawingFile::Renamed(const QString& name, double pt)
{
    if (!IsName(name))
        return QString();
    return keyText(pt) + name.mid(name.indexOf(QLatin1Char('!')));
}

QStringList CellDrawingFile::Names(const QString& folder, double pt)
{
    const QString prefix = keyText(pt) + QLatin1Char('!');
    QStringList names;
    const QStringList entries = QDir(folder).entryList(
        {prefix + QLatin1Char('*')}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.startsWith(prefix) && IsName(entry))
            names << entry;
    }
    return names;
}

void CellDrawingFile::RemoveAll(const QString& folder, double pt)
{
    for (const QString& name : Names(folder, pt))
        QFile::remove(QDir(folder).filePath(name));
}

bool CellDrawingFile::CopyAll(const QString& fromFolder, double from, const QString& toFolder,
                              double to, QStringList& written)
{
    const QStringList names = Names(fromFolder, from);
    if (QDir::cleanPath(fromFolder) == QDir::cleanPath(toFolder) && from == to)
        return true;
    const QStringList replaced = Names(toFolder, to);
    if (!names.isEmpty() && !QDir().mkpath(toFolder))
        return false;
    WholeFileBatch batch;
    std::vector<Pending<CheckedCopy>> copies;
    for (const QString& name : names) {
        const QString target = QDir(toFolder).filePath(Renamed(name, to));
        copies.push_back({target, std::make_unique<CheckedCopy>(QDir(fromFolder).filePath(name),
                                                                target, &batch)});
        if (!copies.back().second->Write())
            return failKeepingErrno([&] { copies.clear(); });
    }
    return commitAll(copies, batch, toFolder, replaced, written, true);
}

QList<std::pair<QString, QByteArray>> CellDrawingFile::ReadAll(const QString& folder, double pt)
{
    QList<std::pair<QString, QByteArray>> drawings;
    for (const QString& name : Names(folder, pt)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            drawings.append({name, file.readAll()});
    }
    return drawings;
}

bool CellDrawingFile::WriteAll(const QString& folder, double pt,
                               const QList<std::pair<QString, QByteArray>>& drawings,
                               QStringList& written)
{
    const QStringList replaced = Names(folder, pt);
    if (!drawings.isEmpty() && !QDir().mkpath(folder))
        return false;
    WholeFileBatch batch;
    std::vector<Pending<WholeFileWriter>> writers;
    for (const auto& [name, bytes] : drawings) {
        const QString renamed = Renamed(name, pt);
        if (renamed.isEmpty())
            return false;
        const QString path = QDir(folder).filePath(renamed);
        writers.push_back({path, std::make_unique<WholeFileWriter>(path, &batch)});
        if (!writers.back().second->Write(bytes))
            return failKeepingErrno([&] { writers.clear(); });
    }
    return commitAll(writers, batch, folder, replaced, written, false);
}
