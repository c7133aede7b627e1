/*
 * Reads and writes exported worksheet archives through ExchangeArchive; the worksheet entry is
 * matched by "*.cll" when read and named with eight random letters when written.
 */
#include "navigator/WorksheetArchive.h"

#include "core/Utility.h"

bool WorksheetArchive::Read(const QString& path, ExchangeContent& content, QString& reason)
{
    return ExchangeArchive::Read(path, QStringLiteral("*.cll"), content, reason, true, true);
}

bool WorksheetArchive::Write(const QString& path, const ExchangeContent& content, QString& reason)
{
    return ExchangeArchive::Write(path, RandomLetters(8) + QStringLiteral(".cll"), content, reason);
}
