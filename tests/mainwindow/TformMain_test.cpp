/*
 * Drives the main window through the fixture's makeWindow and a ScriptedPrompt, which answers
 * dialogs and file requests in place of a user. Each test then checks the effects on captions,
 * enabled state, Settings, the recent lists, timers, the controller and files under GetAppDir().
 * Where a test needs a second window, it closes the first by ending a scope, so values written
 * only on destruction can be read after it. CheckLibrary and ProjectArgument are called on the
 * class without a window. Tests that change the global showDeletedDocs or the SettingsLaunchers
 * registry set them back before ending.
 */
#include "app/mainwindow/StartupError.h"
#include "app/mainwindow/TSetAutoSaveForm.h"
#include "app/mainwindow/TformAboutBox.h"
#include "app/mainwindow/TformGlobalPrintSetup.h"
#include "app/mainwindow/TformOption.h"
#include "app/mainwindow/TformTips.h"
#include "core/CenterController.h"
#include "core/MainWindowFixture.h"
#include "core/ProgramIcon.h"
#include "core/PromptAnswers.h"
#include "core/RecentLists.h"
#include "core/SettingsLaunchers.h"
#include "core/Sysdatadef.h"
#include "core/TolvaneApplication.h"
#include "core/Utility.h"
#include "platform/picture/FontNames.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Keeps every top-level action of the bar in order, so the comparison catches a missing, extra or
// reordered menu as well as a changed title.
QStringList menuTitles(const QMenuBar* bar)
{
    QStringList titles;
    for (const QAction* action : bar->actions())
        titles << action->text();
    return titles;
}

// Separators are dropped, so expected lists name only commands; submenu entries such as the recent
// lists are ordinary actions here and stay in.
QStringList captions(const QMenu* menu)
{
    QStringList list;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            list << action->text();
    }
    return list;
}

