#include "worksheet/TformDocument.h"

#include "../support/ScriptedPrompt.h"
#include "WorksheetFixture.h"
#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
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
        main = std::make_unique<TformMain>();
        auto* bar = new QToolBar(main.get());
        bar->setObjectName(QStringLiteral("tlbDocAction"));
        saveButton = new QToolButton(bar);
        saveButton->setObjectName(QStringLiteral("ToolButtonSaveDoc"));
        bar->addWidget(saveButton);
        fullEdit = new QAction(QStringLiteral("完全编辑"), main.get());
        fullEdit->setObjectName(QStringLiteral("mnuFullEdit"));
        fullEdit->setCheckable(true);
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
    QToolButton* saveButton = nullptr;
    QAction* fullEdit = nullptr;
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
    EXPECT_EQ(saveButton->defaultAction(), window->docSaveAction);

    window->docCell->MoveToCell(3, 5);
    window->docCell->setFocus();
    QTest::keyClicks(window->docCell, QStringLiteral("9"));
    QTest::keyClick(window->docCell, Qt::Key_Return);
    EXPECT_TRUE(button->property("unsaved").toBool());
    // Saving through the shared button clears the mark.
    saveButton->click();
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
    EXPECT_FALSE(saveButton->isEnabled()) << "the worksheet tool bar goes with the last window";
    EXPECT_TRUE(QFile::exists(worksheetFile()));
}

TEST_F(TformDocumentMainTest, FullEditShowsHeadingsOfAnEditWindow)
{
    fullEdit->setChecked(true);
    auto* window = qobject_cast<TformDocument*>(project->OpenDocument(worksheetPt, node, 0));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->docCell->document()->IsTopLabelShown(0), 1);
    window->HideHeadings();
    EXPECT_EQ(window->docCell->document()->IsTopLabelShown(0), 0);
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
