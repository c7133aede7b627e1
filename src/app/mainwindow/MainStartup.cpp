/*
 * Builds the library tables the main window needs and runs its first showing. CheckLibrary and
 * openLibraryTables turn a missing or unreadable table into a StartupError that gives the user the
 * native path. The tips table is handed to the status bar, which owns it from then on. FormShow
 * runs in a fixed order: it fills the font box, offers recovery, applies the view settings, opens
 * any project named on the command line, starts the tip rotation, and shows the tip of the day.
 * Every successful open, from recovery or from the command line, ends in commands.projectOpened.
 */
#include "app/mainwindow/MainStartup.h"

#include "app/mainwindow/MainDocumentArea.h"
#include "app/mainwindow/MainMenuCommands.h"
#include "app/mainwindow/MainStatusBar.h"
#include "app/mainwindow/MainToolBars.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/mainwindow/StartupError.h"
#include "app/mainwindow/TformRecoveryProject.h"
#include "app/mainwindow/TformTips.h"
#include "core/ProjectFile.h"
#include "core/ProjectNavigator.h"
#include "core/Settings.h"
#include "core/Sysdatadef.h"
#include "core/TipsTable.h"
#include "core/UserFolders.h"
#include "core/Utility.h"
#include "platform/picture/FontNames.h"
#include "platform/settings/RegistryStore.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

namespace {

// The library table of the worksheet samples that the program keeps itself.
void createUserSampleTable(const QString& folder)
{
    // Four fields and one index over Id. This is called only when UserSample.db is not yet in the
    // folder, so an existing table is never rebuilt.
    Table::CreateTable(folder, QStringLiteral("UserSample.db"),
                       {{QStringLiteral("Id"), FieldType::AutoInc, 0, true},
                        {QStringLiteral("TemplateId"), FieldType::Float, 0, false},
                        {QStringLiteral("SampleId"), FieldType::Float, 0, false},
                        {QStringLiteral("SampleFileName"), FieldType::Text, 40, false}},
                       {{QString(), {QStringLiteral("Id")}, true, true}});
}

// Opens a table of the library folder, or says clearly which one is missing or damaged.
std::unique_ptr<Table> openLibraryTable(const QString& folder, const QString& name)
{
    // The existence check comes before the table is built, so a missing file gets the reinstall
    // message rather than an opening error.
    if (!Table::Exists(folder, name))
        throw StartupError(
            QStringLiteral("找不到程序的资料库文件“%1”，程序无法启动。请重新安装本程序。")
                .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + name)));
    auto table = std::make_unique<Table>(folder, name);
    // A TableError from Open is rethrown as StartupError, keeping the table's own text after the
    // full path.
    try {
        table->Open();
    } catch (const TableError& error) {
        throw StartupError(
            QStringLiteral("无法打开程序的资料库文件“%1”：%2")
                .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + name), error.text()));
    }
    return table;
}

} // namespace

MainStartup::MainStartup(QMainWindow& frame, MainWindowParts& parts, MainStatusBar& statusBar,
                         MainToolBars& toolBars, MainDocumentArea& area, MainMenuCommands& commands)
    : frame(frame), parts(parts), statusBar(statusBar), toolBars(toolBars), area(area),
      commands(commands)
{
}

// Checks the tips table first, then SysSample.db, and throws on the first one missing; nothing is
// opened here.
void MainStartup::CheckLibrary()
{
    const QString folder = GetAppDir() + templateLibDir;
    for (const QString& name : {TipsTable::tableName(), QStringLiteral("SysSample.db")}) {
        if (!Table::Exists(folder, name))
            throw StartupError(
                QStringLiteral("找不到程序的资料库文件“%1”，程序无法启动。请重新安装本程序。")
                    .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + name)));
    }
}

void MainStartup::openLibraryTables(std::unique_ptr<Table>& tblSysSample,
                                    std::unique_ptr<Table>& tblUserSample)
{
    // The start-up refuses a library without these tables (CheckLibrary); a window built
    // without them has no tips and no samples.
    const QString folder = GetAppDir() + templateLibDir;
    if (Table::Exists(folder, TipsTable::tableName())) {
        // Building the TipsTable opens it, so a damaged file surfaces here as a TableError.
        std::unique_ptr<TipsTable> tips;
        try {
            tips = std::make_unique<TipsTable>(folder);
        } catch (const TableError& error) {
            throw StartupError(QStringLiteral("无法打开程序的资料库文件“%1”：%2")
                                   .arg(TipsTable::tableName(), error.text()));
        }
        // The count is read before the move, because tips is empty once setTips has taken it.
        parts.tipCount = tips->tipCount();
        statusBar.setTips(std::move(tips));
    }
    if (Table::Exists(folder, QStringLiteral("SysSample.db")))
        tblSysSample = openLibraryTable(folder, QStringLiteral("SysSample.db"));
    // Without the library folder, no user sample table is created or opened, and tblUserSample is
    // left as the caller passed it.
    if (!QFileInfo(folder).isDir())
        return;
    // The clerk's own samples: beside the program, or the user's copy when it is read-only.
    const QString own = UserFolders::libraryFolder({QStringLiteral("UserSample.db")});
    // A missing table is created first and then opened like the others; if creation fails,
    // start-up stops with the file's name.
    if (!Table::Exists(own, QStringLiteral("UserSample.db"))) {
        try {
            createUserSampleTable(own);
        } catch (const TableError& error) {
            throw StartupError(
                QStringLiteral("无法建立资料库文件“UserSample.db”：%1").arg(error.text()));
        }
    }
    tblUserSample = openLibraryTable(own, QStringLiteral("UserSample.db"));
}

