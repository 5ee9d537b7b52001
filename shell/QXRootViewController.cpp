/*
 * Runs the root screen: an action bar, a module bar and a content area that holds one active
 * module. showModuleByIdx turns a bar index into a request to a caller or the application
 * delegate, and showModule swaps a module in. activeModule_ and activeChild_ are two pointers to
 * the same object and have to change together. Notification records from the context pass through
 * parseNotifications into the bar's counts, while appearance and rotation calls are handed on to
 * the active module. The bars exist only after loadView, so code that can run earlier checks them
 * for null.
 */
#include "shell/QXRootViewController.h"

#include "shell/QXActionBarView.h"
#include "shell/QXCaller.h"
#include "shell/QXModuleController.h"
#include "shell/QXNavigationBarView.h"
#include "shell/QXRootView.h"
#include "shell/QXRootViewControllerAppDelegate.h"
#include "shell/QXRootViewControllerChild.h"

#include "Framework/QXFramework/QXNavigationBar/QXViewWithState.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

namespace {

struct BarEntry {
    const char* url;
    const char* icon;
    const char* selectedIcon;
};

// Row order is bar order, because the constructor registers the rows from top to bottom. The last
// row is special: barIndexForURL and countsForNotifications fall back to it, and showModuleByIdx
// opens the toolbox for it. A new entry therefore belongs above it, and kEntries in
// countsForNotifications must grow too.
const BarEntry kBarEntries[] = {
    {"qx-contacts", "contacts_unselected.png", "contacts_selected.png"},
    {"qx-recent", "recent_unselected.png", "recent_selected.png"},
    {"qx-edisc", "edisk_unselected.png", "edisk_selected.png"},
    {"qx-mail", "mail_unselected.png", "mail_selected.png"},
    {"qx-toolbox", "more_unselected.png", "more_selected.png"},
};

} // namespace

std::shared_ptr<QXRootViewController> QXRootViewController::initWithContext(const std::shared_ptr<QXContextMutable>& context)
{
    auto controller = std::make_shared<QXRootViewController>(context);
    // The observers need a weak pointer, which exists only once a shared pointer owns the
    // controller, so they are added here and not in the constructor. Capturing it weakly keeps the
    // notification center from prolonging the controller's life, and lock() turns a late
    // notification into a no-op.
    const std::weak_ptr<QXRootViewController> weak = controller;
    auto& center = fnd::NotificationCenter::defaultCenter();
    controller->keyboardWillShowObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(ui::KeyboardWillShowNotification, nullptr, weak, [weak](const fnd::Notification& notification) {
            if (const auto self = weak.lock())
                self->keyboardWillShow(notification);
        }));
    controller->keyboardWillHideObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(ui::KeyboardWillHideNotification, nullptr, weak, [weak](const fnd::Notification& notification) {
            if (const auto self = weak.lock())
                self->keyboardWillHide(notification);
        }));
    return controller;
}

QXRootViewController::QXRootViewController(const std::shared_ptr<QXContextMutable>& context)
    : interfaceOrientation_(ui::Application::sharedApplication().statusBarOrientation())
{
    for (const BarEntry& entry : kBarEntries) {
        registerIconSelectedIconForModuleURL(ui::Image::imageNamed(QString::fromLatin1(entry.icon)),
                                             ui::Image::imageNamed(QString::fromLatin1(entry.selectedIcon)),
                                             QString::fromLatin1(entry.url));
    }
    applicationIcon_ = ui::Image::imageNamed(kApplicationIconName);
    // No shared pointer owns the object yet, so nothing reached from here may call self(). The
    // bars are not built either: the count update inside setContext returns at once, and loadView
    // repeats it.
    setContext(context);
}

QXRootViewController::~QXRootViewController()
{
    // Both callbacks capture a plain this, so they have to end before the members they use are
    // gone.
    notificationsObservation_.reset();
    recentRowsObservation_.reset();
    if (timeoutTimer_)
        timeoutTimer_->invalidate();
}

std::shared_ptr<QXRootViewController> QXRootViewController::self()
{
    // Works only while a shared pointer owns the controller; in the constructor shared_from_this
    // would throw.
    return std::static_pointer_cast<QXRootViewController>(shared_from_this());
}

