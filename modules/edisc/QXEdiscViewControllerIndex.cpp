/*
 * Shows one folder of the disc as a table, with a status bar for its title, add button and way up,
 * and a footer for the used space. The manager owns the open folder, its list and the quota; this
 * screen requests them and redraws from the manager's state when a report comes. Tapping a folder
 * puts up the waiting screen and requests the list, fileListChanged fills the table and requests
 * the quota, and quotaChanged fills the footer. setupNavigationItem has to run first, because it
 * registers the screen for those reports. The status bar may be needed before the view is loaded,
 * so it is built on first use and completed by whichever of the two comes second.
 */
#include "modules/edisc/QXEdiscViewControllerIndex.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscIndexViewCell.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscPath.h"
#include "modules/edisc/QXEdiscUsedSpaceView.h"

#include "shell/QXAppDelegate.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleHost.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowViewWithState.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <QPointer>

#include <cmath>

namespace {

const QString kScreenBackgroundColor = QStringLiteral("kQXThemeEdiscBackgroundColor");
const QString kCellTextColor = QStringLiteral("kQXThemeEdiscCellTextColor");
const QString kStatusBarTextColor = QStringLiteral("kQXThemeEdiscStatusBarTextColor");
const QString kAddButtonImage = QStringLiteral("kQXThemeAddButtonImage");
const QString kAddButtonSelectedImage = QStringLiteral("kQXThemeAddButtonSelectedImage");
// Key under which fileListChanged saves the open folder and performActionWithParameters finds it
// again.
const QString kFolderParameter = QStringLiteral("folder");

ui::Color screenThemeColor(const QString& key)
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    // With no theme manager this gives a default colour, so callers need no check of their own.
    return theme ? theme->colorNamed(key) : ui::Color();
}

ui::Image screenThemeImage(const QString& key)
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    // The default image tests false, which placeAddButton uses to fall back to a plain square.
    return theme ? theme->imageNamed(key) : ui::Image();
}

QString localized(const char* text)
{
    return fnd::localizedString(QString::fromUtf8(text));
}

} // namespace

QXEdiscViewControllerIndex::QXEdiscViewControllerIndex(std::shared_ptr<QXContextMutable> context)
    : QXModuleTableViewController(std::move(context), ui::TableViewStyle::Plain)
{
    // The parameter of the same name has been moved from by now, so the context must be read
    // through the base class. Without a context manager_ stays null, which is why the other
    // methods test it.
    if (this->context())
        manager_ = this->context()->ediscManager();
}

// A bar that was never put into a view, or was taken out of one, has no superview to dispose of it
// and is deleted here. One still on show is left to the view that holds it.
QXEdiscViewControllerIndex::~QXEdiscViewControllerIndex()
{
    // The manager holds its client weakly, so nothing is undone here: a screen made since
    // (after signing out and in again) may be its client now and keeps hearing the disc.
    if (statusBar_ && !statusBar_->superview())
        delete statusBar_.data();
}

void QXEdiscViewControllerIndex::setupNavigationItem()
{
    QXModuleTableViewController::setupNavigationItem();
    // Done here and not in the constructor, because shared_from_this works only once a shared_ptr
    // owns the object.
    if (manager_)
        manager_->setClient(std::dynamic_pointer_cast<QXEdiscManagerClient>(shared_from_this()));
    // The screens of a new sign-in are shown before the session's access token arrives, and
    // without it the disc cannot be signed in to: the folder shown then comes from the cache,
    // without the add button and the used space. The token's arrival lists it again, signed in.
    auto& center = fnd::NotificationCenter::defaultCenter();
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The registration is kept in a member and the handler holds the screen weakly, so observing
    // does not keep the screen alive.
    accessTokenObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(kProfileDidReceiveAccessTokenNotification, nullptr, [weak](const fnd::Notification&) {
            const auto self = std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(weak.lock());
            // A screen that is not the active module skips the reload.
            if (self && self->isShownModule())
                self->reloadFileList();
        }));
}

// True only when the module and its root controller both exist and this module is the active one.
// fileListChanged relies on that to use the root without another check.
bool QXEdiscViewControllerIndex::isShownModule() const
{
    const auto* module = moduleController();
    const auto root = module ? module->rootViewController() : nullptr;
    return root && root->activeModule() == module;
}

