// Worksheets taken out of the project: the window of an open worksheet closes before its
// worksheet goes, asked as a close asks, so 取消 leaves the worksheet where it was; one
// removed for good leaves the working copy and the project file at the next save and does
// not come back at the next opening.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "archive/TFlexCompress.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "navigator/TformContent.h"
#include "navigator/WorksheetReader.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

const QString typed = QStringLiteral("abc");
const QString closeQuestion = QStringLiteral("已经被修改，是否需要保存？");

// The names of the files an archive holds.
QStringList archiveNames(const QString& path)
{
    TFlexCompress archive;
    archive.FileName = QFile::encodeName(path).toStdString();
    archive.OpenArchive(TFlexCompress::fmOpenRead);
    QStringList names;
    TFXCArchiveItem item;
    for (bool found = archive.FindFirst("*.*", item); found; found = archive.FindNext(item))
        names << QString::fromStdString(item.FileName);
    archive.CloseArchive();
    return names;
}

class RemovedWorksheets : public ProgramTest
{
protected:
    struct Sheet
    {
        QPointer<TformDocument> window;
        double pt = 0;
        QString entry;
    };

    void SetUp() override
    {
        ProgramTest::SetUp();
        file = TestEnvironment::programDir() + QStringLiteral("/site.kpj");
        TformDocument* first = openSavedWorksheet(*program, file);
        ASSERT_NE(first, nullptr);
        project = program->content->ActiveProject();
        TformDocument* second = addFromTemplate(*program, lotTemplate);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->SaveDocument(false), 1);
        ASSERT_EQ(project->Save(false), 1);
        for (TformDocument* window : {first, second}) {
            Sheet sheet{window, window->pt, {}};
            CellDocument doc;
            QString cellFile;
            ASSERT_TRUE(WorksheetReader::OpenFile(*project, sheet.pt, doc, &cellFile));
            sheet.entry = QFileInfo(cellFile).fileName();
            const QList<QPoint> cells = plainCells(*window, 1);
            ASSERT_EQ(cells.size(), 1);
            type(*window, cells[0].x(), cells[0].y(), typed);
            ASSERT_TRUE(window->IsModified());
            sheets.push_back(sheet);
        }
    }
    void TearDown() override
    {
        if (program && program->content->ActiveProject())
            program->content->ActiveProject()->SetModified(false);
        stop();
    }

    void select(double pt) { selectNode(*program, pt); }
    bool hasNode(double pt) const
    {
        for (QTreeWidgetItemIterator it(program->tree()); *it; ++it) {
            if (GetNodeRec(*it).Pt == pt)
                return true;
        }
        return false;
    }
    // The record's recycle-bin flag; nullopt when there is no record.
    std::optional<bool> inBin(double pt) const
    {
        Table table(project->GetWorkDir(), project->GetTableName());
        table.Open();
        if (!table.FindKey(pt))
            return std::nullopt;
        return table.FieldByName(QStringLiteral("Deleted")).AsBoolean();
    }
    // The worksheet is where it was, its window open with the typed text unsaved.
    void expectUntouched(const Sheet& sheet, bool deleted)
    {
        EXPECT_EQ(inBin(sheet.pt), deleted);
        EXPECT_TRUE(hasNode(sheet.pt));
        ASSERT_FALSE(sheet.window.isNull());
        EXPECT_TRUE(sheet.window->IsModified());
        EXPECT_TRUE(QFileInfo::exists(project->GetWorkDir() + sheet.entry));
    }

    ProjectFile* project = nullptr;
    QString file;
    std::vector<Sheet> sheets;
};

} // namespace

