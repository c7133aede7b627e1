/*
 * Error texts shown in formula cells: the engine uses cycle and syntax directly, and the evaluator
 * returns the others and uses syntax as its fallback.
 */
#pragma once

#include <QString>

// The error values a formula cell can show.
class FormulaErrors
{
public:
    static QString divisionByZero() { return QStringLiteral("#DIV/0!"); }
    static QString value() { return QStringLiteral("#VALUE!"); }
    static QString reference() { return QStringLiteral("#REF!"); }
    static QString name() { return QStringLiteral("#NAME?"); }
    static QString number() { return QStringLiteral("#NUM!"); }
    static QString syntax() { return QStringLiteral("#ERROR!"); }
    static QString cycle() { return QStringLiteral("#CYCLE!"); }
};
