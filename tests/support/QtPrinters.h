// Included first in every file of a Qt test program (tolvane_tests): one way to print a
// QString in a failure message for all the files a program is built from.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
