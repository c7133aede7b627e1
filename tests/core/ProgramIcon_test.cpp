#include "core/ProgramIcon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

// The icon is drawn at every size asked for, listed or not, and keeps its blue ground.
TEST(ProgramIcon, DrawsEverySizeAskedFor)
{
    const QIcon icon = ProgramIcon::icon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    for (const int side : {16, 20, 48, 256}) {
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_EQ(image.size(), QSize(side, side));
        // Left edge, halfway down: the rounded square's colour.
        EXPECT_EQ(image.pixelColor(1, side / 2).rgb(), QColor(0x1f, 0x5f, 0xa8).rgb()) << side;
    }
    EXPECT_FALSE(icon.pixmap(32, 32, QIcon::Disabled).isNull());
}
