/*
 * Builds SourceError messages, as "file:line: text" when a position is known, e.g. "tree.txt:12:
 * not a node line".
 */
#include "mklibrary/SourceError.h"

SourceError::SourceError(const QString& file, int line, const QString& text)
    : std::runtime_error(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(text).toStdString())
{
}

SourceError::SourceError(const QString& text) : std::runtime_error(text.toStdString()) {}
