#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class ProjectFile;

// Where the sketch drawn into a worksheet cell is kept: the project's table folder, which
// saving and opening carry, under "<pt>!<sheet>!<cell label>" (12!0!B3). A worksheet's
// drawings travel with it wherever it is copied, named for its new key.
class CellDrawingFile
{
public:
    static QString Name(double pt, int sheet, const QString& cellLabel);
    // The table folder with a trailing "/": work folder + table name without extension.
    static QString Folder(const ProjectFile& project);
    static QString Folder(const QString& workDir, const QString& tableName);
    static QString Path(const ProjectFile& project, double pt, int sheet, const QString& cellLabel);

    // Whether name has the form of a drawing file's name; names from outside files are
    // checked with it before they become paths.
    static bool IsName(const QString& name);
    // name with its worksheet key replaced by pt; empty when name is no drawing file's name.
    static QString Renamed(const QString& name, double pt);
    // The names of the drawing files of the worksheet keyed pt in folder.
    static QStringList Names(const QString& folder, double pt);
    // Removes the drawing files of the worksheet keyed pt in folder.
    static void RemoveAll(const QString& folder, double pt);
    // Gives the worksheet keyed to in toFolder copies of the drawings of from in fromFolder,
    // in place of its own. The paths written are added to written; false when a copy failed.
    static bool CopyAll(const QString& fromFolder, double from, const QString& toFolder, double to,
                        QStringList& written);
    // The drawing files of the worksheet keyed pt in folder, name and bytes.
    static QList<std::pair<QString, QByteArray>> ReadAll(const QString& folder, double pt);
    // Gives the worksheet keyed pt in folder the drawings (names of any key) in place of its
    // own. The paths written are added to written; false when one could not be written.
    static bool WriteAll(const QString& folder, double pt,
                         const QList<std::pair<QString, QByteArray>>& drawings,
                         QStringList& written);
};
