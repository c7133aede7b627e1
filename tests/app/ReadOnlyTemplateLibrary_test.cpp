// The template library of a read-only installation (/opt, /usr) changed by the clerk: the
// change goes to the user's copy of the library, the program reads the library from there
// from then on, and the installation stays as shipped.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "core/TFormShowMessage.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "navigator/TemplateArchive.h"
#include "support/FolderPermissions.h"
#include "support/ScriptedPrompt.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString copyTitle = QStringLiteral("土方开挖（自编）");
const QString importedTitle = QStringLiteral("回填土自编记录");
const QString renamedTitle = QStringLiteral("回填土记录（自编）");

// The next dialog is a message box: its text goes to text and the button named name is
// pressed.
void answer(ScriptedPrompt& prompt, const char* name, QString* text = nullptr)
{
    prompt.onDialog([name, text](QDialog& dialog) {
        auto* form = qobject_cast<TFormShowMessage*>(&dialog);
        if (!form) {
            ADD_FAILURE() << "not a message box";
            return 0;
        }
        if (text)
            *text = form->Label1->text();
        for (QPushButton* button : form->answerButtons()) {
            if (button->objectName() == QLatin1String(name)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return dialog.result();
            }
        }
        ADD_FAILURE() << "no button " << name;
        return 0;
    });
}

// The test starts the program itself, again and again.
class ReadOnlyTemplateLibrary : public ProgramTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        install();
        // A template editor that notes the file it is given.
        QFile editor(GetAppDir() + QStringLiteral("vorex.exe"));
        ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
        editor.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                         .arg(editedFile())
                         .toUtf8());
        editor.close();
        editor.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        FolderPermissions::setWritable(GetAppDir(), false);
        shipped = FolderPermissions::listing(GetAppDir());
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        FolderPermissions::setWritable(GetAppDir(), true);
    }

    QString editedFile() const { return work.filePath(QStringLiteral("edited")); }

    static void select(Program& program, const QString& title)
    {
        QTreeWidgetItem* node = findNode(program.tree(), title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        program.tree()->setCurrentItem(node);
    }

    static bool hasNode(Program& program, const QString& title)
    {
        return findNode(program.tree(), title) != nullptr;
    }

    static void close(ProjectFile* project)
    {
        project->SetModified(false);
        EXPECT_EQ(project->Close(), 1);
    }

    QTemporaryDir work;
    QStringList shipped;
};

TEST_F(ReadOnlyTemplateLibrary, ChangesAreKeptInTheUsersCopy)
{
    {
        start();
        ProjectFile* project = newProject(*program, 0b101);
        ASSERT_NE(project, nullptr);

        // 编辑模板 on a copy: the editor gets the copy in the user's library.
        select(*program, excavation);
        {
            ScriptedPrompt prompt;
            answer(prompt, "btnYes");
            prompt.onDialog([](QDialog& dialog) {
                auto* form = qobject_cast<TformInputQuery*>(&dialog);
                if (!form)
                    return 0;
                form->edtInputString->setText(copyTitle);
                return ScriptedPrompt::click(dialog, form->OKBtn->text());
            });
            program->content->mnuEditTemplate->trigger();
        }
        EXPECT_TRUE(hasNode(*program, copyTitle));
        QTRY_VERIFY(QFile::exists(editedFile()));
        QFile edited(editedFile());
        ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
        const QString editedPath = QString::fromUtf8(edited.readAll());
        EXPECT_TRUE(editedPath.startsWith(UserFolders::ownLibraryFolder()))
            << editedPath.toStdString();
        EXPECT_TRUE(QFileInfo(editedPath).isWritable());

        // 导出模板, then 导入模板 of it under another title into the template's folder.
        const QString kwm = work.filePath(QStringLiteral("土方开挖.kwm"));
        select(*program, excavation);
        {
            ScriptedPrompt prompt;
            prompt.answerFile(kwm);
            answer(prompt, "btnOK");
            program->content->mnuExportTemplate->trigger();
        }
        ExchangeContent exported;
        QString reason;
        ASSERT_TRUE(TemplateArchive::Read(kwm, exported, reason)) << reason.toStdString();
        exported.property.title = importedTitle;
        const QString retitled = work.filePath(QStringLiteral("回填土.kwm"));
        ASSERT_TRUE(TemplateArchive::Write(retitled, exported, reason)) << reason.toStdString();
        program->tree()->setCurrentItem(findNode(program->tree(), excavation)->parent());
        {
            ScriptedPrompt prompt;
            prompt.answerFile(retitled);
            program->content->mnuImportTemplate->trigger();
        }
        EXPECT_TRUE(hasNode(*program, importedTitle));

        // 修改模板名称 in the tree.
        select(*program, importedTitle);
        program->content->mniRenameTemplate->trigger();
        auto* editor = program->tree()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(renamedTitle);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the edit from the event loop.
        QCoreApplication::processEvents();
        EXPECT_TRUE(hasNode(*program, renamedTitle));
        close(project);
    }

    // The next start: new projects show both, the imported one under its new name, and it
    // makes worksheets. The copy is deleted.
    {
        start();
        ProjectFile* project = newProject(*program, 0b101);
        ASSERT_NE(project, nullptr);
        EXPECT_TRUE(hasNode(*program, copyTitle));
        EXPECT_TRUE(hasNode(*program, renamedTitle));
        TformDocument* window = addFromTemplate(*program, renamedTitle);
        ASSERT_NE(window, nullptr);
        EXPECT_GT(docOf(*window).GetRows(0), 0);

        select(*program, copyTitle);
        QString done;
        {
            ScriptedPrompt prompt;
            answer(prompt, "btnYes");
            answer(prompt, "btnOK", &done);
            program->content->mnuDeleteTemplate->trigger();
        }
        EXPECT_EQ(done, QStringLiteral("成功删除模板"));
        EXPECT_FALSE(hasNode(*program, copyTitle));
        close(project);
    }

    {
        start();
        ASSERT_NE(newProject(*program, 0b101), nullptr);
        EXPECT_FALSE(hasNode(*program, copyTitle));
        EXPECT_TRUE(hasNode(*program, renamedTitle));
        EXPECT_TRUE(hasNode(*program, excavation));
        close(program->content->ActiveProject());
    }
    stop();
    EXPECT_EQ(FolderPermissions::listing(GetAppDir()).join(QLatin1Char('\n')).toStdString(),
              shipped.join(QLatin1Char('\n')).toStdString());
}

} // namespace
