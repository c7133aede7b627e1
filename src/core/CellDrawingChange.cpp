/*
 * Undo step for one drawing file that the editor rewrites. The constructor copies the current file
 * into a temporary park folder as "before", and Taken copies the editor's result as "after". Undo
 * and redo copy one of them back, or remove the file where none existed. Each action clears the
 * failure first, and a failed Put leaves applied unchanged.
 */
#include "CellDrawingChange.h"

#include "ProjectFile.h"
#include "platform/paths/CheckedCopy.h"

#include <QDir>
#include <QFile>
#include <cerrno>

namespace {

const QString beforeName = QStringLiteral("before");
const QString afterName = QStringLiteral("after");

} // namespace

CellDrawingChange::CellDrawingChange(const ProjectFile& project, const QString& path)
    : path(path), park(std::make_unique<QTemporaryDir>(
                      QDir(project.GetWorkDir()).filePath(QStringLiteral("drawing-undo-XXXXXX"))))
{
    // errno is read right after the folder is created, before setText can change it.
    const int error = errno;
    setText(QStringLiteral("绘图文件"));
    if (!park->isValid())
        Fail(QDir(project.GetWorkDir()).filePath(QStringLiteral("drawing-undo")), error,
             park->errorString());
    else
        Keep(beforeName, hadFile);
}

CellDrawingChange::~CellDrawingChange() = default;

bool CellDrawingChange::Fail(const QString& file, int error, const QString& reason)
{
    // An errno of 0 becomes EIO, so a recorded failure always carries a nonzero error.
    failure = {file, error != 0 ? error : EIO, reason};
    return false;
}

bool CellDrawingChange::Keep(const QString& parked, bool& exists)
{
    exists = QFile::exists(path);
    if (!exists)
        return true;
    CheckedCopy copy(path, park->filePath(parked));
    return copy.Run() || Fail(park->filePath(parked), copy.Error(), copy.Reason());
}

void CellDrawingChange::Taken()
{
    applied = true;
    afterKept = Keep(afterName, hasFile);
    // Kept at the undo that needs it, when there is room then.
    failure = {};
}

bool CellDrawingChange::Put(const QString& parked, bool exists)
{
    if (exists) {
        // The drawing in place stays until the kept one is whole beside it.
        CheckedCopy copy(park->filePath(parked), path);
        return copy.Run() || Fail(path, copy.Error(), copy.Reason());
    }
    QFile file(path);
    // With nothing parked, success means the path is already absent or its removal works.
    return !file.exists() || file.remove() || Fail(path, errno, file.errorString());
}

void CellDrawingChange::redo()
{
    failure = {};
    if (!applied && Put(afterName, hasFile))
        applied = true;
}

void CellDrawingChange::undo()
{
    failure = {};
    if (!applied)
        return;
    // What the editor wrote must be kept before the earlier drawing takes its place.
    if (!afterKept && !(afterKept = Keep(afterName, hasFile)))
        return;
    if (Put(beforeName, hadFile))
        applied = false;
}