TEST_F(MainWindowTest, MenusToolBarsAndStatusBarCarryTheirCaptions)
{
    auto window = makeWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("岱衡施工资料管理系统"));
    // The constructor publishes the window through the global formMain, which the damaged-library
    // test expects to stay null when construction throws.
    EXPECT_EQ(formMain, window.get());
    EXPECT_EQ(menuTitles(window->menuBar()),
              (QStringList{"文件(&F)", "查看(&V)", "设置(&S)", "窗口(&W)", "帮助(&H)"}));
    auto* file = window->findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(captions(file),
              (QStringList{"新建工程(&N)...", "打开工程(&O)...", "关闭工程(&C)", "保存工程(&S)",
                           "工程另存为...(&A)", "从其他工程导入工作表...(&I)", "最近打开的工程(&E)",
                           "最近打开的工作表(&D)", "退出(&X)"}));
    EXPECT_EQ(captions(window->findChild<QMenu*>(QStringLiteral("mnuHelp"))),
              (QStringList{"检查更新(&U)", "关于...(&A)"}));
    EXPECT_EQ(captions(window->openedDocsPopup),
              (QStringList{"保存(&S)", "关闭(&C)", "保存所有工作表(&A)", "关闭所有工作表(&L)",
                           "保存其他工作表(&V)", "关闭其他工作表(&O)"}));
    EXPECT_EQ(captions(window->pmTips),
              (QStringList{"暂停(&S)", "下一条(&N)", "上一条(&P)", "查看明细(&D)..."}));

    // Each row finds an action by objectName; a default-built QKeySequence in the table means the
    // action must have no shortcut at all.
    struct Item
    {
        const char* name;
        const char* text;
        QKeySequence shortcut;
    };
    const Item items[] = {
        {"FileNewAction", "新建工程(&N)...", QKeySequence(QStringLiteral("Ctrl+N"))},
        {"FileOpenAction", "打开工程(&O)...", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"FileCloseAction", "关闭工程(&C)", QKeySequence(QStringLiteral("Ctrl+Shift+F4"))},
        {"FileSaveAction", "保存工程(&S)", QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
        {"FileExitAction", "退出(&X)", QKeySequence(QStringLiteral("Ctrl+Alt+X"))},
        {"actShowInformation", "显示提示信息对话框(&I)", QKeySequence(QStringLiteral("F2"))},
        {"actShowTips", "显示工作表提示", QKeySequence(QStringLiteral("F3"))},
        {"actionZoomIn", "放大", QKeySequence(QStringLiteral("Ctrl+="))},
        {"actionZoomOut", "缩小", QKeySequence(QStringLiteral("Ctrl+-"))},
        {"mnuOpenHelp", "打开帮助文件(&H)", QKeySequence(QStringLiteral("F1"))},
        {"mnuShowTrashDoc", "显示回收站中的工作表(&T)", {}},
        {"OfficeXPStyleAction", "&OfficeXP风格", {}},
        {"mnuProjectPassword", "设置工程密码(&P)", {}},
        {"mnuSetUnitName", "自定义下拉列表(&U)...", {}},
        {"mnuAutoEvaluateSetup", "自动评估设置(&V)...", {}},
        {"mnuFrequentWodsSetup", "常用词语设置(&W)...", {}},
        {"mnuAutoSaveSetup", "自动保存(&S)...", {}},
        {"mnuCellRefFields", "工作表参照内容(&R)...", {}},
        {"mnuAutoFillNum", "自动填写数字格式设置(&F)", {}},
        {"mnuOption", "默认工程路径(&O)...", {}},
        {"mnuGlobalPrintSetup", "全局打印设置...(&P)", {}},
        {"mnuTile1", "平铺(&T)", {}},
        {"mnuCascade1", "层叠(&C)", {}},
        {"mnuLimitedEdit", "限制编辑", {}},
        {"mnuFullEdit", "完全编辑", {}},
    };
    for (const Item& item : items) {
        // Puts the action's name in every failure message from this pass, since the expectations
        // alone would not say which row failed.
        SCOPED_TRACE(item.name);
        auto* action = window->findChild<QAction*>(QLatin1String(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(action->shortcut(), item.shortcut);
    }
    EXPECT_TRUE(window->mnuLimitedEdit->isChecked());
    EXPECT_FALSE(window->mnuFullEdit->isChecked());

    const QList<QToolBar*> bars = window->findChildren<QToolBar*>();
    QStringList titles;
    for (const QToolBar* bar : bars)
        titles << bar->windowTitle();
    // The count is exact while only six titles are checked by name, so two of the eight toolbars
    // are held by the count alone.
    EXPECT_EQ(bars.size(), 8);
    for (const char* title : {"工程操作工具栏", "文档打印工具", "编辑工具栏", "单元格格式工具",
                              "画线抹线工具", "单元格内容工具"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
    // widgetForAction gives the button the project toolbar made for the open command; its
    // drop-down must be the very popup object the window keeps for recent projects.
    auto* open = qobject_cast<QToolButton*>(
        window->tlbProjectAction->widgetForAction(window->FileOpenAction));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->menu(), window->pmRecentProjects);
    // Only the count and the last entry's text are fixed here.
    EXPECT_EQ(window->ComboBox3->count(), 7);
    EXPECT_EQ(window->ComboBox3->itemText(6), QStringLiteral("点点划线"));
    EXPECT_GT(window->Combo_FontName->count(), 0);

    // Worksheet tools and project commands wait for a worksheet or a project.
    for (QAction* action :
         {window->toolbtnUndo, window->TB_FontStyleBold, window->btnZoomIn, window->actionZoomIn,
          window->FileSaveAction, window->FileCloseAction, window->FileSaveAsAction,
          window->mnuProjectPassword, window->mnuProjectVariant})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_FALSE(window->mnuProjectVariant->isVisible());
    EXPECT_EQ(window->StatusText(), QStringLiteral("就绪"));
    // Widths are exact pixel values, so these panels are expected to keep a fixed size rather than
    // stretch with the bar.
    EXPECT_EQ(window->statusText->width(), 220);
    EXPECT_EQ(window->progressBar->width(), 120);
    // With no project open, the left panel is hidden and its view toggle is unchecked.
    EXPECT_FALSE(window->panelLeft->isVisible());
    EXPECT_FALSE(window->ShowContentAction->isChecked());
}

TEST_F(MainWindowTest, MissingLibraryTablesStopTheStartWithAClearMessage)
{
    // Table::FindTableFile resolves the file of a table name in libDir; removing it leaves the
    // library incomplete before any window exists.
    QFile::remove(Table::FindTableFile(libDir, QStringLiteral("SysSample.db")));
    try {
        // The check runs without a window; a missing table comes back as a StartupError whose text
        // starts with the fixed prefix and names the file.
        TformMain::CheckLibrary();
        FAIL() << "the library was accepted without SysSample.db";
    } catch (const StartupError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("SysSample.db")));
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("找不到程序的资料库文件")));
    }
    // SysSample.db is rebuilt before tips.db is removed, so the second throw can only come from
    // tips.db, showing that every table is checked and not just the first.
    makeTable(QStringLiteral("SysSample.db"));
    QFile::remove(Table::FindTableFile(libDir, QStringLiteral("tips.db")));
    EXPECT_THROW(TformMain::CheckLibrary(), StartupError);
    // makeTipsTable({1}) rebuilds the tips table, after which the whole library passes again.
    makeTipsTable({1});
    EXPECT_NO_THROW(TformMain::CheckLibrary());

    // A damaged table is refused with its name, not with an engine error alone.
    QFile damaged(Table::FindTableFile(libDir, QStringLiteral("SysSample.db")));
    // The file stays present but no longer holds a table, so the failure has to come from opening
    // it while the window is constructed, and it must still name the file.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a table");
    damaged.close();
    try {
        TformMain window;
        FAIL() << "the window was built on a damaged SysSample.db";
    } catch (const StartupError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("SysSample.db")));
    }
    // A constructor that throws must leave formMain null, so no later code reaches a half-built
    // window.
    EXPECT_EQ(formMain, nullptr);
}