std::shared_ptr<QXThemeManager> QXEdiscViewControllerIndex::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

ui::Label* QXEdiscViewControllerIndex::statusBarLabel() const
{
    // Looked up by tag on each call, and null until the bar has been built.
    return statusBar_ ? dynamic_cast<ui::Label*>(statusBar_->viewWithTag(kStatusBarTitleTag)) : nullptr;
}

ui::Button* QXEdiscViewControllerIndex::statusBarAddButton() const
{
    return statusBar_ ? dynamic_cast<ui::Button*>(statusBar_->viewWithTag(kStatusBarAddButtonTag)) : nullptr;
}

std::shared_ptr<ui::ViewController> QXEdiscViewControllerIndex::rootController() const
{
    const auto* module = moduleController();
    return module ? std::dynamic_pointer_cast<ui::ViewController>(module->rootViewController()) : nullptr;
}

// ---- View ----

void QXEdiscViewControllerIndex::loadView()
{
    QXModuleTableViewController::loadView();
    tableView()->setBackgroundColor(screenThemeColor(kScreenBackgroundColor));
    tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->setAutoresizesSubviews(true);
    // The width follows the view through the autoresizing mask; the height stays at 100 points.
    footerView_ = new QXEdiscUsedSpaceView(QRectF(0, 0, view()->bounds().width(), 100));
    footerView_->setAutoresizingMask(ui::View::FlexibleWidth);
    footerView_->setBackgroundColor(screenThemeColor(kScreenBackgroundColor));
    tableView()->setTableFooterView(footerView_);
    // Needs the table and the footer above, since the answer in fileListChanged writes to both.
    reloadFileList();
    // Does nothing if the bar does not exist yet; buildStatusBar then adds the area itself, as the
    // view is loaded by that time.
    addParentFolderTapArea();
}

void QXEdiscViewControllerIndex::viewDidAppear(bool animated)
{
    QXModuleTableViewController::viewDidAppear(animated);
    if (const auto* module = moduleController())
        if (const auto root = module->rootViewController())
            lastSetNavigationBarVisibility_ = root->isTheNavigationBarVisible();
}

void QXEdiscViewControllerIndex::performActionWithParameters(const QVariantMap& parameters)
{
    QXModuleTableViewController::performActionWithParameters(parameters);
    if (!manager_)
        return;
    // "mode" wins over a folder: it asks for a file sent through a ticket. With neither parameter
    // the root folder is opened.
    if (parameters.contains(QStringLiteral("mode")))
        manager_->requestSentFileWithTicketMode(parameters.value(QStringLiteral("fileName")).toString(),
                                                parameters.value(QStringLiteral("ticketId")).toString(),
                                                parameters.value(QStringLiteral("mode")).toString());
    else if (parameters.contains(kFolderParameter))
        manager_->requestFileListForPath(parameters.value(kFolderParameter).toString());
    else
        manager_->requestRootFileList();
}

void QXEdiscViewControllerIndex::reloadFileList()
{
    // Asks again for the folder the manager has open; the answer arrives through fileListChanged.
    if (manager_)
        manager_->requestFileList(manager_->folder());
}

void QXEdiscViewControllerIndex::requestParentFolder()
{
    if (!manager_)
        return;
    // While a folder is still loading, going up means calling that load off. fileListChanged then
    // restores the rows from the manager's list, which the waiting screen had cleared, and takes
    // the waiting screen down. The cancel comes first because fileListChanged resets
    // waitingFolderData_.
    if (waitingFolderData_) {
        manager_->cancelGetFileRequest(*waitingFolderData_);
        fileListChanged(std::nullopt);
        return;
    }
    manager_->requestParentDirectory();
}

// ---- Status bar ----

