#pragma once

#include "platform/formula/FormulaNode.h"

#include <QStringView>
#include <optional>

// Parses the text of a formula after its leading "=" into a tree.
class FormulaParser
{
public:
    // Empty when the text is not a well-formed formula or nests too deeply.
    static std::optional<FormulaNode> parse(QStringView formula);

private:
    explicit FormulaParser(QStringView formula) : src(formula) {}

    bool comparison(FormulaNode* out);
    bool concatenation(FormulaNode* out);
    bool additive(FormulaNode* out);
    bool multiplicative(FormulaNode* out);
    bool power(FormulaNode* out);
    bool unary(FormulaNode* out);
    bool primary(FormulaNode* out);
    bool numberLiteral(FormulaNode* out);
    bool textLiteral(FormulaNode* out);
    bool word(FormulaNode* out);
    bool arguments(FormulaNode* call);

    void skipSpaces();
    bool accept(QLatin1String token);
    QChar peek() const;

    QStringView src;
    qsizetype pos = 0;
    int depth = 0;
};
