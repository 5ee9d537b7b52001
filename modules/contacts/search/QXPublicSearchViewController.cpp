/*
 * Runs the public directory search as a modal screen with two tables, a simple one driven by
 * typing and one headed by a criteria form. Both show the same result array, and their alpha
 * decides which is visible. Queries go to the fetcher, whose answers replace or extend the array
 * depending on shouldAppendResults_, and the visible table is then reloaded. Picking a person
 * opens the contact card if the uin is already known, otherwise the add form. Instances must come
 * from initWithContext, because delegates and callbacks need a shared pointer that does not exist
 * inside the constructor.
 */
#include "modules/contacts/search/QXPublicSearchViewController.h"

#include "modules/contacts/add/QXAddContactChrome.h"
#include "modules/contacts/add/QXAddContactDetailsViewController.h"
#include "modules/contacts/card/QXContactCardViewController.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/directory/QXPubDirFetcher.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/contacts/search/QXAdvancedSearchCriteriaView.h"
#include "modules/contacts/search/QXAdvancedSearchFieldLabelView.h"
#include "modules/status/QXImageController.h"

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXAvatarView/QXImageFetcherInterface.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"

#include <cmath>

namespace {

constexpr qreal kPublicSearchBarHeight = 44;
constexpr qreal kPublicSearchSearchHeaderHeight = 44;
// Measured in the simple table's own coordinates: the 44-point search header ends first, so the
// spinner sits 16 points below it.
constexpr qreal kPublicSearchIndicatorTop = 60;
constexpr qreal kPublicSearchNoResultsHeight = 50;
// In points; avatarURLForUin multiplies it by the screen scale to ask for pixels.
constexpr qreal kPublicSearchAvatarSide = 40;
constexpr double kPublicSearchModeAnimationDuration = 0.3;
constexpr double kPublicSearchResultsAnimationDuration = 0.3;
constexpr double kPublicSearchHintAnimationDuration = 0.3;
constexpr double kPublicSearchKeyboardAnimationDuration = 0.3;
// Shorter texts are not sent to the directory: "ab" clears the list, "abc" searches.
constexpr qsizetype kPublicSearchMinimumSearchLength = 3;

// The literals contain Polish letters, so they are read as UTF-8 before being looked up in the
// string table.
QString publicSearchLocalized(const char* text)
{
    return fnd::localizedString(QString::fromUtf8(text));
}

ui::Color publicSearchThemeColor(const QString& key)
{
    return toskSettingsThemeColor(key, ui::Color::clearColor());
}

// Accepts only the characters 0 to 9, unlike QChar::isDigit, which also takes digits of other
// scripts. "123" passes, while "12a" and an empty text do not. Both the extra uin query and the
// reordering of results depend on this test.
bool publicSearchIsDecimalDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// Sets the screen up in two steps: construct it under a shared pointer, then connect everything
// that needs that pointer. Doing the second part in the constructor would fail, since shared
// ownership begins only afterwards.
std::shared_ptr<QXPublicSearchViewController> QXPublicSearchViewController::initWithContext(
    std::shared_ptr<QXContextMutable> context)
{
    auto controller = std::shared_ptr<QXPublicSearchViewController>(new QXPublicSearchViewController(std::move(context)));
    // The observers capture this weak pointer, so a registration does not keep the screen alive
    // and a late notification finds nothing to reload.
    std::weak_ptr<QXPublicSearchViewController> weak = controller;
    controller->keyboardObservation_.start(controller, &QXPublicSearchViewController::keyboardWillShow,
                                           &QXPublicSearchViewController::keyboardWillHide);
    controller->imageFetcher_ = QXAddContactDetailsViewController::imageFetcher();
    if (controller->imageFetcher_) {
        auto& center = controller->imageFetcher_->notificationCenter();
        // A cell asks the fetcher for its picture when it is configured, so a finished download
        // becomes visible by reloading the table.
        controller->imageDownloadedObservation_ = fnd::ObserverRegistration(
            center, center.addObserver(kQXImageFetcherImageDownloadedNotification, nullptr, [weak](const fnd::Notification&) {
                if (const auto strong = weak.lock())
                    strong->reloadVisibleTable();
            }));
    }
    // Without a context there is no fetcher, which is why the search methods test pubDirFetcher_
    // before using it.
    if (controller->context_) {
        controller->pubDirFetcher_ = QXPubDirFetcher::initWithContext(controller->context_);
        controller->pubDirFetcher_->setDelegate(std::static_pointer_cast<QXPubDirFetcherDelegate>(controller));
    }
    auto& center = fnd::NotificationCenter::defaultCenter();
    controller->avatarFetchedObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(kQXAvatarFetchedNotification, nullptr, [weak](const fnd::Notification&) {
            if (const auto strong = weak.lock())
                strong->reloadVisibleTable();
        }));
    return controller;
}

QXPublicSearchViewController::QXPublicSearchViewController(std::shared_ptr<QXContextMutable> context)
    : context_(std::move(context))
{
}

// Stops the keyboard callbacks, drops waiting queries and gives back the application's network
// indicator if this screen still holds it. Without the last step the application would go on
// counting a user that no longer exists.
QXPublicSearchViewController::~QXPublicSearchViewController()
{
    keyboardObservation_.stop();
    if (pubDirFetcher_)
        pubDirFetcher_->clearQueriesQueue();
    setSearchIndicatorVisible(false);
}

// Requires that a shared pointer already owns the screen, so it cannot be used from the
// constructor or the destructor.
std::shared_ptr<QXPublicSearchViewController> QXPublicSearchViewController::self()
{
    return std::static_pointer_cast<QXPublicSearchViewController>(shared_from_this());
}

bool QXPublicSearchViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

// ---- Views --------------------------------------------------------------------------------

