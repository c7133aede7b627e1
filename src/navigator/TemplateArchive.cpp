/*
 * Reads and writes .kwm template archives through ExchangeArchive, with the worksheet file stored
 * under the entry name "cell".
 */
#include "navigator/TemplateArchive.h"

bool TemplateArchive::Read(const QString& path, ExchangeContent& content, QString& reason)
{
    return ExchangeArchive::Read(path, QStringLiteral("cell"), content, reason, false, false);
}

bool TemplateArchive::Write(const QString& path, const ExchangeContent& content, QString& reason)
{
    return ExchangeArchive::Write(path, QStringLiteral("cell"), content, reason);
}
