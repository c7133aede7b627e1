// What the clerk sees in front after the steps of a day: a preview is a copy taken at one
// moment and never stands in for a worksheet's own window; a blanked sheet takes no command;
// the main title names the window in front.
#include "DrawingSteps.h"
#include "ProgramSteps.h"
#include "ProgramTest.h"
#include "app/mainwindow/TformMain.h"
#include "core/CellNoteProps.h"
#include "core/CenterController.h"
#include "core/DhSpeedButton.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Settings.h"
#include "navigator/TemplateArchive.h"
#include "navigator/TformContent.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellview/TCell.h"
#include "support/ButtonTexts.h"
#include "support/DesktopPrompt.h"
#include "support/RealDesktop.h"
#include "support/ScriptedPrompt.h"
#include "worksheet/TformDocument.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QString mainTitle = QStringLiteral("岱衡施工资料管理系统");

// The main window's title when front is the window in front (null for none).
QString titleWith(const QMdiSubWindow* front)
{
    const bool shown = front && front->isVisible() && front->widget();
    return shown ? mainTitle + QStringLiteral(" - [") + front->widget()->windowTitle() +
                       QLatin1Char(']')
                 : mainTitle;
}

// A click on the button of action on the main window's tool bars, as the clerk gives it.
void pressOnToolBar(TformMain& main, QAction* action)
{
    for (QToolBar* bar : main.findChildren<QToolBar*>()) {
        if (QWidget* button = bar->widgetForAction(action)) {
            bar->show();
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button for " << action->text().toStdString();
}

class PreviewInFront : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        first = dir.filePath(QStringLiteral("一.kpj"));
        second = dir.filePath(QStringLiteral("二.kpj"));
        // The first project holds the excavation worksheet, closed; the second is empty.
        TformDocument* window = openSavedWorksheet(*program, first);
        ASSERT_NE(window, nullptr);
        window->CloseWindow();
        saveAs(second);
        for (int i = 0; i < 2; ++i)
            program->main->FileCloseAction->trigger();
        ASSERT_EQ(program->main->controller->ProjectCount(), 0);
        program->main->mnuAutoPreviewDoc->setChecked(true);
        program->main->mnuAutoPreviewTemplate->setChecked(true);
    }

    void saveAs(const QString& file)
    {
        ASSERT_TRUE(newProject(*program->content, tj));
        ScriptedPrompt prompt;
        prompt.answerFile(file);
        program->main->FileSaveAction->trigger();
    }
    void openFromMenu(const QString& file)
    {
        ScriptedPrompt prompt;
        prompt.answerFile(file);
        program->main->FileOpenAction->trigger();
    }
    void clickNode(QTreeWidgetItem* node, bool twice = false)
    {
        QTreeWidget* tree = node->treeWidget();
        tree->scrollToItem(node);
        const QPoint at = tree->visualItemRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    void clickTab(const ProjectFile* project)
    {
        CenterController& projects = *program->main->controller;
        QTabBar* tabs = program->content->PageControl1->tabBar();
        for (int i = 0; i < projects.ProjectCount(); ++i) {
            if (projects.GetProject(i) == project)
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        }
    }
    TformDocument* inFront() const
    {
        QMdiSubWindow* frame = program->main->mdiArea->currentSubWindow();
        return frame && frame->isVisible() ? qobject_cast<TformDocument*>(frame->widget())
                                           : nullptr;
    }

    QTemporaryDir dir;
    QString first;
    QString second;
};

TEST_F(PreviewInFront, TheWorksheetsOwnWindowComesBackAfterTabsAndAClose)
{
    openFromMenu(first);
    ProjectFile* project = program->content->ActiveProject();
    ASSERT_NE(project, nullptr);
    QTreeWidgetItem* node = worksheetNode(*program, excavation);
    ASSERT_NE(node, nullptr);
    clickNode(node);
    ASSERT_TRUE(TformContent::PreviewDocument && inFront() == TformContent::PreviewDocument);
    clickNode(node, true);
    auto* window = qobject_cast<TformDocument*>(project->WindowOf(GetNodeRec(node).Pt));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(inFront(), window);
    const QList<QPoint> cells = plainCells(*window, 1);
    ASSERT_EQ(cells.size(), 1);
    const QPoint at = cells[0];
    type(*window, at.x(), at.y(), QStringLiteral("12"));
    const QString typed = docOf(*window).GetCellString(at.x(), at.y(), 0);
    ASSERT_FALSE(typed.isEmpty());
    program->main->FileSaveAction->trigger();
    ASSERT_FALSE(project->IsModified());
    // The worksheet being edited stays in front, with what the clerk typed.
    const auto shown = [&](const char* step) {
        SCOPED_TRACE(step);
        TformDocument* front = inFront();
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front, window);
        EXPECT_EQ(docOf(*front).GetCellString(at.x(), at.y(), 0), typed);
    };
    shown("after save");
    // A click on its node leaves it in front and the keys in the tree.
    clickNode(node);
    shown("its node clicked");
    openFromMenu(second);
    ProjectFile* other = program->content->ActiveProject();
    ASSERT_NE(other, project);
    shown("second opened");
    clickTab(project);
    shown("first tab");
    clickTab(other);
    shown("second tab");
    program->main->FileCloseAction->trigger();
    ASSERT_EQ(program->main->controller->ProjectCount(), 1);
    shown("second closed");
}

