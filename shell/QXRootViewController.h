#pragma once

#include "shell/QXModuleHost.h"
#include "shell/QXRootViewControllerMenuScreens.h"
#include "shell/QXRootViewControllerModalViewDelegate.h"
#include "shell/QXViewControllerExtended.h"

#include "accounts/QXNotificationRecords.h"
#include "accounts/settings/ToskSettingsDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Image.h"

#include <QStringList>

#include <memory>
#include <vector>

class QXActionBarView;
class QXContextMutable;
class QXNavigationBarView;
class QXRootViewControllerChild;

namespace fnd {
class Timer;
}

// The window's root screen for the whole run: the header (the action bar and, under it, the
// module bar), an optional status strip under the module bar that the active module places, and
// the content area with exactly one module. It keeps the five module-bar entries, switches the
// shown module, remembers the last and previous selected module URL, shows per-entry counts
// from the profile's notification centre, collapses and expands the header on a tap on the
// action bar and opens the application menu. What it needs of the application delegate goes
// through QXRootViewControllerAppDelegate. Main thread only.
class QXRootViewController : public QXViewControllerExtended,
                             public QXModuleHost,
                             public ui::ActionSheetDelegate,
                             public ToskSettingsDelegate,
                             public QXRootViewControllerModalViewDelegate {
public:
    static constexpr qreal kBarHeight = 40;
    static constexpr double kHeaderAnimationDuration = 0.25;
    static constexpr int kApplicationMenuTag = 1;
    // The application menu's buttons, in their order.
    enum MenuButton { MenuArchive = 0, MenuConference, MenuProfile, MenuSettings, MenuLogout, MenuCancel };
    static inline const QString kToolboxURL = QStringLiteral("qx-toolbox");
    static inline const QString kChatsScheme = QStringLiteral("qx-chats");
    static inline const QString kRecentURL = QStringLiteral("qx-recent");
    static inline const QString kRadioURL = QStringLiteral("qxcorvasi-radio");
    static inline const QString kApplicationIconName = QStringLiteral("menu_qx.png");

    // initWithContext: the only way to make one (the screen hands itself to its views and
    // observers as a shared object).
    static std::shared_ptr<QXRootViewController> initWithContext(const std::shared_ptr<QXContextMutable>& context);
    explicit QXRootViewController(const std::shared_ptr<QXContextMutable>& context);
    ~QXRootViewController() override;

    // ---- Context ----
    // Follows the new context's notification centre and shows its counts.
    void setContext(const std::shared_ptr<QXContextMutable>& context);
    const std::shared_ptr<QXContextMutable>& context() const { return context_; }

    // ---- Module-bar entries ----
    // An absent URL is appended; the icons are inserted at the URL's index.
    void registerIconSelectedIconForModuleURL(const ui::Image& icon, const ui::Image& selectedIcon, const QString& url);
    const QStringList& moduleURLs() const { return moduleURLs_; }
    // The bar index of a URL; a URL not in the bar takes the last entry (the toolbox).
    int barIndexForURL(const QString& url) const;

    // ---- Showing modules ----
    // `module` must also be a QXRootViewControllerChild; anything else is not shown.
    void showModule(const std::shared_ptr<ui::ViewController>& module);
    void showModuleModally(const std::shared_ptr<ui::ViewController>& module, bool modally);
    // The reaction to a module-bar tap.
    void showModuleByIdx(int index);
    void selectModuleAnimate(int index, bool animate);
    const std::shared_ptr<ui::ViewController>& activeModuleViewController() const { return activeModule_; }
    QXRootViewControllerChild* activeChild() const { return activeChild_; }
    int activeModuleIndex() const { return activeModuleIndex_; }
    const QString& lastSelectedURL() const { return lastSelectedURL_; }
    const QString& previousSelectedURL() const { return previousSelectedURL_; }
    void setPreviousSelectedURL(const QString& url) { previousSelectedURL_ = url; }

    // ---- Header ----
    void setNavigationBarVisible(bool visible);
    bool isNavigationBarVisible() const { return navigationBarVisible_; }
    // Collapses (showBar false) or expands the header in 0.25 s (or at once).
    void setNavigationBarVisibleAndStatusBarVisibleAnimated(bool showBar, bool showStatus, bool animated) override;
    // The header state: true while expanded.
    bool isTheNavigationBarVisible() const override { return theNavigationBarVisible_; }
    void setTheNavigationBarVisible(bool visible) { theNavigationBarVisible_ = visible; }
    // The module bar is rolled up under the action bar.
    bool isHidden() const { return isHidden_; }
    void toggleHeaderVisibilty();
    void actionBarClicked();
    void reloadActionBar();
    // Ignored while switching to the toolbox. A strip set by a module stays the module's: taken
    // out of the root view, it is not deleted.
    void setStatusBarView(ui::View* view) override;
    ui::View* statusBarView() const { return statusBarView_; }
    void setStatusBarAutohide(bool autohide) override { statusBarAutohide_ = autohide; }
    bool statusBarAutohide() const { return statusBarAutohide_; }
    void setActionBarIconOffset(int offset);
    void setBackButtonVisible(bool visible) override;
    bool backButtonVisible() const;
    void setSearchButtonVisible(bool visible);
    bool searchButtonVisible() const;
    void showActivityIndicatorWithMessage(const QString& message) override;
    void hideActivityIndicator() override;
    void setShouldIgnoreShowMenuAndStatusBarCall(bool ignore) { shouldIgnoreShowMenuAndStatusBarCall_ = ignore; }
    bool shouldIgnoreShowMenuAndStatusBarCall() const { return shouldIgnoreShowMenuAndStatusBarCall_; }
    void hideMenuAndStatusBar();
    void showMenuAndStatusBar();
    void cancelAllAnimations();
    // The area the root screen lays itself out in, for the interface orientation.
    QRectF orientedFrame();
    // Lays the header, strip and content out when a layout was marked as needed.
    void layout(bool force);

    QXActionBarView* actionBar() const { return actionBar_; }
    QXNavigationBarView* navigationBar() const { return navigationBar_; }
    ui::View* contentView() const { return contentView_; }

    // ---- Action-bar buttons ----
    void notifyBackButtonPressed();
    void notifySearchButtonPressed();
    // Opens the application menu unless the menu button is disabled.
    void notifyFirefoxButtonPressed();
    // Set by the menu's "Wyloguj"; the application delegate clears it when it shows the login
    // screen or a sign-out fails.
    void setFireFoxButtonDisabled(bool disabled) { fireFoxButtonDisabled_ = disabled; }
    bool fireFoxButtonDisabled() const { return fireFoxButtonDisabled_; }
    // The sign-out chosen with "Wyloguj" starts once the menu has gone; the end of the
    // application starts it at once.
    void startChosenLogout();

    // ---- Screens of other subsystems opened from the menu ----
    // Until a subsystem registers its maker, its menu choice does nothing.
    static void setArchiveIndexMaker(QXArchiveIndexMaker maker);
    static void setConferencePickerMaker(QXConferencePickerMaker maker);

    // ---- Other operations ----
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet, qsizetype index) override;
    void settingsViewControllerDidEnd(ToskAppSettingsViewController* sender) override;
    void dismissModalViewControllerAnimated(ui::ViewController* controller, bool animated) override;
    using ui::ViewController::dismissModalViewControllerAnimated;
    // Kept and presented, animated, the next time this screen's view has disappeared.
    void shouldPresentBigAdViewController(const std::shared_ptr<ui::ViewController>& controller);
    const std::shared_ptr<ui::ViewController>& bigAdViewController() const { return bigAdViewController_; }
    // Recomputes the module-bar counts: the recent entry shows the recent list's rows with
    // something new; records of "qx-chats" and "qx-recent" count on no other entry, a scheme of
    // no entry on the toolbox's.
    void parseNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications);
    static std::vector<int> countsForNotifications(const QStringList& moduleURLs,
                                                   const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications);

    // Header auto-hide hooks: the header never hides by itself.
    void scheduleTimer() {}
    void unscheduleTimer();
    void notifyActivity(QXBaseModuleController*) override {}
    void notifyTimeout();
    void resetHeaderVisibilty() {}

    // Keyboard notifications of the default centre.
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);
    bool isKeyboardVisible() const { return keyboardVisible_; }

    // ---- QXModuleHost ----
    QXBaseModuleController* activeModule() const override;

    // ---- View controller ----
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

