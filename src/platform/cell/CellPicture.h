#pragma once

#include <QByteArray>
#include <QString>

// A picture of the document's list: the file's bytes as they were added. The painter
// detects the format from the content; the suffix of the source file is kept as a hint.
struct CellPicture
{
    QByteArray data;
    QString suffix;

    bool operator==(const CellPicture&) const = default;
};
