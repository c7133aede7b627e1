/*
 * Tests FontColorDialog, which opens on a FontChoice of font and colour. Its family and style
 * lists, size combo and underline box start from that font, and choice() reads them back into a
 * new FontChoice. The colour button asks for a colour through ScriptedPrompt, and a cancelled
 * answer keeps the old colour. The static sizeOf turns a size text, either a Chinese size name or
 * a number, into points.
 */
#include "core/FontColorDialog.h"
#include "support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

QStringList items(const QListWidget& list)
{
    // Collects the row texts in list order, so comparisons also check ordering.
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

TEST(FontColorDialog, ColourIsChosenBesideTheFont)
{
    FontColorDialog dialog(FontChoice{QApplication::font(), QColor(Qt::red)});
    EXPECT_EQ(dialog.choice().color, QColor(Qt::red));

    ScriptedPrompt prompt;
    // The queued answers are used by the two clicks in turn, the cancellation first, as the
    // assertions after each click show.
    prompt.answerColor(std::nullopt);
    prompt.answerColor(QColor(Qt::blue));
    QTest::mouseClick(dialog.btnColor, Qt::LeftButton); // cancelled: colour kept
    EXPECT_EQ(dialog.choice().color, QColor(Qt::red));
    QTest::mouseClick(dialog.btnColor, Qt::LeftButton);
    EXPECT_EQ(dialog.choice().color, QColor(Qt::blue));
}

// A worksheet's 宋体 10.5 in bold and underline opens as such; untouched, OK keeps it.
TEST(FontColorDialog, OpensOnTheCellsFontAndKeepsItUntouched)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    font.setBold(true);
    font.setUnderline(true);
    FontColorDialog dialog(FontChoice{font, QColor(Qt::blue)});
    // When the font's family is one of these four faces, the list holds exactly them in this
    // order, with the font's face selected.
    EXPECT_EQ(items(*dialog.lstFamily),
              QStringList({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                           QStringLiteral("仿宋")}));
    EXPECT_EQ(dialog.lstFamily->currentItem()->text(), QStringLiteral("宋体"));
    EXPECT_EQ(dialog.lstStyle->currentItem()->text(), QStringLiteral("粗体"));
    EXPECT_EQ(dialog.cbbSize->currentText(), QStringLiteral("10.5"));
    EXPECT_TRUE(dialog.chkUnderline->isChecked());
    // Reading choice() without touching anything must reproduce the opening font, including the
    // fractional 10.5 size.
    const FontChoice kept = dialog.choice();
    EXPECT_EQ(kept.font.family(), QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(kept.font.pointSizeF(), 10.5);
    EXPECT_TRUE(kept.font.bold());
    EXPECT_FALSE(kept.font.italic());
    EXPECT_TRUE(kept.font.underline());

    // 黑体, 倾斜, 小四 (12 points), no underline.
    dialog.lstFamily->setCurrentRow(1);
    dialog.lstStyle->setCurrentRow(1);
    dialog.cbbSize->setCurrentIndex(dialog.cbbSize->findText(QStringLiteral("小四")));
    // The click lands near the box's left edge at mid-height, so it toggles the underline off.
    QTest::mouseClick(dialog.chkUnderline, Qt::LeftButton, {},
                      QPoint(8, dialog.chkUnderline->height() / 2));
    const FontChoice changed = dialog.choice();
    EXPECT_EQ(changed.font.family(), QStringLiteral("黑体"));
    EXPECT_FALSE(changed.font.bold());
    EXPECT_TRUE(changed.font.italic());
    EXPECT_FALSE(changed.font.underline());
    EXPECT_DOUBLE_EQ(changed.font.pointSizeF(), 12);
}

TEST(FontColorDialog, NamesAndSizesOutsideTheListsStay)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(13);
    FontColorDialog dialog(FontChoice{font, QColor(Qt::black)});
    // A family outside the fixed four is placed first, so the list grows to five rows and the
    // choice keeps that family.
    EXPECT_EQ(dialog.lstFamily->item(0)->text(), QStringLiteral("Arial"));
    EXPECT_EQ(dialog.lstFamily->count(), 5);
    EXPECT_EQ(dialog.choice().font.family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(dialog.choice().font.pointSizeF(), 13);
    // A size that is neither a Chinese size nor a number keeps the font's own.
    dialog.cbbSize->setEditText(QStringLiteral("大"));
    EXPECT_DOUBLE_EQ(dialog.choice().font.pointSizeF(), 13);
    struct
    {
        const char* text;
        double points;
    } cases[] = {{"初号", 42}, {"五号", 10.5}, {"八号", 5}, {" 9 ", 9}, {"0", 0}, {"-3", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FontColorDialog::sizeOf(QString::fromUtf8(c.text)), c.points) << c.text;
}

} // namespace
