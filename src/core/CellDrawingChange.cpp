#include "CellDrawingChange.h"

#include "ProjectFile.h"

#include <QDir>
#include <QFile>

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
    return park->isValid() && (!exists || QFile::copy(path, park->filePath(parked)));
}

bool CellDrawingChange::Taken()
{
    applied = true;
    afterKept = Keep(afterName, hasFile);
    return afterKept;
}

void CellDrawingChange::Put(const QString& parked, bool exists, bool kept)
{
    if (!kept)
        return;
    QFile::remove(path);
    if (exists)
        QFile::copy(park->filePath(parked), path);
}

void CellDrawingChange::redo()
{
    if (applied)
        return;
    Put(afterName, hasFile, afterKept);
    applied = true;
}

void CellDrawingChange::undo()
{
    if (!applied)
        return;
    Put(beforeName, hadFile, beforeKept);
    applied = false;
}