void QXEdiscViewControllerIndex::buildStatusBar()
{
    // The starting size is nominal; the autoresizing masks below let the parts follow the bar's
    // real width.
    auto* bar = new QXShadowViewWithState(QRectF(0, 0, 320, 44));
    bar->setBackgroundColor(ui::Color::colorWithRedGreenBlueAlpha(223 / 255.0, 223 / 255.0, 223 / 255.0, 1));
    bar->setAutoresizesSubviews(true);
    statusBar_ = bar;
    // A new bar has no tap area yet, so the flag must be cleared or addParentFolderTapArea would
    // skip it.
    tapAreaAdded_ = false;

    auto* title = new ui::Label(QRectF(10, 0, 60, 44));
    title->setAutoresizingMask(ui::View::FlexibleWidth);
    title->setFont(ui::Font::boldSystemFontOfSize(14));
    title->setBackgroundColor(ui::Color::clearColor());
    title->setTextColor(screenThemeColor(kStatusBarTextColor));
    title->setTag(kStatusBarTitleTag);
    bar->addSubview(title);

    auto* add = ui::Button::buttonWithType(ui::ButtonType::Custom);
    add->setTag(kStatusBarAddButtonTag);
    add->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    // The handler holds the screen weakly, because the bar is handed to the module and must not
    // keep this screen alive.
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    add->addTargetActionForControlEvents(ui::Target(bar), [weak](ui::Control*, ui::Event*) {
        if (const auto self = std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(weak.lock()))
            self->uploadFile();
    }, ui::ControlEvent::TouchUpInside);
    bar->addSubview(add);
    // Must follow addSubview and the setting of statusBar_, since the button is found through the
    // bar by its tag.
    placeAddButton();
    // Before the view is loaded this is left to loadView.
    if (isViewLoaded())
        addParentFolderTapArea();
}

void QXEdiscViewControllerIndex::placeAddButton()
{
    ui::Button* add = statusBarAddButton();
    if (!add)
        return;
    const ui::Image plain = screenThemeImage(kAddButtonImage);
    add->setImageForState(plain, ui::ControlStateFlag::Normal);
    add->setImageForState(screenThemeImage(kAddButtonSelectedImage), ui::ControlStateFlag::Highlighted);
    // Without the theme's picture the button keeps a square the bar's height, so it stays reachable.
    const QSizeF size = plain ? plain.size() : QSizeF(statusBar_->bounds().height(), statusBar_->bounds().height());
    // The gap above the button is used again as the gap at its right. A 30 by 30 picture in a 320
    // by 44 bar gives top 7 and left 283; the 44-point square gives top 0 and left 276.
    const qreal top = std::round((statusBar_->bounds().height() - size.height()) / 2);
    const qreal left = std::round(statusBar_->bounds().width() - size.width() - top);
    add->setFrame(QRectF(QPointF(left, top), size));
}

void QXEdiscViewControllerIndex::addParentFolderTapArea()
{
    // Runs from both loadView and buildStatusBar, so the flag keeps a bar from getting two areas.
    if (!statusBar_ || tapAreaAdded_)
        return;
    tapAreaAdded_ = true;
    auto* area = ui::Button::buttonWithType(ui::ButtonType::Custom);
    area->setFrame(QRectF(0, 0, 280, statusBar_->bounds().height()));
    area->setAutoresizingMask(ui::View::FlexibleWidth);
    const std::weak_ptr<ui::ViewController> weak = weak_from_this();
    area->addTargetActionForControlEvents(ui::Target(statusBar_.data()), [weak](ui::Control*, ui::Event*) {
        if (const auto self = std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(weak.lock()))
            self->requestParentFolder();
    }, ui::ControlEvent::TouchUpInside);
    // Placed below the add button so that the button wins where they overlap. In a 320-point bar
    // the area ends at 280, while the fallback square begins at 276.
    statusBar_->insertSubviewBelowSubview(area, statusBarAddButton());
}

void QXEdiscViewControllerIndex::setStatusBar()
{
    // The bar is built even when there is no module to take it, so later calls can still set its
    // title and button.
    if (!statusBar_)
        buildStatusBar();
    auto* module = moduleController();
    if (!module)
        return;
    module->setStatusBarAutohide(false);
    // Hidden at first; the waiting screen and fileListChanged show it again when it is needed.
    if (const auto root = module->rootViewController())
        root->setBackButtonVisible(false);
    module->setStatusBarView(statusBar_);
}

