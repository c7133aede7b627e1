#pragma once

#include "platform/cellview/CellOwnStep.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class ProjectFile;

// A cell's drawing file as the drawing editor rewrites it. What stood there is parked when
// the editor opens, what the editor wrote when it closes; undo and redo put back one or the
// other (no file where there was none). Parked in the project's work folder, beside the
// parked files of CellDrawingMoves, for as long as a step can bring them back.
class CellDrawingChange : public CellOwnStep
{
public:
    // Parks the drawing file at path as it is now.
    CellDrawingChange(const ProjectFile& project, const QString& path);
    ~CellDrawingChange() override;

    // Parks what the editor wrote; the step then stands applied. False when it could not.
    bool Taken();
    void redo() override;
    void undo() override;

private:
    bool Keep(const QString& parked, bool& exists);
    // False, with the failure, when the file in place stays as it was.
    bool Put(const QString& parked, bool exists, bool kept);

    QString path;
    std::unique_ptr<QTemporaryDir> park;
    bool hadFile = false;
    bool hasFile = false;
    // A side that could not be parked is never put back: the file stays as it is.
    bool beforeKept = false;
    bool afterKept = false;
    bool applied = true;
};