TEST_F(MainWindowTest, UserSampleTableIsCreatedWhenMissing)
{
    ASSERT_FALSE(Table::Exists(libDir, QStringLiteral("UserSample.db")));
    // Construction creates UserSample.db when the library lacks it, and opens it as tblUserSample
    // with a SampleFileName field.
    auto window = makeWindow(false);
    EXPECT_TRUE(Table::Exists(libDir, QStringLiteral("UserSample.db")));
    ASSERT_NE(window->tblUserSample, nullptr);
    EXPECT_TRUE(window->tblUserSample->FindField(QStringLiteral("SampleFileName")).has_value());
}

TEST_F(MainWindowTest, ViewSettingsAreWrittenAndRestored)
{
    {
        auto window = makeWindow();
        EXPECT_TRUE(window->statusBar()->isVisible());
        // Each trigger flips one view choice; the status bar, edit toolbar, trash display and name
        // sorting are written to Settings at once, as the reads inside this scope show.
        window->mnuViewStatusBar->trigger();
        window->mnuViewEdit->trigger();
        window->mnuShowTrashDoc->trigger();
        window->btnAlphaSort->trigger();
        window->actShowTips->trigger();
        EXPECT_FALSE(window->statusBar()->isVisible());
        EXPECT_FALSE(window->tlbEdit->isVisible());
        EXPECT_TRUE(showDeletedDocs);
        const Settings settings;
        EXPECT_FALSE(settings.read(SettingKeys::ViewStatusBar));
        EXPECT_FALSE(settings.read(SettingKeys::ViewEdit));
        EXPECT_TRUE(settings.read(SettingKeys::ViewShowTrashDoc));
        EXPECT_TRUE(settings.read(SettingKeys::SortByName));
        // Stored at exit only.
        EXPECT_TRUE(settings.read(SettingKeys::ViewShowTips));
    }
    // The window was destroyed at the end of the scope, and only then is the tips choice stored,
    // so the read now gives false.
    EXPECT_FALSE(Settings().read(SettingKeys::ViewShowTips));
    // Clearing the global first shows that the second window takes the trash display from Settings
    // and not from the value left by the first window.
    showDeletedDocs = false;
    auto window = makeWindow();
    EXPECT_FALSE(window->mnuViewStatusBar->isChecked());
    EXPECT_FALSE(window->statusBar()->isVisible());
    EXPECT_FALSE(window->mnuViewEdit->isChecked());
    EXPECT_FALSE(window->tlbEdit->isVisible());
    // Choices not touched above keep their defaults: the document and project toolbars stay shown
    // and the information dialog stays on.
    EXPECT_TRUE(window->mnuViewDocAction->isChecked());
    EXPECT_TRUE(window->tlbDocAction->isVisible());
    EXPECT_TRUE(window->tlbProjectAction->isVisible());
    EXPECT_TRUE(window->mnuShowTrashDoc->isChecked());
    EXPECT_TRUE(showDeletedDocs);
    EXPECT_TRUE(window->btnAlphaSort->isChecked());
    EXPECT_FALSE(window->actShowTips->isChecked());
    EXPECT_TRUE(window->actShowInformation->isChecked());
    // showDeletedDocs is a global that outlives the window, so it is reset for the tests that
    // follow.
    showDeletedDocs = false;
}

