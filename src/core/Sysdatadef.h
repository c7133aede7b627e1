#pragma once

#include <QString>
#include <QtGlobal>

// Folder and table names shared by the whole program. The library tables lie in
// GetAppDir() + templateLibDir (or dataLibDir); the table name is given on its own.
inline const QString templateLibDir = QStringLiteral("lib");
// "tolvane.DB"; switched once at start by ApplyRegionTableNames.
extern QString templateTableName;
inline const QString sysDocTableName = QStringLiteral("sysdoc.db");
inline const QString dataLibDir = QStringLiteral("lib");
// "fznb.DB", the empty table that every new project copies; switched with templateTableName.
extern QString projectTableTemplateName;
// Under the program folder: working copies and the default project folder; under the
// temporary folder: the work folders of open projects.
inline const QString projectDirName = QStringLiteral("project");
inline constexpr qint16 maxRecentProjects = 3;
inline constexpr qint16 maxRecentDocuments = 6;
// While true, worksheets in the recycle bin stay visible in the project trees.
extern bool showDeletedDocs;

// The region "宜兴" has its own template library and empty project table; any other value
// keeps the standard ones. Called once at start with [SysProperty] "地区".
void ApplyRegionTableNames(const QString& region);