void QXPublicSearchViewController::loadView()
{
    const auto me = self();
    // Button closures hold the screen weakly. The screen owns the bar item that owns the closure,
    // so a strong capture would form a cycle and the screen would not be freed.
    std::weak_ptr<QXPublicSearchViewController> weak = me;
    auto* root = new ui::View(ui::Screen::mainScreen().applicationFrame());
    root->setBackgroundColor(ui::Color::blackColor());
    const qreal width = root->bounds().width();
    const qreal height = root->bounds().height();

    navigationBar_ = new ui::NavigationBar(QRectF(0, 0, width, kPublicSearchBarHeight));
    navigationBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    navigationBar_->setTintColor(ui::Color::colorWithRedGreenBlueAlpha(48.0 / 255, 51.0 / 255, 58.0 / 255, 1));
    auto* barLine = new ui::View(QRectF(0, kPublicSearchBarHeight - 1, width, 1));
    barLine->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.3));
    barLine->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    navigationBar_->addSubview(barLine);
    // Must exist before setModeSwitchTitle is called, which does nothing without an item.
    navigationBarItem_ = std::make_shared<ui::NavigationItem>(QString());
    navigationBarItem_->setTitleView(toskSettingsTitleView(publicSearchLocalized("Katalog publiczny")));
    navigationBarItem_->setLeftBarButtonItem(
        toskSettingsBarButtonItem(publicSearchLocalized("Anuluj"), 2, me, [weak](ui::Control*, ui::Event*) {
            if (const auto strong = weak.lock())
                strong->cancelButtonPressed();
        }));
    // A provisional title: displaySearchInterfaceAnimated, at the end of this method, replaces it
    // with the one for the current mode.
    setModeSwitchTitle(QStringLiteral("Switch"));
    navigationBar_->setItems({navigationBarItem_});
    root->addSubview(navigationBar_);

    contentView_ = new ui::View(QRectF(0, kPublicSearchBarHeight, width, height - kPublicSearchBarHeight));
    contentView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(200.0 / 255, 1));
    contentView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    root->addSubview(contentView_);

    const ui::Color dark = publicSearchThemeColor(kQXThemePubDirSearchDarkBackgroundColor);
    // Both tables take the same frame below the bar and lie on top of each other. In a root 460
    // points high that is y 44 and height 416.
    const QRectF tableFrame(0, kPublicSearchBarHeight, width, height - kPublicSearchBarHeight);
    simpleSearchTableView_ = new ui::TableView(tableFrame, ui::TableViewStyle::Plain);
    simpleSearchTableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    simpleSearchTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    simpleSearchTableView_->setBackgroundColor(dark);

    auto* header = new ui::View(QRectF(0, 0, width, kPublicSearchSearchHeaderHeight));
    header->setBackgroundColor(dark);
    header->setAutoresizingMask(ui::View::FlexibleWidth);
    simpleSearchBar_ = new ui::SearchBar(QRectF(0, 0, width, kPublicSearchSearchHeaderHeight));
    simpleSearchBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    // Hides the bar's own background so that the dark header behind it shows through.
    simpleSearchBar_->backgroundView()->setAlpha(0);
    simpleSearchBar_->setTintColor(ui::Color::clearColor());
    simpleSearchBar_->setPlaceholder(publicSearchLocalized("Szukaj znajomych"));
    simpleSearchBar_->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(me));
    if (const auto theme = QXAppDelegateServices::sharedThemeManager())
        theme->styleSearchField(*simpleSearchBar_);
    header->addSubview(simpleSearchBar_);
    auto* headerLine = new ui::View(QRectF(0, kPublicSearchSearchHeaderHeight - 1, width, 1));
    headerLine->setBackgroundColor(publicSearchThemeColor(kQXThemeContactCellBottomLineColor));
    headerLine->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    header->addSubview(headerLine);
    // As the table's header view, the search bar scrolls away together with the rows instead of
    // staying fixed.
    simpleSearchTableView_->setTableHeaderView(header);
    // One point high, it draws the closing line under the last row.
    auto* footer = new ui::View(QRectF(0, 0, width, 1));
    footer->setBackgroundColor(publicSearchThemeColor(kQXThemeContactCellTopLineColor));
    footer->setAutoresizingMask(ui::View::FlexibleWidth);
    simpleSearchTableView_->setTableFooterView(footer);

    simpleViewSearchIndicator_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
    simpleViewSearchIndicator_->setHidesWhenStopped(true);
    const QSizeF spinner = simpleViewSearchIndicator_->frame().size();
    // Centres the spinner on a whole point: width 320 with a spinner of 37 gives 141.5, rounded to
    // 142. The flexible side margins keep it centred when the width changes.
    simpleViewSearchIndicator_->setFrame(
        QRectF(std::round((width - spinner.width()) / 2), kPublicSearchIndicatorTop, spinner.width(), spinner.height()));
    simpleViewSearchIndicator_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    simpleSearchTableView_->addSubview(simpleViewSearchIndicator_);

    simpleNoResultsLabel_ = new ui::Label(QRectF(0, kPublicSearchSearchHeaderHeight, width, kPublicSearchNoResultsHeight));
    simpleNoResultsLabel_->setText(publicSearchLocalized("Nic nie znaleziono"));
    simpleNoResultsLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
    simpleNoResultsLabel_->setTextColor(publicSearchThemeColor(kQXThemePubDirSearchLabelTextColor));
    simpleNoResultsLabel_->setShadowColor(publicSearchThemeColor(kQXThemePubDirSearchLabelTextShadowColor));
    simpleNoResultsLabel_->setShadowOffset(QSizeF(0, 1));
    simpleNoResultsLabel_->setTextAlignment(ui::TextAlignment::Center);
    simpleNoResultsLabel_->setBackgroundColor(ui::Color::clearColor());
    simpleNoResultsLabel_->setAutoresizingMask(ui::View::FlexibleWidth);
    // Hidden through alpha rather than removed; the fetcher callback and the typing handler switch
    // it between 0 and 1.
    simpleNoResultsLabel_->setAlpha(0);
    simpleSearchTableView_->addSubview(simpleNoResultsLabel_);
    root->addSubview(simpleSearchTableView_);

    advancedSearchTableView_ = new ui::TableView(tableFrame, ui::TableViewStyle::Plain);
    advancedSearchTableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    advancedSearchTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    advancedSearchTableView_->setBackgroundColor(dark);
    advancedCriteriaView_ = new QXAdvancedSearchCriteriaView(QRectF(0, 0, width, kCriteriaViewHeight));
    advancedCriteriaView_->setBackgroundColor(dark);
    advancedCriteriaView_->setAutoresizingMask(ui::View::FlexibleWidth);
    advancedCriteriaView_->setDelegate(std::static_pointer_cast<QXAdvancedSearchCriteriaViewDelegate>(me));
    advancedSearchTableView_->setTableHeaderView(advancedCriteriaView_);
    root->addSubview(advancedSearchTableView_);

    // One object answers for both tables, so methods that differ between them compare the table
    // they are given with the two members.
    for (ui::TableView* table : {simpleSearchTableView_, advancedSearchTableView_}) {
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    }
    // The view must be set before the next call, which returns at once while no view is loaded.
    setView(root);
    displaySearchInterfaceAnimated(false);
}