void QXEdiscViewControllerIndex::placeStatusBarLabel()
{
    ui::Label* title = statusBarLabel();
    if (!title)
        return;
    const ui::Button* add = statusBarAddButton();
    const qreal left = title->frame().x();
    // The title takes what the left margin and the button leave: 320 - 10 - 30 gives 280 points. A
    // hidden button still counts, so the title does not jump when the button appears.
    const qreal width = statusBar_->bounds().width() - left - (add ? add->frame().width() : 0);
    title->setFrame(QRectF(left, 12, width, title->font().lineHeight()));
    title->setTextColor(screenThemeColor(kStatusBarTextColor));
}

void QXEdiscViewControllerIndex::setStatusBarLabelString(const QString& text)
{
    if (!statusBar_)
        buildStatusBar();
    // The label needs no null check, since buildStatusBar creates it together with the bar.
    statusBarLabel()->setText(text);
    placeStatusBarLabel();
}

void QXEdiscViewControllerIndex::setStatusBarAddButtonVisible(bool visible)
{
    if (!statusBar_)
        buildStatusBar();
    // Hidden and not removed, so the button can still be found by tag for layout and theme
    // changes.
    statusBarAddButton()->setHidden(!visible);
}

// ---- Waiting screen ----

void QXEdiscViewControllerIndex::showFolderWaitingScreen(const QVariantMap& folder)
{
    // Also serves as the sign that a load is under way: while it is set, requestParentFolder
    // cancels the load and does not go up.
    waitingFolderData_ = folder;
    // Emptied together with the table, so the rows of the folder being left can no longer be
    // tapped.
    fileList_.clear();
    if (tableView())
        tableView()->reloadData();
    // A spinner left from an earlier wait is used again. Without a loaded view there is nothing to
    // lay it over, and the other steps still run.
    if (!waitingSpinnerView_ && isViewLoaded()) {
        waitingSpinnerView_ = new QXSpinnerView(view()->bounds(), localized("Trwa ładowanie"));
        waitingSpinnerView_->setCornerRadius(0);
        waitingSpinnerView_->setAlpha(1.0);
        waitingSpinnerView_->setBackgroundColor(screenThemeColor(kScreenBackgroundColor));
        waitingSpinnerView_->setTextColor(screenThemeColor(kCellTextColor));
        waitingSpinnerView_->setActivityIndicatorStyle(ui::ActivityIndicatorViewStyle::Gray);
        view()->addSubview(waitingSpinnerView_);
    }
    if (waitingSpinnerView_)
        waitingSpinnerView_->start();
    // The title already names the folder being opened. "Dysk" stands in when the manager is absent
    // or has no label for it.
    const QString label = manager_ ? manager_->labelForEntry(folder) : QString();
    setStatusBarLabelString(label.isEmpty() ? localized("Dysk") : label);
    setStatusBarAddButtonVisible(manager_ && manager_->canUpload());
    if (const auto* module = moduleController())
        if (const auto root = module->rootViewController())
            root->setBackButtonVisible(true);
}

void QXEdiscViewControllerIndex::hideFolderWaitingScreen()
{
    // From here on, a tap on the bar goes to the parent folder again.
    waitingFolderData_.reset();
    if (waitingSpinnerView_) {
        waitingSpinnerView_->removeFromSuperview();
        delete waitingSpinnerView_;
        // Cleared so that the next wait builds a new spinner and updateTheme does not touch the
        // deleted one.
        waitingSpinnerView_ = nullptr;
    }
}

void QXEdiscViewControllerIndex::showUploadView(const QVariantMap& file)
{
    // Reached about a second after an image or video was picked, by way of showUploadViewLater.
    if (manager_)
        manager_->showUploadViewInViewController(file, rootController());
}

void QXEdiscViewControllerIndex::showDownloadView(const QVariantMap& file)
{
    if (manager_)
        manager_->showDownloadViewInViewController(file, rootController(), QXEdiscManager::PreviewParent::OpenFolder);
}

QString QXEdiscViewControllerIndex::stringWithSizeInBytes(std::uint64_t bytes)
{
    // The footer speaks of sizes as the rows and the chat's links do: "300 MB z 2 GB".
    return QXEdiscManager::formatSize(bytes);
}