TEST_F(MainWindowTest, BusyIndicatorCyclesAndStops)
{
    auto window = makeWindow();
    // SetStatus sets both the status text and the progress value, here 40.
    window->SetStatus(QStringLiteral("正在打开工程..."), 40);
    EXPECT_EQ(window->progressBar->value(), 40);
    EXPECT_EQ(window->StatusText(), QStringLiteral("正在打开工程..."));
    window->StartBusy(QStringLiteral("正在转换"));
    EXPECT_TRUE(window->IsBusy());
    // QTRY_VERIFY runs the event loop until the busy timer has moved the bar past 2, which proves
    // the bar advances by itself rather than being set once.
    QTRY_VERIFY(window->progressBar->value() > 2);
    EXPECT_EQ(window->StatusText(), QStringLiteral("正在转换"));
    window->StopBusy(QStringLiteral("完成"));
    EXPECT_FALSE(window->IsBusy());
    // Stopping resets the bar to 0 and replaces the busy text with the one given.
    EXPECT_EQ(window->progressBar->value(), 0);
    EXPECT_EQ(window->StatusText(), QStringLiteral("完成"));
}

TEST_F(MainWindowTest, TipRotationPauseStepAndDetail)
{
    // Written before the window exists, so the window starts with rotation off: no running timer
    // and an empty tip text.
    Settings().write(SettingKeys::ViewScrollTips, false);
    auto window = makeWindow();
    EXPECT_FALSE(window->tmrTips->isActive());
    EXPECT_EQ(window->TipText(), QString());
    // The pause item toggles the timer, and its caption switches between the two texts checked
    // below to match the state.
    window->mnuPauseTips->trigger();
    EXPECT_TRUE(window->tmrTips->isActive());
    EXPECT_EQ(window->mnuPauseTips->text(), QStringLiteral("暂停(&P)"));
    window->mnuPauseTips->trigger();
    EXPECT_FALSE(window->tmrTips->isActive());
    EXPECT_EQ(window->mnuPauseTips->text(), QStringLiteral("继续自动显示(&P)"));

    // Calling the timer slot directly shows one tip without waiting for the interval.
    window->tmrTipsTimer();
    const QString shown = window->TipText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("提示")));
    // Three steps forward return to the shown tip, and so does one step back followed by one
    // forward, so stepping wraps around the tips table.
    for (int i = 0; i < 3; ++i)
        window->mnuNextTip->trigger();
    EXPECT_EQ(window->TipText(), shown);
    window->mnuPreviousTip->trigger();
    window->mnuNextTip->trigger();
    EXPECT_EQ(window->TipText(), shown);

    ScriptedPrompt prompt;
    // Paused from the menu, the box ticked: the rotation stays paused.
    prompt.onDialog([](QDialog& dialog) {
        auto& tips = dynamic_cast<TformTips&>(dialog);
        tips.chkAutoTipGoes->setChecked(true);
        return ScriptedPrompt::click(tips, QStringLiteral("确定(&O)"));
    });
    window->mnuViewDetailTip->trigger();
    // Ticking the box while paused does not resume rotation: the timer stays off after the dialog
    // is accepted.
    EXPECT_FALSE(window->tmrTips->isActive());
    // Unticked: the rotation stops and says so.
    window->mnuPauseTips->trigger();
    ASSERT_TRUE(window->tmrTips->isActive());
    prompt.onDialog([](QDialog& dialog) {
        auto& tips = dynamic_cast<TformTips&>(dialog);
        tips.chkAutoTipGoes->setChecked(false);
        return ScriptedPrompt::click(tips, QStringLiteral("确定(&O)"));
    });
    window->mnuViewDetailTip->trigger();
    EXPECT_FALSE(window->tmrTips->isActive());
    // Unticking stops rotation and puts the closed-tips text in place. Unlike a menu pause, it
    // also restores the pause caption and stores ViewScrollTips as false.
    EXPECT_EQ(window->TipText(), QStringLiteral("提示已关闭。"));
    EXPECT_EQ(window->mnuPauseTips->text(), QStringLiteral("暂停(&P)"));
    EXPECT_FALSE(Settings().read(SettingKeys::ViewScrollTips));
}

