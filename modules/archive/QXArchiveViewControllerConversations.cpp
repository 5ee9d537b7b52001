/*
 * Lists one interlocutor's conversations, loads them through the archive API and narrows them to
 * the hits of a search. conversations_ holds the full list and conversationsFiltered_ a copy cut
 * down to the hits; isSearchEnabled_ tells which mode the screen is in, while dataLoaded_ and
 * filteredDataLoaded_ tell whether an answer is still awaited. API callbacks change this state
 * first and reload the table afterwards, because the rows are built from it. A search handed over
 * by the screen before waits in forcedSearchData_ until the list arrives. Screens are made through
 * the static init functions, as the setup needs a shared pointer to the screen.
 */
#include "modules/archive/QXArchiveViewControllerConversations.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveScreenParts.h"
#include "modules/archive/QXArchiveSearchHits.h"

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Color.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "shell/QXRootViewControllerModalViewDelegate.h"

// One maker serves every screen of this class. It is made on first use and is empty until
// setMessagesScreenMaker is called; until then a tapped row opens nothing.
QXArchiveViewControllerConversations::MessagesScreenMaker& QXArchiveViewControllerConversations::messagesScreenMaker()
{
    static MessagesScreenMaker maker;
    return maker;
}

void QXArchiveViewControllerConversations::setMessagesScreenMaker(MessagesScreenMaker maker)
{
    messagesScreenMaker() = std::move(maker);
}

// Starts without an interlocutor, with type 1. The empty id keeps viewDidLoad from asking for a
// list; performActionWithParameters names the interlocutor later.
QXArchiveViewControllerConversations::QXArchiveViewControllerConversations(std::shared_ptr<QXContextMutable> context)
    : QXArchiveViewControllerConversations(std::move(context), QString(), 1, QString(), std::nullopt, std::nullopt)
{
}

QXArchiveViewControllerConversations::QXArchiveViewControllerConversations(std::shared_ptr<QXContextMutable> context,
                                                                           QString interlocutorId, int interlocutorType,
                                                                           QString title, std::optional<QString> searchPattern,
                                                                           std::optional<QJsonValue> searchData)
    : QXModuleTableViewController(std::move(context), ui::TableViewStyle::Plain),
      interlocutorId_(std::move(interlocutorId)),
      interlocutorType_(interlocutorType),
      navTitle_(std::move(title))
{
    // The search was already answered, but its hits can only be matched against a loaded list.
    // filteredDataLoaded_ stays false until AOLDataReceived applies the kept answer, so the status
    // row shows a search under way.
    if (searchPattern && searchData) {
        isSearchEnabled_ = true;
        forcedSearch_ = true;
        forcedSearchData_ = searchData;
        filteredDataLoaded_ = false;
        cachedSearchPattern_ = *searchPattern;
    }
    // Results handed over with a pattern are shown without a search bar, so searchBar_ and
    // searchBoard_ may both be null. They are made together, and code that has found a bar relies
    // on the board too.
    if (!searchPattern)
        makeSearchBar();
}

void QXArchiveViewControllerConversations::makeSearchBar()
{
    // The delegate is left empty because this also runs in the constructor, where
    // shared_from_this() can't be used yet. installSearchBar sets it and replaces the width of 320
    // with the table's.
    searchBar_ = QXArchiveScreenParts::makeSearchBar(320, {});
    searchBoard_ = new ui::View(QRectF());
    searchBoard_->setBackgroundColor(ui::Color::blackColor());
    searchBoard_->setAlpha(0.8);
    searchBoard_->setHidden(true);
    searchBoard_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
}

std::shared_ptr<QXArchiveViewControllerConversations>
QXArchiveViewControllerConversations::initWithContextAndInterlocutorIDAndInterlocutorTypeAndTitleAndSearchPatternAndSearchData(
    const std::shared_ptr<QXContextMutable>& context, const QString& interlocutorId, int interlocutorType, const QString& title,
    const std::optional<QString>& searchPattern, const std::optional<QJsonValue>& searchData)
{
    auto screen = std::make_shared<QXArchiveViewControllerConversations>(context, interlocutorId, interlocutorType, title,
                                                                         searchPattern, searchData);
    // These steps take a shared pointer to the screen, which exists only once make_shared has
    // returned, so they can't move into the constructor.
    screen->archiveAPI();
    screen->setRouteParameters();
    screen->setupNavigationItem();
    return screen;
}

