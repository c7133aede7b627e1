/*
 * Covers project passwords from end to end: the reversible cipher used for stored setting strings,
 * the built-in worksheet password and when it applies, the dialog that sets, changes or removes a
 * project password, hashed storage in the archive's sysProp entry, and migration of a password
 * stored in the clear. Dialogs are driven through ScriptedPrompt, and answers are queued in the
 * order the code under test opens its dialogs and message boxes, so changing that order in the
 * product code breaks these tests. The fixture adds helpers that save a project to p.kpj and read
 * the sysProp text back from an archive.
 */
#include "ProjectFixture.h"

#include "app/mainwindow/TformAboutBox.h"
#include "app/mainwindow/TformProjectPassword.h"
#include "core/CellFilePassword.h"
#include "core/ProjectPassword.h"
#include "core/Settings.h"
#include "core/TPasswordDlg.h"
#include "core/TVaskEncryption.h"

#include "platform/text/Gb18030.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

namespace {

// Fixture for tests that need a project open in the main window, optionally saved to disk.
class ProjectPasswordTest : public ProjectFixture
{
protected:
    // A saved project "p.kpj".
    ProjectFile* savedProject()
    {
        // The project name is only a label here; a null result means the fixture could not create
        // the project.
        ProjectFile* project = createProject(QStringLiteral("密码"));
        if (!project)
            return nullptr;
        // Save asks for a file name, and the queued answer points it at p.kpj in the fixture's
        // folder. A result other than 1 makes the helper return nullptr, so callers stop at their
        // ASSERT_NE.
        ScriptedPrompt prompt;
        prompt.answerFile(path(QStringLiteral("p.kpj")));
        return project->Save(false) == 1 ? project : nullptr;
    }