TEST_F(MainWindowTest, StartTipShowsModelessAndRotationRunsAtStart)
{
    // With the start tip on, the window opens a tips dialog as its own modeless child and starts
    // rotation at once.
    Settings().write(SettingKeys::ViewTipAtStart, true);
    auto window = makeWindow();
    EXPECT_TRUE(window->tmrTips->isActive());
    EXPECT_TRUE(window->TipText().startsWith(QStringLiteral("提示")));
    auto* tip = window->findChild<TformTips*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tip->isModal());
    EXPECT_TRUE(tip->txtTipTitle->text().startsWith(QStringLiteral("提示")));
    QTest::mouseClick(tip->btnOK, Qt::LeftButton);
    // QTRY polls because the dialog leaves the window's children only after events following the
    // click are processed.
    QTRY_VERIFY(window->findChild<TformTips*>() == nullptr);
}

TEST_F(MainWindowTest, RecentMenusShowNewestAndReportMissingFiles)
{
    {
        // Over empty recent lists, each of the three menus shows a single placeholder entry.
        auto window = makeWindow(false);
        for (QMenu* menu :
             {window->menuRecentProject, window->menuRecentDocument, window->pmRecentProjects})
            EXPECT_EQ(captions(menu), QStringList{QStringLiteral("无")});
    }
    // The project files are only recorded in the recent list, never created, so opening any of
    // them has to fail.
    const QString dir = QDir(GetAppDir()).filePath(QStringLiteral("工程"));
    QDir().mkpath(dir);
    QStringList paths;
    for (const char* name : {"a.kpj", "b.kpj", "c.kpj", "d.kpj"}) {
        paths << dir + QLatin1Char('/') + QString::fromUtf8(name);
        ASSERT_TRUE(RecentLists::AddProject(paths.last()));
    }
    RecentLists::AddDocument(paths.at(0), QStringLiteral("检验批"), 3.5);
    auto window = makeWindow(false);
    // Four projects were added but three are shown, newest first: d, c, b; the oldest, a, has
    // dropped off.
    EXPECT_EQ(captions(window->menuRecentProject),
              (QStringList{paths.at(3), paths.at(2), paths.at(1)}));
    // The open button's drop-down repeats the File submenu entry for entry.
    EXPECT_EQ(captions(window->pmRecentProjects), captions(window->menuRecentProject));
    EXPECT_EQ(captions(window->menuRecentDocument), QStringList{QStringLiteral("检验批")});
    ASSERT_EQ(window->recentDocs.size(), 1u);
    // A recent document keeps the number passed as the third argument, 3.5, in its pt field.
    EXPECT_EQ(window->recentDocs.front().pt, 3.5);

    ScriptedPrompt prompt;
    QString caption;
    QString text;
    prompt.onDialog([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        auto& form = dynamic_cast<TFormShowMessage&>(dialog);
        text = form.Label1->text();
        return ScriptedPrompt::click(form, QStringLiteral("确定(&O)"));
    });
    // The first entry is the newest project, d.kpj, which does not exist; the scripted dialog
    // captures the message box's caption and label before pressing OK.
    window->menuRecentProject->actions().first()->trigger();
    EXPECT_EQ(caption, QStringLiteral("文件不存在"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("工程文件不存在，无法打开:")));
    EXPECT_TRUE(text.contains(paths.at(3)));
    // No project was opened, so the project commands stay disabled.
    EXPECT_FALSE(window->FileCloseAction->isEnabled());
}

