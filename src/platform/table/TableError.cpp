/*
 * Stores the text as QString and as UTF-8, so what() returns stable bytes.
 */
#include "platform/table/TableError.h"

TableError::TableError(const QString& text) : text_(text), utf8_(text.toUtf8()) {}
