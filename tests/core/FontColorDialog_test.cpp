#include "core/FontColorDialog.h"
#include "support/ScriptedPrompt.h"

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

} // namespace
