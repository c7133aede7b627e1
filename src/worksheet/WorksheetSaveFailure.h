#pragma once

#include <QString>

// Tells the clerk why a worksheet was not saved: what could not be done, with the system's
// reason. A full disk is asked about instead (重试/取消), naming the folder that needs room.
class WorksheetSaveFailure
{
public:
    // title names the worksheet, file its file, what the step that failed; error is the
    // system's error number (0 when the step has none). True when the clerk asks to try again.
    static bool Tell(const QString& title, const QString& file, const QString& what, int error);
};
