#pragma once

#include <QString>
#include <array>

class Table;

// The root keys of the 18 disciplines: the top-level records of the template library, in
// key order; -1 for a discipline the library lacks.
class DisciplineRoots
{
public:
    static constexpr int count = 18;

    // Points library, whose folder is libraryDir, at its template table and reads the roots
    // from it, leaving it closed; false (after telling the user) when the library is missing or
    // unreadable. A missing library quits the program unless the user ignores it.
    static bool Read(Table& library, const QString& libraryDir, std::array<int, count>& roots);
};
