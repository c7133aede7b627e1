// A picture of the main window with one project open, drawn by the X server (Xvfb) with the
// system's fonts, for a person to check the Chinese captions. The test starts Xvfb and runs
// itself once more on it; that second run builds the window and takes the picture.
#include "app/mainwindow/TformMain.h"
#include "core/CenterController.h"
#include "core/NodeTableFields.h"
#include "core/ProjectFile.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/Utility.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/XvfbRun.h"

#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

constexpr char childVariable[] = "TOLVANE_SCREENSHOT_FILE";

QString screenshotFile()
{
    return QDir(TestEnvironment::outputDir()).filePath(QStringLiteral("main-window.png"));
}

// The installed library when the build made one; else the few tables the window opens.
void prepareLibrary()
{
    TestEnvironment::installLibrary();
    const QString lib = GetAppDir() + templateLibDir;
    QDir().mkpath(lib);
    const auto ensure = [&lib](const QString& name, const QList<FieldDef>& fields,
                               const QString& key) {
        if (!Table::Exists(lib, name))
            Table::CreateTable(lib, name, fields, {{QString(), {key}, true, true}});
    };
    ensure(QStringLiteral("tips.db"),
           {{QStringLiteral("Sn"), FieldType::Integer, 0, true},
            {QStringLiteral("Title"), FieldType::Text, 100, false},
            {QStringLiteral("Content"), FieldType::Text, 255, false}},
           QStringLiteral("Sn"));
    Table tips(lib, QStringLiteral("tips.db"));
    tips.Open();
    if (tips.IsEmpty()) {
        tips.Append();
        tips.FieldByName(QStringLiteral("Sn")).SetInteger(1);
        tips.FieldByName(QStringLiteral("Title"))
            .SetString(QStringLiteral("双击工程树中的工作表即可打开它。"));
        tips.Post();
    }
    ensure(QStringLiteral("SysSample.db"), {{QStringLiteral("Id"), FieldType::Integer, 0, true}},
           QStringLiteral("Id"));
    ensure(projectTableTemplateName, NodeTableFields(), QStringLiteral("Pt"));
}

// The program's first start after the installation: the window, then a saved project
// opened from its file, shown in a tab docked on the left as the navigator shows it.
TEST(MainWindowScreenshot, DrawnByXvfb)
{
    const QString target = XvfbRun::childTarget(childVariable);
    if (target.isEmpty()) {
        if (!XvfbRun::runSelf(childVariable, screenshotFile(),
                              QStringLiteral("MainWindowScreenshot.DrawnByXvfb"), QSize(1280, 860)))
            GTEST_SKIP() << "Xvfb is not installed";
        const QImage picture(screenshotFile());
        ASSERT_FALSE(picture.isNull()) << "no picture at " << screenshotFile().toStdString();
        EXPECT_GE(picture.width(), 1000);
        return;
    }

    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    prepareLibrary();
    Settings().write(SettingKeys::ViewTipAtStart, false);
    TformMain::CheckLibrary();
    TformMain window;
    // Xvfb has no window manager to maximise the window.
    window.showMaximized();
    window.setGeometry(window.screen()->availableGeometry());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, XvfbRun::timeLeft()));
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("formContent"));
    window.controller->SetPageControl(tabs);
    window.ShowNavigator(true, tabs);

    const QString fileName = GetAppDir() + QStringLiteral("project/阳光花园一期.kpj");
    QDir().mkpath(QFileInfo(fileName).path());
    {
        // Made and saved once, as a clerk would have done before.
        auto* sheet = new QWidget;
        tabs->addTab(sheet, QString());
        auto project = std::make_unique<ProjectFile>(sheet, new QTreeWidget(sheet));
        project->SetProperty(QStringLiteral("工程名称"), QStringLiteral("阳光花园一期"));
        ASSERT_EQ(project->CreateNew(), 1) << project->ErrorText().toStdString();
        ScriptedPrompt prompt;
        prompt.answerFile(fileName);
        ASSERT_EQ(project->Save(false), 1);
        ASSERT_EQ(window.controller->AddProject(std::move(project))->Close(), 1);
        delete sheet;
    }
    auto* sheet = new QWidget;
    tabs->addTab(sheet, QString());
    auto* tree = new QTreeWidget(sheet);
    tree->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
    auto project = std::make_unique<ProjectFile>(sheet, tree);
    project->SetFileName(fileName);
    ASSERT_EQ(project->Open(), 1) << project->ErrorText().toStdString();
    window.controller->AddProject(std::move(project));
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("土建")});
    new QTreeWidgetItem(root, {QStringLiteral("地基与基础分部工程质量验收记录")});
    new QTreeWidgetItem(root, {QStringLiteral("主体结构分部工程质量验收记录")});
    root->setExpanded(true);
    window.EnableProjectActions(true);
    window.ShowContentAction->setChecked(true);

    window.tmrTipsTimer();
    QTest::qWait(500);
    const QPixmap picture = window.screen()->grabWindow(0);
    ASSERT_TRUE(picture.save(target));
    window.controller->CloseAll();
}

} // namespace