// The views go with the unloaded root, so the pointers are reset. Methods that can run while no
// view exists rely on these nulls or on isViewLoaded.
void QXPublicSearchViewController::viewDidUnload()
{
    ui::ViewController::viewDidUnload();
    simpleSearchTableView_ = nullptr;
    advancedSearchTableView_ = nullptr;
    simpleSearchBar_ = nullptr;
    simpleViewSearchIndicator_ = nullptr;
    simpleNoResultsLabel_ = nullptr;
    advancedCriteriaView_ = nullptr;
    navigationBar_ = nullptr;
    contentView_ = nullptr;
}

// Makes a new button item for each title instead of changing the old one, and gives it the same
// action again.
void QXPublicSearchViewController::setModeSwitchTitle(const QString& title)
{
    if (!navigationBarItem_)
        return;
    std::weak_ptr<QXPublicSearchViewController> weak = self();
    navigationBarItem_->setRightBarButtonItem(toskSettingsBarButtonItem(title, 1, self(), [weak](ui::Control*, ui::Event*) {
        if (const auto strong = weak.lock())
            strong->modeSwitchButtonPressed();
    }));
}

QString QXPublicSearchViewController::modeSwitchTitle() const
{
    // Reads the title back from the button inside the item. If the item is missing or its custom
    // view is not a button, the result is a null string.
    const auto item = navigationBarItem_ ? navigationBarItem_->rightBarButtonItem() : nullptr;
    const auto* button = item ? dynamic_cast<ui::Button*>(item->customView()) : nullptr;
    return button ? button->titleForState(ui::ControlStateFlag::Normal) : QString();
}

// Builds the header on first use and keeps it. Width and background come from the criteria table
// and form when they exist; 320 and a clear colour stand in otherwise.
ui::View* QXPublicSearchViewController::hintSectionHeaderView()
{
    if (!hintSectionHeaderView_) {
        const qreal width = advancedSearchTableView_ ? advancedSearchTableView_->bounds().width() : 320;
        auto* header = new ui::View(QRectF(0, 0, width, kHintHeaderHeight));
        header->setBackgroundColor(advancedCriteriaView_ ? advancedCriteriaView_->backgroundColor() : ui::Color::clearColor());
        auto* label = new ui::Label(header->bounds());
        label->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        label->setText(publicSearchLocalized("Przewiń na górę by edytować zapytanie"));
        label->setFont(ui::Font::systemFontOfSize(12));
        label->setTextColor(ui::Color::colorWithWhiteAlpha(100.0 / 255, 1));
        label->setShadowColor(ui::Color::colorWithWhiteAlpha(240.0 / 255, 1));
        label->setShadowOffset(QSizeF(0, 1));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clearColor());
        // This alpha is also state: updateHintHeader reads it to learn whether the hint is
        // showing, so it has to start at 0.
        label->setAlpha(0);
        header->addSubview(label);
        // Placed at the header's lower edge, the shadow hangs 5 points below it, over the first
        // row.
        auto* shadow = new QXShadowView(QRectF(0, kHintHeaderHeight, width, 5));
        shadow->setAlpha(0.5);
        shadow->setAutoresizingMask(ui::View::FlexibleWidth);
        header->addSubview(shadow);
        hintSectionHeaderView_ = header;
        hintSectionHeaderViewDescriptionLabel_ = label;
    }
    return hintSectionHeaderView_;
}

ui::TableView* QXPublicSearchViewController::currentlyVisibleTableView() const
{
    // Visibility is judged by alpha, which a mode switch sets to exactly 0 or 1. If the simple
    // table is missing or not fully opaque, the criteria table is returned, and that can be null
    // before the view has loaded.
    return simpleSearchTableView_ && simpleSearchTableView_->alpha() == 1 ? simpleSearchTableView_ : advancedSearchTableView_;
}

void QXPublicSearchViewController::reloadVisibleTable()
{
    if (ui::TableView* table = currentlyVisibleTableView())
        table->reloadData();
}

// ---- Modes --------------------------------------------------------------------------------

