#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class CellDocument;
class ProjectFile;

// Finds the source worksheets of a project's evaluation, each the first worksheet (in key
// order) under its parent node that is not in the recycle bin, and gives sheet 0 of each:
// from its open window as shown there, else from its file with the project's worksheet
// password. Uses a cursor of its own, so the project table keeps its filter and position.
class ScoreSources
{
public:
    // Reads the records under the source nodes; throws TableError when the project table
    // cannot be read.
    explicit ScoreSources(const ProjectFile& project);
    ~ScoreSources();
    ScoreSources(const ScoreSources&) = delete;
    ScoreSources& operator=(const ScoreSources&) = delete;

    // The worksheet of the first record under one of parents, null when there is none. A
    // document read from a file lives until the next call.
    const CellDocument* Fetch(const QList<double>& parents, double* parentPt);

private:
    struct Record
    {
        double pt = 0;
        double parent = 0;
        QString fileName;
    };

    const CellDocument* OpenWorksheet(const QString& fileName);

    const ProjectFile& project;
    // The undeleted records under the source nodes, in key order.
    QList<Record> records;
    QString folder;
    // Read when the first file is opened: it comes from the settings file.
    std::optional<QString> password;
    std::unique_ptr<CellDocument> opened;
};