private:
    std::shared_ptr<QXRootViewController> self();
    void layoutInSize(qreal width, qreal height, bool force);
    std::vector<std::shared_ptr<const QXNotificationRecord>> currentNotifications() const;
    void openArchive();
    void openSettings();
    void rollHeader(bool up);

    std::shared_ptr<QXContextMutable> context_;
    std::shared_ptr<QXNotificationRecords> notificationCenter_;
    fnd::Observation notificationsObservation_;
    fnd::Observation recentRowsObservation_;
    fnd::ObserverRegistration keyboardWillShowObservation_;
    fnd::ObserverRegistration keyboardWillHideObservation_;

    QXActionBarView* actionBar_ = nullptr;
    QXNavigationBarView* navigationBar_ = nullptr;
    ui::View* statusBarView_ = nullptr;
    bool ownsStatusBarView_ = false;
    ui::View* contentView_ = nullptr;
    ui::Image applicationIcon_;

    QStringList moduleURLs_;
    std::vector<ui::Image> icons_;
    std::vector<ui::Image> selectedIcons_;

    std::shared_ptr<ui::ViewController> activeModule_;
    QXRootViewControllerChild* activeChild_ = nullptr;
    int activeModuleIndex_ = 0;
    QString lastSelectedURL_;
    QString previousSelectedURL_;

    bool navigationBarVisible_ = true;
    bool theNavigationBarVisible_ = true;
    bool isHidden_ = false;
    bool statusBarAutohide_ = false;
    bool blockStatusBarSet_ = false;
    bool layoutNeeded_ = false;
    bool keyboardVisible_ = false;
    bool animationFromNotification_ = false;
    double keyboardAnimationDuration_ = 0;
    int keyboardAnimationCurve_ = 0;
    bool keyboardHasHiddenNavigationBar_ = false;
    bool activitySinceLastTimeout_ = false;
    bool shouldIgnoreShowMenuAndStatusBarCall_ = false;
    bool fireFoxButtonDisabled_ = false;
    bool logoutChosen_ = false;
    ui::InterfaceOrientation interfaceOrientation_;

    std::shared_ptr<fnd::Timer> timeoutTimer_;
    std::shared_ptr<ui::ViewController> bigAdViewController_;
};
