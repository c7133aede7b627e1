#pragma once

#include "navigator/ExchangeProperty.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// What an exported worksheet (".kwt") or template (".kwm") holds: a worksheet file and its
// "property" entry. Both files are archives of the project container; they come from
// outside, so every size is checked before it drives memory and everything is read into
// memory, never extracted to disk.
struct ExchangeContent
{
    QByteArray cell;
    ExchangeProperty property;
    // The worksheet's cell drawings, by their file names ("12!0!B3"); a template has none.
    QList<std::pair<QString, QByteArray>> drawings;
};

class ExchangeArchive
{
public:
    static constexpr qint64 maxCellBytes = qint64(256) * 1024 * 1024;
    static constexpr qint64 maxDrawingBytes = qint64(16) * 1024 * 1024;
    static constexpr int maxDrawings = 4096;

    // Reads the first entry matching cellMask and the entry "property", and with drawings
    // every entry named as a cell drawing. False, with the reason, when either is missing,
    // too large, damaged or unusable, or when the file is no archive. keysRequired as for
    // ExchangeProperty::parse.
    static bool Read(const QString& path, const QString& cellMask, ExchangeContent& content,
                     QString& reason, bool drawings, bool keysRequired);
    // Writes the worksheet entry cellName, then "property", then the drawings, to a temporary
    // file beside path that replaces path only when complete. False, with the reason, when it
    // failed; path is then as before.
    static bool Write(const QString& path, const QString& cellName, const ExchangeContent& content,
                      QString& reason);
    // Makes cell a file that opens with password: as it is when it does, re-saved with
    // password when it opens only with the built-in password or none. False, with the reason,
    // when it opens with neither.
    static bool MakeReadable(QByteArray& cell, const QString& password, QString& reason);
};
