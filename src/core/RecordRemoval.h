#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

class ProjectFile;
class TableFilter;

// Records of the project table that a command removes for good (worksheets and outside
// documents): their windows close first, asked as a close asks, and once the records are
// gone the worksheets' files and drawings leave the work folder, so that no later save
// writes them into the project file again.
class RecordRemoval
{
public:
    // Reads the records that pass which; throws TableError when the table cannot be read.
    RecordRemoval(ProjectFile& project, const TableFilter& which);

    // The titles of the worksheets among the records, in key order.
    QStringList WorksheetTitles() const;
    // Closes the open windows of the records. Each modified one is asked whether to save
    // first; the answers take effect once all are given, so 取消 (or a save that fails)
    // leaves every window as it was. False when a window stays open: the removal does not
    // go ahead.
    bool CloseWindows();
    // Once the records are deleted: removes the worksheets' files (those no other record
    // names) and drawings from the work folder, and the worksheets from the recent list.
    void RemoveFiles();

private:
    struct Record
    {
        double pt = 0;
        qint16 type = 0;
        QString title;
        QString fileName;
    };

    // The file names the records left in the table name, in small letters.
    QSet<QString> NamedFiles() const;
    void ForgetRecent();

    ProjectFile& project;
    std::vector<Record> records;
};
