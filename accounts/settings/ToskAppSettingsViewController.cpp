/*
 * Runs the life of the settings table: it makes its reader and store on demand, waits for the
 * account values kept on the server, schedules redraws and ends the screen through its delegate.
 * An appearance starts the wait, which a notification or a time-out closes; both paths set
 * havePreferences_ and call reload(), whose short timer does the redraw. Appearing also registers
 * for the application's background, foreground and termination notifications, and disappearing
 * drops them. The done button and a move to a foreign screen meet in dismiss(), which saves before
 * it tells the delegate.
 */
#include "accounts/settings/ToskAppSettingsViewController.h"

#include "accounts/QXPreferences.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "accounts/settings/ToskSpecifierValuesViewController.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/settings/SettingsReader.h"
#include "platform/ui/settings/SettingsStore.h"

#include "resources/QXResources.h"

namespace {

// These names label the two slots of viewList(); the slots themselves are found by position, the
// value list at 0 and the child settings at 1.
const QString kSpecifierValuesViewName = QStringLiteral("ToskSpecifierValuesView");
const QString kAppSettingsViewName = QStringLiteral("ToskAppSettingsView");

} // namespace

ToskAppSettingsViewController::ToskAppSettingsViewController(const QString& nibName)
    : ui::TableViewController(ui::TableViewStyle::Grouped), nibName_(nibName), folder_(ui::SettingsReader::defaultFolder())
{
    // The callback may arrive before the view is loaded; updateTheme() returns at once in that
    // case and viewDidLoad() picks up the colour later.
    themeObserver_.observe(QXAppDelegateServices::sharedThemeManager(), [this] { updateTheme(); });
}

// Both timer callbacks capture `this`, so each timer is invalidated before the members they use
// are gone.
ToskAppSettingsViewController::~ToskAppSettingsViewController()
{
    // The timers, observations and theme registration end with their members.
    if (timeoutTimer_)
        timeoutTimer_->invalidate();
    resetReloadTimer();
}

// Needs an object already owned by a shared_ptr, since shared_from_this() throws otherwise; it
// therefore cannot be called from the constructor or the destructor.
std::shared_ptr<ToskAppSettingsViewController> ToskAppSettingsViewController::self()
{
    return std::static_pointer_cast<ToskAppSettingsViewController>(shared_from_this());
}

bool ToskAppSettingsViewController::isServerBackedKey(const QString& key)
{
    return key == kQXFriendsOnlyKey || key == kQXMessagesFromUnknownKey || key == kQXArchiveMessagesKey;
}

// ---- Reader, store and sub-screens ----

std::shared_ptr<ui::SettingsStore> ToskAppSettingsViewController::settingsStore()
{
    if (!settingsStore_)
        settingsStore_ = std::make_shared<ui::SettingsStore>();
    return settingsStore_;
}

void ToskAppSettingsViewController::setFile(const QString& file)
{
    // Setting the same name again keeps the reader and the scroll position. A new name only drops
    // the reader: the next settingsReader() call builds one, and the table is not reloaded here.
    if (file == file_)
        return;
    file_ = file;
    if (isViewLoaded())
        tableView()->setContentOffset(QPointF(0, 0));
    settingsReader_.reset();
}

void ToskAppSettingsViewController::setSettingsFolder(const QString& folder)
{
    folder_ = folder;
    settingsReader_.reset();
}

std::shared_ptr<ui::SettingsReader> ToskAppSettingsViewController::settingsReader()
{
    // The reader is cached and built from both file_ and folder_, so whatever changes either of
    // them must reset settingsReader_, as both setters do.
    if (!settingsReader_) {
        qxInitResources();
        settingsReader_ = std::make_shared<ui::SettingsReader>(file_, folder_);
    }
    return settingsReader_;
}

std::vector<ToskAppSettingsViewController::ViewListEntry>& ToskAppSettingsViewController::viewList()
{
    // The order of the entries is a contract with valuesViewController() and
    // childSettingsViewController(), which read index 0 and 1. The screens start as null.
    if (viewList_.empty())
        viewList_ = {ViewListEntry{kSpecifierValuesViewName, nullptr}, ViewListEntry{kAppSettingsViewName, nullptr}};
    return viewList_;
}

std::shared_ptr<ui::ViewController> ToskAppSettingsViewController::valuesViewController() const
{
    // Being const, the accessor does not create the list; an empty one, as before first use or
    // after viewDidUnload(), gives null.
    return viewList_.empty() ? nullptr : viewList_[0].viewController;
}

std::shared_ptr<ui::ViewController> ToskAppSettingsViewController::childSettingsViewController() const
{
    return viewList_.size() < 2 ? nullptr : viewList_[1].viewController;
}

