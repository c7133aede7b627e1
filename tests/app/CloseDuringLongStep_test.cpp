// 关闭工程 and quitting requested while a long step runs, as a click or the window manager
// queues them, on a project made by 新建工程 from the installed library. The step runs to
// its end: a request that reaches the window while the step waits in a dialog (whose modal
// loop serves events) is refused with a message, one still queued runs after the step.
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "core/CenterController.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/TFormShowMessage.h"
#include "navigator/SummaryBuilder.h"
#include "navigator/TformContent.h"
#include "navigator/TformContentList.h"
#include "navigator/TformImportFromProject.h"
#include "navigator/TformPrintSelect.h"
#include "navigator/TreeChecks.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/PdfTools.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Builds the message a refused close shows, with the step's name put into %1; for example step
// 保存工程 gives 正在保存工程，请等待完成后再关闭。, the text the prompt records and the tests compare against.
QString refusal(const QString& step)
{
    return QStringLiteral("正在%1，请等待完成后再关闭。").arg(step);
}

// Finds an answer button by object name and returns null when none matches, so the caller can tell
// apart a box that has no 否 button.
QPushButton* buttonOf(TFormShowMessage& box, const QString& name)
{
    for (QPushButton* button : box.answerButtons()) {
        if (button->objectName() == name)
            return button;
    }
    return nullptr;
}

// Each dialog serves the pending events first, as the modal loop of a real dialog does.
// The refusals of a close request are read and confirmed; a close that comes after the step
// is answered 否 to saving.
class ModalLoopPrompt : public ScriptedPrompt
{
public:
    // The order matters. Both scripted answers are checked before serving events, so a refusal box
    // raised from inside serve() is answered at once without a nested processEvents. Every other
    // dialog first lets queued requests reach the window, then falls back to the scripted answers.
    int exec(QDialog& dialog) override
    {
        if (auto* box = qobject_cast<TFormShowMessage*>(&dialog)) {
            if (box->Label1->text().contains(QStringLiteral("请等待完成后再关闭"))) {
                refusals << box->Label1->text();
                QTest::mouseClick(box->answerButtons().first(), Qt::LeftButton);
                // Returns whatever result the click left on the dialog rather than a fixed code.
                return dialog.result();
            }
            QPushButton* no = buttonOf(*box, QStringLiteral("btnNo"));
            if (no && box->Label1->text().contains(QStringLiteral("保存"))) {
                QTest::mouseClick(no, Qt::LeftButton);
                return dialog.result();
            }
        }
        serve();
        return ScriptedPrompt::exec(dialog);
    }
    // File and printer prompts serve events just as exec does, so each of these waits is a point
    // where a queued close can reach the window.
    QString openFileName(const FileRequest& request) override
    {
        serve();
        return ScriptedPrompt::openFileName(request);
    }
    QString saveFileName(const FileRequest& request) override
    {
        serve();
        return ScriptedPrompt::saveFileName(request);
    }
    bool choosePrinter(QPrinter& printer, QWidget* parent) override
    {
        serve();
        return ScriptedPrompt::choosePrinter(printer, parent);
    }

    // Texts of the refusal boxes answered, in the order they came; the tests compare them with two
    // copies of refusal(step).
    QStringList refusals;

private:
    // Runs pending events once. The serving flag makes a dialog opened from inside that pass skip
    // a second pass, so processEvents never re-enters itself through this prompt.
    void serve()
    {
        if (serving)
            return;
        serving = true;
        QCoreApplication::processEvents();
        serving = false;
    }
    bool serving = false;
};