std::shared_ptr<QXArchiveViewControllerConversations>
QXArchiveViewControllerConversations::initWithContextAndInterlocutorIDAndInterlocutorTypeAndTitle(
    const std::shared_ptr<QXContextMutable>& context, const QString& interlocutorId, int interlocutorType, const QString& title)
{
    return initWithContextAndInterlocutorIDAndInterlocutorTypeAndTitleAndSearchPatternAndSearchData(
        context, interlocutorId, interlocutorType, title, std::nullopt, std::nullopt);
}

// Stops the request and gives back the activity indicator if this screen still holds it. A bar or
// board with a superview is left to that view; only one that stands alone is deleted here.
QXArchiveViewControllerConversations::~QXArchiveViewControllerConversations()
{
    if (aolAPI_)
        aolAPI_->cancelConnection();
    setNetworkActivityIndicatorVisible(false);
    if (searchBar_ && !searchBar_->superview())
        delete searchBar_.data();
    if (searchBoard_ && !searchBoard_->superview())
        delete searchBoard_.data();
}

ui::SearchBar* QXArchiveViewControllerConversations::searchBar() const
{
    return searchBar_;
}

// Makes the API object on first use. The screen owns it and hands itself over as a weak pointer,
// so the two don't keep each other alive.
std::shared_ptr<QXArchiveAPI> QXArchiveViewControllerConversations::archiveAPI()
{
    if (!aolAPI_)
        aolAPI_ = QXArchiveAPI::initWithContextAndDelegate(
            context(), std::weak_ptr<QXArchiveAPIDelegate>(std::static_pointer_cast<QXArchiveViewControllerConversations>(shared_from_this())));
    return aolAPI_;
}

// Stores the same three keys that performActionWithParameters reads, so a screen can be named
// again by its parameters.
void QXArchiveViewControllerConversations::setRouteParameters()
{
    setParameterValueForKey(interlocutorId_, QStringLiteral("interlocutorID"));
    setParameterValueForKey(interlocutorType_, QStringLiteral("interlocutorType"));
    setParameterValueForKey(navTitle_, QStringLiteral("title"));
}

void QXArchiveViewControllerConversations::performActionWithParameters(const QVariantMap& parameters)
{
    QXModuleTableViewController::performActionWithParameters(parameters);
    const QString id = parameters.value(QStringLiteral("interlocutorID")).toString();
    // Parameters without an id, or with the one already shown, leave the list and any running
    // search as they are.
    if (id.isEmpty() || id == interlocutorId_)
        return;
    interlocutorId_ = id;
    interlocutorType_ = parameters.value(QStringLiteral("interlocutorType"), 1).toInt();
    navTitle_ = parameters.value(QStringLiteral("title")).toString();
    // Has to come before the new request, as it cancels whatever the API object is loading.
    forgetShownInterlocutor();
    // Without a view there is nothing to refresh yet: viewDidLoad will send the request with the
    // new id and viewWillAppear will set the title.
    if (!isViewLoaded())
        return;
    archiveAPI()->conversationsRequestWithInterlocutorIDAndInterlocutorType(interlocutorId_, interlocutorType_);
    if (tableView())
        tableView()->reloadData();
    setupNavigationItem(); // the title of the new interlocutor
}

