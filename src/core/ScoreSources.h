#pragma once

#include "core/EvaluationScores.h"

#include <QList>
#include <memory>
#include <vector>

class CellDocument;
class ProjectFile;
class Table;

// Finds the source worksheets of a project's evaluation, each the first worksheet (in key
// order) under its parent node that is not in the recycle bin, and reads sheet 0 of each:
// from its open window as shown there, else from its file with the project's worksheet
// password. Uses a cursor of its own, so the project table keeps its filter and position.
class ScoreSources
{
public:
    explicit ScoreSources(const ProjectFile& project);
    ~ScoreSources();
    ScoreSources(const ScoreSources&) = delete;
    ScoreSources& operator=(const ScoreSources&) = delete;

    // Throws TableError when the project table cannot be read. The documents live as long
    // as this object (open windows' as long as their window).
    EvaluationScores::Sources Load();

private:
    const CellDocument* Fetch(const QList<double>& parents, double* parentPt = nullptr);
    const CellDocument* OpenWorksheet(const QString& fileName);

    const ProjectFile& project;
    std::unique_ptr<Table> cursor;
    std::vector<std::unique_ptr<CellDocument>> opened;
};
