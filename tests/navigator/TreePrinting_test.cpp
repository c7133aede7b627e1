/*
 * Tests the navigator tree's print commands: the print items each kind of node offers, printing a
 * ticked selection as one job, cancelled and failed prints, previewing a template, and printing
 * worksheets that are open in windows. Every print goes to a PDF in a temporary directory through
 * prompt.answerPrinter, and PdfTools reads it back for page counts, text and word positions. The
 * fixture turns the binding margin off, adds A (one sheet) and B (two sheets) under 钢筋原材料 and C
 * under 混凝土, and collects every status text the content pane reports. OpenWindowPrintingTest also
 * registers the real worksheet document factory, so open worksheets print through their windows.
 */
#include "NavigatorFixture.h"

#include "navigator/TformPrintSelect.h"
#include "navigator/TreeChecks.h"
#include "platform/cellprint/CellPreviewDialog.h"
#include "platform/cellview/TCell.h"
#include "support/PdfTools.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <functional>

namespace {

class TreePrintingTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        // The binding margin is off so positions are not shifted; the placement test turns it on.
        Settings().ini().writeString(QStringLiteral("GlobalPrintSetup"), QStringLiteral("留装订线"),
                                     QStringLiteral("0"));
        project = newProject(all3);
        ASSERT_NE(project, nullptr);
        addWorksheet(*project, 31.1, 31, QStringLiteral("A"), {QStringLiteral("Alpha")});
        addWorksheet(*project, 31.2, 31, QStringLiteral("B"),
                     {QStringLiteral("BetaOne"), QStringLiteral("BetaTwo")});
        addWorksheet(*project, 32.1, 32, QStringLiteral("C"), {QStringLiteral("Gamma")});
        project->BuildTree();
        // Every status text lands in `statuses`, to check the order of progress messages.
        content->SetStatusSink([this](const QString& text, int) { statuses << text; });
    }

    void select(const QString& title)
    {
        QTreeWidgetItem* node = nodeByTitle(tree(), title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        tree()->setCurrentItem(node);
    }

    // The next dialog is the print selection: ticks the named nodes, copies, templates.
    void answerSelection(ScriptedPrompt& prompt, const QStringList& ticked, const QString& copies,
                         bool exceptTemplates)
    {
        // Captures by value because the dialog appears later, during the command, when the
        // arguments are gone.
        prompt.onDialog([=](QDialog& dialog) {
            auto* select = qobject_cast<TformPrintSelect*>(&dialog);
            if (!select) {
                ADD_FAILURE() << "not the print selection";
                return 0;
            }
            select->tvProjectDocs->expandAll();
            // Ticks the first exact match with its whole subtree; value(0) yields null when
            // nothing matches.
            for (const QString& title : ticked)
                TreeChecks::SetSubtreeChecked(
                    select->tvProjectDocs->findItems(title, Qt::MatchExactly | Qt::MatchRecursive)
                        .value(0),
                    true);
            select->lbledtCount->setText(copies);
            select->chkExceptTemplate->setChecked(exceptTemplates);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
    }

    ProjectFile* project = nullptr;
    QStringList statuses;
    // The PDFs live here and go away with the fixture.
    QTemporaryDir dir;
};

TEST_F(TreePrintingTest, MenuOffersPrintItemsByNodeKind)
{
    struct Case
    {
        QString title;
        bool print, preview, overlay;
    };
    // A folder offers only printing, a template node adds preview, and a worksheet adds the
    // overlay print (mnuTaoda) too.
    const Case cases[] = {{QStringLiteral("土建"), true, false, false},
                          {QStringLiteral("钢筋原材料"), true, true, false},
                          {QStringLiteral("A"), true, true, true}};
    for (const Case& c : cases) {
        select(c.title);
        content->projectPopupPopup();
        EXPECT_EQ(content->mnuPrint->isVisible(), c.print) << c.title.toStdString();
        EXPECT_EQ(content->mnuPrintPreview->isVisible(), c.preview) << c.title.toStdString();
        EXPECT_EQ(content->mnuTaoda->isVisible(), c.overlay) << c.title.toStdString();
    }
}

TEST_F(TreePrintingTest, ASelectionPrintsAsOneJobWithCopiesAndTemplatesOnRequest)
{
    struct Case
    {
        bool exceptTemplates;
        QString copies;
        int pages;
    };
    // A, B (two sheets), C; with templates 钢筋原材料 and 混凝土 as well.
    const Case cases[] = {{true, QStringLiteral("1"), 4},
                          {true, QStringLiteral("2"), 8},
                          {false, QStringLiteral("1"), 6}};
    for (const Case& c : cases) {
        const QString pdf =
            dir.filePath(QStringLiteral("sel%1%2.pdf").arg(c.exceptTemplates).arg(c.copies));
        select(QStringLiteral("土建"));
        statuses.clear();
        ScriptedPrompt prompt;
        answerSelection(prompt, {QStringLiteral("土建")}, c.copies, c.exceptTemplates);
        prompt.answerPrinter(pdf);
        content->mnuPrint->trigger();
        EXPECT_EQ(PdfTools::pages(pdf), c.pages) << pdf.toStdString();
        // Texts as printed, whatever their line breaks.
        const QString text = PdfTools::text(pdf).simplified().remove(QLatin1Char(' '));
        EXPECT_TRUE(text.contains(QStringLiteral("BetaTwo"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("模板混凝")), !c.exceptTemplates);
        ASSERT_FALSE(statuses.isEmpty());
        // Progress starts at 0% and the status ends with waiting for the printer, then ready.
        EXPECT_EQ(statuses.first(), QStringLiteral("正在生成打印内容...0%"));
        EXPECT_EQ(statuses.mid(statuses.size() - 2),
                  QStringList({QStringLiteral("正在等待打印机打印完成"), QStringLiteral("就绪")}));
    }
}

TEST_F(TreePrintingTest, OnlyFoldersPrintNothingAndACancelLeavesNoFile)
{
    select(QStringLiteral("土建"));
    {
        ScriptedPrompt prompt;
        prompt.onDialog([](QDialog& dialog) {
            auto* select = qobject_cast<TformPrintSelect*>(&dialog);
            // Only the folder stays ticked with all its children unticked, so there is nothing to
            // print: no printer is asked for and the status is only 就绪.
            QTreeWidgetItem* top = select->tvProjectDocs->topLevelItem(0);
            TreeChecks::SetNodeChecked(top, true);
            for (int i = 0; i < top->childCount(); ++i)
                TreeChecks::SetNodeChecked(top->child(i), false);
            return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
        });
        content->mnuPrint->trigger();
        EXPECT_EQ(prompt.printersChosen, 0);
        EXPECT_EQ(statuses, QStringList({QStringLiteral("就绪")}));
    }
    const QString pdf = dir.filePath(QStringLiteral("cancel.pdf"));
    ScriptedPrompt prompt;
    answerSelection(prompt, {QStringLiteral("土建")}, QStringLiteral("1"), true);
    prompt.answerPrinter(pdf);
    statuses.clear();
    // Cancels the progress dialog at the second status, while the second document is made; no PDF
    // may remain and the last status is 打印已取消.
    content->SetStatusSink([&](const QString& text, int) {
        statuses << text;
        // The user cancels while the second document is made.
        if (statuses.size() == 2)
            if (auto* progress = main->findChild<QProgressDialog*>(QStringLiteral("printProgress")))
                progress->cancel();
    });
    content->mnuPrint->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(statuses.last(), QStringLiteral("打印已取消"));

    // A file that cannot be written is a failure the clerk is told of.
    answerSelection(prompt, {QStringLiteral("土建")}, QStringLiteral("1"), true);
    // A folder that does not exist makes the write fail: the status is 打印失败 and a box tells the
    // user.
    prompt.answerPrinter(dir.filePath(QStringLiteral("missing/folder.pdf")));
    QString text;
    answerBox(prompt, QStringLiteral("btnOK"), &text);
    content->SetStatusSink([&](const QString& status, int) { statuses << status; });
    content->mnuPrint->trigger();
    EXPECT_EQ(statuses.last(), QStringLiteral("打印失败"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("打印失败"))) << text.toStdString();
}

// Previewing 混凝土 shows the library template on one page, and 打印 in the preview prints its text.
TEST_F(TreePrintingTest, ATemplateNodePreviewsTheLibraryTemplateAndPrintsFromThePreview)
{
    select(QStringLiteral("混凝土"));
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    ScriptedPrompt prompt;
    int pages = 0;
    prompt.onDialog([&](QDialog& dialog) {
        auto* preview = qobject_cast<CellPreviewDialog*>(&dialog);
        if (!preview) {
            ADD_FAILURE() << "not the preview";
            return 0;
        }
        pages = preview->pageCount();
        return ScriptedPrompt::click(dialog, QStringLiteral("打印"));
    });
    prompt.answerPrinter(pdf);
    content->mnuPrintPreview->trigger();
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(PdfTools::text(pdf).contains(QStringLiteral("模板混凝")));
}

// Worksheets open in their windows print through them, unsaved text included; the overlay
// print leaves the window's document as it was.
class OpenWindowPrintingTest : public TreePrintingTest
{
protected:
    void SetUp() override
    {
        TreePrintingTest::SetUp();
        TformDocument::RegisterDocumentFactory();
    }

    // Opens the titled worksheet through the edit command and returns the first TformDocument
    // among the project's windows, or null if none.
    TformDocument* open(const QString& title)
    {
        select(title);
        content->mnuEditDocClick();
        for (const auto& window : project->Documents())
            if (auto* document = qobject_cast<TformDocument*>(window.data()))
                return document;
        return nullptr;
    }
};

// Cell (2,1) is marked with input setting 5 and (3,1) gets unsaved text. The overlay must print
// the unsaved text but not the label, restore the cell's print-hide flag to 0 and keep the window
// modified. Plain printing of the open worksheet also uses the window's unsaved content.
TEST_F(OpenWindowPrintingTest, OverlayPrintsOnlyFilledInCellsOfTheWindowsContent)
{
    TformDocument* window = open(QStringLiteral("A"));
    ASSERT_NE(window, nullptr);
    CellDocument& doc = *window->docCell->document();
    doc.S(2, 1, 0, QStringLiteral("Label"));
    doc.SetCellInput(2, 1, 0, 5);
    doc.S(3, 1, 0, QStringLiteral("Unsaved"));
    window->SetModified(true);

    const QString pdf = dir.filePath(QStringLiteral("overlay.pdf"));
    ScriptedPrompt prompt;
    prompt.answerPrinter(pdf);
    select(QStringLiteral("A"));
    content->mnuTaoda->trigger();
    const QString text = PdfTools::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Unsaved"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Label"))) << text.toStdString();
    EXPECT_EQ(doc.GetCellPrintHide(2, 1, 0), 0);
    EXPECT_TRUE(window->IsModified());

    // 打印 of an open worksheet runs its window's print.
    const QString printed = dir.filePath(QStringLiteral("window.pdf"));
    prompt.answerPrinter(printed);
    content->mnuPrint->trigger();
    EXPECT_TRUE(PdfTools::text(printed).contains(QStringLiteral("Unsaved")));
}