void QXArchiveViewControllerConversations::forgetShownInterlocutor()
{
    // The screen shows another interlocutor now: what it loaded, searched or was deleting for
    // the one before means nothing here, and an answer still on its way is not for it.
    if (aolAPI_)
        aolAPI_->cancelConnection();
    setNetworkActivityIndicatorVisible(false);
    conversations_.clear();
    conversationsFiltered_.clear();
    dataLoaded_ = false;
    loadFailed_ = false;
    // True means that no search is pending. Left false after a dropped search, it would keep the
    // status row's spinner turning even once the list had loaded.
    filteredDataLoaded_ = true;
    isSearchEnabled_ = false;
    forcedSearch_ = false;
    forcedSearchData_.reset();
    cachedSearchPattern_.clear();
    // Also disarms a deletion question still on screen: without a remembered row, confirming it
    // deletes nothing.
    spinnerIndexPath_.reset();
    if (searchBar_) {
        searchBar_->setText(QString());
        QXArchiveScreenParts::endCancelledSearch(searchBar_, searchBoard_);
        return;
    }
    // Opened from a search it had no bar of its own; as made for an address, it has one.
    makeSearchBar();
    // If the view isn't loaded yet, loadView installs the new bar instead.
    if (isViewLoaded())
        installSearchBar();
}

void QXArchiveViewControllerConversations::loadView()
{
    QXModuleTableViewController::loadView();
    archiveAPI();
    ui::TableView* table = tableView();
    QXArchiveScreenParts::applyTheme(table, nullptr);
    // The rows draw their own separator lines, so the table's would double them.
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    installSearchBar();
}

void QXArchiveViewControllerConversations::updateTheme()
{
    // The table is asked for only once the view is loaded; applyTheme accepts null for it and for
    // a missing bar.
    QXArchiveScreenParts::applyTheme(isViewLoaded() ? tableView() : nullptr, searchBar_);
    QXModuleTableViewController::updateTheme();
}

// Runs once for each bar made, from loadView or from forgetShownInterlocutor. A second run for the
// same bar would add another tap recognizer to the board, and each tap would cancel the search
// twice.
void QXArchiveViewControllerConversations::installSearchBar()
{
    ui::TableView* table = tableView();
    if (!searchBar_ || !table)
        return;
    const auto self = std::static_pointer_cast<QXArchiveViewControllerConversations>(shared_from_this());
    searchBar_->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(self));
    searchBar_->setFrame(QRectF(0, 0, table->bounds().width(), QXArchiveScreenParts::kSearchBarHeight));
    table->setTableHeaderView(QXArchiveScreenParts::searchBarHeader(searchBar_, table->bounds().width()));
    searchBoard_->setFrame(table->bounds());
    // The table holds the board, which holds this handler; a strong pointer in it would keep the
    // screen alive through its own views.
    const std::weak_ptr<QXArchiveViewControllerConversations> weak = self;
    searchBoard_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        ui::Target(self), [weak](ui::GestureRecognizer*) {
            if (const auto screen = weak.lock())
                screen->searchBoardTouched();
        }));
    table->addSubview(searchBoard_);
}

void QXArchiveViewControllerConversations::viewDidLoad()
{
    QXModuleTableViewController::viewDidLoad();
    // A screen the module made waits for its route parameters to name the interlocutor.
    if (!interlocutorId_.isEmpty())
        archiveAPI()->conversationsRequestWithInterlocutorIDAndInterlocutorType(interlocutorId_, interlocutorType_);
}

void QXArchiveViewControllerConversations::viewWillAppear(bool animated)
{
    QXModuleTableViewController::viewWillAppear(animated);
    // Set up again because the close button depends on how the archive is shown, which isn't
    // settled when the init function first does this.
    setupNavigationItem();
}

void QXArchiveViewControllerConversations::setupNavigationItem()
{
    const std::weak_ptr<QXArchiveViewControllerConversations> weak =
        std::static_pointer_cast<QXArchiveViewControllerConversations>(shared_from_this());
    QXArchiveScreenParts::setupNavigationItem(
        *this, navTitle_, backButtonVisible_, delegate(),
        [weak] {
            if (const auto screen = weak.lock())
                screen->closeButtonPressed();
        },
        [weak] {
            if (const auto screen = weak.lock())
                screen->backButtonPressed();
        });
}

void QXArchiveViewControllerConversations::closeButtonPressed()
{
    QXArchiveScreenParts::closeArchive(*this, delegate());
}

void QXArchiveViewControllerConversations::backButtonPressed()
{
    QXArchiveScreenParts::goBack(*this);
}