void QXPublicSearchViewController::displaySearchInterfaceAnimated(bool animated)
{
    if (!isViewLoaded())
        return;
    // Queries waiting from the mode being left must not fill the list of the mode being entered.
    if (pubDirFetcher_)
        pubDirFetcher_->clearQueriesQueue();
    // Resets the table about to appear now; the other one is reset after the transition, when it
    // can no longer be seen. advancedSearchActive_ must already hold the new mode at this point.
    if (advancedSearchActive_) {
        setModeSwitchTitle(publicSearchLocalized("Proste"));
        resetAdvancedSearchView();
    } else {
        setModeSwitchTitle(publicSearchLocalized("Kryteria"));
        resetSimpleSearchView();
    }
    // Has to follow the reset, which blanks the bar in simple mode. The prepared text is used once
    // and then forgotten, so a later switch starts with an empty bar.
    setSearchText(prepopulateString_);
    prepopulateString_ = QString();

    const bool advanced = advancedSearchActive_;
    // The animation may outlive the views, so the closures hold QPointers, which turn null when a
    // table is destroyed.
    const QPointer<ui::TableView> simple(simpleSearchTableView_);
    const QPointer<ui::TableView> criteria(advancedSearchTableView_);
    const auto alphas = [simple, criteria, advanced] {
        if (simple)
            simple->setAlpha(advanced ? 0 : 1);
        if (criteria)
            criteria->setAlpha(advanced ? 1 : 0);
    };
    std::weak_ptr<QXPublicSearchViewController> weak = self();
    const auto afterwards = [weak, advanced](bool) {
        const auto strong = weak.lock();
        // Ignores a completion that has been overtaken. Pressing the switch twice quickly makes
        // the first completion see a mode other than its own, and without this test it would reset
        // the table now on show and put the focus in the hidden one.
        if (!strong || !strong->isViewLoaded() || strong->advancedSearchActive_ != advanced)
            return;
        if (advanced) {
            strong->advancedCriteriaView_->makeFirstTextFieldFirstResponder();
            strong->resetSimpleSearchView();
        } else {
            strong->simpleSearchBar_->becomeFirstResponder();
            strong->resetAdvancedSearchView();
        }
    };
    // BeginFromCurrentState lets a second switch carry on from the present alpha instead of
    // jumping. Without animation the same two steps run directly, in the same order.
    if (animated) {
        ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
            kPublicSearchModeAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState, alphas, afterwards);
    } else {
        alphas();
        afterwards(true);
    }
}

void QXPublicSearchViewController::setSearchText(const QString& text)
{
    // Only typing searches: a text put in by the screen itself is searched when it appears.
    const bool wasSetting = settingSearchText_;
    settingSearchText_ = true;
    simpleSearchBar_->setText(text);
    // Restores the earlier value rather than false, so a nested call does not lift the block for
    // an outer one still at work.
    settingSearchText_ = wasSetting;
}

// Empties the bar without starting a search, then the results, then reloads, so the table counts
// rows from the cleared array. The array is shared, so this also removes what the criteria table
// would show.
void QXPublicSearchViewController::resetSimpleSearchView()
{
    setSearchText(QString());
    publicDirectoryResultsArray_.clear();
    simpleSearchTableView_->reloadData();
    simpleSearchTableView_->setContentOffsetAnimated(QPointF(0, 0), false);
}

// Counterpart for the criteria mode: clears the form and the shared results and scrolls back to
// the top, where the form is.
void QXPublicSearchViewController::resetAdvancedSearchView()
{
    advancedCriteriaView_->clearAllTextFields();
    publicDirectoryResultsArray_.clear();
    advancedSearchTableView_->reloadData();
    advancedSearchTableView_->setContentOffsetAnimated(QPointF(0, 0), false);
}

void QXPublicSearchViewController::modeSwitchButtonPressed()
{
    if (ui::TableView* table = currentlyVisibleTableView())
        table->setContentOffsetAnimated(table->contentOffset(), false);
    // The running fetch belongs to the old mode, so it is cancelled before the flag flips. The
    // flag in turn must change before displaySearchInterfaceAnimated, which reads it to choose
    // title, reset and alpha.
    if (pubDirFetcher_)
        pubDirFetcher_->cancelFetch();
    advancedSearchActive_ = !advancedSearchActive_;
    displaySearchInterfaceAnimated(true);
}

void QXPublicSearchViewController::cancelButtonPressed()
{
    dismissModalViewControllerAnimated(true);
}

void QXPublicSearchViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Text put in by setSearchText did not search at the time, so it is searched here by calling
    // the typing handler directly. This happens at each appearance with a filled bar, not just the
    // first.
    if (simpleSearchBar_ && !simpleSearchBar_->text().isEmpty())
        searchBarTextDidChange(simpleSearchBar_, simpleSearchBar_->text());
}

// ---- Searching ----------------------------------------------------------------------------

void QXPublicSearchViewController::setSearchIndicatorVisible(bool visible)
{
    // An empty list has room for the spinner, which is then the sole sign of activity; the method
    // returns before touching the application's indicator. With rows on screen, the network
    // indicator is used instead.
    if (visible && publicDirectoryResultsArray_.isEmpty() && simpleViewSearchIndicator_) {
        simpleViewSearchIndicator_->startAnimating();
        return;
    }
    // Reached when hiding, and also when showing with rows present, so the spinner does not run
    // over the results.
    if (simpleViewSearchIndicator_)
        simpleViewSearchIndicator_->stopAnimating();
    // The application counts its users: the screen adds itself once and removes only itself.
    if (networkIndicatorHeld_ == visible)
        return;
    networkIndicatorHeld_ = visible;
    if (const auto application = QXContextMutable::application())
        application->setNetworkActivityIndicatorVisible(visible);
}

