#include "CellDrawingFile.h"

#include "ProjectFile.h"

#include <QFileInfo>

QString CellDrawingFile::Name(double pt, int sheet, const QString& cellLabel)
{
    return QString::number(pt, 'g', 15) + QLatin1Char('!') + QString::number(sheet) +
           QLatin1Char('!') + cellLabel;
}

QString CellDrawingFile::Folder(const ProjectFile& project)
{
    return project.GetWorkDir() + QFileInfo(project.GetTableName()).completeBaseName() +
           QLatin1Char('/');
}

QString CellDrawingFile::Path(const ProjectFile& project, double pt, int sheet,
                              const QString& cellLabel)
{
    return Folder(project) + Name(pt, sheet, cellLabel);
}