// ---- The view ----

void ToskAppSettingsViewController::loadView()
{
    ui::TableViewController::loadView();
}

void ToskAppSettingsViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    // The application's bars draw their own background (qxInstallNavigationBarDrawing); the
    // bar only has to keep that drawing inside its bounds.
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar()->setClipsToBounds(true);
    tableView()->setBackgroundColor(
        toskSettingsThemeColor(kQXThemeSettingsBackgroundColor, ui::Color::groupTableViewBackgroundColor()));
}

void ToskAppSettingsViewController::viewDidUnload()
{
    ui::TableViewController::viewDidUnload();
    // Releases the list's hold on the cached sub-screens; viewList() starts again with two null
    // entries when next asked.
    viewList_.clear();
}

void ToskAppSettingsViewController::updateTheme()
{
    if (!isViewLoaded())
        return;
    tableView()->setBackgroundColor(
        toskSettingsThemeColor(kQXThemeSettingsBackgroundColor, ui::Color::groupTableViewBackgroundColor()));
    // Redraws the rows as well as the background, so that the cells are configured again under the
    // new theme.
    tableView()->reloadData();
}

bool ToskAppSettingsViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

QSizeF ToskAppSettingsViewController::contentSizeForViewInPopover()
{
    ui::TableView* table = tableView();
    // The layout is brought up to date first because the height is read from the table's content
    // size. Content 900 high gives 320 x 900, content 2600 high gives 320 x 2000.
    table->layoutIfNeeded();
    return QSizeF(320, std::min<qreal>(table->contentSize().height(), 2000));
}

// ---- Appearing and the wait for the account settings ----

void ToskAppSettingsViewController::viewWillAppear(bool animated)
{
    tableView()->reloadData();
    // While the account values are outstanding, each appearance renews the observation and the bar
    // items. Once havePreferences_ is set, an appearance just redraws the table.
    if (!havePreferences_) {
        startWaitingForPreferences();
        addBarItems();
        if (currentIndexPath_.isValid()) {
            // The row that led to a sub-screen is selected without animation after the reload and
            // then deselected with one, so its highlight fades as the user returns. Forgetting the
            // index path afterwards keeps a later appearance from repeating this.
            if (animated) {
                tableView()->selectRowAtIndexPathAnimatedScrollPosition(currentIndexPath_, false,
                                                                        ui::TableViewScrollPosition::None);
                tableView()->deselectRowAtIndexPathAnimated(currentIndexPath_, true);
            }
            currentIndexPath_ = ui::IndexPath();
        }
    }
    ui::TableViewController::viewWillAppear(animated);
}

// The wait has two exits, the server's notification and the timer, and whichever comes first
// closes the other through endWaitForPreferences(). Assigning waitObservation_ replaces the
// registration of an earlier appearance.
void ToskAppSettingsViewController::startWaitingForPreferences()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<ToskAppSettingsViewController> weak = self();
    waitObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(kQXNotificationPreferencesReadFromServer, nullptr, weak,
                                   [this](const fnd::Notification&) { preferencesReadFromServerSuccess(); }));
    // A reappearance during the wait keeps the timer of the first one: the wait ends once,
    // 40 seconds after the screen first appeared.
    if (!timeoutTimer_ || !timeoutTimer_->isValid())
        timeoutTimer_ = fnd::Timer::scheduled(fnd::seconds(kPreferencesWaitSeconds), false, weak,
                                              [this](fnd::Timer&) { preferencesReadFromServerFailed(); });
}

void ToskAppSettingsViewController::addBarItems()
{
    navigationItem()->setRightBarButtonItem(nullptr);
    // Being the navigation controller's delegate is how this screen learns that the user has
    // navigated away from the settings; dismiss() gives the role up again.
    if (ui::NavigationController* navigation = navigationController())
        navigation->setDelegate(std::static_pointer_cast<ui::NavigationControllerDelegate>(self()));
    if (showDoneButton_) {
        // The button belongs to this controller's own navigation item, so a strong pointer in its
        // action would form a cycle and keep the screen alive.
        std::weak_ptr<ToskAppSettingsViewController> weak = self();
        navigationItem()->setRightBarButtonItem(toskSettingsBarButtonItem(
            fnd::localizedString(QStringLiteral("Gotowe")), 1, weak,
            [weak](ui::Control*, ui::Event*) {
                if (auto strong = weak.lock())
                    strong->dismiss();
            },
            ui::Color::rgb255(60, 200, 240)));
    }
    // The default title has to be set before the title view, which is built from title() and does
    // not follow later changes.
    if (title().isEmpty())
        setTitle(fnd::localizedString(QStringLiteral("Ustawienia")));
    navigationItem()->setTitleView(toskSettingsTitleView(title()));
}

