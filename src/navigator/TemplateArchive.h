#pragma once

#include "navigator/ExchangeArchive.h"

// An exported template (".kwm"): the entries "cell" (the template's worksheet file) and
// "property", in that order.
class TemplateArchive
{
public:
    static bool Read(const QString& path, ExchangeContent& content, QString& reason);
    static bool Write(const QString& path, const ExchangeContent& content, QString& reason);
};
