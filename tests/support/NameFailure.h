#pragma once

#include <QString>

// Makes the first link or rename of this test program that gives a file the name name (in
// any folder) fail with error while the object lives, as on a full disk, an exceeded quota
// or a failing device; every other call goes through. The program's own functions stand in
// front of the C library's. One object at a time.
class NameFailure
{
public:
    NameFailure(const QString& name, int error);
    ~NameFailure();
    NameFailure(const NameFailure&) = delete;
    NameFailure& operator=(const NameFailure&) = delete;

    // Whether the call was refused.
    bool Refused() const;
};