// Callers may pass the same value repeatedly, as the destructor does: indicatorShown_ lets through
// only a change.
void QXArchiveViewControllerConversations::setNetworkActivityIndicatorVisible(bool visible)
{
    // Counted by the application: turned off only as often as it was turned on.
    if (indicatorShown_ == visible)
        return;
    indicatorShown_ = visible;
    if (const auto application = QXContextMutable::application())
        application->setNetworkActivityIndicatorVisible(visible);
}

// Button titles are translated here, while title and message must arrive ready to show. Without
// buttons the alert gets a single "OK".
void QXArchiveViewControllerConversations::showAlert(const QString& title, const QString& message, int tag,
                                                     const QStringList& buttons)
{
    const QStringList titles = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    auto* alert = new ui::AlertView(title, message,
                                    std::weak_ptr<ui::AlertViewDelegate>(
                                        std::static_pointer_cast<QXArchiveViewControllerConversations>(shared_from_this())),
                                    fnd::localizedString(titles.first()), QStringList());
    // The order of the titles decides the index reported on dismissal: with "Usuń" and "Anuluj", 0
    // confirms the deletion and 1 drops it.
    for (qsizetype i = 1; i < titles.size(); ++i)
        alert->addButtonWithTitle(fnd::localizedString(titles.at(i)));
    alert->setTag(tag);
    alert->show();
}

void QXArchiveViewControllerConversations::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, qsizetype index)
{
    // Plain notices carry tag 0 and need no answer; only the deletion question goes further.
    if (!alert || alert->tag() != kDeletionAlertTag)
        return;
    if (index == 0 && spinnerIndexPath_)
        startDeletion();
    else
        spinnerIndexPath_.reset();
}

// ---- Loading and search ----------------------------------------------------------------------

void QXArchiveViewControllerConversations::AOLDataReceived()
{
    // Row positions belong to the old list, so the remembered one is dropped before the new list
    // is taken over.
    spinnerIndexPath_.reset();
    conversations_ = aolAPI_ ? aolAPI_->conversations() : QVariantList();
    dataLoaded_ = true;
    loadFailed_ = false;
    // After a deletion during a search, the hits must lose the deleted conversation too. Going
    // backwards keeps the open positions valid: if the second of three entries is removed, the
    // next one looked at is still the first.
    if (isSearchEnabled_) {
        for (qsizetype i = conversationsFiltered_.size() - 1; i >= 0; --i) {
            const QString id = conversationsFiltered_.at(i).toMap().value(QStringLiteral("conversationID")).toString();
            const bool listed = std::any_of(conversations_.cbegin(), conversations_.cend(), [&id](const QVariant& entry) {
                return entry.toMap().value(QStringLiteral("conversationID")).toString() == id;
            });
            if (!listed)
                conversationsFiltered_.removeAt(i);
        }
    }
    if (forcedSearch_) {
        // Cleared first, so that a later reload, such as the one after a deletion, doesn't apply
        // the old answer again. dataLoaded_ is already true here, which
        // searchInAOLFinishedWithData needs in order to use the list.
        forcedSearch_ = false;
        searchInAOLFinishedWithData(forcedSearchData_.value_or(QJsonValue()));
    }
    if (tableView())
        tableView()->reloadData();
}

void QXArchiveViewControllerConversations::AOLDataNotReceived()
{
    // The list that was shown stays (after a deletion it still holds the deleted row, which
    // the next look at the list drops); without one the status row says what happened.
    spinnerIndexPath_.reset();
    setNetworkActivityIndicatorVisible(false);
    dataLoaded_ = true;
    loadFailed_ = conversations_.isEmpty();
    // A search handed over still waits for its first list, and that attempt has now failed.
    // Marking it as finished stops the spinner.
    if (forcedSearch_) {
        forcedSearch_ = false;
        filteredDataLoaded_ = true;
    }
    if (tableView())
        tableView()->reloadData();
    showAlert(QString(), fnd::localizedString(QXArchiveScreenParts::kLoadFailedAlertText), 0);
}

void QXArchiveViewControllerConversations::searchBoardTouched()
{
    searchBarCancelButtonClicked(searchBar_);
}