// Each test starts from a fresh project, queues the two close requests, then runs one long step
// under a ModalLoopPrompt. It checks both the step's result and what became of the requests.
class CloseDuringLongStep : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        newProject();
        project = program->content->ActiveProject();
        ASSERT_NE(project, nullptr);
    }

    void newProject()
    {
        ASSERT_TRUE(::newProject(*program->content, tj));
        // Triggering a disabled QAction does nothing, so the project actions are enabled before
        // the tests trigger them.
        program->main->EnableProjectActions(true);
    }

    // A worksheet from the template title, with text (if any) in its top left cell, saved.
    TformDocument* addWorksheet(const QString& title, const QString& text = {})
    {
        TformDocument* window = addFromTemplate(*program, title);
        if (!window)
            return nullptr;
        if (!text.isEmpty())
            window->docCell->document()->SetCellString(0, 0, 0, text);
        // Marked modified so SaveDocument has something to write, even when no text was set; it is
        // expected to return 1.
        window->SetModified(true);
        EXPECT_EQ(window->SaveDocument(false), 1);
        return window;
    }

    void select(const QString& title)
    {
        QTreeWidgetItem* node = findNode(program->tree(), title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        program->tree()->setCurrentItem(node);
    }

    QString saveAs(const QString& name)
    {
        const QString path = dir.filePath(name);
        // The scripted prompt answers the save-file question with path, so the project is written
        // into the temporary directory.
        ScriptedPrompt prompt;
        prompt.answerFile(path);
        EXPECT_EQ(project->Save(false), 1);
        return path;
    }

    // 关闭工程 and quitting, queued.
    void requestClose()
    {
        TformMain* main = program->main.get();
        // Both calls are queued, so neither runs until events are processed. That happens either
        // in a dialog's serve() during the step, which yields refusals, or in the processEvents
        // after it.
        QMetaObject::invokeMethod(main->FileCloseAction, &QAction::trigger, Qt::QueuedConnection);
        QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
    }

    CenterController& controller() const { return *program->main->controller; }

    // The requests were refused while the step ran: both commands work now.
    void expectRefusedThenClosable(const ModalLoopPrompt& prompt, const QString& step)
    {
        // Exactly two refusals are expected, one for 关闭工程 and one for the window close, each
        // naming the step.
        EXPECT_EQ(prompt.refusals, QStringList({refusal(step), refusal(step)}));
        // After the queue is flushed the project is still open and the window visible, so the
        // refused requests were dropped and not deferred.
        QCoreApplication::processEvents();
        EXPECT_EQ(controller().ProjectCount(), 1);
        EXPECT_TRUE(program->main->isVisible());
        ModalLoopPrompt after;
        // Run directly now, closing must succeed: the project count drops to zero and close()
        // returns true.
        program->main->FileCloseAction->trigger();
        EXPECT_EQ(controller().ProjectCount(), 0);
        EXPECT_TRUE(program->main->close());
    }

    // The requests waited for the step's end and run now.
    void expectClosedAfterwards(ModalLoopPrompt& prompt)
    {
        EXPECT_TRUE(prompt.refusals.isEmpty());
        // Here the requests were never delivered during the step, so flushing the queue runs them:
        // the project closes and the window hides.
        QCoreApplication::processEvents();
        EXPECT_EQ(controller().ProjectCount(), 0);
        EXPECT_FALSE(program->main->isVisible());
    }

    // The active project; ImportFromAnotherProject replaces it after closing the source and
    // creating a second project.
    ProjectFile* project = nullptr;
    QTemporaryDir dir;
};

TEST_F(CloseDuringLongStep, Open)
{
    addWorksheet(excavation, QStringLiteral("开挖"));
    const QString path = saveAs(QStringLiteral("一号楼.kpj"));
    // The project is saved and closed first, so OpenProject starts with none open. No refusal is
    // expected: the requests stay queued through the opening and then close the opened project.
    ASSERT_EQ(project->Close(), 1);
    ModalLoopPrompt prompt;
    requestClose();
    ASSERT_TRUE(program->content->OpenProject(path));
    ProjectFile* opened = program->content->ActiveProject();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(QFileInfo(opened->GetFileName()), QFileInfo(path));
    EXPECT_NE(worksheetNode(*program, excavation), nullptr);
    expectClosedAfterwards(prompt);
}

