#pragma once

// The interface speaks Chinese throughout: the default locale is zh_CN (calendars, numbers,
// sorting) and Qt's own dialogs, buttons and context menus use Qt's Chinese translations.
class InterfaceLanguage
{
public:
    // Call once after the application object exists. False when Qt's Chinese translations
    // are not installed; the locale is set either way.
    static bool install();
};
