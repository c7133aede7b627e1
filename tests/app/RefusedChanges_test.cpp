// What the clerk refuses at a close stays refused, also after an auto-save wrote it, and a
// close that does not go ahead (取消, a save that fails) leaves every window as it was: its
// text, its modified mark, its sketch files and the verdict its node shows.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "archive/TFlexCompress.h"
#include "core/CellDrawingFile.h"
#include "core/CellFilePassword.h"
#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "navigator/TformContent.h"
#include "navigator/WorksheetReader.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/VisibleTexts.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const QString typedValue = QStringLiteral("abc");

// Each test starts the program itself.
class RefusedChanges : public ProgramTest
{
protected:
    void SetUp() override { install(); }
    void TearDown() override { stop(); }

    // Closes the program, what the project holds unsaved given up too.
    void stop()
    {
        if (program && program->content->ActiveProject())
            program->content->ActiveProject()->SetModified(false);
        ProgramTest::stop();
    }

    // In a program of its own, a 新建工程 project saved as a file with the excavation
    // worksheet open and saved.
    void start()
    {
        stop();
        ProgramTest::start();
        file = TestEnvironment::programDir() + QStringLiteral("/site%1.kpj").arg(++made);
        window = openSavedWorksheet(*program, file);
        ASSERT_NE(window, nullptr);
        project = program->content->ActiveProject();
        const QList<QPoint> cells = plainCells(*window, 2);
        ASSERT_EQ(cells.size(), 2);
        typedAt = cells[0];
        drawnAt = cells[1];
        pt = window->pt;
        title = window->title;
        CellDocument doc;
        QString cellFile;
        ASSERT_TRUE(WorksheetReader::OpenFile(*project, pt, doc, &cellFile));
        entry = QFileInfo(cellFile).fileName();
        password = GetCellFilePassword(project);
        ASSERT_EQ(nodeImage(), 2);
    }

    // A value typed with Enter, a failed test picked and a sketch drawn, then an auto-save
    // when asked for, which takes them into the work folder.
    void change(bool autoSave)
    {
        type(*window, typedAt.x(), typedAt.y(), typedValue);
        const std::optional<Spot> failed = pickVerdict(*window, true);
        ASSERT_TRUE(failed);
        failedAt = *failed;
        drawInto(*window, drawnAt.x(), drawnAt.y(), drawAcrossAndSave);
        drawing = CellDrawingFile::Path(*project, pt, 0,
                                        docOf(*window).CellToLabel(drawnAt.x(), drawnAt.y()));
        ASSERT_TRUE(QFile::exists(drawing));
        ASSERT_TRUE(window->IsModified());
        ASSERT_EQ(nodeImage(), 11);
        if (!autoSave)
            return;
        ASSERT_EQ(project->Save(true), 1);
        ASSERT_TRUE(window->IsModified());
        ASSERT_EQ(inWorkFolder(), typedValue);
    }

    // The picture index the tree shows for the worksheet's node.
    int nodeImage() const
    {
        for (QTreeWidgetItemIterator it(program->tree()); *it; ++it) {
            if (GetNodeRec(*it).Pt == pt)
                return (*it)->data(0, NodeImageRole).toInt();
        }
        return -1;
    }

    // The typed cell as the worksheet file in the work folder holds it.
    QString inWorkFolder() const { return cellInWorkFolder(*project, pt, typedAt); }

    // The typed cell as the worksheet file in the archive at path holds it.
    QString inArchive(const QString& path) const
    {
        TFlexCompress archive;
        archive.FileName = QFile::encodeName(path).toStdString();
        archive.OpenArchive(TFlexCompress::fmOpenRead);
        std::ostringstream data;
        archive.ExtractToStream(entry.toStdString(), data);
        archive.CloseArchive();
        CellDocument doc;
        if (doc.openData(QByteArray::fromStdString(data.str()), password) != 1)
            return QStringLiteral("<unreadable>");
        return doc.GetCellString(typedAt.x(), typedAt.y(), 0);
    }

    ProjectFile* project = nullptr;
    QPointer<TformDocument> window;
    QPoint typedAt;
    QPoint drawnAt;
    Spot failedAt{};
    double pt = 0;
    QString title;
    QString file;
    QString entry;
    QString password;
    QString drawing;
    int made = 0;
};

} // namespace

