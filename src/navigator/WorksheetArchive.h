#pragma once

#include "navigator/ExchangeArchive.h"

// An exported worksheet (".kwt"): one entry "<name>.cll" with the worksheet file, then
// "property", then one entry per cell drawing under its name in the project. A reader takes
// the first entry that matches "*.cll".
class WorksheetArchive
{
public:
    static bool Read(const QString& path, ExchangeContent& content, QString& reason);
    // The worksheet entry gets a fresh name of eight letters.
    static bool Write(const QString& path, const ExchangeContent& content, QString& reason);
};
