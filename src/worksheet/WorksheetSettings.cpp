/*
 * Registers two worksheet commands with the settings menu, by name, as lambdas that take the
 * menu's parent widget.
 */
#include "worksheet/WorksheetSettings.h"

#include "core/CenterController.h"
#include "core/SettingsLaunchers.h"
#include "core/TformMain.h"
#include "worksheet/TformCellRefFields.h"
#include "worksheet/TformFrequentWordsSetup.h"

void WorksheetSettings::RegisterSettingsLaunchers()
{
    SettingsLaunchers::Register(QStringLiteral("mnuFrequentWodsSetup"), [](QWidget* parent) {
        TformFrequentWordsSetup::mnuFrequentWodsSetupClick(parent);
    });
    SettingsLaunchers::Register(QStringLiteral("mnuCellRefFields"), [](QWidget* parent) {
        // qobject_cast gives null when the parent is not a TformMain, and the command then does
        // nothing, as it does without a controller.
        auto* main = qobject_cast<TformMain*>(parent);
        if (main && main->controller)
            TformCellRefFields::mnuCellRefFieldsClick(parent, main->controller->refContents);
    });
}
