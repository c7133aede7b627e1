#include "core/FontColorDialog.h"
#include "support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QPushButton>

namespace {

TEST(FontColorDialog, ColourIsChosenBesideTheFont)
{
    FontColorDialog dialog(FontChoice{QApplication::font(), QColor(Qt::red)});
    EXPECT_EQ(dialog.choice().color, QColor(Qt::red));

    ScriptedPrompt prompt;
    prompt.answerColor(std::nullopt);
    prompt.answerColor(QColor(Qt::blue));
    QTest::mouseClick(dialog.btnColor, Qt::LeftButton); // cancelled: colour kept
    EXPECT_EQ(dialog.choice().color, QColor(Qt::red));
    QTest::mouseClick(dialog.btnColor, Qt::LeftButton);
    EXPECT_EQ(dialog.choice().color, QColor(Qt::blue));
}

TEST(FontColorDialog, UntouchedChoiceKeepsWhatThePickerCannotShow)
{
    // A family that is not installed, a fractional size, bold on a font without a bold face.
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    font.setBold(true);
    font.setUnderline(true);
    FontColorDialog dialog(FontChoice{font, QColor(Qt::blue)});
    const FontChoice kept = dialog.choice();
    EXPECT_EQ(kept.font.family(), QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(kept.font.pointSizeF(), 10.5);
    EXPECT_TRUE(kept.font.bold());
    EXPECT_TRUE(kept.font.underline());
    EXPECT_TRUE(dialog.chkBold->isChecked());

    QTest::mouseClick(dialog.chkBold, Qt::LeftButton);
    EXPECT_FALSE(dialog.choice().font.bold());
}

} // namespace
