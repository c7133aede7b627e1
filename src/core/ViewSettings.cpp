/*
 * Keeps a list of bindings between check actions, settings keys and widgets. bind wires each
 * click, apply pushes the stored values into the actions and then the widgets, and saveAtExit
 * writes back the keys left for exit. The bindings hold QPointers, so actions or widgets already
 * destroyed are skipped.
 */
#include "core/ViewSettings.h"

#include <QAction>
#include <QWidget>

void ViewSettings::bind(const BoolSetting& setting, QAction* item, QWidget* target, Store store)
{
    m_bindings.push_back({setting, item, target, store});
    // The lambda captures a guarded pointer, so a target deleted before the click is left alone.
    QPointer<QWidget> shown = target;
    // triggered, not toggled: only the user's click writes, never apply().
    QObject::connect(item, &QAction::triggered, item, [setting, shown, store](bool checked) {
        if (shown)
            shown->setVisible(checked);
        if (store == Store::WhenToggled)
            Settings().write(setting, checked);
    });
}

void ViewSettings::apply() const
{
    const Settings settings;
    for (const Binding& binding : m_bindings) {
        if (!binding.item)
            continue;
        // setChecked does not emit triggered, so applying the settings never writes them back.
        binding.item->setChecked(settings.read(binding.setting));
        if (binding.target)
            binding.target->setVisible(binding.item->isChecked());
    }
}

void ViewSettings::saveAtExit() const
{
    Settings settings;
    for (const Binding& binding : m_bindings) {
        if (binding.item && binding.store == Store::AtExit)
            settings.write(binding.setting, binding.item->isChecked());
    }
}