// The worksheet in front keeps the shared commands when a window behind it closes, or another
// project with its window, and a worksheet coming forward after the window in front closed
// takes them: Excel export and the worksheet's font size act on it.
TEST_F(PreviewInFront, TheWorksheetInFrontTakesTheCommandsAfterOtherWindowsClose)
{
    TformMain& main = *program->main;
    openFromMenu(first);
    TformDocument* window = reopen(*program, excavation);
    ASSERT_NE(window, nullptr);
    const QList<QPoint> cells = plainCells(*window, 1);
    ASSERT_EQ(cells.size(), 1);
    const QPoint at = cells[0];
    openFromMenu(second);
    const auto addOther = [&] {
        TformDocument* other = addFromTemplate(*program, lotTemplate);
        if (other)
            other->SetModified(false);
        return other;
    };
    const auto toFront = [&] {
        QTest::mouseClick(window->docButton.data(), Qt::LeftButton);
        ASSERT_EQ(inFront(), window);
    };
    const auto takesCommands = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(inFront(), window);
        EXPECT_EQ(main.ChildMenu(), window->mnuEdit);
        for (QAction* shared : {main.toolbtnExportExcel, main.btnZoomIn, main.btnZoomOut,
                                main.ToolButtonPrintDoc, main.toolbtnCopyText})
            EXPECT_TRUE(shared->isEnabled()) << shared->text().toStdString();
        const double size = docOf(*window).GetCellFontSize(at.x(), at.y(), 0);
        pressOnToolBar(main, main.btnZoomIn);
        EXPECT_EQ(docOf(*window).GetCellFontSize(at.x(), at.y(), 0), std::floor(size) + 1);
        pressOnToolBar(main, main.btnZoomOut);
        EXPECT_EQ(docOf(*window).GetCellFontSize(at.x(), at.y(), 0), std::floor(size));
        window->SetModified(false);
    };
    // 关闭 from the button of a window behind.
    TformDocument* other = addOther();
    ASSERT_NE(other, nullptr);
    ASSERT_NO_FATAL_FAILURE(toFront());
    QTest::mouseClick(other->docButton.data(), Qt::RightButton);
    QMenu* menu = main.openedDocsPopup;
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(main.menuDocClose).center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(main.controller->DocButtonCount(), 1);
    takesCommands("a window behind closed");
    // 关闭工程 of the other project, its window behind.
    ASSERT_NE(addOther(), nullptr);
    ASSERT_NO_FATAL_FAILURE(toFront());
    {
        ScriptedPrompt prompt;
        prompt.pressButton(ButtonText::no);
        main.FileCloseAction->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(main.controller->ProjectCount(), 1);
    takesCommands("another project closed");
    // The window in front closes.
    other = addOther();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(inFront(), other);
    other->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    takesCommands("the window in front closed");
}

// 退出 asks about each changed worksheet with that worksheet in front, also when a worksheet
// of the same name in another project was.
TEST_F(PreviewInFront, ExitAsksAboutAWorksheetWithItInFront)
{
    openFromMenu(first);
    TformDocument* asked = reopen(*program, excavation);
    ASSERT_NE(asked, nullptr);
    const QList<QPoint> cells = plainCells(*asked, 1);
    ASSERT_EQ(cells.size(), 1);
    type(*asked, cells[0].x(), cells[0].y(), QStringLiteral("7"));
    ASSERT_TRUE(asked->IsModified());
    openFromMenu(second);
    TformDocument* other = addFromTemplate(*program, excavation);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(inFront(), other);
    int questions = 0;
    {
        ScriptedPrompt prompt;
        prompt.onDialog([&](QDialog& dialog) {
            ++questions;
            EXPECT_TRUE(visibleTexts(dialog).join(u'\n').contains(
                QStringLiteral("是否保存工作表\"%1\"的改动？").arg(excavation)));
            EXPECT_EQ(inFront(), asked);
            EXPECT_EQ(program->main->windowTitle(),
                      titleWith(program->main->mdiArea->currentSubWindow()));
            return ScriptedPrompt::click(dialog, ButtonText::no);
        });
        // The close stops at the project's own question: nothing is given up.
        answerQuestion(prompt, QStringLiteral("文件还没有保存,是否保存?"), ButtonText::cancel);
        program->main->FileExitAction->trigger();
    }
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(program->main->controller->ProjectCount(), 2);
    EXPECT_TRUE(asked->IsModified());
}

