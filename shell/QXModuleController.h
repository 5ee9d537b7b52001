#pragma once

#include "shell/QXBaseModuleController.h"
#include "shell/QXModuleClasses.h"
#include "shell/QXModuleControllerDelegate.h"

#include "accounts/QXContextMutable.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/NavigationControllerDelegate.h"

#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QXModuleModel;
class QXModuleViewController;

namespace ui {
class NavigationItem;
}

// The base of every module: a stack of module screens addressed by a module URL
// ("<scheme>:/<component>/<component>?<component>_<name>=<value>&..."), its state saved as
// such a URL in the module's catalog record, and the push rule that keeps at most one screen
// of a class on the stack.
//
// A module class names itself (QX_CLASS_NAME, "QXLifeModuleController" → scheme "qx-life"),
// answers needsAuthorizedProfile/shouldStayAlive as static functions when it differs from the
// base, and registers itself once at start-up, before any module is used:
//     QXModuleController::registerModuleController<QXLifeModuleController>();
//     QXModuleViewController::registerModuleViewController<QXLifeViewControllerIndex>();
// Modules are made with initWithContext<T>() (never with make_shared alone), which makes the
// module its own navigation delegate and finds its catalog record. Main thread only.
class QXModuleController : public QXBaseModuleController,
                           public ui::NavigationControllerDelegate,
                           public ui::AlertViewDelegate {
public:
    static inline const QString kClassName = QStringLiteral("QXModuleController");
    // The key a kept-alive module sits under in its scheme's dictionary of the context.
    static inline const QString kQXModuleStayedAlive = QStringLiteral("kQXModuleStayedAlive");

    explicit QXModuleController(std::shared_ptr<QXContextMutable> context);
    ~QXModuleController() override;

    template <class T>
    static std::shared_ptr<T> initWithContext(const std::shared_ptr<QXContextMutable>& context)
    {
        auto module = std::make_shared<T>(context);
        module->finishInitialization(module);
        return module;
    }

    // ---- Class-level answers (static; a subclass hides them to differ) ----
    static bool needsAuthorizedProfile() { return true; }
    static bool shouldStayAlive() { return false; }
    // The module's records in the profile store; none in the base.
    static std::optional<QXModuleDataModel> coreDataModel() { return std::nullopt; }

    // ---- Registry ----
    // Registers T under the scheme read off T::kClassName.
    template <class T>
    static void registerModuleController()
    {
        QXModuleControllerClass moduleClass;
        moduleClass.className = T::kClassName;
        moduleClass.make = [](const std::shared_ptr<QXContextMutable>& context) -> std::shared_ptr<QXModuleController> {
            return initWithContext<T>(context);
        };
        moduleClass.needsAuthorizedProfile = T::needsAuthorizedProfile();
        moduleClass.shouldStayAlive = T::shouldStayAlive();
        if (T::coreDataModel())
            moduleClass.dataModel = [] { return *T::coreDataModel(); };
        registerModuleControllerClass(moduleClass);
    }
    // A later class of the same scheme replaces the earlier one. A module with records also
    // enters the profile stores' model merge. False when the name gives no scheme.
    static bool registerModuleControllerClass(const QXModuleControllerClass& moduleClass);
    // Stores the screen under its module's scheme (read off the module class name the screen's
    // name gives, whether or not that module is registered yet) and its path component. The
    // two contact pickers opened directly are skipped. False when skipped or when the name
    // gives no scheme or component.
    static bool registerModuleViewControllerClass(const QXModuleViewControllerClass& screenClass);
    static std::optional<QXModuleControllerClass> moduleControllerClassForURLScheme(const QString& scheme);
    static bool isURLSchemeHandled(const QString& scheme);
    // Every registered module class, in no particular order.
    static std::vector<QXModuleControllerClass> moduleControllerClasses();
    static std::optional<QXModuleViewControllerClass> moduleViewControllerClassForURLSchemePathComponent(
        const QString& scheme, const QString& component);
    std::optional<QXModuleViewControllerClass> moduleViewControllerClassForURLPathComponent(const QString& component) const;
    // The module of a scheme for a context, as opening a module URL takes it: the one kept alive
    // in the context under kQXModuleStayedAlive, else a new one, kept there when its class
    // answers shouldStayAlive. A kept module holds its context, so the context's owner drops
    // them (fromContextsForModulesRemoveObjectForKey) on logout, profile deletion and teardown.
    // Null for a scheme no module handles.
    static std::shared_ptr<QXModuleController> moduleControllerForURLSchemeInContext(const QString& scheme,
                                                                                      const std::shared_ptr<QXContextMutable>& context);

    // ---- Names ----
    virtual QString className() const { return kClassName; }
    QString urlScheme() const;
    static QString urlSchemeForClassName(const QString& className);
    // "QXChatsModuleController" → "QXChatsDataModel", and its first version "QXChatsDataModel_1_0".
    static QString coreDataModelNameForClassName(const QString& className);
    static QString coreDataModelBaseVersionForClassName(const QString& className);

    // ---- Module URLs ----
    // Applies a module URL to the stack: parameters to the screens already matching the path,
    // pops above them, pushes the screens of the rest. A URL without path components restores
    // the saved state, else opens "index".
    void setURLAnimated(const QUrl& url, bool animated);
    void setURL(const QUrl& url) { setURLAnimated(url, false); }
    // The current stack as a module URL; "<scheme>:/" for an empty stack.
    QUrl url() const;
    // The module's scheme, and no path or every path component registered.
    bool canHandleURL(const QUrl& url) const;

    // ---- State ----
    const std::shared_ptr<QXModuleModel>& model() const { return model_; }
    // Stores url() in the catalog record with the current profile activation's counter, unless
    // the screens shown are not where the user left the module (leavesStateAsItWas).
    void saveState();
    // The saved state of the current activation, or an empty URL.
    QUrl stateURL() const;
    std::shared_ptr<QXContextMutable::ModuleContext> moduleContext() const;

    bool isLoginInProgress() const { return loginInProgress_; }
    // Counts as one start of the activity indicator while set.
    void setLoginInProgress(bool inProgress);
    std::shared_ptr<ui::ViewController> previousViewController() const { return previousViewController_; }

    // ---- Navigation ----
    // Without forceSame the first screen of exactly the new screen's class, and everything
    // above it, leave the stack before the push.
    void pushViewControllerAnimated(std::shared_ptr<ui::ViewController> controller, bool animated)
    {
        pushViewControllerAnimatedForceSame(std::move(controller), animated, false);
    }
    void pushViewControllerAnimatedForceSame(std::shared_ptr<ui::ViewController> controller, bool animated, bool forceSame);
    std::shared_ptr<ui::ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ui::ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ui::ViewController>> popToViewControllerAnimated(const std::shared_ptr<ui::ViewController>& controller,
                                                                              bool animated);
    std::shared_ptr<QXModuleControllerDelegate> moduleControllerDelegate() const;

    // The root screen calls it on the active module before showing another: the module shows
    // "no screen" to itself, so previousViewController empties.
    void moduleDeactivated() override;
    // "<scheme>://", as the root screen knows the module.
    QString moduleURL() const override { return urlScheme() + QStringLiteral("://"); }
    // The current stack as a module URL's text.
    std::optional<QString> getURL() const override { return url().toString(); }

    std::shared_ptr<QXModuleViewController> topQXViewController() const;
    int toolbarType() const;
    // The top screen's navigation item (the root screen shows its title and buttons).
    std::shared_ptr<ui::NavigationItem> topNavigationItem() const;

    // ---- ui::NavigationControllerDelegate ----
    void navigationControllerWillShowViewControllerAnimated(ui::NavigationController*, ui::ViewController*, bool) override {}
    void navigationControllerDidShowViewControllerAnimated(ui::NavigationController*, ui::ViewController* shown,
                                                           bool animated) override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

protected:
    // The navigation delegate callbacks, sent to whichever delegate is installed.
    void tellDelegateWillAndDidShow(ui::ViewController* controller);
    // setURLAnimated has applied a URL: `restored` when it named no screen and the saved state
    // was taken instead.
    virtual void didApplyURL(bool restored) { (void)restored; }
    // The screens shown are a visit from elsewhere (a post another module's link opened), not
    // where the user left the module: its saved state stays as it was.
    virtual bool leavesStateAsItWas() const { return false; }

private:
    void finishInitialization(const std::shared_ptr<QXModuleController>& self);
    std::shared_ptr<QXModuleViewController> makeScreen(const QXModuleViewControllerClass& screenClass) const;

    std::shared_ptr<QXModuleModel> model_;
    bool loginInProgress_ = false;
    std::shared_ptr<ui::ViewController> previousViewController_;
};
