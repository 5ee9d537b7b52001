/*
 * Turns the profile's stored entries and the web applications into one ordered list of icon
 * buttons, and carries a tap from an icon to the delegate. rebuildEntriesAndButtons() refills the
 * entries, the buttons and the indexes together; loadView() gives the result to the main view, and
 * extAppsListReloaded() does so again when the application list changes. A tap runs showModule()
 * and, after a short timer, showModulePart2(), which finds the entry behind the button. Closing
 * ends in toolboxMainViewDidHide(), where a flag lets the delegate hear of it once.
 */
#include "shell/toolbox/QXToolboxViewController.h"

#include "shell/QXBaseModuleController.h"
#include "shell/QXRootViewController.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxViewControllerDelegate.h"
#include "shell/webapps/QXAppsAPI.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "accounts/catalog/QXToolboxModuleModel.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>

// The observer needs a weak pointer to the finished object, which the constructor cannot supply. A
// controller made by the constructor alone is not registered for list reloads.
std::shared_ptr<QXToolboxViewController> QXToolboxViewController::initWithModuleController(
    std::shared_ptr<QXBaseModuleController> moduleController)
{
    auto toolbox = std::make_shared<QXToolboxViewController>(std::move(moduleController));
    std::weak_ptr<QXToolboxViewController> weak = toolbox;
    toolbox->listObservation_ = fnd::NotificationCenter::defaultCenter().addObserver(
        QXAppsAPI::kExtAppsListReloaded, nullptr, std::weak_ptr<const void>(toolbox), [weak](const fnd::Notification&) {
            if (const auto strong = weak.lock())
                strong->extAppsListReloaded();
        });
    return toolbox;
}

QXToolboxViewController::QXToolboxViewController(std::shared_ptr<QXBaseModuleController> moduleController)
    : moduleController_(std::move(moduleController))
{
}

// The main view can outlive the controller, so it is told to forget its delegate; if it went
// first, the QPointer is already null.
QXToolboxViewController::~QXToolboxViewController()
{
    fnd::NotificationCenter::defaultCenter().removeObserver(listObservation_);
    if (mainView_)
        mainView_->setDelegate({});
}

std::shared_ptr<QXContextMutable> QXToolboxViewController::context() const
{
    return moduleController_ ? moduleController_->context() : nullptr;
}

QString QXToolboxViewController::moduleActionBarTitle() const
{
    return fnd::localizedString(QStringLiteral("Więcej aplikacji"));
}

void QXToolboxViewController::moduleActivated()
{
    // The first line of icons takes the module bar's place.
    if (const auto root = rootViewController_.lock())
        root->setNavigationBarVisible(false);
}

std::optional<bool> QXToolboxViewController::actionBarClicked()
{
    close();
    return true;
}

QVariant QXToolboxViewController::profileAttribute(const QString& name) const
{
    const auto profileContext = context();
    const auto profile = profileContext ? profileContext->profile() : nullptr;
    return profile && profile->model() ? profile->model()->attributeValueForName(name) : QVariant();
}

// Only the text "NO" means the list is loaded. An invalid value reads as an empty string and a
// boolean false as "false", so both keep the web applications waiting.
bool QXToolboxViewController::webAppsReady() const
{
    const auto profileContext = context();
    const auto profile = profileContext ? profileContext->profile() : nullptr;
    return profile && profile->isLogged() && profileAttribute(QXAppsAPI::kExtAppsListReloadPendingKey).toString() == QLatin1String("NO");
}

// Null records and records that give no entry are left out, so the result can be shorter than the
// profile's list. Without a profile or its model it is empty.
std::vector<QXToolboxEntry> QXToolboxViewController::storedEntries() const
{
    std::vector<QXToolboxEntry> stored;
    const auto profileContext = context();
    const auto profile = profileContext ? profileContext->profile() : nullptr;
    if (!profile || !profile->model())
        return stored;
    for (const auto& record : profile->model()->toolboxModules())
        if (record)
            if (auto entry = QXToolboxEntry::fromToolboxModule(*record))
                stored.push_back(std::move(*entry));
    return stored;
}