// The keys the program has been given since it was made: those sent through the X server
// arrive when they arrive.
class KeysSeen : public QObject
{
public:
    KeysSeen() { qApp->installEventFilter(this); }
    QSet<int> released;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease)
            released.insert(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

// The same steps on a desktop with a window manager, the clerk's pointer and keys going
// through the X server: the menus, the tree, the cell, the tabs.
class PreviewInFrontOnDesktop : public PreviewInFront
{
protected:
    void SetUp() override
    {
        if (!RealDesktop::here())
            return;
        PreviewInFront::SetUp();
        ASSERT_TRUE(RealDesktop::waitExposed(program->main.get()));
        ASSERT_TRUE(RealDesktop::waitActive(program->main.get()));
    }
    void openOnScreen(const QString& file)
    {
        const int before = program->main->controller->ProjectCount();
        DesktopPrompt prompt;
        prompt.onOpenFile(file);
        ASSERT_TRUE(RealDesktop::chooseMenu(program->main->menuBar(),
                                            {QStringLiteral("文件"), QStringLiteral("打开工程")}));
        ASSERT_TRUE(RealDesktop::waitFor(
            [&] { return program->main->controller->ProjectCount() == before + 1; }));
    }
    void tabOnScreen(const ProjectFile* project)
    {
        CenterController& projects = *program->main->controller;
        QTabBar* tabs = program->content->PageControl1->tabBar();
        for (int i = 0; i < projects.ProjectCount(); ++i) {
            if (projects.GetProject(i) == project)
                RealDesktop::click(tabs->mapToGlobal(tabs->tabRect(i).center()));
        }
        ASSERT_TRUE(
            RealDesktop::waitFor([&] { return program->content->ActiveProject() == project; }));
    }
};

TEST_F(PreviewInFrontOnDesktop, TheWorksheetsOwnWindowComesBackAfterTabsAndAClose)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    ASSERT_NO_FATAL_FAILURE(openOnScreen(first));
    ProjectFile* project = program->content->ActiveProject();
    ASSERT_NE(project, nullptr);
    QTreeWidgetItem* node = worksheetNode(*program, excavation);
    ASSERT_NE(node, nullptr);
    const double pt = GetNodeRec(node).Pt;
    ASSERT_TRUE(RealDesktop::waitFor([&] { return node->treeWidget()->isVisible(); }));
    RealDesktop::click(RealDesktop::onScreen(node));
    ASSERT_TRUE(RealDesktop::waitFor([&] {
        return TformContent::PreviewDocument && inFront() == TformContent::PreviewDocument;
    }));
    RealDesktop::doubleClick(RealDesktop::onScreen(node));
    TformDocument* window = nullptr;
    ASSERT_TRUE(RealDesktop::waitFor([&] {
        window = qobject_cast<TformDocument*>(project->WindowOf(pt));
        return window && inFront() == window;
    }));
    const QList<QPoint> cells = plainCells(*window, 1);
    ASSERT_EQ(cells.size(), 1);
    const QPoint at = cells[0];
    RealDesktop::click(
        window->docCell->mapToGlobal(window->docCell->cellRect(at.x(), at.y()).center()));
    ASSERT_TRUE(RealDesktop::waitFor([&] {
        return window->docCell->GetCurrentCol() == at.x() &&
               window->docCell->GetCurrentRow() == at.y();
    }));
    for (const char* key : {"1", "2", "Return"})
        RealDesktop::key(QString::fromLatin1(key));
    const auto typed = [&] { return docOf(*window).GetCellString(at.x(), at.y(), 0); };
    ASSERT_TRUE(RealDesktop::waitFor([&] { return typed().contains(QStringLiteral("12")); }));
    const QString value = typed();
    QWidget* save = program->main->tlbProjectAction->widgetForAction(program->main->FileSaveAction);
    ASSERT_NE(save, nullptr);
    RealDesktop::click(save);
    ASSERT_TRUE(RealDesktop::waitFor([&] { return !project->IsModified(); }));

    // In front: the worksheet's own window with the value, its node selected in its
    // project's tree, the main title naming it, as the window manager shows it.
    const auto shown = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        // The window manager shows a new title once the server has it.
        RealDesktop::waitFor(
            [&] {
                return inFront() == window &&
                       RealDesktop::title(program->main.get()) == titleWith(frame);
            },
            3000);
        EXPECT_EQ(inFront(), window);
        EXPECT_EQ(docOf(*window).GetCellString(at.x(), at.y(), 0), value);
        EXPECT_EQ(RealDesktop::title(program->main.get()), titleWith(frame));
        QTreeWidgetItem* selected = project->TreeView()->currentItem();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(GetNodeRec(selected).Pt, pt);
    };
    // The keys stay in the navigator, where the clerk last clicked: letters and Delete
    // change no worksheet and bring no other window forward.
    const auto keysStayInTheNavigator = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(RealDesktop::waitFor([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && program->content->isAncestorOf(focus);
        }));
        KeysSeen seen;
        for (const char* key : {"x", "Delete"})
            RealDesktop::key(QString::fromLatin1(key));
        ASSERT_TRUE(RealDesktop::waitFor([&] { return seen.released.contains(Qt::Key_Delete); }));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(inFront(), window);
        EXPECT_EQ(docOf(*window).GetCellString(at.x(), at.y(), 0), value);
        EXPECT_FALSE(window->IsModified());
        QTreeWidgetItem* selected = project->TreeView()->currentItem();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(GetNodeRec(selected).Pt, pt);
    };
    shown("after save");
    ASSERT_NO_FATAL_FAILURE(openOnScreen(second));
    ProjectFile* other = program->content->ActiveProject();
    ASSERT_NE(other, project);
    shown("second opened");
    ASSERT_NO_FATAL_FAILURE(tabOnScreen(project));
    shown("first tab");
    keysStayInTheNavigator("first tab");
    ASSERT_NO_FATAL_FAILURE(tabOnScreen(other));
    shown("second tab");
    keysStayInTheNavigator("second tab");
    ASSERT_TRUE(RealDesktop::chooseMenu(program->main->menuBar(),
                                        {QStringLiteral("文件"), QStringLiteral("关闭工程")}));
    ASSERT_TRUE(
        RealDesktop::waitFor([&] { return program->main->controller->ProjectCount() == 1; }));
    shown("second closed");
    keysStayInTheNavigator("second closed");
}