void QXPublicSearchViewController::searchBarTextDidChange(ui::SearchBar*, const QString& text)
{
    // Changes made by the screen itself are skipped through settingSearchText_, so resetting the
    // bar does not start a query.
    if (!pubDirFetcher_ || !isViewLoaded() || settingSearchText_)
        return;
    pubDirFetcher_->clearQueriesQueue();
    // size() counts UTF-16 units. Too short a text ends the activity display and removes old rows,
    // since they answer a query that no longer stands in the bar.
    if (text.size() < kPublicSearchMinimumSearchLength) {
        setSearchIndicatorVisible(false);
        if (!publicDirectoryResultsArray_.isEmpty()) {
            simpleNoResultsLabel_->setAlpha(0);
            publicDirectoryResultsArray_.clear();
            simpleSearchTableView_->reloadData();
        }
        return;
    }
    // The indicator is switched off first, which releases a network indicator held for the
    // previous text. It is switched on again below, in the form that fits the list's present
    // state.
    setSearchIndicatorVisible(false);
    // The next answer replaces the list. Until it arrives the old rows stay, so the table does not
    // flash empty between keystrokes.
    shouldAppendResults_ = false;
    pubDirFetcher_->addQueryToQueue(QXPubDirQuery{{QStringLiteral("any"), text}});
    setSearchIndicatorVisible(true);
    simpleNoResultsLabel_->setAlpha(0);
    // A number may be a uin as well as ordinary text: "12345" queues an "any" query and a "uin"
    // query, "jan" just the first. Both are queued before startFetch is called.
    if (publicSearchIsDecimalDigits(text))
        pubDirFetcher_->addQueryToQueue(QXPubDirQuery{{QStringLiteral("uin"), text}});
    pubDirFetcher_->startFetch();
}

// Typing has already started the search, so the keyboard's search key merely closes the keyboard.
void QXPublicSearchViewController::searchBarSearchButtonClicked(ui::SearchBar* bar)
{
    if (bar)
        bar->resignFirstResponder();
}

// Reads the whole form at once and fetches only on request, unlike the simple mode, which searches
// while the user types.
void QXPublicSearchViewController::searchButtonPressed()
{
    if (!pubDirFetcher_ || !advancedCriteriaView_)
        return;
    shouldAppendResults_ = false;
    const QXPubDirQuery query = advancedCriteriaView_->query();
    // Nothing to search by is said, rather than a blank page.
    if (query.isEmpty()) {
        advancedCriteriaView_->showNoCriteriaLabelAnimated(true);
        return;
    }
    pubDirFetcher_->setQuery(query);
    // The spinner starts only if the fetcher reports that it began; otherwise nothing would be
    // certain to stop it. The message from an earlier empty search goes at the same time.
    if (pubDirFetcher_->startFetch()) {
        advancedCriteriaView_->hideNoResultsLabelAnimated(true);
        advancedCriteriaView_->searchIndicator()->startAnimating();
    }
}

void QXPublicSearchViewController::advancedSearchCriteriaViewWillBeginEditingInTextField(QXAdvancedSearchCriteriaView* view,
                                                                                        QXAdvancedSearchFieldLabelView*)
{
    // Entering a field means that the query is about to change, so the running fetch is dropped
    // and its spinner and the no-results message are taken away.
    if (pubDirFetcher_)
        pubDirFetcher_->cancelFetch();
    if (view) {
        view->searchIndicator()->stopAnimating();
        view->hideNoResultsLabelAnimated(true);
    }
}

void QXPublicSearchViewController::advancedSearchCriteriaViewDidBeginEditingInTextField(QXAdvancedSearchCriteriaView*,
                                                                                       QXAdvancedSearchFieldLabelView*)
{
    // Removes the blank footer that a finished search may have put under a short list.
    if (advancedSearchTableView_)
        advancedSearchTableView_->setTableFooterView(nullptr);
}

// Keeps the first entry for each uin and the original order. People without a uin cannot be
// compared and are kept: uins 5, 7, none, 5, none become 5, 7, none, none.
QList<QXPubDirAPIContact> QXPublicSearchViewController::arrayByRemovinDuplicateContactsInArray(
    const QList<QXPubDirAPIContact>& persons)
{
    QList<QXPubDirAPIContact> unique;
    QSet<qint64> seen;
    for (const QXPubDirAPIContact& person : persons) {
        if (person.uin()) {
            if (seen.contains(*person.uin()))
                continue;
            seen.insert(*person.uin());
        }
        unique << person;
    }
    return unique;
}

// Moves the first match to the front and shifts the ones before it down by one: looking for 9 in
// 4, 9, 2 gives 9, 4, 2. Without a match the order is unchanged. An entry without a uin never
// equals the number.
QList<QXPubDirAPIContact> QXPublicSearchViewController::arrayByMovingContactWithUinToTopOfArray(
    qint64 uin, const QList<QXPubDirAPIContact>& persons)
{
    QList<QXPubDirAPIContact> moved = persons;
    for (qsizetype i = 0; i < moved.size(); ++i)
        if (moved[i].uin() == uin) {
            moved.move(i, 0);
            break;
        }
    return moved;
}