void MainStartup::FormShow()
{
    // The names the worksheets use; until a worksheet names its font, the box shows 宋体.
    parts.Combo_FontName->addItems(FontNames::boxNames());
    // The recovery dialog is shown modelessly, so the command-line project below still opens while
    // the dialog is up.
    TformRecoveryProject* recovery = offerRecovery();
    toolBars.applyViewSettings();
    // The trash switch is read only after the view settings have been applied to the menus.
    showDeletedDocs = parts.mnuShowTrashDoc->isChecked();
    applyCommandLine();
    parts.shown = true;
    const bool rotate = Settings().read(SettingKeys::ViewScrollTips);
    statusBar.setTipsRunning(rotate);
    // One call shows a tip at once, instead of leaving the panel empty for the first 20-second
    // interval.
    if (rotate)
        statusBar.tmrTipsTimer();
    // Recovery comes first: the tip waits until the user is done with it.
    if (recovery)
        connect(recovery, &QDialog::finished, this, &MainStartup::showStartTip);
    else
        showStartTip();
}

QString MainStartup::ProjectArgument(const QStringList& arguments)
{
    // A path with blanks may arrive split into several arguments.
    QString joined;
    for (const QString& argument : arguments)
        joined += argument + QLatin1Char(' ');
    // For example, {"D:/My", "Files/a.KPJ"} joins to "D:/My Files/a.KPJ ". With the trailing blank
    // chopped, the last four characters match ".kpj" case-insensitively, so "D:/My Files/a.KPJ" is
    // returned. An empty list gives an empty string.
    if (joined.size() > 4 &&
        joined.chopped(1).right(4).compare(QStringLiteral(".kpj"), Qt::CaseInsensitive) == 0)
        return joined.trimmed();
    return {};
}

void MainStartup::applyCommandLine()
{
    // mid(1) drops the program's own path, which comes first among the arguments.
    const QString project = ProjectArgument(QCoreApplication::arguments().mid(1));
    // With no content part or a failed open, the navigator is hidden and its switch unchecked.
    if (!project.isEmpty() && parts.content && parts.content->OpenProject(project)) {
        commands.projectOpened();
        return;
    }
    area.ShowNavigator(false);
    parts.ShowContentAction->setChecked(false);
}

void MainStartup::showStartTip()
{
    TipsTable* tips = statusBar.tips();
    // No tips table, the setting switched off, or no random tip found: no dialog.
    if (!tips || !Settings().read(SettingKeys::ViewTipAtStart) || !tips->randomTip())
        return;
    auto* tip = new TformTips(*tips, &frame);
    tip->setAttribute(Qt::WA_DeleteOnClose);
    // Any ending (accept or reject) closes the dialog, and WA_DeleteOnClose then frees it.
    connect(tip, &QDialog::finished, tip, &QWidget::close);
    tip->ShowOnTopUntilADialogOpens();
}

TformRecoveryProject* MainStartup::offerRecovery()
{
    // Dead leftovers are removed before the registry is read, so only pending projects remain to
    // offer.
    ProjectFile::RemoveDeadLeftovers();
    RegistryStore registry;
    // No key or no subkeys means nothing to recover; the null return lets FormShow show the start
    // tip at once.
    if (!registry.openKey(QStringLiteral("SOFTWARE\\DAIHENG\\KESTRIN\\OPENDINGPROJECT"), false) ||
        !registry.hasSubKeys())
        return nullptr;
    auto* recovery = new TformRecoveryProject(&frame);
    recovery->setAttribute(Qt::WA_DeleteOnClose);
    // Reports false when there is no content part or the open fails; the dialog decides what to do
    // with that.
    recovery->openProject = [this](const QString& fileName) {
        if (!parts.content || !parts.content->OpenProject(fileName))
            return false;
        commands.projectOpened();
        return true;
    };
    recovery->show();
    return recovery;
}
