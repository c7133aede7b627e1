// A failing archive entry asks the user (Abort, Retry, and Ignore only where nothing is
// lost) instead of ending the step without a word.
#include "app/mainwindow/ArchiveFailureBox.h"
#include "archive/TFlexCompress.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <sstream>

namespace {

class ArchiveFailureBoxTest : public testing::Test
{
protected:
    // Writes a one-entry archive with T/w.cll, then installs the box as the failure handler that
    // the archive calls on a failed entry.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TFlexCompress archive;
        archive.FileName = file().toStdString();
        archive.OpenArchive(TFlexCompress::fmCreate);
        std::istringstream data("worksheet");
        ASSERT_EQ(archive.AddFromStream("T/w.cll", data), TFXCOutcome::Completed);
        archive.CloseArchive();
        ArchiveFailureBox::Install();
    }
    // Resetting the default handler keeps the message box from answering archive failures in later
    // tests.
    void TearDown() override { TFlexCompress::SetDefaultFailureHandler(nullptr); }

    QString file() const { return dir.filePath(QStringLiteral("p.kpj")); }
    QString out() const { return dir.filePath(QStringLiteral("work")); }

    // Extracts into a work folder where a plain file stands in the entry's folder.
    TFXCOutcome extractBlocked()
    {
        QDir().mkpath(out());
        // A plain file named T takes the place where extraction must create the folder T, so
        // writing T/w.cll fails and calls the handler.
        QFile blocker(out() + QStringLiteral("/T"));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TFlexCompress archive;
        archive.FileName = file().toStdString();
        archive.BaseDir = out().toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        return archive.ExtractFiles("*");
    }

    // Collects the box's standard buttons as hex codes and sorts them, so the comparison ignores
    // button order.
    static QStringList buttons(QDialog& dialog)
    {
        QStringList names;
        auto& box = static_cast<QMessageBox&>(dialog);
        for (QAbstractButton* button : box.buttons())
            names << QString::number(box.standardButton(button), 16);
        names.sort();
        return names;
    }

    QTemporaryDir dir;
};

TEST_F(ArchiveFailureBoxTest, RetryAfterTheCauseIsGoneExtractsTheEntry)
{
    ScriptedPrompt prompt;
    QString caption;
    QString text;
    QStringList shown;
    prompt.onDialog([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        text = static_cast<QMessageBox&>(dialog).text();
        shown = buttons(dialog);
        // Deleting the blocker inside the prompt makes the retried extraction succeed, which is
        // why the outcome is Completed.
        QFile::remove(out() + QStringLiteral("/T"));
        return int(QMessageBox::Retry);
    });
    EXPECT_EQ(extractBlocked(), TFXCOutcome::Completed);
    EXPECT_EQ(caption, QStringLiteral("Confirm"));
    EXPECT_TRUE(text.endsWith(QStringLiteral(". File processing error, possibly disk is full")))
        << text.toStdString();
    // An extraction passed over would leave the project without the worksheet: no Ignore.
    QStringList expected{QString::number(QMessageBox::Retry, 16),
                         QString::number(QMessageBox::Abort, 16)};
    expected.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(QFile::exists(out() + QStringLiteral("/T/w.cll")));
}

TEST_F(ArchiveFailureBoxTest, AbortEndsTheStepAndSaysSo)
{
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog&) { return int(QMessageBox::Abort); });
    // Exactly one dialog shows that Abort ends the step at once, without a second attempt or
    // message.
    EXPECT_EQ(extractBlocked(), TFXCOutcome::Aborted);
    EXPECT_EQ(prompt.dialogsShown, 1);
}

TEST_F(ArchiveFailureBoxTest, OnlyAFailedDeletionMayBeIgnored)
{
    // Only a delete failure is marked ignorable here; an add failure gets CanIgnore false.
    for (const bool canIgnore : {false, true}) {
        TFXCFailure failure;
        failure.Operation = canIgnore ? poDelete : poAdd;
        failure.CanIgnore = canIgnore;
        failure.Prompt = "x";
        ScriptedPrompt prompt;
        bool offered = false;
        prompt.onDialog([&](QDialog& dialog) {
            offered = static_cast<QMessageBox&>(dialog).button(QMessageBox::Ignore) != nullptr;
            return int(QMessageBox::Ignore);
        });
        // When Ignore is not offered, the scripted Ignore answer still makes Ask return fxaAbort,
        // so a missing button cannot be bypassed.
        EXPECT_EQ(ArchiveFailureBox::Ask(failure), canIgnore ? fxaIgnore : fxaAbort);
        EXPECT_EQ(offered, canIgnore);
    }
}

} // namespace
