#pragma once

#include <QString>

// The value of a formula or of a referenced cell while the engine calculates.
class FormulaValue
{
public:
    enum class Type { Empty, Number, Text, Boolean, Error };

    FormulaValue() = default;
    static FormulaValue number(double value);
    static FormulaValue text(const QString& value);
    static FormulaValue boolean(bool value);
    // code is the displayed error value, e.g. "#DIV/0!".
    static FormulaValue error(const QString& code);
    // A plain (non-formula) cell text: empty, a number when the whole trimmed text is one,
    // else a text.
    static FormulaValue fromCellText(const QString& cellText);

    Type type() const { return kind; }
    bool isError() const { return kind == Type::Error; }
    double numberValue() const { return num; }
    // The text of a Text value, or the code of an Error.
    const QString& textValue() const { return str; }
    bool booleanValue() const { return num != 0; }

    // Conversions for operators; an Error value or a failed conversion comes back as an Error.
    FormulaValue toNumber() const;
    FormulaValue toBoolean() const;
    // Never fails for a non-error value.
    QString toText() const;

    // The text a cell shows for this value.
    QString display() const;
    // Numbers in general format: up to 15 significant digits, "." as decimal point.
    static QString formatNumber(double value);

    // Orders two non-error values: numbers (empty as 0) before texts (case ignored, empty
    // as "") before booleans. Negative, zero or positive.
    static int compare(const FormulaValue& a, const FormulaValue& b);

private:
    Type kind = Type::Empty;
    double num = 0;
    QString str;
};