// The caller receives a raw pointer to a new button; the main view later takes it over. The
// controller must already be held by a shared_ptr, or shared_from_this() throws.
QXToolboxModuleView* QXToolboxViewController::buttonForToolboxModuleIsSelected(const QXToolboxEntry& entry, bool selected)
{
    auto* button = new QXToolboxModuleView(entry.iconURL, entry.name, !entry.installed, selected);
    std::weak_ptr<QXToolboxViewController> weak = std::static_pointer_cast<QXToolboxViewController>(shared_from_this());
    button->addTargetActionForControlEvents(ui::Target(weak), [weak](ui::Control* sender, ui::Event*) {
        if (const auto strong = weak.lock())
            strong->showModule(static_cast<QXToolboxModuleView*>(sender));
    }, ui::ControlEvent::TouchUpInside);
    button->setTag(entry.identifier);
    if (const auto profileContext = context())
        button->setBadgeObservableKeyPath(profileContext, qxtoolbox::badgeKeyPath(entry.scheme));
    return button;
}

int QXToolboxViewController::rebuildEntriesAndButtons()
{
    std::vector<QXToolboxEntry> stored = storedEntries();
    // Counted before the vector is moved into sortedEntries(); showModule() needs the number later
    // to tell web applications from stored entries.
    storedCount_ = int(stored.size());
    if (!appsAPI_)
        appsAPI_ = QXAppsAPI::initWithContext(context());
    std::vector<QXToolboxEntry> apps = appsAPI_->myApps();
    const int appsCount = int(apps.size());
    entries_ = qxtoolbox::sortedEntries(std::move(stored), std::move(apps));

    const auto root = rootViewController_.lock();
    const QString lastSelected = root ? root->lastSelectedURL() : QString();
    // Only the pointers are dropped. The main view took the old icons, and it receives the new
    // ones from the caller of this method.
    buttons_.clear();
    selectedIndex_ = -1;
    for (const QXToolboxEntry& entry : entries_) {
        const bool selected = qxtoolbox::isSelected(entry, lastSelected);
        buttons_.push_back(buttonForToolboxModuleIsSelected(entry, selected));
        // When several entries match the last selected URL, the last of them wins.
        if (selected)
            selectedIndex_ = int(buttons_.size()) - 1;
    }
    closeButton_ = new QXToolboxModuleView(QUrl(kCloseIcon), QString(), false, false);
    std::weak_ptr<QXToolboxViewController> weak = std::static_pointer_cast<QXToolboxViewController>(shared_from_this());
    closeButton_->addTargetActionForControlEvents(ui::Target(weak), [weak](ui::Control*, ui::Event*) {
        if (const auto strong = weak.lock())
            strong->close();
    }, ui::ControlEvent::TouchUpInside);
    // The web applications are subtracted first, so the close icon's place depends on the stored
    // entries alone. With closeIndex_ at 4, entry 3 stays button 3 while entry 4 becomes button 5,
    // and a selected index of 4 has to follow it to 5.
    closeIndex_ = qxtoolbox::closeButtonIndex(int(entries_.size()) - appsCount);
    buttons_.insert(buttons_.begin() + closeIndex_, closeButton_);
    // The close icon stands before the entries from its place on.
    if (selectedIndex_ >= closeIndex_)
        ++selectedIndex_;
    // Without a selected entry the index falls back to the first button. This must come after the
    // shift: in a toolbox with no entries closeIndex_ is 0, and a 0 set earlier would be raised to
    // 1, past the single button.
    selectedIndex_ = std::max(selectedIndex_, 0);
    return appsCount;
}