// Takes a batch from the fetcher, tidies it, merges it into the shared array and updates whichever
// table is visible. In criteria mode a first batch also scrolls the form out of view.
void QXPublicSearchViewController::pubDirFetcherDidFetchUsersWithMoreResultsPossible(QXPubDirFetcher&,
                                                                                    const QList<QXPubDirAPIContact>& users,
                                                                                    bool more)
{
    // An answer can arrive while the view is not loaded; the labels and tables used below would
    // then be null.
    if (!isViewLoaded())
        return;
    QList<QXPubDirAPIContact> batch = users;
    ui::TableView* visible = currentlyVisibleTableView();
    if (!batch.isEmpty()) {
        // Duplicates are looked for within this batch, not against rows that are already in the
        // list.
        batch = arrayByRemovinDuplicateContactsInArray(batch);
        const QString typed = simpleSearchBar_->text();
        // Someone who types a number most likely wants that very uin, so it goes on top, but only
        // in simple mode. A number too large for qint64 leaves ok false and the order as it is.
        if (visible == simpleSearchTableView_ && publicSearchIsDecimalDigits(typed)) {
            bool ok = false;
            const qint64 number = typed.toLongLong(&ok);
            if (ok)
                batch = arrayByMovingContactWithUinToTopOfArray(number, batch);
        }
    }
    // Switched off while the array still has its old content; both kinds of indicator are handled
    // whichever table is visible.
    setSearchIndicatorVisible(false);
    advancedCriteriaView_->searchIndicator()->stopAnimating();
    if (!shouldAppendResults_)
        publicDirectoryResultsArray_.clear();
    // Taken before appending, so it tells whether rows from earlier batches exist. An empty
    // further page after 20 rows gives false and no message appears, while an empty first answer
    // gives true.
    const bool listEmpty = publicDirectoryResultsArray_.isEmpty();
    publicDirectoryResultsArray_.append(batch);
    visible->reloadData();

    if (visible == simpleSearchTableView_) {
        simpleNoResultsLabel_->setAlpha(listEmpty && batch.isEmpty() ? 1 : 0);
        return;
    }
    // A further page is added below, so the scroll position, footer and hint stay as they are.
    if (shouldAppendResults_)
        return;
    if (listEmpty && batch.isEmpty()) {
        advancedCriteriaView_->showNoResultsLabelAnimated(true);
        return;
    }
    // Closes the keyboard before the results scroll into place, giving the rows the full height of
    // the table.
    advancedCriteriaView_->dismissKeyboard();
    advancedCriteriaView_->hideNoResultsLabelAnimated(true);
    // Captured by value, so the footer is sized for this batch even if the array changes before
    // the closure runs.
    const qsizetype batchSize = batch.size();
    std::weak_ptr<QXPublicSearchViewController> weak = self();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kPublicSearchResultsAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState,
        [weak, more, batchSize] {
            const auto strong = weak.lock();
            if (!strong || !strong->advancedSearchTableView_)
                return;
            ui::TableView* table = strong->advancedSearchTableView_;
            // An offset equal to the form's height puts the form just above the visible area, with
            // the hint header and first row at the top. If the array has been emptied in the
            // meantime, the form stays in view.
            const qreal top = strong->publicDirectoryResultsArray_.isEmpty() ? 0 : strong->advancedCriteriaView_->frame().height();
            table->setContentOffset(QPointF(0, top));
            // Only a complete result gets the footer. While more results are possible, the extra
            // row for fetching them follows the list.
            if (!more) {
                strong->updateHintHeader(table);
                // Room under a short list, so that it can still be scrolled up to the top; a long
                // batch needs none.
                const qreal height = std::max<qreal>(0, table->bounds().height() - kRowHeight * batchSize - kHintHeaderHeight);
                // The room is a footer and not a content inset, because keyboardWillHide sets the
                // insets back to zero. It stays until a field is entered again.
                auto* footer = new ui::View(QRectF(0, 0, table->bounds().width(), height));
                footer->setBackgroundColor(ui::Color::clearColor());
                footer->setAutoresizingMask(ui::View::FlexibleWidth);
                table->setTableFooterView(footer);
            }
        },
        nullptr);
}

void QXPublicSearchViewController::pubDirFetcherDidFailWithError(QXPubDirFetcher&, qint64 status)
{
    // Stops the activity signs of both modes first, so that they end for a failed connection too,
    // where no alert follows. Rows already in the list are kept.
    setSearchIndicatorVisible(false);
    if (advancedCriteriaView_)
        advancedCriteriaView_->searchIndicator()->stopAnimating();
    // A request that got no answer says nothing about the directory: the user can type again.
    if (status == kQXPubDirFetcherConnectionFailed)
        return;
    (new ui::AlertView(QString(),
                       publicSearchLocalized("Niestety, tym razem wyszukiwanie znajomych nie powiodło się.\nSpróbuj ponownie."), {},
                       publicSearchLocalized("OK"), {}))
        ->show();
}

// ---- Tables -------------------------------------------------------------------------------

qsizetype QXPublicSearchViewController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section)
{
    // The answer is the same for both tables: section 0 holds the people and section 1 a single
    // row that fetches more, present only while the fetcher expects more results.
    if (section == 0)
        return publicDirectoryResultsArray_.size();
    if (section == 1)
        return pubDirFetcher_ && pubDirFetcher_->areMoreResultsPossible() ? 1 : 0;
    return 0;
}

QUrl QXPublicSearchViewController::avatarURLForUin(qint64 uin) const
{
    // The address is asked for in pixels: 40 points at scale 2 request an 80 by 80 picture. An
    // empty answer becomes an empty QUrl, which the cell code tests.
    const qreal scale = ui::Screen::mainScreen().scale();
    const QString url = QXImageController::sharedImageController()->avatarURLWithUinAndSize(
        uin, QSizeF(kPublicSearchAvatarSide * scale, kPublicSearchAvatarSide * scale));
    return url.isEmpty() ? QUrl() : QUrl(url);
}

