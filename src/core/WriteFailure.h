#pragma once

#include <QString>

// Why a file could not be written, as the clerk reads it: the folder that needs room when
// the disk or the quota is full, else what the system said.
class WriteFailure
{
public:
    // path: the file that was written; error and reason: the system's number and text.
    static QString Why(const QString& path, int error, const QString& reason);
};
