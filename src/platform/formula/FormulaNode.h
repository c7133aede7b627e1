#pragma once

#include <QString>
#include <vector>

// One node of a parsed formula.
struct FormulaNode
{
    enum class Kind {
        Number,    // number
        Text,      // text
        Reference, // col1, row1
        Range,     // col1, row1 to col2, row2, corners ordered
        Name,      // text: a name that is neither a reference nor a function
        Negate,    // children[0]
        Binary,    // op, children[0] and [1]
        Call,      // text: the function name in upper case, children: the arguments
        Error      // text: an error value written into the formula ("#REF!")
    };
    enum class Op { Add, Subtract, Multiply, Divide, Power, Concat, Eq, Ne, Lt, Le, Gt, Ge };

    Kind kind = Kind::Number;
    Op op = Op::Add;
    double number = 0;
    QString text;
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;
    int height = 1; // of this subtree; the parser bounds it so evaluation cannot overflow the stack
    std::vector<FormulaNode> children;
};
