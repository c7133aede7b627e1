// A value typed into a cell and not yet ended with Enter counts as typed: closing the
// worksheet, closing its project and saving with the clerk's own commands end the entry first,
// so the save question is asked and the value is saved.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "core/ProjectFile.h"
#include "navigator/TformContent.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class UnfinishedEntry : public ProgramTest
{
protected:
    // A 新建工程 project saved as a file, with a worksheet open and saved: only what is
    // typed next makes it modified.
    void openWorksheet()
    {
        window = openSavedWorksheet(*program, TestEnvironment::programDir() +
                                                  QStringLiteral("/site%1.kpj").arg(++made));
        ASSERT_NE(window, nullptr);
        project = program->content->ActiveProject();
        const QList<QPoint> cells = plainCells(*window, 1);
        ASSERT_EQ(cells.size(), 1);
        at = cells[0];
        pt = window->pt;
        ASSERT_FALSE(window->IsModified());
    }

    // Types into the cell and leaves the entry open.
    void typeWithoutEnter(const QString& text)
    {
        focusCell(*window, at.x(), at.y());
        QTest::keyClicks(window->docCell, text);
        ASSERT_TRUE(window->docCell->isEditing());
    }

    // The cell as the worksheet file in the work folder holds it now.
    QString saved() { return cellInWorkFolder(*project, pt, at); }

    ProjectFile* project = nullptr;
    QPointer<TformDocument> window;
    QPoint at;
    double pt = 0;
    int made = 0;
};

} // namespace

TEST_F(UnfinishedEntry, TheSaveCommandsSaveWhatIsTyped)
{
    openWorksheet();
    // Ctrl+S in the worksheet, then the main window's 保存工程.
    typeWithoutEnter(QStringLiteral("ab"));
    // An auto-save leaves the entry open under the clerk's fingers.
    project->Save(true);
    ASSERT_TRUE(window->docCell->isEditing());
    QTest::keyClick(window->docCell->editor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window->docCell->isEditing());
    EXPECT_EQ(saved(), QStringLiteral("ab"));
    EXPECT_FALSE(window->IsModified());

    typeWithoutEnter(QStringLiteral("cd"));
    program->main->FileSaveAction->trigger();
    EXPECT_FALSE(window->docCell->isEditing());
    EXPECT_EQ(saved(), QStringLiteral("cd"));
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(project->IsModified());
}

TEST_F(UnfinishedEntry, ClosingAsksAboutWhatIsTypedAndSavesIt)
{
    // The worksheet's window closed: its question, answered Yes, saves the value.
    openWorksheet();
    typeWithoutEnter(QStringLiteral("ef"));
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("是(&Y)"));
        window->docCloseAction->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(prompt.dialogsShown, 1);
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(saved(), QStringLiteral("ef"));

    // The project closed: the worksheet's question, Yes, then the project's own, which reads
    // the file before answering No (the work folder goes with the project).
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("否(&N)"));
        program->main->FileCloseAction->trigger();
    }
    openWorksheet();
    typeWithoutEnter(QStringLiteral("gh"));
    ScriptedPrompt prompt;
    QString savedWhenAsked;
    prompt.pressButton(QStringLiteral("是(&Y)"));
    prompt.onDialog([&](QDialog& dialog) {
        savedWhenAsked = saved();
        return ScriptedPrompt::click(dialog, QStringLiteral("否(&N)"));
    });
    program->main->FileCloseAction->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(prompt.dialogsShown, 2);
    EXPECT_EQ(savedWhenAsked, QStringLiteral("gh"));
}