ui::TableViewCell* QXPublicSearchViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                               const ui::IndexPath& indexPath)
{
    // A row past the end of the array falls through to the plain cell at the bottom instead of
    // reading outside the list.
    if (indexPath.section() == 0 && indexPath.row() < publicDirectoryResultsArray_.size()) {
        auto* cell = dynamic_cast<QXContactsContactTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(kResultCellId));
        if (!cell) {
            // Settings in this block are the same for each person and are made once per cell. What
            // differs per person is set below on every use, because cells are recycled.
            cell = new QXContactsContactTableViewCell(ui::TableViewCellStyle::Default, kResultCellId);
            std::weak_ptr<QXPublicSearchViewController> weak = self();
            // The action does not remember a row: the cell may show someone else by the time it is
            // pressed. addContactButtonPressedEvent finds the row from the position instead.
            cell->addContactButton()->addTargetActionForControlEvents(
                self(), [weak](ui::Control* sender, ui::Event* event) {
                    if (const auto strong = weak.lock())
                        strong->addContactButtonPressedEvent(sender, event);
                },
                ui::ControlEvent::TouchUpInside);
            // The row's base carries a favourite star, which a directory person does not have.
            if (ui::Button* star = cell->favouriteButton())
                star->setHidden(true);
            cell->setDrawTopLine(true);
            cell->setDisplayAddContactButton(true);
            cell->setShouldIgnoreSwipeGesture(true);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        const QXPubDirAPIContact& person = publicDirectoryResultsArray_[indexPath.row()];
        const auto manager = context_ ? context_->contactsManager() : nullptr;
        // Looked up anew whenever the cell is filled, so a reload after adding or deleting a
        // contact updates the button. A person without a uin always counts as unknown and keeps
        // the add button.
        const bool known = manager && person.uin() && !manager->contactWithUin(*person.uin()).empty();
        cell->addContactButton()->setEnabled(!known);
        cell->addContactButton()->setHidden(known);
        cell->setShowName(person.showName());
        cell->setStatusCode(person.status());
        cell->setDescription(person.ageAndCity());
        // Starts empty and is assigned even without a picture; otherwise a recycled cell would
        // keep the previous person's avatar.
        ui::Image avatar;
        if (imageFetcher_ && person.uin())
            if (const QUrl url = avatarURLForUin(*person.uin()); !url.isEmpty())
                avatar = imageFetcher_->imageForURL(url);
        cell->setAvatar(avatar);
        return cell;
    }
    if (indexPath.section() == 1) {
        ui::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kFetchMoreResultsCellId);
        if (!cell) {
            cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, kFetchMoreResultsCellId);
            cell->textLabel()->setText(publicSearchLocalized("Szukaj dalej"));
            cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
            cell->textLabel()->setBackgroundColor(ui::Color::clearColor());
        }
        // Set outside the creation block, so a recycled cell also picks up the current theme
        // colour at the next reload.
        cell->textLabel()->setTextColor(publicSearchThemeColor(kQXThemeContactCellShowNameColor));
        return cell;
    }
    // Other index paths get a blank cell, so the table is never handed a null pointer.
    ui::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("ID"));
    return cell ? cell : new ui::TableViewCell(ui::TableViewCellStyle::Default, QStringLiteral("ID"));
}

qreal QXPublicSearchViewController::tableViewHeightForHeaderInSection(ui::TableView* tableView, qsizetype section)
{
    // Uses the same condition as tableViewViewForHeaderInSection. The two must stay in step, or
    // the table would reserve space without a view or get a view without height.
    return tableView == advancedSearchTableView_ && section == 0 ? kHintHeaderHeight : 0;
}

ui::View* QXPublicSearchViewController::tableViewViewForHeaderInSection(ui::TableView* tableView, qsizetype section)
{
    return tableView == advancedSearchTableView_ && section == 0 ? hintSectionHeaderView() : nullptr;
}

std::optional<ui::IndexPath> QXPublicSearchViewController::tableViewWillSelectRowAtIndexPath(ui::TableView*,
                                                                                            const ui::IndexPath& indexPath)
{
    // Returning nullopt refuses the selection; people and the fetch-more row are allowed.
    if (indexPath.section() > 1)
        return std::nullopt;
    return indexPath;
}

void QXPublicSearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    if (indexPath.section() == 0)
        return showPersonAtRow(indexPath.row());
    if (indexPath.section() != 1)
        return;
    // Must be set before continueFetch, since the answer checks it to decide between extending and
    // replacing the list. As rows are normally present here, the indicator call uses the
    // application's network indicator, not the spinner.
    shouldAppendResults_ = true;
    setSearchIndicatorVisible(true);
    if (pubDirFetcher_)
        pubDirFetcher_->continueFetch();
}

void QXPublicSearchViewController::updateHintHeader(ui::ScrollView* table)
{
    if (!advancedCriteriaView_ || !hintSectionHeaderView())
        return;
    const qreal criteriaHeight = advancedCriteriaView_->frame().height();
    // True once the form has been scrolled out completely: for a form 300 points high, offset 299
    // gives false and 300 gives true.
    const bool below = table->contentOffset().y() >= criteriaHeight;
    ui::Label* label = hintSectionHeaderViewDescriptionLabel_;
    const bool shown = label && label->alpha() > 0;
    // Scrolling calls this very often. Comparing the wanted state with the label's alpha means
    // that an animation starts only when the limit is crossed, not on each movement.
    if (below == shown || !label)
        return;
    const QPointer<ui::View> header(hintSectionHeaderView_);
    const QPointer<ui::Label> hint(label);
    const ui::Color criteriaBackground = advancedCriteriaView_->backgroundColor();
    // User interaction stays allowed, so the scroll that caused the change is not interrupted by
    // the fade.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kPublicSearchHintAnimationDuration, 0, ui::AnimationOption::AllowUserInteraction,
        [header, hint, below, criteriaBackground] {
            if (!header || !hint)
                return;
            hint->setAlpha(below ? 1 : 0);
            // While the form is visible the header takes its background and blends in; once the
            // form is gone it becomes a slightly transparent light grey bar.
            header->setBackgroundColor(below ? ui::Color::colorWithWhiteAlpha(0.8, 1) : criteriaBackground);
            header->setAlpha(below ? 0.95 : 1);
        },
        nullptr);
}

void QXPublicSearchViewController::scrollViewDidScroll(ui::ScrollView* scrollView)
{
    if (!scrollView)
        return;
    if (scrollView == simpleSearchTableView_) {
        // Only a scroll by the user's finger closes the keyboard. Offset changes made in code, as
        // in resetSimpleSearchView, leave it open.
        if (simpleSearchBar_ && (scrollView->isDragging() || scrollView->isTracking()))
            simpleSearchBar_->resignFirstResponder();
        return;
    }
    if (scrollView == advancedSearchTableView_)
        updateHintHeader(scrollView);
}

// ---- Adding -------------------------------------------------------------------------------