    // Returns the raw sysProp entry of an archive, either the saved file or the working copy, as
    // stored bytes.
    std::string sysPropOf(const QString& archive) { return entries(archive).at("sysProp"); }
    // Whether a line of the text starts with name.
    static bool hasLine(const std::string& text, const std::string& name)
    {
        // The first test only matches at position 0, and the second finds the name after a line
        // break. With "Password=", a line "PasswordHash=..." does not match because the character
        // after "Password" is 'H'. This is how the tests tell a plaintext line from a hash line.
        return text.rfind(name, 0) == 0 || text.find("\n" + name) != std::string::npos;
    }
};

TEST(TVaskEncryptionTest, EnciphersAndDeciphers)
{
    // With no input set, Execute yields an empty output whether it enciphers or deciphers.
    TVaskEncryption cipher;
    cipher.SetKeyString("abc");
    cipher.Execute();
    EXPECT_TRUE(cipher.Output().isEmpty());
    cipher.SetAction(TVaskEncryption::atDecryption);
    cipher.Execute();
    EXPECT_TRUE(cipher.Output().isEmpty());

    // A key shorter than the text is used again from its first byte. The cipher works
    // modulo 255, so it carries the bytes 1 to 254 (texts, never 0x00 or 0xFF).
    const QByteArray text = "a longer plain text \xfe\x01";
    // The same text and key are enciphered eight times so that the outputs can be compared with
    // each other below.
    QList<QByteArray> outputs;
    for (int i = 0; i < 8; ++i)
        outputs << TVaskEncryption::EncryptionEngine(text, "abc", true);
    for (const QByteArray& out : outputs) {
        // The output is two characters longer than twice the input. For these 22 bytes that is 2 +
        // 44 = 46 characters.
        EXPECT_EQ(out.size(), 2 + 2 * text.size());
        EXPECT_EQ(out, out.toUpper());
        EXPECT_EQ(TVaskEncryption::EncryptionEngine(out, "abc", false), text);
        // Deciphering accepts lower case as well as the upper-case form that enciphering produces.
        EXPECT_EQ(TVaskEncryption::EncryptionEngine(out.toLower(), "abc", false), text);
    }
    // At least two of the eight outputs differ, so equal plain text does not give equal cipher
    // text. Comparing ciphered values for equality would therefore be wrong.
    EXPECT_GT(QSet<QByteArray>(outputs.begin(), outputs.end()).size(), 1);

    // Each malformed input makes deciphering throw std::invalid_argument, and the failing input is
    // printed with the assertion.
    for (const char* bad : {"A", "AB", "ABZZ"})
        EXPECT_THROW(TVaskEncryption::EncryptionEngine(bad, "abc", false), std::invalid_argument)
            << bad;
}

TEST_F(ProjectPasswordTest, WorksheetPasswordFollowsTheOwningProject)
{
    // The built-in value is read before any setting overrides it, and it is used as the baseline
    // for the rest of the test.
    const QString builtIn = GetBuiltInCellPassword();
    EXPECT_EQ(builtIn.toLatin1().size(), 12);
    EXPECT_EQ(GetCellFilePassword(nullptr), QString());

    // One project is marked protected and one is not, so each query below must give a different
    // answer.
    ProjectFile* protectedProject = createProject(QStringLiteral("甲"));
    ProjectFile* plain = createProject(QStringLiteral("乙"));
    ASSERT_TRUE(protectedProject && plain);
    protectedProject->SetSysProperty(QStringLiteral("HasPassword"), QStringLiteral("Y"));
    plain->SetSysProperty(QStringLiteral("HasPassword"), QString());
    // Both queries run after the same tab switch yet give different results. This shows the answer
    // comes from the project passed in, not from the current tab.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(GetCellFilePassword(protectedProject), builtIn);
    EXPECT_EQ(GetCellFilePassword(plain), QString());
    // The flag is also honoured as an ordinary property, and the lower-case "y" counts as set.
    plain->SetProperty(QStringLiteral("HasPassword"), QStringLiteral("y"));
    EXPECT_EQ(GetCellFilePassword(plain), builtIn);

    // The password is a setting whose default is the built-in value.
    {
        // The setting holds the replacement password in enciphered form. The scope ends this
        // Settings object before GetBuiltInCellPassword reads it back.
        Settings settings;
        settings.ini().writeString(QStringLiteral("SysProperty"),
                                   QStringLiteral("CellFilePassword"),
                                   QString::fromLatin1(TVaskEncryption::EncryptionEngine(
                                       "other", "Qv7#tLn9Xe2!Kd5w", true)));
    }
    // The stored value is deciphered before it is returned.
    EXPECT_EQ(GetBuiltInCellPassword(), QStringLiteral("other"));
    // Deleting the key makes the built-in default apply again.
    Settings().ini().deleteKey(QStringLiteral("SysProperty"), QStringLiteral("CellFilePassword"));
    EXPECT_EQ(GetBuiltInCellPassword(), builtIn);
}

TEST_F(ProjectPasswordTest, DialogRules)
{
    ProjectFile* project = createProject(QStringLiteral("框"));
    ASSERT_NE(project, nullptr);
    // A project without a password opens the dialog unticked, with both password fields disabled.
    TformProjectPassword dialog(nullptr, project);
    EXPECT_FALSE(dialog.chkSetPassword->isChecked());
    EXPECT_FALSE(dialog.edtPassword->isEnabled());
    EXPECT_FALSE(dialog.edtRePassword->isEnabled());
    dialog.show();

    // Answers for any boxes the dialog opens are queued here, before the clicks that open them.
    ScriptedPrompt prompt;
    // Two different texts: a warning, the dialog stays open.
    QTest::mouseClick(dialog.chkSetPassword, Qt::LeftButton, {},
                      QPoint(6, dialog.chkSetPassword->height() / 2));
    // Ticking the box enables the fields.
    EXPECT_TRUE(dialog.edtPassword->isEnabled());
    QTest::keyClicks(dialog.edtPassword, QStringLiteral("abc"));
    QTest::keyClicks(dialog.edtRePassword, QStringLiteral("abd"));
    // Texts that do not match raise a warning box, which is closed with its OK button.
    prompt.onDialog([](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("警告"));
        return ScriptedPrompt::click(box, QStringLiteral("确定(&O)"));
    });
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    // After the warning, the dialog has no accepted result and is still shown, so the user can
    // correct the entries.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());

