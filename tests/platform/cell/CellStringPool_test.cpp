#include "platform/cell/CellStringPool.h"

#include <QByteArray>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The little-endian bytes of s, one byte into the buffer so the units sit unaligned.
QByteArray unaligned(const QString& s)
{
    QByteArray b(1, 'x');
    for (QChar c : s) {
        char le[2];
        qToLittleEndian<quint16>(c.unicode(), le);
        b.append(le, 2);
    }
    return b;
}

QString take(CellStringPool& pool, const QString& s)
{
    const QByteArray b = unaligned(s);
    return pool.take(b.constData() + 1, int(s.size()));
}

} // namespace

TEST(CellStringPool, EqualStringsShareOneCopyAndDifferentOnesDoNot)
{
    CellStringPool pool;
    // Lengths around the hash's word size and the pooling limit; pairs that differ in one
    // unit only, at the start or the end.
    const QString cases[] = {
        QStringLiteral("合"),
        QStringLiteral("合格"),
        QStringLiteral("合格品"),
        QStringLiteral("不合格品"),
        QStringLiteral("检验批12"),
        QStringLiteral("检验批13"),
        QStringLiteral("Type=工程名称\r\nmax=3\r\n"),
        QStringLiteral("Type=工程名称\r\nmax=4\r\n"),
        QString(CellStringPool::kMaxPooledLength, u'a'),
        QString(CellStringPool::kMaxPooledLength - 1, u'a') + u'b',
        QString(CellStringPool::kMaxPooledLength + 1, u'a'),
    };
    std::vector<QString> first;
    for (const QString& s : cases)
        first.push_back(take(pool, s));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString again = take(pool, cases[i]);
        EXPECT_EQ(first[i], cases[i]);
        EXPECT_EQ(again, cases[i]);
        const bool pooled = cases[i].size() <= CellStringPool::kMaxPooledLength;
        EXPECT_EQ(again.constData() == first[i].constData(), pooled) << i;
    }
    EXPECT_TRUE(take(pool, QString()).isNull());
}

TEST(CellStringPool, ChangingATakenStringLeavesTheOthers)
{
    CellStringPool pool;
    QString a = take(pool, QStringLiteral("合格"));
    const QString b = take(pool, QStringLiteral("合格"));
    a[0] = u'不';
    a.append(u'!');
    EXPECT_EQ(a, QStringLiteral("不格!"));
    EXPECT_EQ(b, QStringLiteral("合格"));
    EXPECT_EQ(take(pool, QStringLiteral("合格")), QStringLiteral("合格"));
}

TEST(CellStringPool, AFullPoolStillGivesEveryStringRight)
{
    // Far more distinct strings than the pool keeps, each taken twice.
    CellStringPool pool;
    int wrong = 0;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40000; ++i) {
            const QString s = QStringLiteral("检%1").arg(i);
            if (take(pool, s) != s)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}
