#include "worksheet/DatePopup.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DatePopup, OpensBelowAboveOrBesideTheCellInsideTheScreen)
{
    const QRect screen(0, 0, 1000, 700);
    const QSize size(200, 150);
    struct Case
    {
        QRect cell;
        QPoint corner;
    };
    const Case cases[] = {
        {{100, 100, 80, 20}, {100, 120}}, // room below
        {{100, 600, 80, 20}, {100, 450}}, // at the bottom: above
        {{900, 100, 80, 20}, {800, 120}}, // at the right edge: pulled in
        {{-30, 100, 80, 20}, {0, 120}},   // partly off the left edge
        {{100, 0, 80, 700}, {180, 0}},    // as high as the screen: to its right
        {{850, 0, 100, 700}, {650, 0}},   // and to its left where the right has no room
    };
    for (const Case& c : cases) {
        const QPoint corner = DatePopup::placeFor(c.cell, size, screen);
        EXPECT_EQ(corner, c.corner) << c.cell.x() << ',' << c.cell.y();
        EXPECT_TRUE(screen.contains(QRect(corner, size)));
    }
}

TEST(DatePopup, ReadsTheDateACellHolds)
{
    const std::pair<QString, QDate> cases[] = {
        {QStringLiteral("2026年12月13日"), QDate(2026, 12, 13)},
        {QStringLiteral("2008年 3月 5日"), QDate(2008, 3, 5)},
        {QStringLiteral("2026-1-9"), QDate(2026, 1, 9)},
        {QStringLiteral("2026年2月30日"), QDate()},
        {QStringLiteral("合格"), QDate()},
        {QString(), QDate()},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(DatePopup::dateOfText(text), date) << text.toStdString();
}

} // namespace