TEST_F(RefusedChanges, NoAtTheWorksheetsCloseGoesBackToTheClerksSave)
{
    for (const bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave ? "after an auto-save" : "without an auto-save");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(change(autoSave));
        {
            ScriptedPrompt prompt;
            answerQuestion(prompt, QStringLiteral("工作表已经被修改，是否需要保存？"),
                           QStringLiteral("否(&N)"));
            window->docCloseAction->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_TRUE(window.isNull());
        // The node shows the saved verdict at once, and after the tree is built anew.
        EXPECT_EQ(nodeImage(), 2);
        QTest::mouseClick(program->content->btnShowTreeToggle, Qt::LeftButton);
        QTest::mouseClick(program->content->btnShowTreeToggle, Qt::LeftButton);
        EXPECT_EQ(nodeImage(), 2);
        EXPECT_EQ(inWorkFolder(), QString());
        EXPECT_FALSE(QFile::exists(drawing));
        // A crash now brings back what the clerk saved.
        EXPECT_EQ(inArchive(project->GetWorkingCopy()), QString());

        window = reopen(*program, title);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(docOf(*window).GetCellString(typedAt.x(), typedAt.y(), 0), QString());
        EXPECT_EQ(docOf(*window).GetCellString(failedAt.col, failedAt.row, 0), QString());
        EXPECT_TRUE(window->Jj());
        EXPECT_FALSE(window->IsModified());

        // 保存工程 and an auto-save carry the worksheet as the clerk saved it.
        ASSERT_EQ(project->Save(true), 1);
        EXPECT_EQ(inArchive(project->GetWorkingCopy()), QString());
        program->main->FileSaveAction->trigger();
        EXPECT_EQ(inArchive(file), QString());
    }
}

