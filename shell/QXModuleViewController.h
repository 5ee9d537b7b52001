#pragma once

#include "shell/QXModuleClasses.h"
#include "shell/QXViewControllerExtended.h"

#include "platform/foundation/Observable.h"
#include "platform/ui/Geometry.h"

#include <QSizeF>
#include <QVariantMap>

#include <memory>
#include <type_traits>
#include <vector>

class QXAdView;
class QXContextMutable;
class QXModuleController;

// The base of every module screen: made for one profile context, it carries the parameters
// its module's URL routes to it, its view is a QXModuleMainView (a content view with a banner
// ad slot), and it names its path component ("QXLifeViewControllerEvent" → "event").
//
// A screen class names itself (QX_CLASS_NAME), has a constructor taking the context, and
// registers itself once at start-up:
//     QXModuleViewController::registerModuleViewController<QXLifeViewControllerEvent>();
// Screens are made with initWithContext<T>(), which also runs setupNavigationItem.
//
// Observable keys: "parameter<Name>" for each parameter name (see setParameterValueForKey).
class QXModuleViewController : public QXViewControllerExtended, public fnd::Observable {
public:
    static inline const QString kClassName = QStringLiteral("QXModuleViewController");

    explicit QXModuleViewController(std::shared_ptr<QXContextMutable> context);
    ~QXModuleViewController() override;

    template <class T>
    static std::shared_ptr<T> initWithContext(const std::shared_ptr<QXContextMutable>& context)
    {
        auto screen = std::make_shared<T>(context);
        screen->setupNavigationItem();
        return screen;
    }
    // Fills the title and buttons; nothing in the base.
    virtual void setupNavigationItem() {}

    // ---- Names and registration ----
    virtual QString className() const { return kClassName; }
    QString urlPathComponent() const;
    static QString urlPathComponentForClassName(const QString& className);
    template <class T>
    static void registerModuleViewController()
    {
        QXModuleViewControllerClass screenClass;
        screenClass.className = T::kClassName;
        if constexpr (std::is_constructible_v<T, std::shared_ptr<QXContextMutable>>) {
            screenClass.make = [](const std::shared_ptr<QXContextMutable>& context) -> std::shared_ptr<QXModuleViewController> {
                return initWithContext<T>(context);
            };
        }
        // The nearest base declaring the hook decides, so the bases that are never screens
        // themselves can refuse their own name and still register their subclasses.
        T::registerModuleViewControllerReceiver(screenClass);
    }
    static void registerModuleViewControllerReceiver(const QXModuleViewControllerClass& receiver);

    // ---- Context and parameters ----
    const std::shared_ptr<QXContextMutable>& context() const { return context_; }
    const QVariantMap& parameters() const { return parameters_; }
    // The module: the parent, else the presenting controller, when it is a module.
    QXModuleController* moduleController() const;
    QVariant valueForParameter(const QString& name) const { return parameters_.value(name); }
    // Announces "parameter" + the name with each word capitalised ("interlocutors" →
    // "parameterInterlocutors", "conferenceId" → "parameterConferenceid") around the change;
    // an invalid value removes the parameter (and is still announced).
    void setParameterValueForKey(const QVariant& value, const QString& name);
    static QString parameterKeyForName(const QString& name);
    // Removes every parameter without announcing anything.
    void clearParameters() { parameters_.clear(); }
    // What the module calls when a URL routes parameters here: the old ones go, the new ones
    // are set one by one. Subclasses act on them after the base.
    virtual void performActionWithParameters(const QVariantMap& parameters);
    QVariant valueForKey(const QString& key) const override;

    // ---- What the root screen and the module read ----
    virtual int toolbarType() const { return 0; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void notifyActivity();
    // Opens the contacts module at its saved state.
    void showContacts();

    // ---- View and ad ----
    static constexpr qreal kMainViewWidth = 320;
    static constexpr qreal kMainViewHeight = 416;
    void loadView() override;
    // Makes the screen's banner ad through the ads subsystem's maker (nothing without one).
    void loadAdViewAtLocationWithSize(int location, const QSizeF& size);
    // The ad of the screen's view when that view is a module main view; else null.
    QXAdView* adView() const;
    // How far the banner, while it shows, covers `view` (a scroll view of the screen) from its
    // top or bottom edge: the insets its content needs to be scrolled into sight there.
    ui::EdgeInsets adCoverOfView(const ui::View* view) const;
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;

protected:
    // The banner came, went, moved or was hidden: a screen with content under it gives that
    // content its insets again (adCoverOfView).
    virtual void adViewDidMove() {}

private:
    std::shared_ptr<QXContextMutable> context_;
    QVariantMap parameters_;
    std::vector<fnd::Observation> adObservations_;
};