TEST_F(MainWindowTest, SettingsDialogsAreSavedThroughTheMenu)
{
    auto window = makeWindow();
    ScriptedPrompt prompt;
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TSetAutoSaveForm&>(dialog);
        form.checkUserAutoSave->setChecked(true);
        form.LabeledEdit1->setText(QStringLiteral("15"));
        return ScriptedPrompt::click(form, QStringLiteral("确定(&O)"));
    });
    // Accepting 15 stores both settings and starts the controller's timer at 15 × 60 × 1000 =
    // 900000 ms.
    window->mnuAutoSaveSetup->trigger();
    EXPECT_TRUE(Settings().read(SettingKeys::UseAutoSave));
    EXPECT_EQ(Settings().read(SettingKeys::AutoSaveInterval), 15);
    ASSERT_NE(window->controller->AutoSaveTimer(), nullptr);
    EXPECT_TRUE(window->controller->AutoSaveTimer()->isActive());
    EXPECT_EQ(window->controller->AutoSaveTimer()->interval(), 15 * 60 * 1000);

    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TformOption&>(dialog);
        form.edtDefaultProjectPath->setText(QStringLiteral("/srv/工程"));
        return ScriptedPrompt::click(form, QStringLiteral("确定(&O)"));
    });
    window->mnuOption->trigger();
    EXPECT_EQ(Settings().read(SettingKeys::DefaultProjectPath), QStringLiteral("/srv/工程"));

    // Cancel writes nothing.
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TformGlobalPrintSetup&>(dialog);
        form.edtWidth->setText(QStringLiteral("30"));
        return ScriptedPrompt::click(form, QStringLiteral("取消(&C)"));
    });
    // Cancel leaves BindingWidth at 150 even though the edit was changed.
    window->mnuGlobalPrintSetup->trigger();
    EXPECT_EQ(Settings().read(SettingKeys::BindingWidth), 150);
    prompt.onDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TformGlobalPrintSetup&>(dialog);
        form.edtWidth->setText(QStringLiteral("30"));
        return ScriptedPrompt::click(form, QStringLiteral("确定(&O)"));
    });
    window->mnuGlobalPrintSetup->trigger();
    // Accepting stores ten times the typed number, so 30 becomes 300.
    EXPECT_EQ(Settings().read(SettingKeys::BindingWidth), 300);
}

TEST_F(MainWindowTest, OpenDialogStartsInTheRememberedFolder)
{
    QTemporaryDir last;
    // The remembered folder exists, so the dialog has to open there.
    Settings().write(SettingKeys::LastProjectDir, last.path());
    auto window = makeWindow();
    ScriptedPrompt prompt;
    prompt.answerFile(QStringLiteral("/data/工程/新工程.kpj"));
    window->FileOpenAction->trigger();
    ASSERT_EQ(prompt.fileRequests.size(), 1);
    EXPECT_EQ(prompt.fileRequests.first().directory, last.path());
    EXPECT_EQ(prompt.fileRequests.first().title, QStringLiteral("选择要打开的工程文件"));
    // Choosing a file, even one that does not exist, remembers its folder, so /data/工程 becomes the
    // last folder.
    EXPECT_EQ(Settings().read(SettingKeys::LastProjectDir), QStringLiteral("/data/工程"));

    // A remembered folder that is gone, or none remembered: the default project folder, made
    // when missing, never the folder of the working copies.
    const QString projects = GetAppDir() + QStringLiteral("projects");
    // The remembered folder is now /data/工程, which does not exist, so the dialog has to fall back
    // to the default folder; an empty answer cancels the open.
    QDir(projects).removeRecursively();
    prompt.answerFile(QString());
    window->FileOpenAction->trigger();
    EXPECT_EQ(prompt.fileRequests.last().directory, projects);
    // With remembering off, the remembered folder is ignored; the default folder is used again and
    // must exist afterwards.
    Settings().write(SettingKeys::RememberLastPath, false);
    QDir(projects).removeRecursively();
    prompt.answerFile(QString());
    window->FileOpenAction->trigger();
    EXPECT_EQ(prompt.fileRequests.last().directory, projects);
    EXPECT_TRUE(QFileInfo(projects).isDir());
}

