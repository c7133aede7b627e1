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
    // A step of the user (step: "撤消", "克隆表页") that was not taken because those files
    // could not be written: the worksheet and the files are as they were, or, when the
    // failure is partial, some files could not be put back.
    static void TellRefused(const CellOwnStep::Failure& failure, const QString& step);
};