void QXEdiscViewControllerIndex::updateTheme()
{
    // Before loading there is nothing to recolour, as loadView reads the theme itself. Once the
    // view is loaded the footer exists too, so it is used unchecked.
    if (isViewLoaded()) {
        tableView()->setBackgroundColor(screenThemeColor(kScreenBackgroundColor));
        footerView_->setBackgroundColor(screenThemeColor(kScreenBackgroundColor));
        if (waitingSpinnerView_) {
            waitingSpinnerView_->setBackgroundColor(screenThemeColor(kScreenBackgroundColor));
            waitingSpinnerView_->setTextColor(screenThemeColor(kCellTextColor));
        }
        // Reloading makes the table configure its cells again under the new theme.
        tableView()->reloadData();
        if (statusBar_) {
            statusBar_->updateTheme();
            statusBarLabel()->setTextColor(screenThemeColor(kStatusBarTextColor));
            // The new theme's picture may differ in size, so the button is placed again as well as
            // redrawn.
            placeAddButton();
        }
    }
    QXModuleTableViewController::updateTheme();
}

bool QXEdiscViewControllerIndex::shouldIgnoreHeaderTap()
{
    if (const auto* module = moduleController())
        if (const auto root = module->rootViewController())
            lastSetNavigationBarVisibility_ = !root->isTheNavigationBarVisible();
    return false;
}

void QXEdiscViewControllerIndex::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration)
{
    QXModuleTableViewController::willRotateToInterfaceOrientationDuration(orientation, duration);
    const auto* module = moduleController();
    const auto root = module ? module->rootViewController() : nullptr;
    if (!root)
        return;
    // Landscape hides the navigation bar and keeps the status bar. On return to portrait the
    // navigation bar is shown only if it was last recorded as visible, so one the user had hidden
    // stays hidden.
    if (orientation == ui::InterfaceOrientation::LandscapeRight || orientation == ui::InterfaceOrientation::LandscapeLeft)
        root->setNavigationBarVisibleAndStatusBarVisibleAnimated(false, true, true);
    else if (lastSetNavigationBarVisibility_)
        root->setNavigationBarVisibleAndStatusBarVisibleAnimated(true, true, true);
}

void QXEdiscViewControllerIndex::touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    QXModuleTableViewController::touchesEndedWithEvent(touches, event);
    notifyActivity();
}

void QXEdiscViewControllerIndex::scrollViewDidScroll(ui::ScrollView*)
{
    notifyActivity();
}

// ---- Table ----

qsizetype QXEdiscViewControllerIndex::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    return fileList_.size();
}

ui::View* QXEdiscViewControllerIndex::tableViewViewForHeaderInSection(ui::TableView*, qsizetype)
{
    return new ui::View();
}

ui::TableViewCell* QXEdiscViewControllerIndex::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                              const ui::IndexPath& indexPath)
{
    // value() gives an empty map for a row past the end, so a request that comes after the list
    // has shrunk still gets a cell.
    const QVariantMap entry = fileList_.value(indexPath.row());
    // The empty entry is drawn as a folder, which also keeps it from being looked up in the cache.
    const bool folder = entry.isEmpty() || QXEDiscFile::isFolder(entry);
    const bool cached = !folder && manager_ && manager_->isFileCached(entry);
    // Cached and uncached files need separate identifiers because setCached is called only when a
    // cell is created. With one shared identifier, a reused cell would show the cached mark of an
    // earlier file.
    const QString identifier = folder ? kFolderCellIdentifier : cached ? kCachedFileCellIdentifier : kFileCellIdentifier;
    auto* cell = dynamic_cast<QXEdiscIndexViewCell*>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new QXEdiscIndexViewCell(ui::TableViewCellStyle::Subtitle, identifier);
        cell->setFrame(QRectF(0, 0, tableView->bounds().width(), tableView->rowHeight()));
        cell->configure(folder);
        cell->setCached(folder || cached);
    }
    // Done for reused cells as well, since they still carry the entry of another row.
    if (manager_)
        cell->configureWithDictIconProvider(entry, *manager_);
    cell->setParentTableView(tableView);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

