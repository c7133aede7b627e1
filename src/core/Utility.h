#pragma once

#include <QString>

class QWidget;

// The program folder with a trailing "/": $TOLVANE_HOME, else the executable's folder.
QString GetAppDir();
// The program's private temporary folder with a trailing "/": made once per process with
// owner-only access and removed at exit. Empty when it cannot be made.
QString GetTempDir();
// Creates a new empty file with a unique name in GetTempDir() and returns its path; ext is
// the extension without the dot and may be empty. Empty when no file could be made.
QString MakeTempFileName(const QString& ext);
// count capital letters "A" to "Z" from the program's random source.
QString RandomLetters(int count);
// A modal one-line input; true on OK with text replaced by the entry.
bool InputQueryBox(const QString& caption, const QString& prompt, QString& text);
// Trimmed, then without any line feed, carriage return or blank.
QString RemoveLineBreaks(const QString& text);
// Digits with at most one "." and a "-" only in front; the empty text is not numeric.
bool IsNumeric(const QString& text);
// A number as the clerk typed it, without the sign layout a worksheet gives it: a "+" or "-"
// in front, maybe on a line of its own ("+" CR LF "96" is "96", "-" CR LF "12" is "-12").
// Any other text comes back as it is.
QString TypedNumber(const QString& text);
// True when the text is a 32-bit integer (decimal, or hexadecimal after "$").
bool IsInteger(const QString& text);
// Removes the folder and everything below it; symbolic links are removed, never followed.
// Refuses an empty or relative path and the root. True when the folder is gone.
bool DeleteDirTree(const QString& dir);
// The system's text for the calling thread's last error (errno).
QString GetLastErrorText();
// Why a step that needed a thread of its own failed: the system's thread or memory limit.
QString ThreadStartFailedText();
// Enables or disables every control on the bar, at any depth, and the bar's actions.
void EnableToolBar(QWidget* bar, bool enabled);
// Both false here: the check buttons of this toolkit flip themselves, so no caller has to.
bool IsWinXPOrLater();
bool IsWinXPBeforeSP2();