TEST_F(CloseDuringLongStep, Save)
{
    addWorksheet(excavation, QStringLiteral("开挖"));
    const QString path = dir.filePath(QStringLiteral("一号楼.kpj"));
    ModalLoopPrompt prompt;
    prompt.answerFile(path);
    requestClose();
    // The new project has no file yet, so saving asks for one. That prompt serves events, which
    // delivers both requests while 保存工程 runs.
    program->main->FileSaveAction->trigger();
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    expectRefusedThenClosable(prompt, QStringLiteral("保存工程"));
}

TEST_F(CloseDuringLongStep, ImportFromAnotherProject)
{
    addWorksheet(excavation, QStringLiteral("开挖"));
    const QString source = saveAs(QStringLiteral("源.kpj"));
    ASSERT_EQ(project->Close(), 1);
    newProject();
    project = program->content->ActiveProject();
    ASSERT_NE(project, nullptr);

    ModalLoopPrompt prompt;
    prompt.answerFile(source);
    // This handler ticks every node of the source project and confirms with 确定(&O); the next one
    // answers the message box that follows with its first button.
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TformImportFromProject&>(dialog);
        QTreeWidget* tree = form.tvProjectStructure;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            TreeChecks::SetSubtreeChecked(tree->topLevelItem(i), true);
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    prompt.onDialog([](QDialog& dialog) {
        auto& box = dynamic_cast<TFormShowMessage&>(dialog);
        return ScriptedPrompt::click(dialog, box.answerButtons().first()->text());
    });
    requestClose();
    program->main->actionFileImport->trigger();
    QTreeWidgetItem* imported = worksheetNode(*program, excavation);
    ASSERT_NE(imported, nullptr);
    auto* window =
        qobject_cast<TformDocument*>(project->OpenDocument(GetNodeRec(imported).Pt, imported, 0));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->docCell->document()->GetCellString(0, 0, 0), QStringLiteral("开挖"));
    expectRefusedThenClosable(prompt, QStringLiteral("导入工作表"));
}

TEST_F(CloseDuringLongStep, PrintJob)
{
    TformDocument* window = addWorksheet(excavation, QStringLiteral("开挖"));
    ASSERT_NE(window, nullptr);
    // The worksheet window is closed before printing, which then starts from the tree node 土建.
    window->CloseWindow();
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    select(QStringLiteral("土建"));
    ModalLoopPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        auto& select = dynamic_cast<TformPrintSelect&>(dialog);
        QTreeWidget* tree = select.tvProjectDocs;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            TreeChecks::SetSubtreeChecked(tree->topLevelItem(i), true);
        select.chkExceptTemplate->setChecked(true);
        return ScriptedPrompt::click(dialog, QStringLiteral("确定(&O)"));
    });
    // The printer prompt is aimed at pdf, so a page count of one or more shows the job printed.
    prompt.answerPrinter(pdf);
    requestClose();
    program->content->mnuPrint->trigger();
    EXPECT_GE(PdfTools::pages(pdf), 1);
    expectRefusedThenClosable(prompt, QStringLiteral("打印工作表"));
}

TEST_F(CloseDuringLongStep, Summary)
{
    TformDocument* summary = addFromTemplate(*program, lotSummary);
    ASSERT_NE(summary, nullptr);
    addWorksheet(lotTemplate);
    const double pt = summary->pt;
    // Makes the summary's tree node current by matching the Pt of each node's record against the
    // summary window's pt.
    for (QTreeWidgetItemIterator it(program->tree()); *it; ++it) {
        if (GetNodeRec(*it).Pt == pt)
            program->tree()->setCurrentItem(*it);
    }
    ModalLoopPrompt prompt;
    requestClose();
    program->content->projectPopupPopup();
    program->content->mnuGenerateSummary->trigger();
    // One lot worksheet was added, so the summary's 检验批数量 reads 1.
    EXPECT_EQ(
        SummaryBuilder::LabelValue(*summary->docCell->document(), QStringLiteral("检验批数量")),
        QStringLiteral("1"));
    EXPECT_TRUE(summary->IsModified());
    expectClosedAfterwards(prompt);
}

