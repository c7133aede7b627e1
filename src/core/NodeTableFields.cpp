/*
 * Builds the list fresh on each call, in table order: the keys Pt, Fpt and OriginPt as floats,
 * Title, FileName and DirCode as text with 120, 40 and 20 given, Type and TempID as integers, and
 * Jj and Deleted as booleans.
 */
#include "NodeTableFields.h"

QList<FieldDef> NodeTableFields()
{
    return {{QStringLiteral("Pt"), FieldType::Float},
            {QStringLiteral("Fpt"), FieldType::Float},
            {QStringLiteral("OriginPt"), FieldType::Float},
            {QStringLiteral("Title"), FieldType::Text, 120},
            {QStringLiteral("FileName"), FieldType::Text, 40},
            {QStringLiteral("Type"), FieldType::Integer},
            {QStringLiteral("Jj"), FieldType::Boolean},
            {QStringLiteral("Deleted"), FieldType::Boolean},
            {QStringLiteral("TempID"), FieldType::Integer},
            {QStringLiteral("DirCode"), FieldType::Text, 20}};
}
