#pragma once

#include <QByteArray>
#include <QString>

class ProjectFile;

// The plain text of an enciphered text of the program's cipher and fixed key.
QByteArray DecipherString(const QByteArray& enciphered);
// The password of library templates and protected worksheet files: the setting
// [SysProperty] "CellFilePassword" (enciphered), whose default is the built-in one.
QString GetBuiltInCellPassword();
// The password for the worksheet files of project: the built-in one when its "HasPassword"
// (system property, else user property) is "y", else none. Null project: none.
QString GetCellFilePassword(const ProjectFile* project);