TEST_F(CloseDuringLongStep, Contents)
{
    addWorksheet(excavation, QStringLiteral("开挖"));
    select(QStringLiteral("土建"));
    ModalLoopPrompt prompt;
    bool listed = false;
    // Records whether any cell of the generated list contains 土方开挖, then rejects the list dialog.
    // Exec has already served events before this handler runs, so the refusals are in by then.
    prompt.onDialog([&listed](QDialog& dialog) {
        auto& list = dynamic_cast<TformContentList&>(dialog);
        const CellDocument& doc = *list.cellContentList->document();
        for (int r = 0; r < doc.GetRows(0); ++r) {
            for (int c = 0; c < doc.GetCols(0); ++c)
                listed = listed || doc.GetCellString(c, r, 0).contains(QStringLiteral("土方开挖"));
        }
        dialog.reject();
        return int(QDialog::Rejected);
    });
    requestClose();
    program->content->mnuGenContentList->trigger();
    EXPECT_TRUE(listed);
    expectRefusedThenClosable(prompt, QStringLiteral("生成目录"));
}

TEST_F(CloseDuringLongStep, Search)
{
    addWorksheet(excavation, QStringLiteral("开挖"));
    TformContent& content = *program->content;
    content.cbbSearchCondition->setCurrentIndex(0);
    content.cbbSearchOper->setCurrentIndex(1);
    content.edtSearchValue->setText(QStringLiteral("土方开挖"));
    ModalLoopPrompt prompt;
    requestClose();
    // Search runs straight through with no refusal expected, and its first result must be the
    // worksheet just added.
    content.btnStartSearchClick();
    ASSERT_GE(content.tvSearchResult->topLevelItemCount(), 1);
    EXPECT_EQ(content.tvSearchResult->topLevelItem(0)->text(0), excavation);
    expectClosedAfterwards(prompt);
}

TEST_F(CloseDuringLongStep, WorksheetFromTemplate)
{
    select(excavation);
    ModalLoopPrompt prompt;
    // Accepts the name asked for the new worksheet by clicking the form's own OK caption.
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TformInputQuery&>(dialog);
        return ScriptedPrompt::click(dialog, form.OKBtn->text());
    });
    requestClose();
    program->content->ActionNewDoc->trigger();
    EXPECT_NE(worksheetNode(*program, excavation), nullptr);
    // The step added exactly one document, so the refused requests neither cut it short nor
    // repeated it.
    EXPECT_EQ(project->Documents().size(), 1u);
    expectRefusedThenClosable(prompt, QStringLiteral("增加工作表"));
}

TEST_F(CloseDuringLongStep, ExportWorksheet)
{
    addWorksheet(excavation, QStringLiteral("开挖"));
    QTreeWidgetItem* node = worksheetNode(*program, excavation);
    ASSERT_NE(node, nullptr);
    program->tree()->setCurrentItem(node);
    const QString kwt = dir.filePath(QStringLiteral("开挖.kwt"));
    ModalLoopPrompt prompt;
    prompt.answerFile(kwt);
    // The export's save prompt and the message box after it both serve events, so the refusals
    // name 导出工作表.
    prompt.onDialog([](QDialog& dialog) {
        auto& box = dynamic_cast<TFormShowMessage&>(dialog);
        return ScriptedPrompt::click(dialog, box.answerButtons().first()->text());
    });
    requestClose();
    program->content->mnuExportCellClick();
    EXPECT_GT(QFileInfo(kwt).size(), 0);
    expectRefusedThenClosable(prompt, QStringLiteral("导出工作表"));
}

} // namespace
