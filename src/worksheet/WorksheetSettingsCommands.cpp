/*
 * Registers the worksheet editor's settings commands with the settings menu and runs two of them
 * as modal dialogs. Each dialog is shown through Prompt::current(). It saves its settings only
 * when accepted, and a failed save gets a shared error box. The colour dialog also pushes saved
 * colours straight to the open worksheet windows.
 */
#include "worksheet/WorksheetSettingsCommands.h"

#include "core/CenterController.h"
#include "core/MainWindowHost.h"
#include "core/MessageBox.h"
#include "core/Prompt.h"
#include "core/SettingsLaunchers.h"
#include "worksheet/TformAutoEvaluateSetup.h"
#include "worksheet/TformAutoFillNumSetup.h"
#include "worksheet/TformCellRefFields.h"
#include "worksheet/TformDocument.h"
#include "worksheet/TformFrequentWordsSetup.h"

#include <QTabWidget>

namespace {

// Used only after a dialog was accepted but SaveSettings returned false.
void reportUnsaved()
{
    ShowMessageBox(QStringLiteral("错误"), QStringLiteral("设置不能写入设置文件。"),
                   MessageKind::Error, MessageButton::OK);
}

} // namespace

void WorksheetSettingsCommands::Register()
{
    SettingsLaunchers::Register(QStringLiteral("mnuAutoEvaluateSetup"),
                                &WorksheetSettingsCommands::mnuAutoEvaluateSetupClick);
    SettingsLaunchers::Register(QStringLiteral("mnuAutoFillNum"),
                                &WorksheetSettingsCommands::mnuAutoFillNumClick);
    SettingsLaunchers::Register(QStringLiteral("mnuFrequentWodsSetup"),
                                &TformFrequentWordsSetup::mnuFrequentWodsSetupClick);
    // The controller is taken from MainWindowHost when the command runs. When there is none, the
    // command does nothing.
    SettingsLaunchers::Register(QStringLiteral("mnuCellRefFields"), [](QWidget* parent) {
        if (CenterController* controller = MainWindowHost::current().Controller())
            TformCellRefFields::mnuCellRefFieldsClick(parent, controller->refContents);
    });
}

void WorksheetSettingsCommands::mnuAutoEvaluateSetupClick(QWidget* parent)
{
    TformAutoEvaluateSetup dialog(parent);
    // The open worksheet windows take the new colours for the values they judge next.
    if (parent) {
        // findChildren searches the whole tree under parent. Each connection uses the window as
        // its context, so it lapses if that window is destroyed, and it ends when the dialog on
        // the stack goes out of scope.
        for (TformDocument* window : parent->findChildren<TformDocument*>()) {
            QObject::connect(&dialog, &TformAutoEvaluateSetup::colorsSaved, window,
                             [window](int critical, int unqualified) {
                                 window->SetCriticalColor(critical);
                                 window->SetUnqualifiedColor(unqualified);
                             });
        }
    }
    // A cancelled dialog saves nothing, and SaveSettings is called only after acceptance.
    if (Prompt::current().exec(dialog) == QDialog::Accepted && !dialog.SaveSettings())
        reportUnsaved();
}

void WorksheetSettingsCommands::mnuAutoFillNumClick(QWidget* parent)
{
    TformAutoFillNumSetup dialog(parent);
    if (Prompt::current().exec(dialog) == QDialog::Accepted && !dialog.SaveSettings())
        reportUnsaved();
}