// A worksheet open in front, another closed beside it, both under one folder.
class FrontWorksheet : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(newProject(*program->content, tj));
        TformDocument* other = addFromTemplate(*program, lotTemplate);
        ASSERT_NE(other, nullptr);
        other->SetModified(false);
        other->CloseWindow();
        window = addFromTemplate(*program, excavation);
        ASSERT_NE(window, nullptr);
        const QList<QPoint> cells = plainCells(*window, 1);
        ASSERT_EQ(cells.size(), 1);
        at = cells[0];
        type(*window, at.x(), at.y(), QStringLiteral("abc"));
        ASSERT_EQ(window->SaveDocument(false), 1);
        window->docCell->MoveToCell(at.x(), at.y());
        own = worksheetNode(*program, excavation);
        closed = worksheetNode(*program, lotTemplate);
        for (QTreeWidgetItem* up = own ? own->parent() : nullptr; up && !folder;
             up = up->parent()) {
            if (GetNodeRec(up).Type == NodeType::Folder)
                folder = up;
        }
        ASSERT_TRUE(own && closed && folder);
        program->main->mnuAutoPreviewDoc->setChecked(true);
    }
    void clickNode(QTreeWidgetItem* node)
    {
        QTreeWidget* tree = node->treeWidget();
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(node).center());
    }
    QString cellText() const { return docOf(*window).GetCellString(at.x(), at.y(), 0); }
    // The item of the 编辑 menu in the main window's menu bar whose caption starts with text.
    QAction* editItem(const QString& text) const
    {
        for (QAction* title : program->main->menuBar()->actions()) {
            if (!title->menu() || !title->text().startsWith(QStringLiteral("编辑")))
                continue;
            for (QAction* item : title->menu()->actions()) {
                if (item->text().startsWith(text))
                    return item;
            }
        }
        return nullptr;
    }
    // A preview of the other worksheet lies under the worksheet in front, taken before that
    // worksheet was changed in its own window.
    void leavePreviewBeneath()
    {
        clickNode(closed);
        QTreeWidget* tree = closed->treeWidget();
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                           tree->visualItemRect(closed).center());
        auto* other = qobject_cast<TformDocument*>(
            program->content->ActiveProject()->WindowOf(GetNodeRec(closed).Pt));
        ASSERT_NE(other, nullptr);
        otherPt = other->pt;
        type(*other, at.x(), at.y(), QStringLiteral("ghi"));
        otherText = docOf(*other).GetCellString(at.x(), at.y(), 0);
        ASSERT_EQ(other->SaveDocument(false), 1);
        other->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The worksheet in front goes to the recycle bin, shown, its window open and changed.
    void moveToBinChanged()
    {
        if (!program->main->mnuShowTrashDoc->isChecked())
            program->main->mnuShowTrashDoc->trigger();
        {
            // The tree was built again.
            program->tree()->setCurrentItem(worksheetNode(*program, excavation));
            ScriptedPrompt prompt;
            answerQuestion(prompt, QStringLiteral("确实要把工作表放入回收站？"),
                           QStringLiteral("是(&Y)"));
            program->content->mnuDeleteDoc->trigger();
        }
        ASSERT_TRUE(window);
        type(*window, at.x(), at.y(), QStringLiteral("def"));
        ASSERT_TRUE(window->IsModified());
    }

    QPointer<TformDocument> window;
    QPoint at;
    QTreeWidgetItem* own = nullptr;
    QTreeWidgetItem* closed = nullptr;
    QTreeWidgetItem* folder = nullptr;
    double otherPt = 0;
    QString otherText;
};

