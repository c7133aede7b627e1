#include "NavigatorFixture.h"

#include "navigator/TformPrintSelect.h"
#include "navigator/TreeChecks.h"
#include "support/DesktopPrompt.h"
#include "support/PdfTools.h"
#include "support/RealDesktop.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QProgressDialog>
#include <QTemporaryDir>

namespace {

// The navigator on a desktop with a window manager: real dialogs, real clicks.
class DesktopNavigatorTest : public NavigatorTest
{
protected:
    // The main window on the screen with a project of three worksheets below 土建.
    void showProject()
    {
        main->setGeometry(40, 40, 1000, 700);
        main->show();
        ASSERT_TRUE(RealDesktop::waitExposed(main.get()));
        project = newProject(all3);
        ASSERT_NE(project, nullptr);
        addWorksheet(*project, 31.1, 31, QStringLiteral("A"), {QStringLiteral("Alpha")});
        addWorksheet(*project, 31.2, 31, QStringLiteral("B"), {QStringLiteral("Beta")});
        addWorksheet(*project, 32.1, 32, QStringLiteral("C"), {QStringLiteral("Gamma")});
        project->BuildTree();
        tree()->setCurrentItem(nodeByTitle(tree(), QStringLiteral("土建")));
    }

    static QProgressDialog* visibleProgress()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(window);
                progress && progress->isVisible())
                return progress;
        return nullptr;
    }

    // The next dialog is the print selection: everything ticked, 确定 clicked.
    static void tickAllAndConfirm(DesktopPrompt& prompt)
    {
        prompt.onDialog([](QDialog& dialog) {
            auto* select = qobject_cast<TformPrintSelect*>(&dialog);
            ASSERT_NE(select, nullptr);
            TreeChecks::SetSubtreeChecked(select->tvProjectDocs->topLevelItem(0), true);
            RealDesktop::click(select->btnOK);
        });
    }

    ProjectFile* project = nullptr;
    QTemporaryDir dir;
};

TEST_F(DesktopNavigatorTest, ThePrintDialogOfASelectionIsUncoveredAndTakesRealClicks)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    showProject();
    const QString pdf = dir.filePath(QStringLiteral("selection.pdf"));
    QStringList statuses;
    QString progressTitle;
    content->SetStatusSink([&](const QString& text, int) {
        statuses << text;
        if (QProgressDialog* progress = visibleProgress(); progress && progressTitle.isEmpty())
            progressTitle = RealDesktop::title(progress);
    });
    DesktopPrompt prompt;
    tickAllAndConfirm(prompt);
    prompt.onPrinter(pdf, [this](QDialog& dialog) {
        // Nothing over the print dialog: it is on top where it lies, above the main window.
        // No progress box is made yet: it would come over the dialog while the clerk
        // chooses a printer.
        EXPECT_EQ(visibleProgress(), nullptr);
        EXPECT_EQ(main->findChild<QProgressDialog*>(), nullptr);
        EXPECT_EQ(QApplication::topLevelAt(dialog.mapToGlobal(dialog.rect().center())), &dialog);
        EXPECT_TRUE(RealDesktop::above(&dialog, main.get()));
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        RealDesktop::click(buttons->button(QDialogButtonBox::Ok));
    });
    content->mnuPrint->trigger();
    EXPECT_EQ(prompt.dialogsShown, 2);
    EXPECT_EQ(PdfTools::pages(pdf), 3);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), QStringLiteral("就绪"));
    EXPECT_EQ(visibleProgress(), nullptr);
    EXPECT_EQ(progressTitle, QStringLiteral("正在打印"));
}

TEST_F(DesktopNavigatorTest, TheFloatingNavigatorIsTitledInChinese)
{
    TOLVANE_ON_REAL_DESKTOP(QSize(1280, 900));
    showProject();
    auto* dock = main->findChild<QDockWidget*>(QStringLiteral("panelLeft"));
    ASSERT_NE(dock, nullptr);
    dock->setFloating(true);
    ASSERT_TRUE(RealDesktop::waitExposed(dock));
    EXPECT_EQ(RealDesktop::title(dock), QStringLiteral("导航窗口"));
}

} // namespace
