/*
 * Tests for the frequent-phrase list kept in one settings section and for the setup dialog that
 * edits it. writePhrases seeds the section directly, so each test starts from a known list.
 * FrequentPhrases::Write and Read are checked as a pair. The dialog is then driven by a
 * ScriptedPrompt, which answers each confirmation or message box in the order the answers are
 * queued.
 */
#include "worksheet/FrequentPhrases.h"

#include "../support/ButtonTexts.h"
#include "../support/ScriptedPrompt.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "worksheet/TformFrequentWordsSetup.h"

#include <QAction>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using ButtonText::no;
using ButtonText::ok;
using ButtonText::yes;

// Each phrase becomes a key with an empty value. replaceSection swaps in the whole section at
// once, so no phrase from an earlier test stays behind.
void writePhrases(const QStringList& phrases)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const QString& p : phrases)
        entries.emplace_back(p, QString());
    Settings().ini().replaceSection(QString::fromUtf8(SettingKeys::FrequentPhrases), entries);
}

// Blank rows are dropped without being reported. Rows holding '=', starting with '[' or ';', or
// spanning two lines are refused and listed in their input order. Write still returns true, and
// the seeded "旧短语" is gone, so the section is rewritten rather than added to.
TEST(FrequentPhrases, UnstorableRowsAreRefusedAndTheRestWritten)
{
    writePhrases({QStringLiteral("旧短语")});
    QStringList refused;
    EXPECT_TRUE(
        FrequentPhrases::Write({QStringLiteral("符合要求"), QStringLiteral("  "),
                                QStringLiteral("a=b"), QStringLiteral("[节"), QStringLiteral(";注"),
                                QStringLiteral("两\n行"), QStringLiteral("合格")},
                               &refused));
    EXPECT_EQ(FrequentPhrases::Read(),
              QStringList({QStringLiteral("符合要求"), QStringLiteral("合格")}));
    EXPECT_EQ(refused, QStringList({QStringLiteral("a=b"), QStringLiteral("[节"),
                                    QStringLiteral(";注"), QStringLiteral("两\n行")}));
}

// The unchecked show-information action stands for information boxes being turned off. Remove must
// still ask before it deletes a row.
TEST(TformFrequentWordsSetup, RemoveAsksEvenWithInformationBoxesOff)
{
    QAction showInformation;
    showInformation.setCheckable(true);
    showInformation.setChecked(false);
    RegisterShowInformationAction(&showInformation);
    writePhrases({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    {
        TformFrequentWordsSetup dialog;
        ASSERT_EQ(dialog.strgridWords->rowCount(), 3);
        ScriptedPrompt prompt;
        // Row 2 is the last of the three rows.
        dialog.strgridWords->setCurrentCell(2, 0);
        prompt.pressButton(no);
        dialog.btnRemoveClick();
        EXPECT_EQ(dialog.strgridWords->rowCount(), 3);
        prompt.pressButton(yes);
        dialog.btnRemoveClick();
        // The last row went: the selection is on the new last row.
        EXPECT_EQ(dialog.Rows(), QStringList({QStringLiteral("一"), QStringLiteral("二")}));
        EXPECT_EQ(dialog.strgridWords->currentRow(), 1);
    }
    // The action is unregistered before the code below runs, so it no longer refers to this local
    // action.
    RegisterShowInformationAction(nullptr);

    // Through the command: a removed phrase leaves the section; an empty one keeps one row.
    ScriptedPrompt prompt;
    // Removing row 0 leaves two rows, so the added row is at index 2. Its "x=y" is refused, and a
    // message names it after OK. The section ends as 二 and 三.
    prompt.onDialog([](QDialog& dialog) {
        auto& setup = static_cast<TformFrequentWordsSetup&>(dialog);
        setup.strgridWords->setCurrentCell(0, 0);
        static_cast<ScriptedPrompt*>(&Prompt::current())->pressButton(yes);
        setup.btnRemoveClick();
        setup.btnAddClick();
        setup.strgridWords->item(2, 0)->setText(QStringLiteral("x=y"));
        // The refused phrase is named after OK.
        static_cast<ScriptedPrompt*>(&Prompt::current())->pressButton(ok);
        return ScriptedPrompt::click(dialog, ok);
    });
    TformFrequentWordsSetup::mnuFrequentWodsSetupClick(nullptr);
    EXPECT_EQ(FrequentPhrases::Read(), QStringList({QStringLiteral("二"), QStringLiteral("三")}));
    // An empty section still opens with one editable row.
    writePhrases({});
    TformFrequentWordsSetup empty;
    EXPECT_EQ(empty.strgridWords->rowCount(), 1);
}

} // namespace