void QXEdiscViewControllerIndex::tableViewDidSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath)
{
    {
        std::lock_guard guard(lock_);
        if (indexPath.row() >= fileList_.size() || !manager_)
            return;
        // Must be a copy: showFolderWaitingScreen clears fileList_, which would leave a reference
        // into it dangling before requestFileList reads the entry.
        const QVariantMap entry = fileList_.at(indexPath.row());
        if (QXEDiscFile::isFolder(entry)) {
            // Shown before the request, because fileListChanged takes the waiting screen down. In
            // the other order, an answer given during the call would leave the spinner standing.
            showFolderWaitingScreen(entry);
            manager_->requestFileList(entry);
        } else {
            showDownloadView(entry);
            manager_->requestFile(entry);
        }
    }
    notifyActivity();
}

// ---- Manager's reports ----

void QXEdiscViewControllerIndex::fileListChanged(const std::optional<fnd::Error>& error)
{
    // Guards fileList_ against the row handlers, which read it under the same lock.
    std::lock_guard guard(lock_);
    if (!manager_)
        return;
    // The manager's list is taken over even when an error came with it, so the rows agree with the
    // manager's state.
    fileList_ = manager_->fileList();
    if (tableView())
        tableView()->reloadData();
    const auto folder = manager_->folder();
    const QString label = manager_->labelForEntry(folder.value_or(QVariantMap()));
    setStatusBarLabelString(label.isEmpty() ? localized("Dysk") : label);
    setStatusBarAddButtonVisible(manager_->canUpload());
    // The title and rows are already up to date here, but the folder is not saved as the state to
    // return to and no quota is requested.
    if (error && error->code == -4) {
        showMessage(localized("Użytkownik nie jest zalogowany do Dysku i brak folderu w cache. Sprawdź połączenie internetowe."));
        hideFolderWaitingScreen();
        return;
    }
    if (auto* module = moduleController()) {
        // A hidden screen must not change the back button that the active module is using.
        if (isShownModule())
            module->rootViewController()->setBackButtonVisible(!manager_->isRootFolder());
        const auto path = folder ? QXEDiscFile::path(*folder) : std::nullopt;
        // Saved in the escaped form that performActionWithParameters passes to
        // requestFileListForPath. With no open folder an empty value replaces the old one, so a
        // stale folder is not saved.
        setParameterValueForKey(path ? QVariant(path->escapedAbsoluteURL()) : QVariant(), kFolderParameter);
        module->saveState();
    }
    // In quota mode the footer stays blank until quotaChanged has supplied both strings.
    if (footerView_)
        footerView_->setMode(fileList_.isEmpty() ? QXEdiscUsedSpaceView::EmptyFolderMode : QXEdiscUsedSpaceView::QuotaMode);
    manager_->requestQuota();
    hideFolderWaitingScreen();
}

void QXEdiscViewControllerIndex::quotaChanged()
{
    if (!manager_)
        return;
    if (footerView_) {
        // The strings are stored in empty-folder mode too, so they are ready when the footer next
        // shows the quota.
        footerView_->setUsedSpaceString(stringWithSizeInBytes(manager_->quotaValue()));
        footerView_->setTotalSpaceString(stringWithSizeInBytes(manager_->quotaLimit()));
    }
    // Read again because fileListChanged asked canUpload before this quota answer had come.
    setStatusBarAddButtonVisible(manager_->canUpload());
}

void QXEdiscViewControllerIndex::fileDownloadedWithError(const QVariantMap&, const std::optional<fnd::Error>& error)
{
    if (!error) {
        // The row's look depends on isFileCached, so a finished download has to redraw the list.
        reloadFileList();
        return;
    }
    // The codes below have their meaning only within this domain; an error from another one is
    // passed over without a message.
    if (error->domain != kQXEdiscErrDomain)
        return;
    switch (error->code) {
    // Ends quietly, with neither a message nor a reload.
    case -2:
        return;
    case -1:
        showMessage(localized("Błąd zapisu pliku w cache. Możliwa zbyt mała ilość wolnego miejsca."));
        return;
    case 9:
        showMessage(localized("QX dysk jest pełny, aby dalej z niego korzystać usuń niechciane pliki."));
        return;
    default:
        showMessage(localized("Nie udało się pobrać pliku."));
    }
}

// The alert gets no delegate, so its button does not reach alertViewClickedButtonAtIndex, where
// alertMode_ may still name an earlier dialog.
void QXEdiscViewControllerIndex::showMessage(const QString& message, const QString& title)
{
    (new ui::AlertView(title, message, {}, localized("OK"), {}))->show();
}
