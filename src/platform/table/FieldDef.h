#pragma once

#include <QString>

// Kinds of table fields. Integer fields hold 64-bit values; AutoInc is an integer key that
// the table assigns on insert.
enum class FieldType { Float, Integer, Boolean, Text, DateTime, Blob, AutoInc };

// One field of a table: its name, kind, and for text the length it is declared with.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    bool required = false;
};
