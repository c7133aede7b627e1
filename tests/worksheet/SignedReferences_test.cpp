// Rules that read the number in another cell take it as the clerk typed it, under each choice
// of 自动填写数字格式设置 (the installed settings put the sign on a line of its own): a limit
// "[10-$D7]", a SetMax expression "20-{D7}" and the design requirement that 自动填写样板数据
// fills by.
#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "../support/TestEnvironment.h"
#include "WorksheetMainFixture.h"
#include "core/CellNoteProps.h"
#include "core/Settings.h"
#include "platform/cellview/TCell.h"
#include "worksheet/TformAutoFillConfirm.h"
#include "worksheet/TformAutoFillNumSetup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTest>

namespace {

// One setting of the number format dialog: isSigned is for chkAddSign, signNewLine is for
// chkNumNewLine, and three is the text a typed 3 becomes.
struct SignChoice
{
    const char* name;
    bool isSigned;
    bool signNewLine;
    // 3 as a cell shows it.
    const char* three;

    friend void PrintTo(const SignChoice& c, std::ostream* os) { *os << c.name; }
};

class SignedReferences : public WorksheetMainFixture,
                         public ::testing::WithParamInterface<SignChoice>
{
protected:
    SignedReferences() : WorksheetMainFixture(QSize(900, 700)) {}

    // Sets the format through the menu before the worksheet opens, so the window reads the chosen
    // setting when it loads.
    void SetUp() override
    {
        WorksheetMainFixture::SetUp();
        TestEnvironment::installSettings();
        // Settings are installed, then the settings file is removed, so the dialog starts from the
        // installed settings and no file remains from a previous case.
        QFile::remove(Settings::fileName());
        ScriptedPrompt prompt;
        // click() toggles a box, so each box is clicked only when its state differs from the
        // parameter.
        prompt.onDialog([](QDialog& d) {
            auto& dialog = dynamic_cast<TformAutoFillNumSetup&>(d);
            if (dialog.chkAddSign->isChecked() != GetParam().isSigned)
                dialog.chkAddSign->click();
            if (dialog.chkNumNewLine->isChecked() != GetParam().signNewLine)
                dialog.chkNumNewLine->click();
            return ScriptedPrompt::click(dialog, ButtonText::ok);
        });
        main->mnuAutoFillNum->trigger();
        ASSERT_TRUE(open());
        QApplication::setActiveWindow(main.get());
        // Document of the opened window. It stays valid while the window is open.
        doc = window->docCell->document();
    }

    // Clicks the cell, types into whatever holds focus (the cell editor opened by typing), and
    // commits with Return.
    void type(int col, int row, const QString& text)
    {
        click(col, row);
        QTest::keyClicks(QApplication::focusWidget(), text);
        key(Qt::Key_Return);
    }

    CellDocument* doc = nullptr;
};

} // namespace

TEST_P(SignedReferences, ReadAsTyped)
{
    // Typed text is stored per setting. For example, SignOnItsOwnLine keeps "+\r\n3".
    type(3, 6, QStringLiteral("3"));
    ASSERT_EQ(doc->GetCellString(3, 6, 0), QString::fromUtf8(GetParam().three));

    // Against 10 - 3, 8 is too much.
    doc->SetCellNote(4, 6, 0, QStringLiteral("max=[10-$D7]"));
    type(4, 6, QStringLiteral("8"));
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(*doc, 0, 4, 6, QStringLiteral("qualified")),
              QStringLiteral("false"));

    // Typing into (5,6) computes 20 - 3 = 17 and writes it as the max of F9, which is (5,8).
    doc->SetCellNote(5, 6, 0, QStringLiteral("SetMax=F9;20-{D7}"));
    type(5, 6, QStringLiteral("1"));
    EXPECT_EQ(CellNoteProps::GetCellNoteValue(*doc, 0, 5, 8, QStringLiteral("max")),
              QStringLiteral("[17.0000]"));

    // A requirement of 10 typed below the heading: filled values lie between 0 and 10.
    doc->SetCellString(2, 1, 0, QStringLiteral("设计要求"));
    // The requirement 10 is typed in column 2, the column of the heading set just above, and the
    // fill runs over (3..5,7) on that row.
    type(2, 7, QStringLiteral("10"));
    window->docCell->selectRange(3, 7, 5, 7);
    ScriptedPrompt fill;
    fill.onDialog([](QDialog& dialog) { return ScriptedPrompt::click(dialog, ButtonText::ok); });
    window->actAutoFillNum->trigger();
    for (int col = 3; col <= 5; ++col) {
        const QString text = doc->GetCellString(col, 7, 0);
        bool number = false;
        // The sign and the line break are stripped before parsing, so every format reads as a
        // plain number.
        const double value =
            QString(text).remove(QStringLiteral("\r\n")).remove(QLatin1Char('+')).toDouble(&number);
        EXPECT_TRUE(number && value >= 0 && value <= 10) << col << ": " << text.toStdString();
    }
}

// All four combinations of the two check boxes.
INSTANTIATE_TEST_SUITE_P(Choices, SignedReferences,
                         ::testing::Values(SignChoice{"SignOnItsOwnLine", true, true, "+\r\n3"},
                                           SignChoice{"SignInFront", true, false, "+3"},
                                           SignChoice{"MinusOnItsOwnLine", false, true, "3"},
                                           SignChoice{"AsTyped", false, false, "3"}),
                         [](const auto& info) { return std::string(info.param.name); });
