/*
 * Tests that Unitpfunction::CalculateStr evaluates an expression in the given QString in place and
 * rounds it to a number of decimals, and that GetDirCodeFromTitle takes a code from a title. Each
 * table row goes through check, which needs both the success flag and the final text to match. A
 * failed evaluation must leave the caller's text unchanged. The tables cover arithmetic and
 * rounding, negative rounding, named functions, IF with conditions, and deep or malformed input,
 * which must end with a result or a failure.
 */
#include "worksheet/Unitpfunction.h"

#include <gtest/gtest.h>

namespace {

// One table row: the expression, the decimals passed to CalculateStr, and the text expected back.
struct Case
{
    const char* expression;
    int decimals;
    const char* result; // nullptr: the evaluation fails
};

void check(const Case& c)
{
    QString text = QString::fromUtf8(c.expression);
    // CalculateStr writes its result into text, so the text is compared only after the call.
    const bool ok = Unitpfunction::CalculateStr(text, c.decimals);
    if (c.result) {
        EXPECT_TRUE(ok) << c.expression;
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.expression;
    } else {
        EXPECT_FALSE(ok) << c.expression;
        // A failure gives the caller its own text back.
        EXPECT_EQ(text, QString::fromUtf8(c.expression));
    }
}

} // namespace

TEST(Unitpfunction, Arithmetic)
{
    // With decimals 0 to 8 the expected results are padded to that many places, as "12.5" with 8
    // gives "12.50000000". With 9 or -1 they are left unpadded, as "10-4-3" gives "3". Rounding is
    // expected to be decimal, so "2.675" gives "2.68" although its double lies just below.
    // "-0.001" with 2 gives "0.00", with no minus sign. Spaces and CR LF are skipped, but a tab
    // fails. An overflow in a middle step fails even if later factors would bring the value back
    // into range.
    const Case cases[] = {
        {"1+2*3", 4, "7.0000"},
        {"2*(3+4)", 2, "14.00"},
        {"10/4", 1, "2.5"},
        {"2.675", 2, "2.68"},
        {"0.125", 2, "0.13"},
        {"1/3", 9, "0.333333333333333"},
        {"1/3", -1, "0.333333333333333"},
        {"2/3", 0, "1"},
        {"12.5", 8, "12.50000000"},
        {"9.995", 2, "10.00"},
        {"0.004", 2, "0.00"},
        {"0.006", 2, "0.01"},
        {"-0.001", 2, "0.00"},
        {"50%", 4, "0.5000"},
        {"200*5%", 1, "10.0"},
        {"1+50%", 9, "1.5"},
        {"1 + 2", 4, "3.0000"},
        {"1\r\n+\t2", 4, nullptr},
        {"1\r\n+2", 4, "3.0000"},
        {"10-4-3", 9, "3"},
        {"12/4/3", 9, "1"},
        {"2*3/4*2", 9, "3"},
        {"-2*3", 9, "-6"},
        {"(-2)*3", 9, "-6"},
        {"3-(1-3)", 9, "5"},
        {"((((2))))*((3))", 9, "6"},
        {"+5", 9, "5"},
        {".5*2", 9, "1"},
        {"1E+5", 9, "100000"},
        {"1E-5*2", 9, "0.00002"},
        {"1E15*10", 9, "1E16"},
        {"1E-7*2", 9, "2E-7"},
        {"1E20*1E20*2", 9, "2E40"},
        {"0.1+0.2", 9, "0.3"},
        {"(1E200*1E200)*1E-300", 9, nullptr},
        {"1E300*1E300", 4, nullptr},
        {"1E+5*2", 9, nullptr},
        {"5+", 4, nullptr},
        {"2*-3", 4, nullptr},
        {"2--3", 4, nullptr},
        {"1/0", 4, nullptr},
        {"1/(1-1)", 4, nullptr},
        {"", 4, nullptr},
        {"   ", 4, nullptr},
        {"abc", 4, nullptr},
        {"1+2)", 4, nullptr},
        {"(1+2", 4, nullptr},
        {"1,5", 4, nullptr},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Unitpfunction, RoundsHalfAwayFromZeroForNegativeValuesToo)
{
    // Halves round away from zero on both sides of zero, so "-2.5" with 0 gives "-3" and "2.5"
    // gives "3".
    const Case cases[] = {
        {"-0.125", 2, "-0.13"}, {"-2.675", 2, "-2.68"},  {"-2.5", 0, "-3"},    {"2.5", 0, "3"},
        {"-1.25", 1, "-1.3"},   {"0-0.125", 2, "-0.13"}, {"-7", 4, "-7.0000"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Unitpfunction, Functions)
{
    // Function names match in any case. LENGTH counts each of these Chinese characters as two, so
    // "中文" gives 4. INST and POST give a one-based position, or 0 when the text is not found or
    // empty. The match ignores case, so "a" in "ABC" is 1. A missing or extra argument, an
    // unquoted string, or an unknown name fails.
    const Case cases[] = {
        {"2*PI", 5, "6.28319"},
        {"pi", 9, "3.14159265358979"},
        {"abs(-3)", 9, "3"},
        {"ABS(2-5)*2", 9, "6"},
        {"-ABS(-3)", 9, "-3"},
        {"SQRT(16)+SQR(3)", 9, "13"},
        {"SQRT(-1)", 4, nullptr},
        {"LN(0)", 4, nullptr},
        {"LN(-1)", 4, nullptr},
        {"LN(EXP(2))", 9, "2"},
        {"INT(-2.7)", 9, "-2"},
        {"FRAC(-2.75)", 9, "-0.75"},
        {"CEIL(2.1)", 9, "3"},
        {"C(-2.1)", 9, "-2"},
        {"CEIL(1E10)", 4, nullptr},
        {"SIN(0)+COS(0)+ARCTAN(0)", 9, "1"},
        {"ABS()", 4, nullptr},
        {"EXP(1000)", 4, nullptr},
        {"POWER(2,10)", 9, "1024"},
        {"POWER(-2,3)", 9, "-8"},
        {"POWER(-2,0)", 9, "1"},
        {"POWER(2,0.5)", 4, "1.4142"},
        {"POWER(1+1,2*2)", 9, "16"},
        {"POWER(-2,0.5)", 4, nullptr},
        {"POWER(0,2)", 4, "0.0000"},
        {"POWER(0,0)", 4, "1.0000"},
        {"POWER(0,-1)", 4, nullptr},
        {"POWER(2)", 4, nullptr},
        {"POWER(10,400)", 4, nullptr},
        {"ER(2,3)", 4, nullptr},
        {"LENGTH(\"ABC\")", 9, "3"},
        {"LENGTH(\"中文\")", 9, "4"},
        {"LENGTH(\"a (b)%\r\n\")", 9, "8"},
        {"length(\"\")", 9, "0"},
        {"LENGTH(ABC)", 4, nullptr},
        {"INST(\"B\",\"ABC\")", 9, "2"},
        {"POST(\"文\",\"中文\")", 9, "3"},
        {"INST(\"x\",\"ABC\")", 9, "0"},
        {"INST(\"\",\"ABC\")", 9, "0"},
        {"INST(\"a\",\"ABC\")", 9, "1"},
        {"INST(\"B\" \"ABC\")", 4, nullptr},
        {"STRCOMP(\"ABC\",\"ABC\")", 9, "0"},
        {"STRCOMP(\"ABD\",\"ABC\")", 9, "1"},
        {"STRCOMP(\"AB\",\"ABC\")", 9, "-67"},
        {"STRCOMP(\"abc\",\"ABC\")", 9, "0"},
        {"STRCOMP(\"ABC\")", 4, nullptr},
        {"1+MP(\"A\",\"B\")", 4, nullptr},
        {"LENGTH(\"AB\")*2+1", 9, "5"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Unitpfunction, ConditionsAndIf)
{
    // AND and OR take no precedence over each other and are read from left to right.
    // "1<2OR1<2AND1>2" is read as (true OR true) AND false, which gives 0. "<=" is not accepted,
    // and a condition is accepted only as IF's first argument.
    const Case cases[] = {
        {"IF(1>2,3,4)", 9, "4"},
        {"IF(1<2,3,4)", 9, "3"},
        {"IF(2=2,3,4)", 9, "3"},
        {"IF((1<2)AND(2<3),5,6)", 9, "5"},
        {"IF(1<2OR1<2AND1>2,1,0)", 9, "0"},
        {"IF(1>2OR2>1,1,0)", 9, "1"},
        {"if(1 < 2 and 3 > 2, 10, 20)", 9, "10"},
        {"IF(TRUE,1,2)", 9, "1"},
        {"IF((FALSE),1,2)", 9, "2"},
        {"IF(1+1=2,POWER(2,3),0)*2", 9, "16"},
        {"IF(1<2,IF(2<1,7,8),9)", 9, "8"},
        {"IF(IF(1<2,1,0)=1,5,6)", 9, "5"},
        {"IF(LENGTH(\"AB\")=2,1,0)", 9, "1"},
        {"IF(1<=2,1,0)", 4, nullptr},
        {"IF(1,2,3)", 4, nullptr},
        {"IF(1<2,3)", 4, nullptr},
        {"IF(1<2,3,4,5)", 4, nullptr},
        {"IF(1<2,3,4", 4, nullptr},
        {"IF(1<2,(1<2),4)", 4, nullptr},
        {"(1<2)", 4, nullptr},
        {"1<2", 4, nullptr},
        // Only the chosen branch is evaluated.
        {"IF(1<2,5,1/0)", 9, "5"},
        {"IF(1<2,5,(1/0))", 9, "5"},
        {"IF(1>2,SQRT(-1),6)", 9, "6"},
        {"IF(1<2,7,POWER(-2,0.5))", 9, "7"},
        {"IF(1<2,7,LN(0))", 9, "7"},
        {"IF(1>2,5,(1/0))", 4, nullptr},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Unitpfunction, FailureGivesBackTheOriginalText)
{
    QString text = QStringLiteral("LENGTH(\"a b\") + 5% + (1");
    EXPECT_FALSE(Unitpfunction::CalculateStr(text, 4));
    EXPECT_EQ(text, QStringLiteral("LENGTH(\"a b\") + 5% + (1"));
}

TEST(Unitpfunction, HostileTextsEndCleanly)
{
    // 3000 nested parentheses must still evaluate: "(((1)))" at that depth gives "1".
    QString deep =
        QString(3000, QLatin1Char('(')) + QStringLiteral("1") + QString(3000, QLatin1Char(')'));
    EXPECT_TRUE(Unitpfunction::CalculateStr(deep, 0));
    EXPECT_EQ(deep, QStringLiteral("1"));

    QString nested;
    for (int i = 0; i < 200; ++i)
        nested += QStringLiteral("IF(1<2,");
    // Builds "IF(1<2," 200 times, then "1", then ",0)" 200 times, which is 200 nested IFs. The
    // test expects this to fail, while the three-deep case below succeeds.
    nested += QStringLiteral("1") +
              QString(200, QLatin1Char(')')).replace(QLatin1Char(')'), QStringLiteral(",0)"));
    EXPECT_FALSE(Unitpfunction::CalculateStr(nested, 0));

    QString shallow = QStringLiteral("IF(1<2,IF(1<2,IF(1<2,3,0),0),0)");
    EXPECT_TRUE(Unitpfunction::CalculateStr(shallow, 0));
    EXPECT_EQ(shallow, QStringLiteral("3"));

    // Each text is unbalanced, unterminated, only an operator, or holds control characters, and
    // each must fail.
    for (const char* text : {")", "(", "\"", "\"(\"", "IF()", "ST()", "%%", "E", "-", "*", "1E",
                             "ABS(", "\x01\x02", "1\x02"}) {
        QString s = QString::fromLatin1(text);
        EXPECT_FALSE(Unitpfunction::CalculateStr(s, 4)) << text;
    }
}

TEST(Unitpfunction, DirCodeFromTitle)
{
    // Leading zeros in each dotted part are dropped, as "10.05.01" gives "10.5.1". A leading
    // letter stays, as in "A3.2". A title that starts with other text gives an empty code.
    const std::pair<const char*, const char*> cases[] = {
        {"3.01土方开挖", "3.1"}, {"2.00", "2"},        {"10.05.01", "10.5.1"}, {"2004", "204"},
        {"土方3.01", ""},        {"A3.2地基", "A3.2"}, {"3.01 土方", "3.1"},   {"", ""},
    };
    for (const auto& [title, code] : cases)
        EXPECT_EQ(Unitpfunction::GetDirCodeFromTitle(QString::fromUtf8(title)),
                  QString::fromUtf8(code))
            << title;
}
