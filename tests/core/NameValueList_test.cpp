/*
 * Tests a list of text lines in which a line holding '=' is a name=value entry. fromText splits at
 * \n, \r\n or a lone \r. toText ends every line with CRLF. A lookup ignores case, takes the first
 * matching line and splits it only at its first '='. setValue replaces the first match, appends
 * when the name is absent, and removes the first match when the value is empty. Any write with a
 * line break in the name or value, an '=' in the name or an empty name is refused and leaves the
 * list as it was.
 */
#include "core/NameValueList.h"

#include <gtest/gtest.h>

TEST(NameValueList, SplitsAtAnyLineBreakAndWritesCrLf)
{
    const NameValueList list = NameValueList::fromText(QStringLiteral("a=1\nb=2\r\nc=3\rd"));
    EXPECT_EQ(list.lines(), (QStringList{"a=1", "b=2", "c=3", "d"}));
    EXPECT_EQ(list.toText(), QStringLiteral("a=1\r\nb=2\r\nc=3\r\nd\r\n"));
    // The \r\n pair counts as one break, so the empty line between the two entries survives as a
    // third line rather than vanishing or doubling.
    EXPECT_EQ(NameValueList::fromText(QStringLiteral("a=1\r\n\r\nb=2")).count(), 3);
    // An empty list writes an empty string, not a lone CRLF.
    EXPECT_EQ(NameValueList().toText(), QString());
    EXPECT_TRUE(NameValueList::fromText(QString()).isEmpty());
}

TEST(NameValueList, LookupRules)
{
    const NameValueList list = NameValueList::fromText(
        QStringLiteral("plain line\nKey=first\nkey=second\nexpr=a=b\nempty=\n=nameless"));
    // "KEY" matches "Key=first" before "key=second": case is ignored and the first matching line
    // wins.
    EXPECT_EQ(list.value(QStringLiteral("KEY")), QStringLiteral("first"));
    // Only the first '=' separates name from value, so the rest of the line, '=' included, is the
    // value.
    EXPECT_EQ(list.value(QStringLiteral("expr")), QStringLiteral("a=b"));
    EXPECT_EQ(list.value(QStringLiteral("empty")), QString());
    // An entry with nothing after '=' exists even though its value reads the same as a missing
    // one.
    EXPECT_TRUE(list.contains(QStringLiteral("empty")));
    // A line with no '=' holds no entry, so its whole text is not a name.
    EXPECT_FALSE(list.contains(QStringLiteral("plain line")));
    EXPECT_EQ(list.value(QStringLiteral("missing")), QString());
    EXPECT_EQ(list.indexOf(QString()), 5);
}

TEST(NameValueList, SetValueReplacesAppendsAndRemoves)
{
    NameValueList list = NameValueList::fromText(QStringLiteral("x=1\nKey=old\nkey=other"));
    // Only the first case-insensitive match is rewritten, and it takes the name as passed
    // ("KEY=new"); "key=other" is untouched.
    EXPECT_TRUE(list.setValue(QStringLiteral("KEY"), QStringLiteral("new")));
    EXPECT_EQ(list.lines(), (QStringList{"x=1", "KEY=new", "key=other"}));
    EXPECT_TRUE(list.setValue(QStringLiteral("y"), QStringLiteral("2")));
    EXPECT_EQ(list.lines().last(), QStringLiteral("y=2"));
    // An empty value removes "KEY=new", the first match for "key", while "key=other" stays.
    EXPECT_TRUE(list.setValue(QStringLiteral("key"), QString()));
    EXPECT_EQ(list.lines(), (QStringList{"x=1", "key=other", "y=2"}));
    // Clearing an absent name still succeeds and changes nothing, so the count stays 3.
    EXPECT_TRUE(list.setValue(QStringLiteral("absent"), QString()));
    EXPECT_EQ(list.count(), 3);
    // Removal ignores case; the second call finds nothing left and returns false.
    EXPECT_TRUE(list.remove(QStringLiteral("X")));
    EXPECT_FALSE(list.remove(QStringLiteral("X")));
}

TEST(NameValueList, RefusesLineBreaksAndBadNames)
{
    NameValueList list = NameValueList::fromText(QStringLiteral("a=1"));
    // A value carrying CRLF would smuggle in a second line, so it is refused.
    EXPECT_FALSE(list.setValue(QStringLiteral("a"), QStringLiteral("1\r\nLocked=true")));
    EXPECT_FALSE(list.setValue(QStringLiteral("a\nb"), QStringLiteral("1")));
    EXPECT_FALSE(list.setValue(QStringLiteral("a=b"), QStringLiteral("1")));
    EXPECT_FALSE(list.append(QString(), QStringLiteral("1")));
    EXPECT_FALSE(list.append(QStringLiteral("b"), QStringLiteral("\n")));
    // None of the refused writes above touched the list.
    EXPECT_EQ(list.lines(), QStringList{"a=1"});
}
