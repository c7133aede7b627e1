#pragma once

#include "platform/cellview/CellOwnStep.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class ProjectFile;

// A cell's drawing file as the drawing editor rewrites it. What stood there is parked when
// the editor opens, what the editor wrote when it closes (or, where there is no room for it
// then, at the first undo, before anything changes); undo and redo put back one or the
// other (no file where there was none). Parked in the project's work folder, beside the
// parked files of CellDrawingMoves, for as long as a step can bring them back.
class CellDrawingChange : public CellOwnStep
{
public:
    // Parks the drawing file at path as it is now; LastFailure() tells when it could not,
    // and the editor must then not write it.
    CellDrawingChange(const ProjectFile& project, const QString& path);
    ~CellDrawingChange() override;

    // The editor wrote the file: the step stands applied.
    void Taken();
    void redo() override;
    void undo() override;

private:
    bool Keep(const QString& parked, bool& exists);
    // False, with the failure, when the file in place stays as it was.
    bool Put(const QString& parked, bool exists);
    bool Fail(const QString& file, int error, const QString& reason);

    QString path;
    std::unique_ptr<QTemporaryDir> park;
    bool hadFile = false;
    bool hasFile = false;
    // What the editor wrote is parked.
    bool afterKept = false;
    bool applied = true;
};