    // Both empty with the box ticked: no password to set, nothing to ask.
    dialog.edtPassword->clear();
    dialog.edtRePassword->clear();
    // Ticked but empty counts as keeping the current state: there is no new password to set.
    EXPECT_TRUE(dialog.KeepsPassword());

    // Unticking empties the fields; OK accepts without a question.
    QTest::keyClicks(dialog.edtPassword, QStringLiteral("x"));
    QTest::mouseClick(dialog.chkSetPassword, Qt::LeftButton, {},
                      QPoint(6, dialog.chkSetPassword->height() / 2));
    // Unticking clears any typed text.
    EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    // No answer is queued for this OK. Unticking on a project without a password therefore accepts
    // directly, with no removal question.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ProjectPasswordTest, SetChangeAndRemove)
{
    ProjectFile* project = savedProject();
    ASSERT_NE(project, nullptr);
    const QString file = path(QStringLiteral("p.kpj"));
    // Builds a handler for the property dialog: it ticks the box if needed, types the text twice
    // and presses OK.
    const auto setTo = [](const QString& text) {
        return [text](QDialog& box) {
            auto& dialog = static_cast<TformProjectPassword&>(box);
            if (!dialog.chkSetPassword->isChecked())
                QTest::mouseClick(dialog.chkSetPassword, Qt::LeftButton, {},
                                  QPoint(6, dialog.chkSetPassword->height() / 2));
            // The stored password is never shown.
            EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
            QTest::keyClicks(dialog.edtPassword, text);
            QTest::keyClicks(dialog.edtRePassword, text);
            return ScriptedPrompt::click(box, QStringLiteral("确定(&O)"));
        };
    };
    // Builds a handler for the password question that comes before the property dialog on a
    // protected project.
    const auto current = [](const QString& text) {
        return [text](QDialog& box) {
            QTest::keyClicks(static_cast<TPasswordDlg&>(box).Password, text);
            return ScriptedPrompt::click(box, QStringLiteral("确定(&O)"));
        };
    };
    {
        ScriptedPrompt prompt;
        prompt.onDialog(setTo(QStringLiteral("secret1")));
        // Execute returns 1 when it has stored a new password.
        ASSERT_EQ(TformProjectPassword::Execute(*project), 1);
    }
    // Both the saved file and the working copy hold only a pbkdf2-sha256 hash. Neither has a
    // plaintext line, and neither contains the password text, even after conversion from GB18030
    // to UTF-8.
    for (const QString& archive : {file, project->GetWorkingCopy()}) {
        const std::string sys = sysPropOf(archive);
        EXPECT_NE(sys.find("PasswordHash=pbkdf2-sha256$"), std::string::npos);
        EXPECT_FALSE(hasLine(sys, "Password="));
        EXPECT_EQ(Gb18030::toUtf8(sys).find("secret1"), std::string::npos);
    }
    // The stored hash verifies the right password and rejects another one.
    EXPECT_TRUE(project->CheckProjectPassword(QStringLiteral("secret1")));
    EXPECT_FALSE(project->CheckProjectPassword(QStringLiteral("secret2")));

    // A change needs the current password.
    {
        ScriptedPrompt prompt;
        // With a wrong password, a message box follows and is closed with OK. The property dialog
        // never opens, and Execute returns 0.
        prompt.onDialog(current(QStringLiteral("wrong")));
        prompt.pressButton(QStringLiteral("确定(&O)"));
        EXPECT_EQ(TformProjectPassword::Execute(*project), 0);
    }
    {
        ScriptedPrompt prompt;
        // The right password leads on to the property dialog, where the new password is set.
        prompt.onDialog(current(QStringLiteral("secret1")));
        prompt.onDialog(setTo(QStringLiteral("new")));
        ASSERT_EQ(TformProjectPassword::Execute(*project), 1);
    }
    EXPECT_TRUE(project->CheckProjectPassword(QStringLiteral("new")));

    // Removing it.
    {
        ScriptedPrompt prompt;
        prompt.onDialog(current(QStringLiteral("new")));
        // Unticking on a protected project asks for confirmation, answered Yes here.
        prompt.onDialog([](QDialog& box) {
            auto& dialog = static_cast<TformProjectPassword&>(box);
            QTest::mouseClick(dialog.chkSetPassword, Qt::LeftButton, {},
                              QPoint(6, dialog.chkSetPassword->height() / 2));
            return ScriptedPrompt::click(box, QStringLiteral("确定(&O)"));
        });
        prompt.pressButton(QStringLiteral("是(&Y)"));
        ASSERT_EQ(TformProjectPassword::Execute(*project), 1);
    }
    EXPECT_FALSE(project->HasProjectPassword());
    // "Password" without "=" matches both a plaintext line and a PasswordHash line, so neither
    // remains in the saved file after removal.
    EXPECT_FALSE(hasLine(sysPropOf(file), "Password"));
}

// What OK does to a project that has the password "old-pw", by what the user does in the
// dialog; the removal question is asked also with information boxes switched off.
TEST_F(ProjectPasswordTest, DialogKeepsChangesOrRemovesThePassword)
{
    // What the test does in the property dialog after answering the password question.
    enum Action { LeaveAsIs, TypeNew, Untick };
    struct Case
    {
        const char* name;
        const char* current; // typed into the password question
        Action action;
        // Answering "否" to the removal question leaves the dialog open, and the handler then
        // leaves it with Cancel.
        const char* question; // answer to "确实需要取消工程的密码？"; nullptr: not asked
        bool informationBoxes;
        // Execute gives 1 only when the stored password changed. Pressing OK without changes gives
        // 0.
        int result;
        const char* passwordAfter; // "" removed
    };
    const Case cases[] = {
        {"unchanged OK", "old-pw", LeaveAsIs, nullptr, true, 0, "old-pw"},
        {"unchanged OK, boxes off", "old-pw", LeaveAsIs, nullptr, false, 0, "old-pw"},
        {"new password", "old-pw", TypeNew, nullptr, true, 1, "new-pw"},
        {"untick, Yes", "old-pw", Untick, "是(&Y)", true, 1, ""},
        {"untick, No", "old-pw", Untick, "否(&N)", true, 0, "old-pw"},
        {"untick, boxes off, No", "old-pw", Untick, "否(&N)", false, 0, "old-pw"},
        {"wrong current password", "other", LeaveAsIs, nullptr, true, 0, "old-pw"},
    };
    ProjectFile* project = savedProject();
    ASSERT_NE(project, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same stored password, so the cases are independent of one
        // another.
        project->SetProjectPassword(QStringLiteral("old-pw"));
        ASSERT_TRUE(project->WriteProperties());
        // The information-box switch must not suppress the removal question. The cases with boxes
        // off still queue an answer for it.
        main->actShowInformation->setChecked(c.informationBoxes);
        const bool right = QString::fromUtf8(c.current) == QStringLiteral("old-pw");
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& box) {
            QTest::keyClicks(static_cast<TPasswordDlg&>(box).Password,
                             QString::fromUtf8(c.current));
            return ScriptedPrompt::click(box, QStringLiteral("确定(&O)"));
        });
        // A wrong password ends Execute after one message box.
        if (!right)
            prompt.pressButton(QStringLiteral("确定(&O)"));
        if (right)
            prompt.onDialog([&](QDialog& box) {
                auto& dialog = static_cast<TformProjectPassword&>(box);
                EXPECT_TRUE(dialog.chkSetPassword->isChecked());
                EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
                if (c.action == TypeNew) {
                    QTest::keyClicks(dialog.edtPassword, QStringLiteral("new-pw"));
                    QTest::keyClicks(dialog.edtRePassword, QStringLiteral("new-pw"));
                }
                if (c.action == Untick)
                    QTest::mouseClick(dialog.chkSetPassword, Qt::LeftButton, {},
                                      QPoint(6, dialog.chkSetPassword->height() / 2));
                // Example, "untick, No": OK asks the question, No leaves the dialog visible
                // without an accepted result, and Cancel closes it. Execute returns 0 and "old-pw"
                // still verifies.
                const int result = ScriptedPrompt::click(box, QStringLiteral("确定(&O)"));
                // Declined: the dialog is still open and is left with Cancel.
                return dialog.isVisible() && result != QDialog::Accepted
                           ? ScriptedPrompt::click(box, QStringLiteral("取消(&C)"))
                           : result;
            });
        if (c.question)
            prompt.pressButton(QString::fromUtf8(c.question));
        EXPECT_EQ(TformProjectPassword::Execute(*project), c.result);
        const QString after = QString::fromUtf8(c.passwordAfter);
        // An empty expected password means it was removed. Otherwise the expected password must
        // verify.
        EXPECT_EQ(project->HasProjectPassword(), !after.isEmpty());
        EXPECT_TRUE(after.isEmpty() || project->CheckProjectPassword(after));
    }
    // Restores the switch so that later tests run with information boxes on.
    main->actShowInformation->setChecked(true);
}