TEST_F(RefusedChanges, NoAtTheProjectsCloseGoesBackToTheClerksSave)
{
    for (const bool exit : {false, true}) {
        for (const bool autoSave : {false, true}) {
            SCOPED_TRACE(std::string(exit ? "退出" : "关闭工程") +
                         (autoSave ? " after an auto-save" : " without an auto-save"));
            ASSERT_NO_FATAL_FAILURE(start());
            ASSERT_NO_FATAL_FAILURE(change(autoSave));
            {
                ScriptedPrompt prompt;
                answerQuestion(prompt, QStringLiteral("是否保存工作表\"%1\"的改动？").arg(title),
                               QStringLiteral("否(&N)"));
                answerQuestion(prompt, QStringLiteral("文件还没有保存,是否保存?"),
                               QStringLiteral("是(&Y)"));
                (exit ? program->main->FileExitAction : program->main->FileCloseAction)->trigger();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            ASSERT_EQ(program->main->controller->ProjectCount(), 0);
            EXPECT_EQ(inArchive(file), QString());

            // Opened again, the worksheet and its node are as the clerk saved them.
            stop();
            ProgramTest::start();
            ASSERT_TRUE(program->content->OpenProject(file));
            project = program->content->ActiveProject();
            EXPECT_EQ(nodeImage(), 2);
            window = reopen(*program, title);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(docOf(*window).GetCellString(typedAt.x(), typedAt.y(), 0), QString());
            EXPECT_TRUE(window->Jj());
        }
    }
}

TEST_F(RefusedChanges, ACloseThatDoesNotGoAheadLeavesTheWindowsAsTheyWere)
{
    for (const bool exit : {false, true}) {
        for (const bool saveFails : {false, true}) {
            for (const bool autoSave : {false, true}) {
                SCOPED_TRACE(std::string(exit ? "退出" : "关闭工程") +
                             (saveFails ? ", the save fails" : ", 取消") +
                             (autoSave ? ", after an auto-save" : ""));
                ASSERT_NO_FATAL_FAILURE(start());
                ASSERT_NO_FATAL_FAILURE(change(autoSave));
                const QFile::Permissions writable = QFile::permissions(file);
                {
                    ScriptedPrompt prompt;
                    answerQuestion(prompt,
                                   QStringLiteral("是否保存工作表\"%1\"的改动？").arg(title),
                                   QStringLiteral("否(&N)"));
                    if (saveFails) {
                        // A project file nobody may write is not saved over.
                        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
                        answerQuestion(prompt, QStringLiteral("文件还没有保存,是否保存?"),
                                       QStringLiteral("是(&Y)"));
                        answerQuestion(prompt, QStringLiteral("是否把工程另存为其他文件？"),
                                       QStringLiteral("否(&N)"));
                    } else {
                        answerQuestion(prompt, QStringLiteral("文件还没有保存,是否保存?"),
                                       QStringLiteral("取消(&C)"));
                    }
                    (exit ? program->main->FileExitAction : program->main->FileCloseAction)
                        ->trigger();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
                ASSERT_TRUE(QFile::setPermissions(file, writable));
                ASSERT_EQ(program->main->controller->ProjectCount(), 1);
                ASSERT_FALSE(window.isNull());
                EXPECT_EQ(docOf(*window).GetCellString(typedAt.x(), typedAt.y(), 0), typedValue);
                EXPECT_TRUE(window->IsModified());
                EXPECT_TRUE(window->docButton->property("unsaved").toBool());
                EXPECT_TRUE(project->IsModified());
                EXPECT_FALSE(window->Jj());
                EXPECT_EQ(nodeImage(), 11);
                EXPECT_TRUE(QFile::exists(drawing));

                // 保存工程 saves what the window shows, with no question.
                {
                    ScriptedPrompt prompt;
                    program->main->FileSaveAction->trigger();
                }
                EXPECT_FALSE(window->IsModified());
                EXPECT_EQ(inArchive(file), typedValue);
                EXPECT_TRUE(QFile::exists(drawing));
            }
        }
    }
}

// 否 for one worksheet, then 是 for the next one, whose save fails: the close does not go
// ahead, and the refused worksheet keeps its text, its mark and its verdict.
TEST_F(RefusedChanges, ALaterWorksheetThatCannotBeSavedKeepsTheRefusedOne)
{
    for (const bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave ? "after an auto-save" : "without an auto-save");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(change(autoSave));
        QPointer<TformDocument> later = addFromTemplate(*program, lotTemplate);
        ASSERT_FALSE(later.isNull());
        const QList<QPoint> cells = plainCells(*later, 1);
        ASSERT_EQ(cells.size(), 1);
        type(*later, cells[0].x(), cells[0].y(), QStringLiteral("12"));
        ASSERT_TRUE(later->IsModified());
        // A folder where its file goes: the worksheet cannot be saved.
        ASSERT_TRUE(QFile::remove(later->cellFileName));
        ASSERT_TRUE(QDir().mkpath(later->cellFileName));
        {
            ScriptedPrompt prompt;
            answerQuestion(prompt, QStringLiteral("是否保存工作表\"%1\"的改动？").arg(title),
                           QStringLiteral("否(&N)"));
            answerQuestion(prompt, QStringLiteral("是否保存工作表\"%1\"的改动？").arg(later->title),
                           QStringLiteral("是(&Y)"));
            prompt.pressButton(QStringLiteral("确定(&O)"));
            program->main->FileCloseAction->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(prompt.dialogsShown, 3);
        }
        ASSERT_EQ(program->main->controller->ProjectCount(), 1);
        ASSERT_FALSE(window.isNull());
        ASSERT_FALSE(later.isNull());
        EXPECT_EQ(docOf(*window).GetCellString(typedAt.x(), typedAt.y(), 0), typedValue);
        EXPECT_TRUE(window->IsModified());
        EXPECT_FALSE(window->Jj());
        EXPECT_EQ(nodeImage(), 11);
        EXPECT_TRUE(QFile::exists(drawing));
        EXPECT_TRUE(later->IsModified());

        // With the folder gone, 保存工程 saves what both windows show.
        ASSERT_TRUE(QDir(later->cellFileName).removeRecursively());
        {
            ScriptedPrompt prompt;
            program->main->FileSaveAction->trigger();
        }
        EXPECT_FALSE(window->IsModified());
        EXPECT_FALSE(later->IsModified());
        EXPECT_EQ(inArchive(file), typedValue);
    }
}

namespace {

enum class ScoreClose { Worksheet, Project, ProjectSaveFails };

struct ScoreCase
{
    const char* what;
    // The pass rate reaches the scores through an auto-save, else through the summary
    // opened while the rate is typed and not saved.
    bool autoSave;
    ScoreClose close;
};

// 实测实量得分 as the summary worksheet shows it.
QString measuredScore(TformDocument& summary)
{
    CellDocument& doc = docOf(summary);
    for (const auto& [cell, note] : notesOf(doc))
        if (note.contains(QStringLiteral("Type=实测实量得分")))
            return doc.GetCellString(cell.col, cell.row, 0);
    return QStringLiteral("<none>");
}

} // namespace

// After 否 every score shows what the saved worksheets give, on screen and in the project
// saved at its close; a close that does not go ahead leaves them as they were.
TEST_F(RefusedChanges, NoScoreComesFromARefusedValue)
{
    const QString measured = QStringLiteral("实测实量得分");
    const ScoreCase cases[] = {
        {"否 at the worksheet's close after an auto-save", true, ScoreClose::Worksheet},
        {"否 at the worksheet's close, the summary opened meanwhile", false, ScoreClose::Worksheet},
        {"否 at 关闭工程 after an auto-save", true, ScoreClose::Project},
        {"否 at 关闭工程 whose save fails", true, ScoreClose::ProjectSaveFails},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start());
        QPointer<TformDocument> rates =
            addFromTemplate(*program, QStringLiteral("PJ3_地基与基础工程实测实量评价表"));
        ASSERT_FALSE(rates.isNull());
        QPointer<TformDocument> summary;
        if (c.autoSave)
            summary = addFromTemplate(*program, QStringLiteral("PJ8_工程质量评价汇总表"));
        {
            ScriptedPrompt prompt;
            program->main->FileSaveAction->trigger();
        }
        ASSERT_FALSE(rates->IsModified());
        int col = 0, row = 0;
        ASSERT_TRUE(docOf(*rates).LabelToCell(QStringLiteral("A19"), col, row));
        type(*rates, col, row, QStringLiteral("96"));
        if (c.autoSave) {
            ASSERT_EQ(measuredScore(*summary), QStringLiteral("0"));
            ASSERT_EQ(project->Save(true), 1);
        } else {
            summary = addFromTemplate(*program, QStringLiteral("PJ8_工程质量评价汇总表"));
        }
        ASSERT_FALSE(summary.isNull());
        ASSERT_EQ(measuredScore(*summary), QStringLiteral("20"));

        const QFile::Permissions writable = QFile::permissions(file);
        {
            ScriptedPrompt prompt;
            if (c.close == ScoreClose::Worksheet) {
                answerQuestion(prompt, QStringLiteral("工作表已经被修改，是否需要保存？"),
                               QStringLiteral("否(&N)"));
                rates->docCloseAction->trigger();
            } else {
                answerQuestion(prompt,
                               QStringLiteral("是否保存工作表\"%1\"的改动？").arg(rates->title),
                               QStringLiteral("否(&N)"));
                answerQuestion(prompt, QStringLiteral("文件还没有保存,是否保存?"),
                               QStringLiteral("是(&Y)"));
                if (c.close == ScoreClose::ProjectSaveFails) {
                    // A project file nobody may write is not saved over.
                    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
                    answerQuestion(prompt, QStringLiteral("是否把工程另存为其他文件？"),
                                   QStringLiteral("否(&N)"));
                }
                program->main->FileCloseAction->trigger();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_TRUE(QFile::setPermissions(file, writable));
        switch (c.close) {
        case ScoreClose::Worksheet:
            ASSERT_TRUE(rates.isNull());
            EXPECT_EQ(measuredScore(*summary), QStringLiteral("0"));
            EXPECT_EQ(project->GetProperty(measured), QStringLiteral("0"));
            break;
        case ScoreClose::ProjectSaveFails:
            // The rate is still there, unsaved: the scores show it as before the close.
            ASSERT_FALSE(rates.isNull());
            EXPECT_TRUE(rates->IsModified());
            EXPECT_EQ(measuredScore(*summary), QStringLiteral("20"));
            EXPECT_EQ(project->GetProperty(measured), QStringLiteral("20"));
            break;
        case ScoreClose::Project:
            ASSERT_EQ(program->main->controller->ProjectCount(), 0);
            stop();
            ProgramTest::start();
            ASSERT_TRUE(program->content->OpenProject(file));
            project = program->content->ActiveProject();
            EXPECT_EQ(project->GetProperty(measured), QStringLiteral("0"));
            break;
        }
    }
}