// The tool bars' commands on a sheet blanked by a click on a folder change nothing, as
// the keys do not; once its node shows the sheet again they act on it.
TEST_F(FrontWorksheet, ABlankedSheetTakesNoCommandFromTheToolBars)
{
    TformMain& main = *program->main;
    struct Command
    {
        const char* what;
        QToolBar* bar;
        QAction* action;
    };
    const Command commands[] = {
        {"粘贴", main.tlbEdit, main.toolbtnPaste},
        {"剪切", main.tlbEdit, main.toolbtnCut},
        {"撤消", main.tlbEdit, main.toolbtnUndo},
        {"清除单元格内容", main.tlbCellInput, main.toolbtnClear},
        {"粗体", main.tlbCellFormat, main.TB_FontStyleBold},
    };
    const auto press = [](const Command& command) {
        command.bar->show();
        QWidget* button = command.bar->widgetForAction(command.action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    window->docCell->MoveToCell(at.x(), at.y());
    clickNode(folder);
    ASSERT_FALSE(window->docCell->isVisible());
    ASSERT_EQ(program->main->mdiArea->currentSubWindow(), window->parentWidget());
    const int font = docOf(*window).GetCellFont(at.x(), at.y(), 0);
    for (const Command& command : commands) {
        SCOPED_TRACE(command.what);
        press(command);
        EXPECT_EQ(cellText(), QStringLiteral("abc"));
        EXPECT_EQ(docOf(*window).GetCellFont(at.x(), at.y(), 0), font);
        EXPECT_FALSE(window->IsModified());
        EXPECT_FALSE(window->docCell->isVisible());
    }
    // Nor do the lock commands of the edit menu, which change the worksheet as well.
    EXPECT_FALSE(window->actionCellLock->isEnabled());
    EXPECT_FALSE(window->actionCellUnlock->isEnabled());
    clickNode(own);
    ASSERT_TRUE(window->docCell->isVisible());
    window->docCell->MoveToCell(at.x(), at.y());
    press(commands[0]);
    EXPECT_TRUE(cellText().contains(QStringLiteral("xyz")));
    EXPECT_TRUE(window->IsModified());
}

// 清除所有已删除工作表 closes the window in front; the main title then names the window in
// front, or nothing.
TEST_F(FrontWorksheet, TheTitleNamesOnlyTheWindowInFront)
{
    const auto expectTitle = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(program->main->windowTitle(),
                  titleWith(program->main->mdiArea->currentSubWindow()));
    };
    ASSERT_NO_FATAL_FAILURE(leavePreviewBeneath());
    clickNode(own);
    ASSERT_EQ(program->main->mdiArea->currentSubWindow(), window->parentWidget());
    expectTitle("the worksheet in front");
    ASSERT_NO_FATAL_FAILURE(moveToBinChanged());
    {
        ScriptedPrompt prompt;
        answerQuestion(prompt, QStringLiteral("是否清除本工程中所有已经删除的工作表？"),
                       QStringLiteral("是(&Y)"));
        answerQuestion(prompt, QStringLiteral("已经被修改，是否需要保存？"),
                       QStringLiteral("是(&Y)"));
        answerQuestion(prompt, QStringLiteral("成功清除1个已经删除的工作表。"),
                       QStringLiteral("确定(&O)"));
        program->content->mnuClearDeletedDoc->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_FALSE(window);
    expectTitle("after the removal");
    // What comes forward shows the other worksheet as it stands now, if at all.
    if (QMdiSubWindow* front = program->main->mdiArea->currentSubWindow();
        front && front->isVisible()) {
        auto* shown = qobject_cast<TformDocument*>(front->widget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pt, otherPt);
        EXPECT_EQ(docOf(*shown).GetCellString(at.x(), at.y(), 0), otherText);
    }
    EXPECT_FALSE(program->main->windowTitle().contains(excavation));
}

// A click on a closed worksheet's node brings its preview in front of the worksheet being
// edited: the tool bars and the 编辑 menu offer the preview's own commands, and none of them
// reaches the worksheet under it.
TEST_F(FrontWorksheet, ThePreviewInFrontTakesNoCommandMeantForTheWorksheetUnderIt)
{
    TformMain& main = *program->main;
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    ASSERT_TRUE(window->actionUndo->isEnabled());
    const int style = docOf(*window).GetCellFontStyle(at.x(), at.y(), 0);
    clickNode(closed);
    TformDocument* preview = TformContent::PreviewDocument;
    ASSERT_TRUE(preview);
    ASSERT_EQ(main.mdiArea->currentSubWindow(), preview->parentWidget());
    EXPECT_EQ(main.ChildMenu(), preview->mnuEdit);
    {
        // None of them asks anything.
        ScriptedPrompt prompt;
        for (QAction* command :
             {main.toolbtnPaste, main.toolbtnCut, main.toolbtnUndo, main.ToolButtonSaveDoc,
              main.TB_FontStyleBold, main.btnCorrect, main.toolbtnClear, main.btnZoomIn}) {
            SCOPED_TRACE(command->text().toStdString());
            EXPECT_FALSE(command->isEnabled());
            pressOnToolBar(main, command);
            EXPECT_EQ(cellText(), QStringLiteral("abc"));
            EXPECT_EQ(docOf(*window).GetCellFontStyle(at.x(), at.y(), 0), style);
            EXPECT_FALSE(window->IsModified());
            EXPECT_TRUE(window->actionUndo->isEnabled());
        }
    }
    // Copying is the preview's own command: it copies the preview's cell.
    CellDocument& shown = docOf(*preview);
    QPoint label(-1, -1);
    for (int row = 0; row < shown.GetRows(0) && label.x() < 0; ++row) {
        for (int col = 0; col < shown.GetCols(0) && label.x() < 0; ++col) {
            if (!shown.GetCellString(col, row, 0).isEmpty())
                label = QPoint(col, row);
        }
    }
    ASSERT_GE(label.x(), 0);
    preview->docCell->MoveToCell(label.x(), label.y());
    pressOnToolBar(main, main.toolbtnCopyText);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown.GetCellString(label.x(), label.y(), 0));
    EXPECT_EQ(cellText(), QStringLiteral("abc"));
}

// The auto-save of the worksheet in front passes over a preview in front without a word, and
// saves the worksheet once it is in front again.
TEST_F(FrontWorksheet, TheAutoSaveOfTheWorksheetInFrontPassesOverAPreview)
{
    {
        Settings settings;
        settings.write(SettingKeys::UseAutoSave, true);
        settings.write(SettingKeys::AutoSaveMode, 2);
    }
    type(*window, at.x(), at.y(), QStringLiteral("def"));
    ASSERT_TRUE(window->IsModified());
    clickNode(closed);
    ASSERT_TRUE(TformContent::PreviewDocument);
    {
        ScriptedPrompt prompt;
        program->main->controller->OnAutoSaveTimer();
    }
    EXPECT_TRUE(window->IsModified());
    clickNode(own);
    ASSERT_EQ(program->main->mdiArea->currentSubWindow(), window->parentWidget());
    program->main->controller->OnAutoSaveTimer();
    EXPECT_FALSE(window->IsModified());
}

// The 编辑 menu of a blanked sheet offers neither its lock nor its cell print settings, as
// its other commands; shown again, the sheet takes them.
TEST_F(FrontWorksheet, TheEditMenuOfABlankedSheetOffersNoSheetCommand)
{
    window->docCell->MoveToCell(at.x(), at.y());
    const QStringList items = {QStringLiteral("单元格锁定"), QStringLiteral("单元格打印设置")};
    const auto offered = [&](bool expected, const char* step) {
        SCOPED_TRACE(step);
        for (const QString& text : items) {
            QAction* item = editItem(text);
            ASSERT_NE(item, nullptr) << text.toStdString();
            EXPECT_EQ(item->isEnabled(), expected) << text.toStdString();
        }
    };
    offered(true, "the sheet shown");
    clickNode(folder);
    ASSERT_FALSE(window->docCell->isVisible());
    offered(false, "the sheet blanked");
    editItem(items[0])->trigger();
    EXPECT_FALSE(CellNoteProps::IsCellLocked(docOf(*window), 0, at.x(), at.y()));
    EXPECT_FALSE(window->IsModified());
    clickNode(own);
    offered(true, "the sheet shown again");
}

// On a desktop with a window manager: the tool bar's 粘贴 clicked with the pointer on a
// blanked sheet changes nothing; after 清除所有已删除工作表 takes the window in front away,
// the title the window manager shows names the window then in front, or nothing.
class FrontWorksheetOnDesktop : public FrontWorksheet
{
protected:
    void SetUp() override
    {
        if (!RealDesktop::here())
            return;
        FrontWorksheet::SetUp();
        ASSERT_TRUE(RealDesktop::waitExposed(program->main.get()));
        ASSERT_TRUE(RealDesktop::waitActive(program->main.get()));
    }
    bool titleRight() const
    {
        return RealDesktop::title(program->main.get()) ==
               titleWith(program->main->mdiArea->currentSubWindow());
    }
};

TEST_F(FrontWorksheetOnDesktop, APasteOnABlankSheetAndTheTitleAfterARemoval)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    RealDesktop::click(RealDesktop::onScreen(folder));
    ASSERT_TRUE(RealDesktop::waitFor([&] { return !window->docCell->isVisible(); }));
    ASSERT_EQ(program->main->mdiArea->currentSubWindow(), window->parentWidget());
    program->main->tlbEdit->show();
    QWidget* paste = program->main->tlbEdit->widgetForAction(program->main->toolbtnPaste);
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(RealDesktop::waitFor([&] { return paste->isVisible(); }));
    RealDesktop::click(paste);
    // Served: the tree still holds the folder and the keys after the click went through.
    RealDesktop::key(QStringLiteral("Down"));
    ASSERT_TRUE(RealDesktop::waitFor([&] { return program->tree()->currentItem() != folder; }));
    EXPECT_EQ(cellText(), QStringLiteral("abc"));
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(window->docCell->isVisible());

    ASSERT_NO_FATAL_FAILURE(leavePreviewBeneath());
    RealDesktop::click(RealDesktop::onScreen(own));
    ASSERT_TRUE(RealDesktop::waitFor([&] {
        return window->docCell->isVisible() &&
               program->main->mdiArea->currentSubWindow() == window->parentWidget();
    }));
    EXPECT_TRUE(RealDesktop::waitFor([&] { return titleRight(); }))
        << RealDesktop::title(program->main.get()).toStdString();
    ASSERT_NO_FATAL_FAILURE(moveToBinChanged());
    {
        DesktopPrompt prompt;
        for (const QString& answer : {ButtonText::yes, ButtonText::yes, ButtonText::ok})
            prompt.onDialog([answer](QDialog& dialog) {
                RealDesktop::click(DesktopPrompt::button(dialog, answer));
            });
        program->content->mnuClearDeletedDoc->trigger();
        EXPECT_EQ(prompt.dialogsShown, 3);
    }
    ASSERT_TRUE(RealDesktop::waitFor([&] { return !window; }));
    EXPECT_TRUE(RealDesktop::waitFor([&] { return titleRight(); }))
        << RealDesktop::title(program->main.get()).toStdString();
    EXPECT_FALSE(RealDesktop::title(program->main.get()).contains(excavation));
    if (QMdiSubWindow* front = program->main->mdiArea->currentSubWindow();
        front && front->isVisible()) {
        auto* shown = qobject_cast<TformDocument*>(front->widget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pt, otherPt);
        EXPECT_EQ(docOf(*shown).GetCellString(at.x(), at.y(), 0), otherText);
    }
}

