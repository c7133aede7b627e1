#pragma once

#include <QString>

// Why a .cll file could not be read or written.
enum class CellFileError {
    None,
    Unreadable,       // the file cannot be opened or read
    NotCellFile,      // no .cll header
    NewerVersion,     // written by a later version of the program
    PasswordRequired, // protected, and no password given
    WrongPassword,    // protected with another password
    Damaged,          // header fine, body damaged or inconsistent
    WriteFailed,      // the file could not be written (nothing was replaced)
};

// A text for the user, in the program's language.
QString cellFileErrorText(CellFileError error);
