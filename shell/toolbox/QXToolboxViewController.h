#pragma once

#include "shell/QXRootViewControllerChild.h"
#include "shell/QXViewControllerExtended.h"
#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/toolbox/QXToolboxMainView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/BarButtonItem.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QXBaseModuleController;
class QXContextMutable;
class QXToolboxModuleView;
class QXToolboxViewControllerDelegate;
class QXAppsAPI;

// The toolbox ("qx-toolbox", behind the fifth module-bar entry): the profile's toolbox entries
// and the user's web applications as icons in rows of five, with the close icon in the fifth
// place of the first row. Made anew at each opening with the module shown until then, which it
// holds and shows underneath; choosing an icon hands its entry to the delegate.
class QXToolboxViewController : public QXViewControllerExtended,
                                public QXRootViewControllerChild,
                                public QXToolboxMainViewDelegate {
public:
    static inline const QString kModuleURL = QStringLiteral("qx-toolbox");
    static inline const QString kCloseIcon = QStringLiteral("more_unselected.png");
    // The chosen entry is handed on this long after the tap, so its highlight is drawn first.
    static constexpr auto kHandOverDelay = std::chrono::milliseconds(50);

    // initWithModuleController:
    static std::shared_ptr<QXToolboxViewController> initWithModuleController(
        std::shared_ptr<QXBaseModuleController> moduleController);
    explicit QXToolboxViewController(std::shared_ptr<QXBaseModuleController> moduleController);
    ~QXToolboxViewController() override;

    std::weak_ptr<QXToolboxViewControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXToolboxViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<QXBaseModuleController>& moduleController() const { return moduleController_; }
    std::shared_ptr<QXContextMutable> context() const;
    QXToolboxMainView* mainView() const { return mainView_.data(); }
    const std::vector<QXToolboxEntry>& entries() const { return entries_; }
    // The icons in order, the close icon included.
    const std::vector<QXToolboxModuleView*>& buttons() const { return buttons_; }
    QXToolboxModuleView* closeButton() const { return closeButton_; }
    int selectedIndex() const { return selectedIndex_; }

    // ---- Root screen child ----
    QString moduleURL() const override { return kModuleURL; }
    QString moduleActionBarTitle() const override;
    ui::Image moduleActionBarIcon() const override { return ui::Image(); }
    void setRootViewController(const std::shared_ptr<QXRootViewController>& root) override { rootViewController_ = root; }
    void moduleActivated() override;
    std::optional<bool> actionBarClicked() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void extAppsListReloaded();
    QXToolboxModuleView* buttonForToolboxModuleIsSelected(const QXToolboxEntry& entry, bool selected);
    // The tapped icon: highlight, then the entry handed on after kHandOverDelay.
    void showModule(QXToolboxModuleView* button);
    void showModulePart2(int buttonIndex);
    // The web application's information came or failed: its icon stops spinning.
    void endWaitingForWebApp();
    void close();
    void hideToolboxAnimated(bool animated);
    void hideToolbox() { hideToolboxAnimated(false); }
    // The main view's navigation bar closes the toolbox from its right button.
    void setNavigationItemRightButtonToClose();
    // Presents the licences screen (no control of the toolbox offers it). The screen shows a
    // web page, so the application supplies its maker.
    void showLicence();
    using LicencesScreenMaker = std::function<std::shared_ptr<ui::ViewController>()>;
    static void setLicencesScreenMaker(LicencesScreenMaker maker);

    void toolboxMainViewDidHide(QXToolboxMainView*) override;

private:
    // Entries and icons afresh; the number of web-app icons.
    int rebuildEntriesAndButtons();
    std::vector<QXToolboxEntry> storedEntries() const;
    QVariant profileAttribute(const QString& name) const;
    bool webAppsReady() const;
    std::shared_ptr<ui::BarButtonItem> closeItem(ui::BarButtonItem::Style style);

    std::weak_ptr<QXToolboxViewControllerDelegate> delegate_;
    std::shared_ptr<QXBaseModuleController> moduleController_;
    std::weak_ptr<QXRootViewController> rootViewController_;
    std::shared_ptr<QXAppsAPI> appsAPI_;
    std::vector<QXToolboxEntry> entries_;
    std::vector<QXToolboxModuleView*> buttons_;
    QXToolboxModuleView* closeButton_ = nullptr;
    int storedCount_ = 0;
    int closeIndex_ = 0;
    int selectedIndex_ = 0;
    bool closed_ = false;
    // Owned by the view hierarchy, which may go first (a root screen replaced under it).
    QPointer<QXToolboxMainView> mainView_;
    fnd::NotificationCenter::Token listObservation_ = 0;
    std::shared_ptr<fnd::Timer> handOver_;
};