// With the clerk's pointer and keys: a click on a closed worksheet's node shows its preview
// in front; 粘贴, 后退, 剪切 and 粗体 clicked then, and the keys of paste, undo and cut, leave
// the worksheet under it as it was. Its own node brings the worksheet back, and 粘贴 acts on
// it again.
TEST_F(FrontWorksheetOnDesktop, ThePreviewInFrontTakesNoCommandMeantForTheWorksheetUnderIt)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    TformMain& main = *program->main;
    QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
    ASSERT_TRUE(window->actionUndo->isEnabled());
    const int style = docOf(*window).GetCellFontStyle(at.x(), at.y(), 0);
    RealDesktop::click(RealDesktop::onScreen(closed));
    const auto previewInFront = [&] {
        const TformDocument* preview = TformContent::PreviewDocument;
        return preview && main.mdiArea->currentSubWindow() == preview->parentWidget();
    };
    ASSERT_TRUE(RealDesktop::waitFor(previewInFront));
    EXPECT_TRUE(RealDesktop::waitFor([&] { return titleRight(); }, 3000))
        << RealDesktop::title(&main).toStdString();
    {
        DesktopPrompt prompt;
        for (auto [bar, command] :
             {std::pair(main.tlbEdit, main.toolbtnPaste), std::pair(main.tlbEdit, main.toolbtnUndo),
              std::pair(main.tlbEdit, main.toolbtnCut),
              std::pair(main.tlbCellFormat, main.TB_FontStyleBold)}) {
            bar->show();
            QWidget* button = bar->widgetForAction(command);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(RealDesktop::waitFor([&] { return button->isVisible(); }));
            RealDesktop::click(button);
        }
        // The keys stay in the tree the clerk clicked.
        KeysSeen seen;
        for (const char* key : {"ctrl+v", "ctrl+z", "ctrl+x"})
            RealDesktop::key(QString::fromLatin1(key));
        ASSERT_TRUE(RealDesktop::waitFor([&] { return seen.released.contains(Qt::Key_X); }));
    }
    EXPECT_TRUE(previewInFront());
    EXPECT_EQ(cellText(), QStringLiteral("abc"));
    EXPECT_EQ(docOf(*window).GetCellFontStyle(at.x(), at.y(), 0), style);
    EXPECT_FALSE(window->IsModified());
    EXPECT_TRUE(window->actionUndo->isEnabled());

    RealDesktop::click(RealDesktop::onScreen(own));
    ASSERT_TRUE(RealDesktop::waitFor([&] {
        return window->docCell->isVisible() &&
               main.mdiArea->currentSubWindow() == window->parentWidget();
    }));
    QWidget* paste = main.tlbEdit->widgetForAction(main.toolbtnPaste);
    ASSERT_TRUE(RealDesktop::waitFor([&] { return paste->isEnabled(); }));
    RealDesktop::click(paste);
    EXPECT_TRUE(RealDesktop::waitFor([&] { return cellText().contains(QStringLiteral("xyz")); }));
    EXPECT_TRUE(window->IsModified());
}

