#pragma once

#include "platform/cell/CellFileError.h"

#include <QByteArray>
#include <QString>

class CellBook;
class WholeFileBatch;

// The .cll format: a fixed header (magic "TOLVCLL", format version, flags, sizes), then
// the zlib-compressed binary body, encrypted with AES-256-GCM when a password is set.
class CellFile
{
public:
    static constexpr int kFormatVersion = 1;
    // Bodies larger than this are refused before anything is allocated for them.
    static constexpr qint64 kMaxBodySize = qint64(512) * 1024 * 1024;

    // Reads data into book (replaced only on success). protectedOut tells whether the
    // file had a password.
    static CellFileError read(const QByteArray& data, const QString& password, CellBook& book,
                              bool* protectedOut = nullptr);
    // The file bytes for book; "" writes an unprotected file.
    static QByteArray write(const CellBook& book, const QString& password);

    // Reads a file from disk.
    static CellFileError readFile(const QString& path, const QString& password, CellBook& book,
                                  bool* protectedOut = nullptr);
    // Writes path whole or not at all (on failure it stays as it was); systemError, when
    // given, receives the system's error number of a failed write (0 otherwise). With batch,
    // the folder is synced by it.
    static CellFileError writeFile(const QString& path, const CellBook& book,
                                   const QString& password, int* systemError = nullptr,
                                   WholeFileBatch* batch = nullptr);
};