// ---- Context ----

void QXRootViewController::setContext(const std::shared_ptr<QXContextMutable>& context)
{
    // The old observations go first, so that records of the previous context can no longer reach
    // the bar once the center is exchanged. A null context is allowed: it leaves no center, and
    // currentNotifications then returns an empty list.
    notificationsObservation_.reset();
    recentRowsObservation_.reset();
    context_ = context;
    notificationCenter_ = context_ ? context_->notificationRecords() : nullptr;
    if (notificationCenter_) {
        notificationsObservation_ = notificationCenter_->observeNotifications([this](const auto& records) { parseNotifications(records); });
        // This callback brings no records, so the current ones are read again to recount the whole
        // bar.
        recentRowsObservation_ =
            notificationCenter_->observeRecentRowsWithNews([this] { parseNotifications(currentNotifications()); });
    }
    // The bar shows the new profile's counts at once: the rows of its recent list may show
    // something new that no change will announce again.
    parseNotifications(currentNotifications());
    if (actionBar_)
        actionBar_->setContext(context_);
}

std::vector<std::shared_ptr<const QXNotificationRecord>> QXRootViewController::currentNotifications() const
{
    return notificationCenter_ ? notificationCenter_->notifications() : std::vector<std::shared_ptr<const QXNotificationRecord>>{};
}

// ---- Module-bar entries ----

void QXRootViewController::registerIconSelectedIconForModuleURL(const ui::Image& icon, const ui::Image& selectedIcon,
                                                               const QString& url)
{
    qsizetype index = moduleURLs_.indexOf(url);
    if (index < 0) {
        index = moduleURLs_.size();
        moduleURLs_.append(url);
    }
    // Icons sit at the same index as their URL: the first URL registered gets 0, the fifth gets 4.
    // The min keeps the insert position within the vector, as an iterator past its end would be
    // undefined behaviour.
    icons_.insert(icons_.begin() + std::min<qsizetype>(index, qsizetype(icons_.size())), icon);
    selectedIcons_.insert(selectedIcons_.begin() + std::min<qsizetype>(index, qsizetype(selectedIcons_.size())), selectedIcon);
}

int QXRootViewController::barIndexForURL(const QString& url) const
{
    const qsizetype index = moduleURLs_.indexOf(url);
    // An unknown URL lights the last entry: with the five built-in ones that is index 4, the
    // toolbox.
    return int(index >= 0 ? index : moduleURLs_.size() - 1);
}

std::vector<int> QXRootViewController::countsForNotifications(
    const QStringList& moduleURLs, const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications)
{
    constexpr int kEntries = 5;
    std::vector<int> counts(kEntries, 0);
    for (const auto& record : notifications) {
        // Each record is counted once, under the first entry that matches, and starts out assigned
        // to the last one. That is why the loop stops short of the last entry. With the built-in
        // bar, scheme "qx-mail" matches at i = 3 and raises counts[3], while a scheme that fits
        // nowhere raises counts[4].
        int entry = kEntries - 1;
        for (int i = 0; i < kEntries - 1 && i < moduleURLs.size(); ++i) {
            const QString& url = moduleURLs[i];
            // An empty scheme would begin every URL: it belongs to no entry.
            if ((!record->scheme.isEmpty() && url.startsWith(record->scheme))
                || (url.startsWith(kRecentURL) && record->scheme == kChatsScheme)) {
                entry = i;
                break;
            }
        }
        ++counts[std::size_t(entry)];
    }
    return counts;
}

void QXRootViewController::parseNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications)
{
    // Updates before loadView are dropped without loss, since loadView and viewDidAppear count
    // again from the current records.
    if (!navigationBar_)
        return;
    std::vector<int> counts = countsForNotifications(moduleURLs_, notifications);
    // The recent list's entry tells the list's rows that show something new, whatever records
    // the conversations raised: a record outlives or misses what the rows show.
    const qsizetype recent = moduleURLs_.indexOf(kRecentURL);
    if (recent >= 0 && recent < qsizetype(counts.size()))
        counts[std::size_t(recent)] = notificationCenter_ ? notificationCenter_->recentRowsWithNews() : 0;
    // Zeros are passed on as well, so an entry whose records have gone does not keep its old
    // number.
    for (int i = 0; i < int(counts.size()); ++i)
        navigationBar_->setNotificationCountForIndex(counts[std::size_t(i)], i);
}