// The box offers the names the worksheets use, each drawn by an installed Chinese face.
TEST_F(MainWindowTest, FontBoxOffersTheWorksheetsFontNames)
{
    auto window = makeWindow();
    window->show();
    QStringList names;
    for (int i = 0; i < window->Combo_FontName->count(); ++i)
        names << window->Combo_FontName->itemText(i);
    EXPECT_EQ(names, QStringList({QStringLiteral("宋体"), QStringLiteral("黑体"),
                                  QStringLiteral("楷体"), QStringLiteral("仿宋")}));
    EXPECT_EQ(window->Combo_FontName->currentText(), QStringLiteral("宋体"));
    for (const QString& name : names) {
        // FontNames::family maps each offered name to a face that must be installed and must cover
        // simplified Chinese.
        const QString face = FontNames::family(name);
        EXPECT_TRUE(QFontDatabase::hasFamily(face)) << face.toStdString();
        EXPECT_TRUE(QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese))
            << face.toStdString();
    }
}

TEST_F(MainWindowTest, UpdateClientStartsWithTrayOnceItAppears)
{
    auto window = makeWindow(false);
    const QString client = GetAppDir() + QStringLiteral("AuClient.exe");
    // The fake client below writes its arguments to this file, which the test waits for.
    const QString output = GetAppDir() + QStringLiteral("update-args.txt");
    QFile::remove(client);
    QFile::remove(output);
    // Without the client the timer keeps running, so the start is tried again on a later tick, and
    // the status bar gets no update text.
    window->tmrAutoUpdateTimer();
    EXPECT_TRUE(window->tmrAutoUpdate->isActive());
    EXPECT_NE(window->StatusText(), QStringLiteral("检查更新"));

    QFile script(client);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to a temporary name and then renames it, so the output file appears only
    // when complete and the poll below never reads part of a line.
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                     .arg(output)
                     .toUtf8());
    script.close();
    // Owner execute permission lets the process start run the script.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With the client present, one tick starts it, stops the timer and puts the update text in the
    // status bar.
    window->tmrAutoUpdateTimer();
    EXPECT_FALSE(window->tmrAutoUpdate->isActive());
    EXPECT_EQ(window->StatusText(), QStringLiteral("检查更新"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 10000);
    QFile result(output);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The client received exactly one argument, /Tray.
    EXPECT_EQ(result.readAll().trimmed(), QByteArray("/Tray"));
    // Removed so that later tests find no client.
    QFile::remove(client);
}

TEST_F(MainWindowTest, HelpWithoutItsFileSaysSo)
{
    auto window = makeWindow();
    // The help file's path comes from the class itself, so it can be removed before the menu item
    // is used.
    QFile::remove(TformMain::HelpFileName());
    ScriptedPrompt prompt;
    QString text;
    answerMessage(prompt, text);
    window->mnuOpenHelp->trigger();
    EXPECT_TRUE(text.startsWith(QStringLiteral("找不到帮助文件")));
    EXPECT_TRUE(text.contains(QStringLiteral("tolvane.chm")));
}

TEST_F(MainWindowTest, CheckForUpdatesWithoutAClientSaysNoSourceCanBeReached)
{
    auto window = makeWindow();
    QFile::remove(GetAppDir() + QStringLiteral("AuClient.exe"));
    ScriptedPrompt prompt;
    QString text;
    answerMessage(prompt, text);
    window->mnuLiveUpdate->trigger();
    // Exactly one dialog appears, and its text says that no update source can be reached.
    EXPECT_EQ(prompt.dialogsShown, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("无法连接到任何更新来源"))) << text.toStdString();
}

// Window titles carry their own captions only (the desktop appends the toolkit's display
// name to every title), and every window, a maximised worksheet's corner in the menu bar
// included, shows the program's icon rather than the toolkit's logo.
TEST_F(MainWindowTest, WindowsCarryTheirOwnCaptionAndTheProgramIcon)
{
    TolvaneApplication::applyIdentity();
    // The display name differs from the program title, so the equal window title below has to be
    // the window's own caption.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), TolvaneApplication::title());
    auto window = makeWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("岱衡施工资料管理系统"));
    auto* sheet = new QWidget;
    sheet->setWindowTitle(QStringLiteral("表一"));
    QMdiSubWindow* sub = window->mdiArea->addSubWindow(sheet);
    sub->showMaximized();
    // QTRY waits until the maximised sub-window has put its corner control into the menu bar.
    QTRY_VERIFY(window->menuBar()->cornerWidget(Qt::TopLeftCorner) != nullptr);
    // cacheKey equality needs the same shared icon data that ProgramIcon::icon() returns, not just
    // a picture that looks the same.
    const qint64 program = ProgramIcon::icon().cacheKey();
    EXPECT_EQ(sub->windowIcon().cacheKey(), program);
    EXPECT_EQ(window->windowIcon().cacheKey(), program);
}

