#include "CellDrawingFile.h"

#include "ProjectFile.h"
#include "platform/paths/CheckedCopy.h"
#include "platform/paths/FileReplace.h"
#include "platform/paths/WholeFileBatch.h"
#include "platform/paths/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstdio>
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

// The drawings in place that the files written take the names of are kept aside under
// names of their own until all stand: a failure then puts every one back.
class Aside
{
public:
    explicit Aside(const QString& folder) : folder(folder) {}
    // Moves the drawing at path aside, if there is one; false when it cannot be moved.
    bool Keep(const QString& path)
    {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            taken.push_back({path, QString()});
            return true;
        }
        const QString name = FileReplace::TempName(folder);
        if (name.isEmpty() || std::rename(QFile::encodeName(path).constData(),
                                          QFile::encodeName(name).constData()) != 0)
            return false;
        taken.push_back({path, name});
        return true;
    }
    // The drawings kept aside take their names again, newest first; the new files that took
    // a name where none stood go.
    void PutBack()
    {
        for (auto it = taken.crbegin(); it != taken.crend(); ++it) {
            if (it->second.isEmpty())
                QFile::remove(it->first);
            else
                std::rename(QFile::encodeName(it->second).constData(),
                            QFile::encodeName(it->first).constData());
        }
        taken.clear();
        FileReplace::SyncFolder(folder);
    }
    // All stand: what was kept aside goes.
    void Drop()
    {
        for (const auto& [path, name] : taken) {
            if (!name.isEmpty())
                QFile::remove(name);
        }
        taken.clear();
    }

private:
    QString folder;
    // Each name taken, and where the drawing that had it went (empty: there was none).
    std::vector<std::pair<QString, QString>> taken;
};

// The files written whole take their names (for the owner alone when ownerOnly) and their
// folder is synced once; then the drawings they replace (replaced, names in folder) that none
// of them took the place of go. All or nothing: on any failure the drawings in place stay
// as they were and none of the files takes its name.
template <typename Writer>
bool commitAll(std::vector<Pending<Writer>>& files, WholeFileBatch& batch, const QString& folder,
               const QStringList& replaced, QStringList& written, bool ownerOnly)
{
    Aside aside(folder);
    QSet<QString> taken;
    for (auto& [path, writer] : files) {
        if (!aside.Keep(path) || !writer->Commit())
            return failKeepingErrno([&] { aside.PutBack(); });
        if (ownerOnly)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        taken.insert(QFileInfo(path).fileName());
    }
    if (!batch.Sync())
        return failKeepingErrno([&] { aside.PutBack(); });
    aside.Drop();
    for (const auto& file : files)
        written << file.first;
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
