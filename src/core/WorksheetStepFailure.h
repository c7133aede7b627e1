#pragma once

#include "platform/cellview/CellOwnStep.h"

#include <QString>

// Tells the clerk why the files that follow a worksheet's cells (the cells' drawings) could
// not be written: what did not happen, with the system's reason, or the folder that needs
// room when the disk is full.
class WorksheetStepFailure
{
public:
    // what: the sentence that says what did not happen. Nothing is shown when none failed.
    static void Tell(const CellOwnStep::Failure& failure, const QString& what);
};