// With the recycle bin hidden, 删除 closes the window: the save question comes before the
// worksheet moves, and 取消 leaves it where it was.
TEST_F(RemovedWorksheets, DeletingAnOpenModifiedWorksheetAsksBeforeItMoves)
{
    const Sheet& sheet = sheets[0];
    for (const QString& button : {QStringLiteral("取消(&C)"), QStringLiteral("否(&N)")}) {
        select(sheet.pt);
        ScriptedPrompt prompt;
        answerQuestion(prompt, QStringLiteral("确实要把工作表放入回收站？"),
                       QStringLiteral("是(&Y)"));
        answerQuestion(prompt, closeQuestion, button);
        program->content->mnuDeleteDoc->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (button == QStringLiteral("取消(&C)")) {
            ASSERT_NO_FATAL_FAILURE(expectUntouched(sheet, false));
        }
    }
    EXPECT_TRUE(sheet.window.isNull());
    EXPECT_EQ(inBin(sheet.pt), true);
    EXPECT_FALSE(hasNode(sheet.pt));
    EXPECT_TRUE(sheets[1].window->IsModified());
}

// 永久删除 and 清除所有已删除工作表 close the windows of what they remove, asked as a close
// asks: 取消 stops the removal with every window as it was. What they remove leaves the
// working copy and the project file at the next save and the work folder for good.
TEST_F(RemovedWorksheets, RemovalsForGoodCloseTheWindowsFirstAndLeaveTheProjectFile)
{
    program->main->mnuShowTrashDoc->trigger();
    for (const Sheet& sheet : sheets) {
        select(sheet.pt);
        ScriptedPrompt prompt;
        answerQuestion(prompt, QStringLiteral("确实要把工作表放入回收站？"),
                       QStringLiteral("是(&Y)"));
        program->content->mnuDeleteDoc->trigger();
        ASSERT_NO_FATAL_FAILURE(expectUntouched(sheet, true));
    }
    struct Removal
    {
        const char* what;
        QString question;
        std::function<void()> run;
    };
    const Removal removals[] = {
        {"永久删除", QStringLiteral("确实要永久删除工作表？"),
         [&] {
             select(sheets[0].pt);
             program->content->mnuDeleteDoc->trigger();
         }},
        {"清除所有已删除工作表", QStringLiteral("是否清除本工程中所有已经删除的工作表？"),
         [&] { program->content->mnuClearDeletedDoc->trigger(); }},
    };
    for (size_t k = 0; k < 2; ++k) {
        const Removal& removal = removals[k];
        const Sheet& sheet = sheets[k];
        SCOPED_TRACE(removal.what);
        {
            ScriptedPrompt prompt;
            answerQuestion(prompt, removal.question, QStringLiteral("是(&Y)"));
            answerQuestion(prompt, closeQuestion, QStringLiteral("取消(&C)"));
            removal.run();
        }
        for (size_t i = k; i < sheets.size(); ++i)
            ASSERT_NO_FATAL_FAILURE(expectUntouched(sheets[i], true));
        {
            ScriptedPrompt prompt;
            answerQuestion(prompt, removal.question, QStringLiteral("是(&Y)"));
            answerQuestion(prompt, closeQuestion, QStringLiteral("否(&N)"));
            if (k == 1)
                answerQuestion(prompt, QStringLiteral("成功清除1个已经删除的工作表。"),
                               QStringLiteral("确定(&O)"));
            removal.run();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(sheet.window.isNull());
        EXPECT_EQ(inBin(sheet.pt), std::nullopt);
        EXPECT_FALSE(hasNode(sheet.pt));
        EXPECT_FALSE(QFileInfo::exists(project->GetWorkDir() + sheet.entry));
    }

    ASSERT_EQ(project->Save(true), 1);
    program->main->FileSaveAction->trigger();
    ASSERT_FALSE(project->IsModified());
    const QStringList saved = archiveNames(file);
    const QStringList copied = archiveNames(project->GetWorkingCopy());
    for (const Sheet& sheet : sheets) {
        EXPECT_FALSE(saved.contains(sheet.entry)) << sheet.entry.toStdString();
        EXPECT_FALSE(copied.contains(sheet.entry)) << sheet.entry.toStdString();
    }
    ASSERT_EQ(project->Close(), 1);
    ASSERT_TRUE(program->content->OpenProject(file));
    project = program->content->ActiveProject();
    for (const Sheet& sheet : sheets)
        EXPECT_FALSE(QFileInfo::exists(project->GetWorkDir() + sheet.entry));
}
