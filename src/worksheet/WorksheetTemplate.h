#pragma once

#include <QString>

// The library template a worksheet was made from.
class WorksheetTemplate
{
public:
    // The template file of the library record originPt; empty when the library, the record
    // or a plain file name is missing.
    static QString FilePath(double originPt);
};
