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
    setText(QStringLiteral("绘图文件"));
    beforeKept = Keep(beforeName, hadFile);
}

CellDrawingChange::~CellDrawingChange() = default;

bool CellDrawingChange::Keep(const QString& parked, bool& exists)
{
    exists = QFile::exists(path);
    return park->isValid() && (!exists || CheckedCopy(path, park->filePath(parked)).Run());
}

bool CellDrawingChange::Taken()
{
    applied = true;
    afterKept = Keep(afterName, hasFile);
    return afterKept;
}

bool CellDrawingChange::Put(const QString& parked, bool exists, bool kept)
{
    if (!kept)
        return true;
    if (exists) {
        // The drawing in place stays until the kept one is whole beside it.
        CheckedCopy copy(park->filePath(parked), path);
        if (copy.Run())
            return true;
        failure = {path, copy.Error(), copy.Reason()};
        return false;
    }
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    failure = {path, errno != 0 ? errno : EIO, file.errorString()};
    return false;
}

void CellDrawingChange::redo()
{
    failure = {};
    if (!applied && Put(afterName, hasFile, afterKept))
        applied = true;
}

void CellDrawingChange::undo()
{
    failure = {};
    if (applied && Put(beforeName, hadFile, beforeKept))
        applied = false;
}
