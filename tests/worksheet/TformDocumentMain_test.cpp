#include "worksheet/TformDocument.h"

#include "../support/ScriptedPrompt.h"
#include "WorksheetFixture.h"
#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
#include "core/Settings.h"
#include "core/TformMain.h"
#include "platform/cellview/TCell.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// The worksheet window inside the main window, opened by the project through its factory.
class TformDocumentMainTest : public WorksheetFixture
{
protected:
    void SetUp() override
    {
        WorksheetFixture::SetUp();
        Settings().write(SettingKeys::ViewTipAtStart, false);
        main = std::make_unique<TformMain>();
        main->resize(900, 700);
        main->show();
        TformDocument::RegisterDocumentFactory();
    }

    void TearDown() override
    {
        ProjectFile::SetDocumentFactory({});
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WorksheetFixture::TearDown();
    }

    std::unique_ptr<TformMain> main;
};

} // namespace

TEST_F(TformDocumentMainTest, OpenEditActivateAndClose)
{
    QPointer<TformWithButton> opened = project->OpenDocument(worksheetPt, node, 0);
    ASSERT_TRUE(opened);
    auto* window = qobject_cast<TformDocument*>(opened.data());
    ASSERT_TRUE(window);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    ASSERT_EQ(main->controller->DocButtonCount(), 1);
    DhSpeedButton* button = main->controller->DocButton(0);
    EXPECT_EQ(button->text(), QStringLiteral("钢筋检验批"));
    EXPECT_FALSE(button->property("unsaved").toBool());
    EXPECT_EQ(project->Documents().size(), 1u);
    // Opening it again shows the same window.
    EXPECT_EQ(project->OpenDocument(worksheetPt, node, 0), opened.data());

    main->mdiArea->setActiveSubWindow(nullptr);
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    EXPECT_TRUE(main->ToolButtonSaveDoc->isEnabled());
    EXPECT_TRUE(main->toolbtnCut->isEnabled());
    EXPECT_FALSE(main->toolbtnUndo->isEnabled());

    window->docCell->MoveToCell(3, 5);
    window->docCell->setFocus();
    QTest::keyClicks(window->docCell, QStringLiteral("9"));
    QTest::keyClick(window->docCell, Qt::Key_Return);
    EXPECT_TRUE(button->property("unsaved").toBool());
    EXPECT_TRUE(main->toolbtnUndo->isEnabled());
    // Saving through the shared button clears the mark.
    main->ToolButtonSaveDoc->trigger();
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(button->property("unsaved").toBool());

    QTest::keyClicks(window->docCell, QStringLiteral("8"));
    QTest::keyClick(window->docCell, Qt::Key_Return);
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("是(&Y)"));
        EXPECT_TRUE(window->CloseWindow());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(opened);
    EXPECT_EQ(main->controller->DocButtonCount(), 0);
    EXPECT_TRUE(project->Documents().empty());
    EXPECT_FALSE(main->ToolButtonSaveDoc->isEnabled())
        << "the worksheet tool bar goes with the last window";
    EXPECT_TRUE(QFile::exists(worksheetFile()));
}

TEST_F(TformDocumentMainTest, FullEditShowsHeadingsOfAnEditWindow)
{
    main->mnuFullEdit->setChecked(true);
    auto* window = qobject_cast<TformDocument*>(project->OpenDocument(worksheetPt, node, 0));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->docCell->document()->IsTopLabelShown(0), 1);
    // Under full editing a read-only cell may be opened but keeps its text.
    window->docCell->MoveToCell(0, 0);
    window->docCell->setFocus();
    QTest::keyClick(window->docCell, Qt::Key_F2);
    QTest::keyClicks(window->docCell->editor(), QStringLiteral("x"));
    QTest::keyClick(window->docCell->editor(), Qt::Key_Return);
    EXPECT_EQ(window->docCell->document()->GetCellString(0, 0, 0), QStringLiteral("项目"));
    main->mnuLimitedEdit->setChecked(true);
    EXPECT_EQ(window->docCell->document()->IsTopLabelShown(0), 0);
    window->SetModified(false);
    window->CloseWindow();
}

TEST_F(TformDocumentMainTest, UnreadableWorksheetOpensNoWindow)
{
    writeFile(worksheetFile(), "damaged");
    ScriptedPrompt prompt;
    prompt.pressButton(QStringLiteral("确定(&O)"));
    EXPECT_EQ(project->OpenDocument(worksheetPt, node, 0), nullptr);
    EXPECT_EQ(main->controller->DocButtonCount(), 0);
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    EXPECT_EQ(readFile(worksheetFile()), QByteArray("damaged"));
}
