/*
 * Keeps two process-wide tables, from class name to screen maker and from class name to named
 * button actions, behind static functions that share one registry. Lookups return copies and never
 * add entries, so an unknown name yields an empty function that callers must test before calling.
 */
#include "platform/ui/settings/SettingsClassRegistry.h"

#include <QHash>

namespace ui {

namespace {

struct Registry {
    QHash<QString, SettingsClassRegistry::ViewControllerMaker> makers;
    QHash<QString, QHash<QString, SettingsClassRegistry::ButtonAction>> actions;
};

Registry& registry()
{
    // Built on first use, so a registration made while other static objects are being constructed
    // still finds it.
    static Registry shared;
    return shared;
}

} // namespace

void SettingsClassRegistry::registerViewControllerClass(const QString& className, ViewControllerMaker maker)
{
    if (maker)
        registry().makers.insert(className, std::move(maker));
}

void SettingsClassRegistry::registerButtonAction(const QString& className, const QString& action, ButtonAction handler)
{
    // Checked before actions[className], which would create an entry and make hasClass report a
    // class without an action.
    if (handler)
        registry().actions[className].insert(action, std::move(handler));
}

void SettingsClassRegistry::unregisterClass(const QString& className)
{
    registry().makers.remove(className);
    registry().actions.remove(className);
}

bool SettingsClassRegistry::hasViewControllerClass(const QString& className)
{
    return registry().makers.contains(className);
}

SettingsClassRegistry::ViewControllerMaker SettingsClassRegistry::viewControllerMaker(const QString& className)
{
    return registry().makers.value(className);
}

SettingsClassRegistry::ButtonAction SettingsClassRegistry::buttonAction(const QString& className, const QString& action)
{
    return registry().actions.value(className).value(action);
}

bool SettingsClassRegistry::hasClass(const QString& className)
{
    return registry().makers.contains(className) || registry().actions.contains(className);
}

} // namespace ui
