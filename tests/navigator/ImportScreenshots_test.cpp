// Pictures drawn by the X server (Xvfb) of the import dialog with a ticked subtree and of an
// outside-document window, for a person to check. The test runs itself once more on Xvfb.
#include "NavigatorFixture.h"

#include "navigator/TformImportFromProject.h"
#include "navigator/TformOLEDoc.h"
#include "support/TestEnvironment.h"
#include "support/XvfbRun.h"

#include <QImage>
#include <QMdiArea>
#include <QScreen>

namespace {

// Name of the environment variable that tells the two runs apart. When XvfbRun::childTarget gives
// an empty target, the test takes the parent path and runs itself again on Xvfb; otherwise it
// draws the pictures.
constexpr char childVariable[] = "TOLVANE_IMPORT_SCREENSHOT_FILE";

// Path of the import-dialog picture in the test output folder. The parent passes it to runSelf and
// afterwards checks that a picture loads from it.
QString dialogFile()
{
    return QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("import-dialog.png"));
}

// The child saves the outside-document picture here directly, and the parent then reads it. Both
// runs therefore depend on this one function for the name.
QString documentFile()
{
    return QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("outside-document.png"));
}

using ImportScreenshots = NavigatorTest;

TEST_F(ImportScreenshots, DrawnByXvfb)
{
    const QString target = XvfbRun::childTarget(childVariable);
    if (target.isEmpty()) {
        // The parent starts itself once more with a 1280×860 screen and a filter that names only
        // this test. A false return skips the test instead of failing it.
        if (!XvfbRun::runSelf(childVariable, dialogFile(),
                              QStringLiteral("ImportScreenshots.DrawnByXvfb"), QSize(1280, 860)))
            GTEST_SKIP() << "Xvfb is not installed";
        // Both pictures must load. A null QImage means the file is missing or is not a readable
        // image.
        for (const QString& file : {dialogFile(), documentFile()}) {
            const QImage picture(file);
            EXPECT_FALSE(picture.isNull()) << "no picture at " << file.toStdString();
        }
        return;
    }
    // From here on the code runs in the child, which must be on the X11 platform plugin so that
    // grabWindow(0) reads the Xvfb screen.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The main window fills the available screen so the dialog placed at (200, 120) and the
    // document window fall inside the grab.
    main->setGeometry(main->screen()->availableGeometry());
    ProjectFile* source = newProject(7);
    ASSERT_NE(source, nullptr);
    // The source project has two worksheets under 31 (钢筋原材料) and one under 32, so ticking 钢筋原材料
    // ticks a subtree of two.
    addWorksheet(*source, 31.1, 31, QStringLiteral("钢筋原材料进场检验记录"),
                 {QStringLiteral("a")});
    addWorksheet(*source, 31.2, 31, QStringLiteral("钢筋焊接接头检验记录"), {QStringLiteral("b")});
    addWorksheet(*source, 32.1, 32, QStringLiteral("混凝土浇筑记录"), {QStringLiteral("c")});
    QTemporaryDir files;
    {
        // The prompt answers the save-file question with a path in the temporary folder. The
        // import below is answered with the same path, so it opens exactly this saved project.
        ScriptedPrompt prompt;
        prompt.answerFile(files.filePath(QStringLiteral("源工程.kpj")));
        ASSERT_EQ(source->Save(false), 1);
    }
    ASSERT_EQ(source->Close(), 1);
    // With the last project closed the menu item is off; the File menu turns it on again
    // with the next project, not the navigator alone.
    EXPECT_FALSE(main->actionFileImport->isEnabled());
    // The third argument makes the project through the File menu, which is what turns the import
    // action back on.
    ProjectFile* project = newProject(7, {}, true);
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(main->actionFileImport->isEnabled());
    {
        ScriptedPrompt prompt;
        prompt.answerFile(files.filePath(QStringLiteral("源工程.kpj")));
        bool shown = false;
        // Runs when the import dialog opens. dynamic_cast on a reference throws if some other
        // dialog arrives first.
        prompt.onDialog([&](QDialog& dialog) {
            auto& form = dynamic_cast<TformImportFromProject&>(dialog);
            shown = true;
            form.move(200, 120);
            // Waits, within the time Xvfb has left, for the dialog to be on screen before the tree
            // is expanded and ticked.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&form, XvfbRun::timeLeft()));
            form.tvProjectStructure->expandAll();
            tick(form.tvProjectStructure,
                 nodeByTitle(form.tvProjectStructure, QStringLiteral("钢筋原材料")));
            // The 300 ms lets the tick repaint before grabWindow(0) takes the whole root window.
            QTest::qWait(300);
            form.screen()->grabWindow(0).save(target);
            // Cancelling leaves the new project unchanged. The click's result becomes the dialog's
            // result.
            return ScriptedPrompt::click(dialog, QStringLiteral("取消(&C)"));
        });
        main->actionFileImport->trigger();
        // The flag proves the handler ran during trigger; without it, an import that never opened
        // its dialog would still pass.
        ASSERT_TRUE(shown);
    }

    // An embedded Word document, added straight to the table.
    const QString folder = project->GetWorkDir();
    // Both tables are closed while AddColumn changes the table file, and reopened after.
    project->table->Close();
    project->lookupTable->Close();
    Table::AddColumn(folder, project->GetTableName(),
                     FieldDef{QStringLiteral("LinkResource"), FieldType::Blob});
    Table& table = *project->table;
    table.Open();
    project->lookupTable->Open();
    table.Append();
    // The record is keyed 3.7 under 3 (土建), with type 51 and 52000 bytes in the new Blob column.
    table.FieldByName(QStringLiteral("Pt")).SetFloat(3.7);
    table.FieldByName(QStringLiteral("Fpt")).SetFloat(3);
    table.FieldByName(QStringLiteral("Title")).SetString(QStringLiteral("施工组织设计"));
    table.FieldByName(QStringLiteral("Type")).SetInteger(51);
    table.FieldByName(QStringLiteral("LinkResource")).SetBytes(QByteArray(52000, 'w'));
    table.Post();
    // The tree is rebuilt so node 3.7 exists before OpenDocument looks it up by key 3.7 and type
    // 51.
    project->BuildTree();
    TformOLEDoc::RegisterDocumentFactory();
    ASSERT_NE(project->OpenDocument(3.7, nullptr, 51), nullptr);
    QTest::qWait(300);
    main->screen()->grabWindow(0).save(documentFile());
    // Clears the document factory over the whole document range so the OLE window is not made by
    // later tests.
    ProjectFile::SetDocumentFactory(nullptr, NodeType::FirstDocument, NodeType::LastDocument);
}

} // namespace