TEST_F(ProjectPasswordTest, LegacyPlainPasswordOpensAndIsMigrated)
{
    ProjectFile* project = savedProject();
    ASSERT_NE(project, nullptr);
    // An older program stored the password in the clear.
    project->SetSysProperty(QStringLiteral("Password"), QStringLiteral("old"));
    project->SetModified(true);
    {
        // Written as it stands, as an older program did.
        TFlexCompress archive;
        archive.FileName = path(QStringLiteral("p.kpj")).toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenReadWrite);
        std::istringstream sys("version=2\r\nHasPassword=y\r\nPassword=old\r\n");
        archive.AddFromStream("sysProp", sys);
        archive.CloseArchive();
    }
    ScriptedPrompt prompt;
    // Declining the save keeps the rewritten archive as it is on disk.
    prompt.pressButton(QStringLiteral("否(&N)"));
    ASSERT_EQ(project->Close(), 1);

    // A separate project object reads only the properties, which shows that plain-text passwords
    // are still recognised.
    std::unique_ptr<ProjectFile> probe = makeProject();
    probe->SetFileName(path(QStringLiteral("p.kpj")));
    ASSERT_TRUE(probe->ReadProperties());
    EXPECT_TRUE(probe->HasProjectPassword());
    // A prefix of the password is rejected; only the whole text matches.
    EXPECT_FALSE(probe->CheckProjectPassword(QStringLiteral("ol")));
    EXPECT_TRUE(probe->CheckProjectPassword(QStringLiteral("old")));
    probe.reset();

    ProjectFile* reopened = openProject(path(QStringLiteral("p.kpj")));
    ASSERT_NE(reopened, nullptr);
    // Saving the reopened project rewrites sysProp. The plain line is gone, a PasswordHash line
    // replaces it, and the same password still verifies.
    reopened->SetModified(true);
    ASSERT_EQ(reopened->Save(false), 1);
    const std::string sys = sysPropOf(path(QStringLiteral("p.kpj")));
    EXPECT_EQ(sys.find("Password=old"), std::string::npos);
    EXPECT_NE(sys.find("PasswordHash="), std::string::npos);
    EXPECT_TRUE(reopened->CheckProjectPassword(QStringLiteral("old")));
}

TEST(ProjectPasswordHash, RejectsMalformedHashes)
{
    // A fresh hash of "pw" verifies against "pw".
    const QString hash = ProjectPassword::Hash(QStringLiteral("pw"));
    EXPECT_TRUE(ProjectPassword::Verify(QStringLiteral("pw"), hash));
    // An empty string, an unknown scheme name and hashes with unacceptable fields are each
    // rejected: Verify returns false and does not throw.
    for (const QString& bad :
         {QString(), QStringLiteral("pbkdf2-sha256$0$00$00"), QStringLiteral("md5$1$00$00"),
          QStringLiteral("pbkdf2-sha256$999999999$0011$") + QString(64, QLatin1Char('0'))})
        EXPECT_FALSE(ProjectPassword::Verify(QStringLiteral("pw"), bad)) << bad.toStdString();
}

TEST(TformAboutBoxTest, ShowsNameAndAddresses)
{
    // The about box has a fixed title and non-empty link and e-mail labels.
    TformAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于岱衡施工资料管理"));
    EXPECT_FALSE(box.lblURL->text().isEmpty());
    EXPECT_FALSE(box.lblWriteEmail->text().isEmpty());
}

} // namespace
