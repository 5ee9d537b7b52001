#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace ui {

class ViewController;

// What class names inside a settings description stand for: makers of child-pane screens and
// the actions of button classes, registered by the code that provides them. A name nobody
// registered counts as absent. Main thread only.
class SettingsClassRegistry {
public:
    // Makes the screen of a child pane with the named initialiser (empty: the plain one),
    // given the setting's file and key; null when it cannot.
    using ViewControllerMaker = std::function<std::shared_ptr<ViewController>(
        const QString& initializer, const QString& file, const QString& key)>;
    // A button's action, given the settings screen and the setting's key.
    using ButtonAction = std::function<void(ViewController* sender, const QString& key)>;

    static void registerViewControllerClass(const QString& className, ViewControllerMaker maker);
    static void registerButtonAction(const QString& className, const QString& action, ButtonAction handler);
    // Forgets every maker and action of the class.
    static void unregisterClass(const QString& className);

    static bool hasViewControllerClass(const QString& className);
    // Empty when the class or its action is unknown.
    static ViewControllerMaker viewControllerMaker(const QString& className);
    static ButtonAction buttonAction(const QString& className, const QString& action);
    static bool hasClass(const QString& className);
};

} // namespace ui