// ---- Showing modules ----

void QXRootViewController::selectModuleAnimate(int index, bool animate)
{
    activeModuleIndex_ = index;
    if (navigationBar_)
        navigationBar_->selectIconAnimate(index, animate);
}

void QXRootViewController::showModule(const std::shared_ptr<ui::ViewController>& module)
{
    // A module has to be both a view controller and a QXRootViewControllerChild; otherwise the
    // call changes nothing. The cast yields a plain pointer into the module, valid as long as
    // activeModule_ holds the object.
    auto* child = dynamic_cast<QXRootViewControllerChild*>(module.get());
    if (!child)
        return;
    view(); // the header and the content area exist from here on
    // The previous module lives on in whoever keeps it (the context keeps the modules that
    // stay alive); this screen only lets go of it.
    const std::shared_ptr<ui::ViewController> old = activeModule_;
    QXRootViewControllerChild* oldChild = activeChild_;
    child->setRootViewController(self());
    if (oldChild)
        oldChild->moduleDeactivated();

    cancelAllAnimations();

    activeModule_ = module;
    activeChild_ = child;
    // The header returns to its defaults before moduleActivated runs. Buttons left by the previous
    // module disappear, and those the new module asks for while it is activated stay. Doing this
    // later would wipe them out.
    statusBarAutohide_ = true;
    setStatusBarView(nullptr);
    setBackButtonVisible(false);
    setSearchButtonVisible(false);
    setNavigationBarVisible(true);

    const auto* moduleController = dynamic_cast<const QXModuleController*>(module.get());
    const QString url = moduleController ? moduleController->urlScheme() : child->moduleURL();
    const int index = barIndexForURL(url);
    // The bar animates only on a change from a recorded module: the first one shown is selected
    // without animation, and so is the same URL shown again. Going from "qx-mail" to "qx-recent"
    // animates.
    selectModuleAnimate(index, !lastSelectedURL_.isEmpty() && lastSelectedURL_ != url);

    // The toolbox is left out of the history, so lastSelectedURL_ still names the module shown
    // before it. blockStatusBarSet_ stays raised during the view exchange below and is cleared
    // after viewDidAppear.
    if (url == kToolboxURL) {
        blockStatusBarSet_ = true;
    } else {
        previousSelectedURL_ = lastSelectedURL_;
        lastSelectedURL_ = url;
    }

    // The old module gets its full pair of disappearance calls, with its view removed between
    // them, before the new one hears that it will appear. The local pointer old keeps the previous
    // module alive through this, although activeModule_ already names the new one.
    ui::View* content = contentView_;
    if (old)
        old->viewWillDisappear(true);
    if (content && !content->subviews().empty())
        content->subviews().back()->removeFromSuperview();
    if (old)
        old->viewDidDisappear(true);

    module->viewWillAppear(true);
    if (content)
        content->insertSubviewAtIndex(module->view(), 0);
    module->viewDidAppear(true);
    blockStatusBarSet_ = false;
    // A subview's frame is given in its parent's own coordinates, hence the content view's bounds
    // and not its frame.
    if (content)
        module->view()->setFrame(content->bounds());

    child->moduleActivated();
    reloadActionBar();
}

void QXRootViewController::showModuleModally(const std::shared_ptr<ui::ViewController>& module, bool modally)
{
    if (!modally) {
        showModule(module);
        return;
    }
    auto* child = dynamic_cast<QXRootViewControllerChild*>(module.get());
    if (!child)
        return;
    child->setRootViewController(self());
    if (activeChild_)
        activeChild_->moduleDeactivated();
    cancelAllAnimations();
    // A module that is already on screen modally is not presented a second time, but the active
    // module is still deactivated and activated again and the action bar reloaded.
    if (modalViewController() != module && presentedViewController() != module)
        presentModalViewControllerAnimated(module, true);
    // The active module stays the one in the content area.
    if (activeChild_)
        activeChild_->moduleActivated();
    reloadActionBar();
}