void QXToolboxViewController::loadView()
{
    const int apps = rebuildEntriesAndButtons();
    // The list is passed by value, so the view and buttons_ hold the same icon pointers, and both
    // have to be replaced at a reload.
    mainView_ = new QXToolboxMainView(ui::Screen::mainScreen().applicationFrame(), moduleController_, buttons_, apps);
    std::weak_ptr<QXToolboxViewController> weak = std::static_pointer_cast<QXToolboxViewController>(shared_from_this());
    // Asked at layout time, possibly after the controller has gone; the answer is then false.
    mainView_->setWebAppsReady([weak] {
        const auto strong = weak.lock();
        return strong && strong->webAppsReady();
    });
    setView(mainView_);
}

void QXToolboxViewController::viewDidLoad()
{
    QXViewControllerExtended::viewDidLoad();
    if (const auto root = rootViewController_.lock())
        root->hideActivityIndicator();
    mainView_->setDelegate(std::static_pointer_cast<QXToolboxViewController>(shared_from_this()));
    std::weak_ptr<QXToolboxViewController> weak = std::static_pointer_cast<QXToolboxViewController>(shared_from_this());
    mainView_->backgroundControl()->addTargetActionForControlEvents(ui::Target(weak), [weak](ui::Control*, ui::Event*) {
        if (const auto strong = weak.lock())
            strong->close();
    }, ui::ControlEvent::TouchUpInside);
    if (moduleController_)
        mainView_->navigationBar()->setTintColor(moduleController_->navigationBar()->tintColor());
    auto item = std::make_shared<ui::NavigationItem>(QCoreApplication::applicationName());
    item->setRightBarButtonItem(closeItem(ui::BarButtonItem::Style::Bordered));
    mainView_->navigationBar()->setItems({item});
    mainView_->navigationBar()->setHidden(true);
}

// Makes a new item at each call, as the two callers want different styles. The item holds the
// controller weakly, so the bar does not keep it alive.
std::shared_ptr<ui::BarButtonItem> QXToolboxViewController::closeItem(ui::BarButtonItem::Style style)
{
    std::weak_ptr<QXToolboxViewController> weak = std::static_pointer_cast<QXToolboxViewController>(shared_from_this());
    return std::make_shared<ui::BarButtonItem>(fnd::localizedString(QStringLiteral("Zamknij")), style, ui::Target(weak),
                                               [weak](ui::BarButtonItem*) {
                                                   if (const auto strong = weak.lock())
                                                       strong->close();
                                               });
}

// Does nothing while there is no main view or its bar has no item.
void QXToolboxViewController::setNavigationItemRightButtonToClose()
{
    if (const auto item = mainView_ ? mainView_->navigationBar()->topItem() : nullptr)
        item->setRightBarButtonItem(closeItem(ui::BarButtonItem::Style::Done));
}

void QXToolboxViewController::viewDidAppear(bool animated)
{
    QXViewControllerExtended::viewDidAppear(animated);
    mainView_->showToolboxAnimated(false);
}

void QXToolboxViewController::didReceiveMemoryWarning()
{
    QXViewControllerExtended::didReceiveMemoryWarning();
    if (moduleController_)
        moduleController_->didReceiveMemoryWarning();
}

// A reload announced before loadView() or after the view has gone is dropped; loadView() reads the
// applications itself when it runs.
void QXToolboxViewController::extAppsListReloaded()
{
    if (!mainView_)
        return;
    const int apps = rebuildEntriesAndButtons();
    mainView_->reloadWithModuleButtons(buttons_, apps);
}

