#pragma once

#include <QString>
#include <string>

// The evaluator of the small formulas template authors write into cell notes (limits and
// SetMax/SetMin expressions). It works on the text itself, in the legacy byte encoding
// (text functions count bytes): quoted texts are masked, innermost parenthesised groups are
// replaced by their values until a flat sum of products remains.
//
// Knows + - * / and "%" (as /100); ABS ARCTAN COS FRAC INT LN SIN SQR SQRT EXP CEIL C and PI;
// IF(condition,then,else) with > < = and AND/OR (left to right, no precedence) in the
// condition; POWER(base,exponent); on quoted texts LENGTH("..."), STRCOMP("a","b") and the
// position function INST("a","b") (any four-letter name ending in ST). Names ignore case.
class Unitpfunction
{
public:
    // Evaluates text and replaces it by the value written with `decimals` decimals (0 to 8,
    // rounded half away from zero), or in the shortest general form with up to 15
    // significant digits for any other count. On failure returns false and leaves text as
    // it was.
    static bool CalculateStr(QString& text, int decimals);

private:
    // Each routine rewrites its text in place (or sets value) and returns false on failure,
    // which every caller passes on. depth bounds the recursion through nested IFs.
    static bool StrToReal(const std::string& text, bool comparisons, int depth, double* value);
    static bool reduceGroups(std::string& text, bool comparisons, int depth);
    static bool reduceIfCalls(std::string& text, int depth);
    static bool StrToReal1(const std::string& text, double* value);
    static bool Func(std::string& factor);
    static bool callFunction(char opening, std::string& arguments, int depth);
    static bool IfFunc(std::string& arguments, int depth);
    static bool PowerFunc(std::string& arguments, int depth);
    static bool StrcompFunc(std::string& arguments);
    static bool PosFunc(std::string& arguments);
    static bool LengthFunc(std::string& arguments);
    static bool StrToTF(std::string& text, int depth);
    static bool StrToTF1(const std::string& part, int depth, bool* result);
};

// The limits of a design requirement as note lines: "max=[a]" and "min=[b]", each with CR LF,
// from "a，b", "a,b", "±a" (b = -a) or a lone number "a"; a part that is no number gives no
// line.
QString GetMaxMin(const QString& text);
