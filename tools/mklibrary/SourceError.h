#pragma once

#include <QString>

#include <stdexcept>

// A fault in a library source file: which file, which line and what is wrong.
class SourceError : public std::runtime_error
{
public:
    SourceError(const QString& file, int line, const QString& text);
    explicit SourceError(const QString& text);

    QString text() const { return QString::fromUtf8(what()); }
};