// Shared end of both exits. Stopping the timer prevents a time-out after an answer, and dropping
// the observation prevents a late answer from being handled after a time-out.
void ToskAppSettingsViewController::endWaitForPreferences()
{
    if (timeoutTimer_)
        timeoutTimer_->invalidate();
    timeoutTimer_.reset();
    havePreferences_ = true;
    waitObservation_.reset();
}

void ToskAppSettingsViewController::preferencesReadFromServerSuccess()
{
    endWaitForPreferences();
    // The reader is thrown away and rebuilt at once so that the redraw works from a fresh one; the
    // time-out path keeps the reader it has.
    settingsReader_.reset();
    settingsReader();
    reload();
}

void ToskAppSettingsViewController::preferencesReadFromServerFailed()
{
    endWaitForPreferences();
    reload();
}

void ToskAppSettingsViewController::reload()
{
    // Cancelling the pending timer merges close calls into one redraw, counted from the last call:
    // calls at 0 s and 0.3 s redraw once, at 0.8 s.
    resetReloadTimer();
    std::weak_ptr<ToskAppSettingsViewController> weak = self();
    reloadTimer_ = fnd::Timer::scheduled(fnd::seconds(kReloadDelaySeconds), false, weak,
                                         [this](fnd::Timer&) { reloadTableViewData(); });
}

void ToskAppSettingsViewController::reloadTableViewData()
{
    // The view may have been unloaded during the delay, in which case there is nothing to redraw.
    if (isViewLoaded())
        tableView()->reloadData();
    resetReloadTimer();
}

void ToskAppSettingsViewController::resetReloadTimer()
{
    if (reloadTimer_)
        reloadTimer_->invalidate();
    reloadTimer_.reset();
}

void ToskAppSettingsViewController::viewDidAppear(bool animated)
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<ToskAppSettingsViewController> weak = self();
    // Cleared first so that a second appearance without a disappearance between does not register
    // the same handlers twice.
    lifecycleObservations_.clear();
    lifecycleObservations_.emplace_back(
        center, center.addObserver(ui::ApplicationDidEnterBackgroundNotification, nullptr, weak,
                                   [this](const fnd::Notification&) { synchronizeSettings(); }));
    lifecycleObservations_.emplace_back(
        center, center.addObserver(ui::ApplicationWillEnterForegroundNotification, nullptr, weak,
                                   [this](const fnd::Notification&) { reload(); }));
    lifecycleObservations_.emplace_back(
        center, center.addObserver(ui::ApplicationWillTerminateNotification, nullptr, weak,
                                   [this](const fnd::Notification&) { synchronizeSettings(); }));
    // The screen is in front again, so a push begun from one of its rows is over.
    pushing_ = false;
    ui::TableViewController::viewDidAppear(animated);
}

void ToskAppSettingsViewController::viewDidDisappear(bool animated)
{
    // This does not end the wait: the time-out timer keeps running, and the next viewWillAppear()
    // registers again if havePreferences_ is still false.
    waitObservation_.reset();
    lifecycleObservations_.clear();
    ui::NavigationController* navigation = navigationController();
    // The navigation delegate is still set when a sub-screen covers this one, so an edited field
    // keeps its focus then. After dismiss() has cleared it, or without a navigation controller,
    // editing is ended here.
    if ((!navigation || navigation->delegate().expired()) && currentFirstResponder_)
        currentFirstResponder_->resignFirstResponder();
    ui::TableViewController::viewDidDisappear(animated);
}

void ToskAppSettingsViewController::navigationControllerWillShowViewControllerAnimated(ui::NavigationController*,
                                                                                       ui::ViewController* viewController,
                                                                                       bool)
{
    // Settings screens and value lists, subclasses included, count as staying inside the settings.
    // Any other screen about to be shown, or a null pointer, ends them.
    if (!dynamic_cast<ToskAppSettingsViewController*>(viewController)
        && !dynamic_cast<ToskSpecifierValuesViewController*>(viewController))
        dismiss();
}

// ---- Ending ----

void ToskAppSettingsViewController::synchronizeSettings()
{
    // Going through the accessor means a store exists even if no value was read or written before.
    settingsStore()->synchronize();
}

void ToskAppSettingsViewController::dismiss()
{
    // The order matters: values are saved before the opener hears of the end, and the navigation
    // delegate is cleared first so that the opener's own navigation does not call dismiss() a
    // second time.
    synchronizeSettings();
    if (ui::NavigationController* navigation = navigationController())
        navigation->setDelegate({});
    if (auto delegate = delegate_.lock())
        delegate->settingsViewControllerDidEnd(this);
}
