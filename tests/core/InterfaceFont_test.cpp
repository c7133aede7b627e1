#include "MainWindowFixture.h"
#include "core/InterfaceFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMenuBar>

// The interface names one installed Chinese face outright, at the size asked for: a family
// that is not installed first sends the text engine through every font of the system.
TEST_F(MainWindowTest, InterfaceDrawsWithAnInstalledChineseFace)
{
    auto window = makeWindow();
    const std::pair<QFont, int> fonts[] = {
        {InterfaceFont::font(9), 9}, {window->font(), 9}, {window->menuBar()->font(), 10}};
    for (const auto& [font, size] : fonts) {
        ASSERT_EQ(font.families().size(), 1) << font.families().join(',').toStdString();
        const QString face = font.families().first();
        EXPECT_TRUE(QFontDatabase::hasFamily(face)) << face.toStdString();
        EXPECT_TRUE(QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese))
            << face.toStdString();
        EXPECT_EQ(QFontInfo(font).family(), face);
        EXPECT_EQ(font.pointSize(), size);
    }
}