// 删除模板 of the template in the preview: what is in front then is what the tree's selected
// node shows, never the preview of a template that is gone.
TEST_F(FrontWorksheet, DeletingThePreviewedTemplateShowsTheSelectedNode)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString title = QStringLiteral("土方开挖（自编）");
    const QString kwm = work.filePath(QStringLiteral("土方开挖.kwm"));
    QTreeWidgetItem* original = own->parent();
    program->tree()->setCurrentItem(original);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(kwm);
        prompt.pressButton(QStringLiteral("确定(&O)"));
        program->content->mnuExportTemplate->trigger();
    }
    ExchangeContent exported;
    QString reason;
    ASSERT_TRUE(TemplateArchive::Read(kwm, exported, reason)) << reason.toStdString();
    exported.property.title = title;
    const QString retitled = work.filePath(QStringLiteral("自编.kwm"));
    ASSERT_TRUE(TemplateArchive::Write(retitled, exported, reason)) << reason.toStdString();
    program->tree()->setCurrentItem(folder);
    {
        ScriptedPrompt prompt;
        prompt.answerFile(retitled);
        program->content->mnuImportTemplate->trigger();
    }
    QTreeWidgetItem* custom = findNode(program->tree(), title);
    ASSERT_NE(custom, nullptr);
    const double customPt = GetNodeRec(custom).Pt;
    program->main->mnuAutoPreviewTemplate->setChecked(true);
    clickNode(custom);
    ASSERT_TRUE(TformContent::PreviewDocument);
    ASSERT_EQ(program->main->mdiArea->currentSubWindow(),
              TformContent::PreviewDocument->parentWidget());
    {
        ScriptedPrompt prompt;
        prompt.pressButton(QStringLiteral("是(&Y)"));
        prompt.pressButton(QStringLiteral("确定(&O)"));
        program->content->mnuDeleteTemplate->trigger();
    }
    ASSERT_EQ(findNode(program->tree(), title), nullptr);
    QTreeWidgetItem* selected = program->tree()->currentItem();
    ASSERT_NE(selected, nullptr);
    const NodeRec rec = GetNodeRec(selected);
    const TformDocument* preview = TformContent::PreviewDocument;
    const bool previewShown = preview && preview->parentWidget()->isVisible();
    EXPECT_FALSE(previewShown && preview->pt == customPt);
    QMdiSubWindow* front = program->main->mdiArea->currentSubWindow();
    if (rec.Type == NodeType::Worksheet || rec.Type == NodeType::TemplateNode) {
        TformWithButton* open = program->content->ActiveProject()->WindowOf(rec.Pt);
        if (open)
            EXPECT_EQ(front, open->parentWidget());
        else
            EXPECT_TRUE(previewShown && preview->pt == rec.Pt && front == preview->parentWidget());
    } else {
        EXPECT_FALSE(previewShown);
    }
}

} // namespace
