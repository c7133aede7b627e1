#pragma once

#include "core/Settings.h"

#include <QPointer>
#include <vector>

class QAction;
class QWidget;

// The view switches of the main window: each check item is tied to a key of the settings
// file and, for tool bars and panels, to the widget it shows or hides.
class ViewSettings
{
public:
    enum class Store { WhenToggled, AtExit };

    // A click on the item shows or hides target (when given) and, with WhenToggled, writes
    // the item's check under the key at once.
    void bind(const BoolSetting& setting, QAction* item, QWidget* target = nullptr,
              Store store = Store::WhenToggled);
    // Sets every item from the settings file (one read), then the widgets from the items.
    void apply() const;
    // Writes the keys stored at exit.
    void saveAtExit() const;

private:
    struct Binding
    {
        BoolSetting setting;
        QPointer<QAction> item;
        QPointer<QWidget> target;
        Store store;
    };
    std::vector<Binding> m_bindings;
};