void QXRootViewController::showModuleByIdx(int index)
{
    if (index < 0 || index >= moduleURLs_.size())
        return;
    // Every entry but the last goes through the caller for its URL. With "qx-mail" active, index 3
    // names the same module and calls index(), while index 1 calls restore() on the caller for
    // "qx-recent". If the active module is no QXModuleController, or there is none, restore() is
    // used whatever the URL.
    if (index < moduleURLs_.size() - 1) {
        const QString& url = moduleURLs_[index];
        const auto caller = QXCaller::callerWithScheme(url);
        const auto* moduleController = dynamic_cast<const QXModuleController*>(activeModule_.get());
        if (!moduleController) {
            caller->restore();
        } else if (moduleController->urlScheme() != url) {
            if (url == kRadioURL) {
                if (const auto delegate = QXRootViewControllerAppDelegate::current())
                    delegate->launchCorvasi();
            } else {
                caller->restore();
            }
        } else {
            caller->index();
        }
        return;
    }
    if (actionBar_)
        actionBar_->showActivityIndicatorWithMessage(QString());
    if (const auto delegate = QXRootViewControllerAppDelegate::current())
        delegate->showToolbox();
    else
        qCWarning(lcQX) << "no application delegate shows the toolbox";
}

QXBaseModuleController* QXRootViewController::activeModule() const
{
    // Null when no module is active or when the active one is not a QXBaseModuleController, so
    // callers have to check.
    return dynamic_cast<QXBaseModuleController*>(activeModule_.get());
}

// ---- Action-bar buttons ----

void QXRootViewController::notifyBackButtonPressed()
{
    // What going back means is left to the active module; this screen keeps no navigation stack
    // for it.
    if (activeChild_)
        activeChild_->back();
}

void QXRootViewController::notifySearchButtonPressed()
{
    if (activeChild_)
        activeChild_->search();
}

void QXRootViewController::setActionBarIconOffset(int offset)
{
    if (actionBar_)
        actionBar_->setIconOffset(offset);
}

void QXRootViewController::setBackButtonVisible(bool visible)
{
    // A request made before the action bar exists is dropped, not remembered. showModule loads the
    // view first for this reason.
    if (!actionBar_)
        return;
    if (visible)
        actionBar_->showBack();
    else
        actionBar_->hideBack();
}

bool QXRootViewController::backButtonVisible() const
{
    return actionBar_ && actionBar_->backVisible();
}

void QXRootViewController::setSearchButtonVisible(bool visible)
{
    if (actionBar_)
        actionBar_->setSearchVisible(visible);
}

bool QXRootViewController::searchButtonVisible() const
{
    return actionBar_ && actionBar_->searchVisible();
}

void QXRootViewController::showActivityIndicatorWithMessage(const QString& message)
{
    if (actionBar_)
        actionBar_->showActivityIndicatorWithMessage(message);
}

void QXRootViewController::hideActivityIndicator()
{
    if (actionBar_)
        actionBar_->hideActivityIndicator();
}

// ---- Hooks and keyboard ----

void QXRootViewController::unscheduleTimer()
{
    // Invalidated before the pointer is released, since afterwards nothing here could stop the
    // timer.
    if (timeoutTimer_)
        timeoutTimer_->invalidate();
    timeoutTimer_.reset();
}

void QXRootViewController::notifyTimeout()
{
    // Activity buys one more interval: the first timeout after it only clears the flag, and the
    // next one resets the header if nothing has happened in between.
    if (activitySinceLastTimeout_)
        activitySinceLastTimeout_ = false;
    else
        resetHeaderVisibilty();
}

void QXRootViewController::keyboardWillShow(const fnd::Notification& notification)
{
    keyboardVisible_ = true;
    // The keyboard's duration and curve are stored before resetHeaderVisibilty is called, so that
    // they are in place for whatever it starts.
    keyboardAnimationDuration_ = notification.userInfo.value(ui::KeyboardAnimationDurationUserInfoKey).toDouble();
    keyboardAnimationCurve_ = notification.userInfo.value(ui::KeyboardAnimationCurveUserInfoKey).toInt();
    animationFromNotification_ = true;
    // Raised only while isHidden_ is false, so a header hidden earlier is not put down to the
    // keyboard.
    if (!isHidden_)
        keyboardHasHiddenNavigationBar_ = true;
    resetHeaderVisibilty();
}

