#pragma once

#include <QList>

class DocumentHost;
class ProjectFile;

// 即时作图: opens the drawing editor on the current cell's drawing file and puts the
// picture it saved into the cell.
class CellDrawingCommand
{
public:
    // markImages: the pictures of the evaluation marks, which are never overwritten.
    // True when the cell took a new picture.
    static bool Execute(DocumentHost& host, const ProjectFile& project, double pt,
                        const QList<int>& markImages);

private:
    // The picture the cell shows may be replaced in place: no mark and no other cell uses it.
    static bool OwnsPicture(const DocumentHost& host, int col, int row, int sheet, int index,
                            const QList<int>& markImages);
};
