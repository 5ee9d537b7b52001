/*
 * Keeps the process-wide tables of module and screen classes and answers lookups by scheme and
 * path component. Registration derives the keys from the class names, so a screen finds its module
 * without naming it, and the two may register in either order. Lookups hand out copies made under
 * the lock, which callers may use after it is released. moduleControllerForURLSchemeInContext
 * builds on them to reuse a module kept in the context or make a new one.
 */
#include "shell/QXModuleController.h"

#include "shell/QXClassNames.h"

#include "accounts/catalog/QXModuleModel.h"
#include "platform/foundation/Log.h"

#include <map>
#include <mutex>

namespace {

// Contact pickers opened directly, never through module URLs: their names give no module.
const QStringList kSkippedScreenClassNames = {
    QStringLiteral("QXConferenceInvitationContactsViewController"),
    QStringLiteral("QXExternalAppsNotificationContactsViewController"),
};

// The mutex guards both maps. Outer keys are lower-cased schemes; component keys are stored as
// derived, which is already lower case, and are matched exactly.
struct Registry {
    std::mutex mutex;
    std::map<QString, QXModuleControllerClass> modules;                         // scheme → class
    std::map<QString, std::map<QString, QXModuleViewControllerClass>> screens; // scheme → component → class
};

Registry& registry()
{
    // Made on first use and never destroyed: screens may register from anywhere during
    // start-up, and lookups may come late at exit.
    static Registry* instance = [] {
        auto* made = new Registry;
        // Installed together with the registry, so the catalog's model can ask about schemes from
        // the first registration on.
        QXModuleModel::setURLSchemeHandledFunction(&QXModuleController::isURLSchemeHandled);
        return made;
    }();
    return *instance;
}

// Schemes are compared as URLs compare them, without regard to letter case.
QString schemeKey(const QString& scheme)
{
    return scheme.toLower();
}

// Replaces the module's entry in the list of data models. The old one is erased first, so
// registering a scheme again leaves a single entry, or none when the new class has no data model.
void enterDataModel(const QXModuleControllerClass& moduleClass, const QString& scheme)
{
    std::vector<QXModuleDataModelEntry> entries = QXModuleDataModelRegistry::modules();
    std::erase_if(entries, [&](const QXModuleDataModelEntry& entry) { return entry.urlScheme == scheme; });
    if (moduleClass.dataModel)
        entries.push_back({moduleClass.className, scheme, moduleClass.dataModel()});
    QXModuleDataModelRegistry::setModules(std::move(entries));
}

} // namespace

bool QXModuleController::registerModuleControllerClass(const QXModuleControllerClass& moduleClass)
{
    const QString scheme = moduleClass.urlScheme();
    if (scheme.isEmpty() || !moduleClass.make) {
        qCWarning(lcQX) << "module class not registered, its name gives no scheme:" << moduleClass.className;
        return false;
    }
    Registry& all = registry();
    {
        std::lock_guard lock(all.mutex);
        // A later class with the same scheme takes the earlier one's place.
        all.modules[schemeKey(scheme)] = moduleClass;
    }
    // Runs after the lock is released because it calls the class's own dataModel function;
    // std::mutex is not recursive, so a registry lookup from there under the lock would not work.
    enterDataModel(moduleClass, scheme);
    return true;
}

bool QXModuleController::registerModuleViewControllerClass(const QXModuleViewControllerClass& screenClass)
{
    // Nothing follows "ViewController" in these names, so they would give an empty component;
    // leaving here avoids the warning below.
    if (kSkippedScreenClassNames.contains(screenClass.className))
        return false;
    // "QXLifeViewControllerEvent" gives "QXLifeModuleController" and from it "qx-life", with
    // "event" as the component.
    const QString scheme = urlSchemeForClassName(screenClass.moduleControllerClassName());
    const QString component = screenClass.urlPathComponent();
    if (scheme.isEmpty() || component.isEmpty() || !screenClass.make) {
        qCWarning(lcQX) << "screen class not registered, its name gives no module or component:" << screenClass.className;
        return false;
    }
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    all.screens[schemeKey(scheme)][component] = screenClass;
    return true;
}

std::optional<QXModuleControllerClass> QXModuleController::moduleControllerClassForURLScheme(const QString& scheme)
{
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    const auto found = all.modules.find(schemeKey(scheme));
    if (found == all.modules.end())
        return std::nullopt;
    return found->second;
}

bool QXModuleController::isURLSchemeHandled(const QString& scheme)
{
    return !scheme.isEmpty() && moduleControllerClassForURLScheme(scheme).has_value();
}

std::vector<QXModuleControllerClass> QXModuleController::moduleControllerClasses()
{
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    std::vector<QXModuleControllerClass> classes;
    classes.reserve(all.modules.size());
    // The map's order makes the result sorted by scheme, whatever the order of registration.
    for (const auto& [scheme, moduleClass] : all.modules)
        classes.push_back(moduleClass);
    return classes;
}

std::optional<QXModuleViewControllerClass> QXModuleController::moduleViewControllerClassForURLSchemePathComponent(
    const QString& scheme, const QString& component)
{
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    const auto module = all.screens.find(schemeKey(scheme));
    if (module == all.screens.end())
        return std::nullopt;
    const auto screen = module->second.find(component);
    if (screen == module->second.end())
        return std::nullopt;
    return screen->second;
}

std::optional<QXModuleViewControllerClass> QXModuleController::moduleViewControllerClassForURLPathComponent(
    const QString& component) const
{
    return moduleViewControllerClassForURLSchemePathComponent(urlScheme(), component);
}

std::shared_ptr<QXModuleController> QXModuleController::moduleControllerForURLSchemeInContext(
    const QString& scheme, const std::shared_ptr<QXContextMutable>& context)
{
    const auto moduleClass = moduleControllerClassForURLScheme(scheme);
    if (!moduleClass)
        return nullptr;
    // Uses the class's own scheme rather than the caller's spelling, so "QX-Life" and "qx-life"
    // reach the same module context.
    const auto kept = context ? context->contextForModuleScheme(moduleClass->urlScheme()) : nullptr;
    if (kept) {
        const auto found = kept->constFind(kQXModuleStayedAlive);
        if (found != kept->constEnd()) {
            // The pointer form of any_cast gives null for a value of another type instead of
            // throwing, and a new module is then made.
            if (const auto* module = std::any_cast<std::shared_ptr<QXModuleController>>(&*found); module && *module)
                return *module;
        }
    }
    const auto made = moduleClass->make(context);
    // The context's reference is what keeps the module alive between uses. Without a context, or
    // for a class that need not stay alive, each call makes a new module.
    if (made && kept && moduleClass->shouldStayAlive)
        kept->insert(kQXModuleStayedAlive, made);
    return made;
}

QString QXModuleController::urlScheme() const
{
    return urlSchemeForClassName(className());
}

QString QXModuleController::urlSchemeForClassName(const QString& className)
{
    return QXClassNames::urlSchemeForModuleControllerClassName(className);
}

QString QXModuleController::coreDataModelNameForClassName(const QString& className)
{
    return QXModuleDataModelEntry::dataModelNameForModuleControllerClassName(className);
}

QString QXModuleController::coreDataModelBaseVersionForClassName(const QString& className)
{
    return coreDataModelNameForClassName(className) + QStringLiteral("_1_0");
}