void QXRootViewController::keyboardWillHide(const fnd::Notification& notification)
{
    keyboardVisible_ = false;
    // Without an active module the keyboard's timing is not taken over and the earlier values
    // stay, but the header is still reset.
    if (activeModule_) {
        keyboardAnimationDuration_ = notification.userInfo.value(ui::KeyboardAnimationDurationUserInfoKey).toDouble();
        keyboardAnimationCurve_ = notification.userInfo.value(ui::KeyboardAnimationCurveUserInfoKey).toInt();
        animationFromNotification_ = true;
    }
    resetHeaderVisibilty();
}

// ---- View controller ----

void QXRootViewController::loadView()
{
    auto* root = new QXRootView(self(), ui::Screen::mainScreen().bounds());
    setView(root);

    // The root view is new on each load, while the bars, the content view and the strip are built
    // only if missing. A repeated load therefore puts the existing ones into the new root.
    if (!actionBar_) {
        actionBar_ = new QXActionBarView(self());
        actionBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    }
    if (!navigationBar_) {
        navigationBar_ = new QXNavigationBarView(self());
        navigationBar_->setClipsToBounds(true);
        navigationBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    }
    if (!contentView_) {
        contentView_ = new ui::View();
        contentView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    }
    if (!statusBarView_) {
        // An empty strip until the first module switch replaces it.
        auto* strip = new QXViewWithState(QRectF());
        strip->setBackgroundColor(ui::Color::yellowColor());
        setStatusBarView(strip);
        ownsStatusBarView_ = true;
    }
    root->insertSubviewAtIndex(actionBar_, 0);
    root->insertSubviewAtIndex(navigationBar_, 1);
    root->insertSubviewAtIndex(contentView_, 2);
    layoutNeeded_ = true;
    layoutInSize(root->bounds().width(), root->bounds().height(), true);

    actionBar_->setTitleString(QString());
    actionBar_->setTitleIcon(applicationIcon_);
    // The insertions above put the action bar at the very back, at index 0. It is raised over the
    // module bar and the content as the last step of the stacking, so a subview inserted on top
    // after this line would cover it.
    root->bringSubviewToFront(actionBar_);
    parseNotifications(currentNotifications());
}

void QXRootViewController::viewWillAppear(bool animated)
{
    QXViewControllerExtended::viewWillAppear(animated);
    // The active module's view is placed in the content area by hand, so this controller passes on
    // the appearance calls, here and in the three methods below.
    if (activeModule_)
        activeModule_->viewWillAppear(animated);
    layoutNeeded_ = true;
    layout(true);
}

void QXRootViewController::viewDidAppear(bool animated)
{
    parseNotifications(currentNotifications());
    QXViewControllerExtended::viewDidAppear(animated);
    if (activeModule_)
        activeModule_->viewDidAppear(animated);
}

void QXRootViewController::viewWillDisappear(bool animated)
{
    QXViewControllerExtended::viewWillDisappear(animated);
    if (activeModule_)
        activeModule_->viewWillDisappear(animated);
}

void QXRootViewController::viewDidDisappear(bool animated)
{
    QXViewControllerExtended::viewDidDisappear(animated);
    if (activeModule_)
        activeModule_->viewDidDisappear(animated);
    if (bigAdViewController_) {
        // Moved out of the member before presenting: if the presentation makes this screen
        // disappear again, the member is already empty and the controller is not presented twice.
        const auto ad = std::move(bigAdViewController_);
        bigAdViewController_.reset();
        presentModalViewControllerAnimated(ad, true);
    }
}

bool QXRootViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    // The active module alone decides. Only without one does the default apply, which allows all
    // orientations but upside-down portrait.
    if (activeModule_)
        return activeModule_->shouldAutorotateToInterfaceOrientation(orientation);
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

void QXRootViewController::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration)
{
    if (activeModule_)
        activeModule_->willRotateToInterfaceOrientationDuration(orientation, duration);
}

void QXRootViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    // Running animations are stopped before the module adapts to the rotation. The orientation
    // passed along is the one being left, not the new one.
    cancelAllAnimations();
    if (activeModule_)
        activeModule_->didRotateFromInterfaceOrientation(orientation);
}