// A sender that is no longer in buttons_, such as an icon replaced by a reload, is ignored.
void QXToolboxViewController::showModule(QXToolboxModuleView* button)
{
    const auto found = std::find(buttons_.begin(), buttons_.end(), button);
    if (found == buttons_.end())
        return;
    // The index also decides on the spinner below. With six stored entries and the close icon at
    // 4, stored icons have indexes 0 to 3, 5 and 6, so web applications start at 7 and "greater
    // than 6" picks them.
    const int index = int(found - buttons_.begin());
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
    if (selectedIndex_ >= 0 && selectedIndex_ < int(buttons_.size()))
        buttons_[std::size_t(selectedIndex_)]->clearHighlight();
    for (QXToolboxModuleView* each : buttons_)
        each->clearHighlight();
    // Web applications (after the stored entries and the close icon) wait for the service.
    button->doHighlightedWithSpinner(index > storedCount_);
    // The timer carries the index instead of the button pointer, so an icon deleted during the
    // delay is not touched.
    std::weak_ptr<QXToolboxViewController> weak = std::static_pointer_cast<QXToolboxViewController>(shared_from_this());
    handOver_ = fnd::Timer::scheduled(kHandOverDelay, false, std::weak_ptr<const void>(weak.lock()),
                                      [weak, index](fnd::Timer&) {
                                          if (const auto strong = weak.lock())
                                              strong->showModulePart2(index);
                                      });
}

// Undoes the shift made by the close icon: with that icon at 4, button 5 stands for entry 4. An
// index outside the entries hands nothing on, but the network indicator that showModule() switched
// on is still switched off.
void QXToolboxViewController::showModulePart2(int buttonIndex)
{
    const int entryIndex = qxtoolbox::entryIndexForButton(buttonIndex, closeIndex_);
    if (entryIndex >= 0 && entryIndex < int(entries_.size())) {
        if (const auto delegate = delegate_.lock())
            delegate->toolboxViewControllerDidSelectModule(this, entries_[std::size_t(entryIndex)]);
    }
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
}

// Clears only spinning icons, so the highlight of a stored module that did not wait stays.
void QXToolboxViewController::endWaitingForWebApp()
{
    for (QXToolboxModuleView* button : buttons_)
        if (button->isSpinning())
            button->clearHighlight();
}

void QXToolboxViewController::close()
{
    // Keeps itself while its delegate lets go of it.
    const auto keep = shared_from_this();
    if (const auto delegate = delegate_.lock())
        delegate->toolboxViewControllerWillClose(this);
    // Tested after the delegate call, which may have destroyed the view.
    if (mainView_)
        mainView_->hideAnimated(true);
    // Called directly so that the delegate's did-close does not wait for the animation, and is
    // sent even without a main view. The argument may be null and is not used.
    toolboxMainViewDidHide(mainView_);
}

// Unlike close(), sends no will-close; the delegate hears only the did-close, once the main view
// reports that it is hidden.
void QXToolboxViewController::hideToolboxAnimated(bool animated)
{
    if (mainView_)
        mainView_->hideAnimated(animated);
}

void QXToolboxViewController::toolboxMainViewDidHide(QXToolboxMainView*)
{
    // close() tells the delegate at once and the end of its hide animation would tell it
    // again: the delegate hears of the close once.
    if (closed_)
        return;
    // Set before the delegate is called, so a further close from inside that call returns above
    // instead of repeating it.
    closed_ = true;
    // The main view can call this method without close() around it, so it holds its own reference
    // while the delegate lets go.
    const auto keep = shared_from_this();
    if (const auto delegate = delegate_.lock())
        delegate->toolboxViewControllerDidClose(this);
}

namespace {
// Shared by all toolboxes and empty until the application registers a maker.
QXToolboxViewController::LicencesScreenMaker& licencesScreenMaker()
{
    static QXToolboxViewController::LicencesScreenMaker maker;
    return maker;
}
} // namespace

void QXToolboxViewController::setLicencesScreenMaker(LicencesScreenMaker maker)
{
    licencesScreenMaker() = std::move(maker);
}

// Without a registered maker, or when the maker returns null, nothing is presented.
void QXToolboxViewController::showLicence()
{
    if (const auto& maker = licencesScreenMaker())
        if (auto screen = maker())
            presentModalViewControllerAnimated(std::move(screen), true);
}