void QXPublicSearchViewController::addContactButtonPressedEvent(ui::Control* sender, ui::Event* event)
{
    ui::TableView* table = currentlyVisibleTableView();
    if (!table)
        return;
    // The row is found from a point in table coordinates: the finger's position if the event has
    // touches, otherwise the centre of the pressed button. With neither there is nothing to go by.
    QPointF point;
    const ui::TouchSet touches = event ? event->allTouches() : ui::TouchSet();
    if (!touches.empty())
        point = touches.front()->locationInView(table);
    else if (sender)
        point = sender->convertPointToView(sender->bounds().center(), table);
    else
        return;
    const ui::IndexPath indexPath = table->indexPathForRowAtPoint(point);
    // A point outside the rows gives an invalid path and is ignored, as is the fetch-more row.
    if (indexPath.isValid() && indexPath.section() == 0)
        showPersonAtRow(indexPath.row());
}

void QXPublicSearchViewController::showPersonAtRow(qsizetype row)
{
    // The list can shrink between display and press, so the row is checked against its present
    // size.
    if (row < 0 || row >= publicDirectoryResultsArray_.size())
        return;
    const QXPubDirAPIContact& person = publicDirectoryResultsArray_[row];
    const auto manager = context_ ? context_->contactsManager() : nullptr;
    // A person without a uin, or a missing contacts manager, gives an empty collection and so
    // leads to the add form. If several contacts share the uin, the card shows the first.
    const auto known = manager && person.uin() ? manager->contactWithUin(*person.uin()) : QXContactsManager::Contacts();
    if (!known.empty()) {
        const auto card = QXContactCardViewController::initWithContextContact(context_, known.front());
        if (!card)
            return;
        card->setDelegate(std::static_pointer_cast<QXContactCardViewControllerDelegate>(self()));
        card->presentModallyOn(this);
        return;
    }
    // The directory entry goes along as additional data for the form, and this screen becomes its
    // delegate to learn whether the contact was added or the form cancelled.
    auto form = QXAddContactDetailsViewController::initWithContextAndAdditionalContactData(context_, person);
    form->setDelegate(std::static_pointer_cast<QXAddContactDetailsViewControllerDelegate>(self()));
    form->presentModallyOn(this);
}

void QXPublicSearchViewController::contactCardViewControllerDidFinish(QXContactCardViewController*)
{
    dismissModalViewControllerAnimated(true);
}

void QXPublicSearchViewController::contactCardViewControllerDidDeleteContact(QXContactCardViewController*)
{
    // The person is no contact any more: the row offers adding again.
    dismissModalViewControllerAnimated(true);
    // Refilling the cells repeats the contact lookup, which now fails for this person and brings
    // the add button back.
    reloadVisibleTable();
}

void QXPublicSearchViewController::addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController*)
{
    // The screen's presenter closes its modal screens: the form and this screen together.
    if (ui::ViewController* presenter = presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
}

void QXPublicSearchViewController::addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController*)
{
    // Called on this screen, it closes just the form above it; the search and its results remain.
    // After a successful add, the presenter is asked instead.
    dismissModalViewControllerAnimated(true);
}

// ---- Keyboard -----------------------------------------------------------------------------

void QXPublicSearchViewController::keyboardWillShow(const fnd::Notification& notification)
{
    if (!isViewLoaded() || !simpleSearchTableView_)
        return;
    // If the notification carries no frame, toRectF gives an empty rectangle and the height is 0.
    const qreal keyboardHeight = notification.userInfo.value(ui::KeyboardFrameEndUserInfoKey).toRectF().height();
    const QPointer<ui::TableView> simple(simpleSearchTableView_);
    const QPointer<ui::TableView> criteria(advancedSearchTableView_);
    // Both tables get the inset, including the hidden one, so a mode switch with the keyboard open
    // needs no extra step. A keyboard 216 points high lets the last rows scroll 216 points further
    // up.
    ui::View::animateWithDurationAnimations(kPublicSearchKeyboardAnimationDuration, [simple, criteria, keyboardHeight] {
        ui::EdgeInsets insets;
        insets.bottom = keyboardHeight;
        for (ui::TableView* table : {simple.data(), criteria.data()})
            if (table) {
                table->setContentInset(insets);
                table->setScrollIndicatorInsets(insets);
            }
    });
    // The rest concerns the criteria form: an opening keyboard there means that the query is being
    // edited, so waiting queries and old results are dropped. In simple mode the results stay
    // while the user types.
    if (currentlyVisibleTableView() != advancedSearchTableView_)
        return;
    if (pubDirFetcher_)
        pubDirFetcher_->clearQueriesQueue();
    publicDirectoryResultsArray_.clear();
    advancedSearchTableView_->reloadData();
    // The field's bounds are converted into the table's coordinates, because the field lies deeper
    // in the view tree. Scrolling there keeps the field being edited clear of the keyboard.
    if (QXAdvancedSearchFieldLabelView* field = advancedCriteriaView_->activeTextField())
        advancedSearchTableView_->scrollRectToVisibleAnimated(field->convertRectToView(field->bounds(), advancedSearchTableView_),
                                                              false);
}

void QXPublicSearchViewController::keyboardWillHide(const fnd::Notification&)
{
    if (!isViewLoaded())
        return;
    const QPointer<ui::TableView> simple(simpleSearchTableView_);
    const QPointer<ui::TableView> criteria(advancedSearchTableView_);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kPublicSearchKeyboardAnimationDuration, 0, ui::AnimationOption::AllowUserInteraction,
        [simple, criteria] {
            for (ui::TableView* table : {simple.data(), criteria.data()})
                if (table) {
                    // Sets the insets to zero instead of restoring earlier values, so an inset set
                    // elsewhere on these tables would be lost here.
                    table->setContentInset(ui::EdgeInsets());
                    table->setScrollIndicatorInsets(ui::EdgeInsets());
                }
        },
        nullptr);
}