void QXArchiveViewControllerConversations::searchBarTextDidBeginEditing(ui::SearchBar* bar)
{
    if (bar)
        bar->setShowsCancelButtonAnimated(true, true);
    ui::TableView* table = tableView();
    if (!table || !searchBoard_)
        return;
    const QSizeF content = table->contentSize();
    // Covers all the content and at least the visible table, so scrolling uncovers no row. In a
    // table 460 points high, content of 200 gives a board of 460 and content of 1200 one of 1200.
    searchBoard_->setFrame(QRectF(0, 0, content.width(), std::max(content.height(), table->frame().height())));
    table->bringSubviewToFront(searchBoard_);
    searchBoard_->setHidden(false);
}

void QXArchiveViewControllerConversations::searchBarSearchButtonClicked(ui::SearchBar* bar)
{
    if (!bar || !aolAPI_)
        return;
    // A search that isn't accepted changes nothing: the text, the list and the board stay as they
    // were.
    if (!aolAPI_->searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(bar->text(), interlocutorId_, interlocutorType_))
        return;
    bar->setText(QXArchiveAPI::simplifyPattern(bar->text()));
    // Kept apart from the bar, whose text may be edited later. Samples are cut with this pattern,
    // and the messages screen gets it when a hit is opened.
    cachedSearchPattern_ = bar->text();
    isSearchEnabled_ = true;
    filteredDataLoaded_ = false;
    // Old hits go before the reload, so the table shows the status row while the answer is
    // awaited.
    conversationsFiltered_.clear();
    if (tableView())
        tableView()->reloadData();
    QXArchiveScreenParts::endSearchEntry(bar, searchBoard_);
}

// Leaves search mode and shows the full list again, which the search never altered. A tap on the
// board comes here as well.
void QXArchiveViewControllerConversations::searchBarCancelButtonClicked(ui::SearchBar* bar)
{
    if (!bar)
        return;
    bar->setText(QString());
    isSearchEnabled_ = false;
    if (tableView())
        tableView()->reloadData();
    QXArchiveScreenParts::endCancelledSearch(bar, searchBoard_);
}

void QXArchiveViewControllerConversations::searchInAOLFinishedWithData(const QJsonValue& data)
{
    filteredDataLoaded_ = true;
    // Before the list has arrived there is nothing to keep.
    conversationsFiltered_ = dataLoaded_ ? conversations_ : QVariantList();
    // Indexes the answer once instead of walking it for each entry. A listed id "10" matches both
    // the text "10" and the number 10 in the answer.
    const QXArchiveSearchHits hits(data, {QStringLiteral("conversationID")});
    // Backwards, so removals don't shift entries still to be checked: with ids 1, 2, 3 and hits
    // for 1 and 3, entry 3 stays, 2 is removed and 1 is still at position 0.
    for (qsizetype i = conversationsFiltered_.size() - 1; i >= 0; --i) {
        QVariantMap entry = conversationsFiltered_.at(i).toMap();
        const auto element = hits.elementFor({entry.value(QStringLiteral("conversationID"))});
        if (!element) {
            conversationsFiltered_.removeAt(i);
            continue;
        }
        // A hit without message content stays in the list, just without a sample. The changed map
        // is a copy and has to be written back.
        if (const auto content = QXArchiveScreenParts::firstMessageContent(*element)) {
            entry.insert(QStringLiteral("messageSample"), QXArchiveScreenParts::sampleOfText(*content, cachedSearchPattern_));
            conversationsFiltered_[i] = entry;
        }
    }
    QXArchiveScreenParts::sortNewestFirst(conversationsFiltered_, QStringLiteral("endTime"));
    if (tableView())
        tableView()->reloadData();
}

void QXArchiveViewControllerConversations::searchInAOLFailed()
{
    // Ends the wait so that the spinner stops. The screen stays in search mode, with the pattern
    // still in the bar, until the search is cancelled or sent again.
    filteredDataLoaded_ = true;
    if (tableView())
        tableView()->reloadData();
    showAlert(QString(), fnd::localizedString(QStringLiteral("Nie udało się wyszukać danych w archiwum, spróbuj jeszcze raz.")), 0);
}