// Projects made by 新建工程 save their worksheets with a password. An open worksheet prints
// its unsaved text from the tree, saved with a password or without.
TEST_F(OpenWindowPrintingTest, OpenWorksheetsPrintTheirUnsavedTextFromTheTree)
{
    // New projects have HasPassword set to "y"; the loop runs once with a password (worksheet A)
    // and once without (worksheet C), so each pass opens a different window.
    ASSERT_EQ(project->GetSysProperty(QStringLiteral("HasPassword")), QStringLiteral("y"));
    for (const bool password : {true, false}) {
        SCOPED_TRACE(password ? "password" : "none");
        project->SetSysProperty(QStringLiteral("HasPassword"),
                                password ? QStringLiteral("y") : QString());
        const QString title = password ? QStringLiteral("A") : QStringLiteral("C");
        TformDocument* window = open(title);
        ASSERT_NE(window, nullptr);
        CellDocument& doc = *window->docCell->document();
        doc.S(3, 1, 0, QStringLiteral("Saved"));
        window->SetModified(true);
        // Saving puts "Saved" on disk first, so "Unsaved" can only reach the PDF from the window's
        // memory.
        ASSERT_EQ(window->SaveDocument(false), 1);
        doc.S(3, 2, 0, QStringLiteral("Unsaved"));
        window->SetModified(true);

        ScriptedPrompt prompt;
        const QString overlay = dir.filePath(QStringLiteral("overlay%1.pdf").arg(password));
        prompt.answerPrinter(overlay);
        select(title);
        content->mnuTaoda->trigger();
        EXPECT_TRUE(PdfTools::text(overlay).contains(QStringLiteral("Unsaved")));

        // A selection prints it with the closed ones, with no word of unreadable ones.
        const QString selection = dir.filePath(QStringLiteral("selection%1.pdf").arg(password));
        select(QStringLiteral("土建"));
        answerSelection(prompt, {QStringLiteral("土建")}, QStringLiteral("1"), true);
        prompt.answerPrinter(selection);
        content->mnuPrint->trigger();
        const QString text = PdfTools::text(selection);
        EXPECT_TRUE(text.contains(QStringLiteral("Unsaved"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("BetaTwo"))) << text.toStdString();
        // Templates are excepted, so the selection holds A, B's two sheets and C: 4 pages.
        EXPECT_EQ(PdfTools::pages(selection), 4);
        EXPECT_TRUE(window->IsModified());

        // With the flag cleared the window closes without a save prompt, and the flush deletes it
        // before the next pass.
        window->SetModified(false);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One worksheet lands on the same spot of the paper whichever way it is printed: from its
// window, from the tree while closed, in a selection, from the preview and as an overlay.
TEST_F(OpenWindowPrintingTest, AWorksheetLiesAtOnePlaceWhicheverWayItIsPrinted)
{
    // The binding margin is on here, so every way of printing must apply it alike.
    Settings().ini().writeString(QStringLiteral("GlobalPrintSetup"), QStringLiteral("留装订线"),
                                 QStringLiteral("1"));
    // Finds C's word "Gamma" and returns its box; a PDF without it fails the test and yields an
    // empty rectangle.
    const auto placeOf = [](const QString& pdf) {
        for (const PdfTools::Word& word : PdfTools::words(pdf))
            if (word.text == QLatin1String("Gamma"))
                return word.box;
        ADD_FAILURE() << "no Gamma in " << pdf.toStdString();
        return QRectF();
    };
    ScriptedPrompt prompt;
    std::vector<std::pair<std::string, QRectF>> places;
    // A dialog before the print dialog answers first.
    const auto print = [&](const std::string& way, const std::function<void()>& command,
                           ScriptedPrompt::DialogStep before = {}) {
        const QString pdf = dir.filePath(QString::fromStdString(way) + QStringLiteral(".pdf"));
        if (before)
            prompt.onDialog(std::move(before));
        prompt.answerPrinter(pdf);
        command();
        places.emplace_back(way, placeOf(pdf));
    };
    // Builds a command that selects the node and then triggers the action, so each print acts on
    // the right node.
    const auto node = [&](const QString& title, QAction* action) {
        return [this, title, action] {
            select(title);
            action->trigger();
        };
    };
    print("tree", node(QStringLiteral("C"), content->mnuPrint));
    print("selection", node(QStringLiteral("土建"), content->mnuPrint), [](QDialog& dialog) {
        auto* select = qobject_cast<TformPrintSelect*>(&dialog);
        select->tvProjectDocs->expandAll();
        for (QTreeWidgetItem* item : select->tvProjectDocs->findItems(
                 QStringLiteral("C"), Qt::MatchExactly | Qt::MatchRecursive))
            TreeChecks::SetNodeChecked(item, true);
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    print("preview", node(QStringLiteral("C"), content->mnuPrintPreview),
          [](QDialog& dialog) { return ScriptedPrompt::click(dialog, QStringLiteral("打印")); });
    print("overlay", node(QStringLiteral("C"), content->mnuTaoda));
    TformDocument* window = open(QStringLiteral("C"));
    ASSERT_NE(window, nullptr);
    print("window", [&] { window->docPrintAction->trigger(); });
    print("window's sheet", [&] { window->actPrintCurSheetExecute(); });
    // Every way must place Gamma within 0.5 of the first, the plain print from the tree.
    for (const auto& [way, place] : places) {
        EXPECT_NEAR(place.left(), places.front().second.left(), 0.5) << way;
        EXPECT_NEAR(place.top(), places.front().second.top(), 0.5) << way;
    }
    // The binding margin of 15 mm on the left: the form's centre lies 7.5 mm right of the
    // paper's.
    EXPECT_GT(places.front().second.left(), 297.6 / 2);
}

// C's record is deleted from the table while its node stays; the overlay must report 没有定位到节点。 and
// never ask for a printer.
TEST_F(TreePrintingTest, OverlayOfAMissingRecordPrintsNothing)
{
    select(QStringLiteral("C"));
    project->table->SetFiltered(false);
    ASSERT_TRUE(project->table->FindKey(32.1));
    project->table->Delete();
    ScriptedPrompt prompt;
    QString text;
    answerBox(prompt, QStringLiteral("btnCancel"), &text);
    content->mnuTaoda->trigger();
    EXPECT_EQ(text, QStringLiteral("没有定位到节点。"));
    EXPECT_EQ(prompt.printersChosen, 0);
}

} // namespace