TEST_F(MainWindowTest, CascadeGivesWindowsAWorkingSize)
{
    auto window = makeWindow();
    // A fixed window size gives the MDI viewport a known area for the half-size checks.
    window->resize(1200, 800);
    QList<QMdiSubWindow*> subs;
    for (int i = 0; i < 3; ++i) {
        // A worksheet window hints at a small size of its own.
        auto* sheet = new QWidget;
        // The tiny 40 by 30 sheets, shown maximised, check both that cascade restores them and
        // that it does not shrink them to their own size.
        sheet->resize(40, 30);
        subs << window->mdiArea->addSubWindow(sheet);
        subs.last()->showMaximized();
    }
    window->mnuCascade1->trigger();
    const QSize area = window->mdiArea->viewport()->size();
    QList<QPoint> corners;
    for (QMdiSubWindow* sub : subs) {
        EXPECT_FALSE(sub->isMaximized());
        // Each window must cover at least half the viewport in both directions, lie wholly inside
        // it and have a different corner from its neighbour.
        EXPECT_GE(sub->width(), area.width() / 2);
        EXPECT_GE(sub->height(), area.height() / 2);
        EXPECT_TRUE(window->mdiArea->viewport()->rect().contains(sub->geometry()));
        corners << sub->pos();
    }
    EXPECT_NE(corners[0], corners[1]);
    EXPECT_NE(corners[1], corners[2]);
}

TEST_F(MainWindowTest, AboutBoxShowsTheBuildVersion)
{
    // Set before the window is built; the about box has to show whatever version the application
    // reports.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    auto window = makeWindow();
    ScriptedPrompt prompt;
    QString version;
    prompt.onDialog([&version](QDialog& dialog) {
        auto& about = dynamic_cast<TformAboutBox&>(dialog);
        version = about.lblVersion->text();
        // Returning Accepted ends the dialog without a click, after its label has been read.
        return int(QDialog::Accepted);
    });
    window->About1->trigger();
    EXPECT_TRUE(version.contains(QStringLiteral("9.8.7")));
}

TEST_F(MainWindowTest, SettingsItemsRunOnlyRegisteredCommands)
{
    QWidget* parentSeen = nullptr;
    // The launcher records the parent it receives; it is registered before the window is made.
    SettingsLaunchers::Register(QStringLiteral("mnuCellRefFields"),
                                [&parentSeen](QWidget* parent) { parentSeen = parent; });
    auto window = makeWindow();
    EXPECT_TRUE(window->mnuCellRefFields->isEnabled());
    // No launcher is registered for mnuAutoFillNum, so its item stays disabled.
    EXPECT_FALSE(window->mnuAutoFillNum->isEnabled());
    window->mnuCellRefFields->trigger();
    EXPECT_EQ(parentSeen, window.get());
    // Registering an empty function removes the launcher again, so later windows do not see it.
    SettingsLaunchers::Register(QStringLiteral("mnuCellRefFields"), {});
}

TEST(MainWindowArguments, ProjectArgumentNeedsAKpjEnding)
{
    struct Case
    {
        QStringList arguments;
        QString project;
    };
    // Arguments are joined with a space before the check, so a path the shell split is rebuilt:
    // /home/my and project.kpj give /home/my project.kpj. The ending matches regardless of case
    // and a bare .kpj counts. Any other argument, or no argument, gives an empty string.
    const Case cases[] = {
        {{}, {}},
        {{"D:\\a\\Project.KPJ"}, "D:\\a\\Project.KPJ"},
        {{"/home/my", "project.kpj"}, "/home/my project.kpj"},
        {{"notes.txt"}, {}},
        {{".kpj"}, ".kpj"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TformMain::ProjectArgument(c.arguments), c.project)
            << c.arguments.join(QLatin1Char('|')).toStdString();
}

} // namespace
