/*
 * Runs the screen of saved accounts: it builds the views, fills the table from the profile
 * manager, signs in the chosen row and deletes accounts after a question. A tap locks the screen,
 * starts the row's spinner and goes to signInActionWithIndex, which either finishes at once or
 * starts an attempt whose result comes back through the client callbacks. Those callbacks end the
 * attempt, unlock the screen and then tell the delegate or show an alert. Rows are positions in a
 * list computed afresh by each user of it, so an index kept for later is checked or looked up
 * again. The context of the latest attempt stays in context_, where the callbacks and the
 * wrong-password alert find the profile.
 */
#include "accounts/login/QXLoginViewController.h"

#include "accounts/login/QXAddProfileViewController.h"
#include "accounts/login/QXLoginChrome.h"
#include "accounts/login/QXLoginErrors.h"
#include "accounts/login/QXLoginProfileTableViewCell.h"

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"

#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "protocol/QXClient.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

// Colour of the left bar button's title while it reads "Gotowe".
const ui::Color kEditingTitleColor = ui::Color::rgb255(60, 200, 240);

} // namespace

// ---- The screen ---------------------------------------------------------------------------

std::shared_ptr<QXLoginViewController> QXLoginViewController::initWithProfileManager(
    std::shared_ptr<QXProfileManager> profileManager)
{
    // The constructor is private, so std::make_shared cannot reach it. The object must be owned by
    // a shared_ptr before loadView, which hands out self() as delegate and action target.
    auto controller = std::shared_ptr<QXLoginViewController>(new QXLoginViewController(std::move(profileManager)));
    controller->context_ = controller->contextWithProfile(controller->profileManager_->activeProfile());
    return controller;
}

QXLoginViewController::QXLoginViewController(std::shared_ptr<QXProfileManager> profileManager)
    : profileManager_(std::move(profileManager))
{
}

QXLoginViewController::~QXLoginViewController() = default;

std::shared_ptr<QXLoginViewController> QXLoginViewController::self()
{
    // Works only once a shared_ptr owns the controller, so it must not be called from the
    // constructor. The cast restores the type that shared_from_this gives as the base class.
    return std::static_pointer_cast<QXLoginViewController>(shared_from_this());
}

std::shared_ptr<QXContextMutable> QXLoginViewController::contextWithProfile(const std::shared_ptr<QXProfile>& profile) const
{
    const auto application = QXContextMutable::application();
    // Null when there is no application or no profile. Callers have to allow for it:
    // signInActionWithIndex turns a missing context into a failed sign-in.
    return application && profile ? application->contextWithProfile(profile) : nullptr;
}

std::vector<std::shared_ptr<QXProfile>> QXLoginViewController::notEditableProfiles() const
{
    // Built anew on each call, so it follows the manager's changes at once. A row number has
    // meaning only as long as the set of saved accounts stays the same.
    std::vector<std::shared_ptr<QXProfile>> saved;
    for (const auto& profile : profileManager_->profiles())
        if (!profile->isEditable())
            saved.push_back(profile);
    // The table's row count, its cells and the taps all index separate copies of this list, so the
    // order must come out the same each time. Profiles with equal identifiers keep the manager's
    // order.
    std::stable_sort(saved.begin(), saved.end(),
                     [](const auto& a, const auto& b) { return a->identifier() < b->identifier(); });
    return saved;
}

// ---- Views --------------------------------------------------------------------------------

void QXLoginViewController::loadView()
{
    const qreal width = ui::Screen::mainScreen().bounds().width();
    navigationBar_ = loginBar(width);
    // The handlers capture a weak pointer: the controller holds these controls through its view
    // and the recognizer directly, and a strong capture stored in them could keep it alive for
    // good.
    std::weak_ptr<QXLoginViewController> weak = self();
    editButton_ = loginBarButton(fnd::localizedString(QStringLiteral("Edytuj")), QRectF(0, 0, 70, kQXLoginBarHeight),
                                 loginBarButtonTitleColor());
    editButton_->addTargetActionForControlEvents(self(), [weak](ui::Control*, ui::Event*) {
        if (const auto strong = weak.lock())
            strong->editButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    addLoginBarButtonAtLeft(navigationBar_, editButton_);
    addButton_ = loginBarButton(fnd::localizedString(QStringLiteral("Dodaj")),
                                QRectF(width - 70, 0, 70, kQXLoginBarHeight), loginBarButtonTitleColor());
    addButton_->addTargetActionForControlEvents(self(), [weak](ui::Control*, ui::Event*) {
        if (const auto strong = weak.lock())
            strong->addButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    // Dimmed while a sign-in runs.
    addButton_->setTitleColorForState(ui::Color::colorWithWhiteAlpha(1, 60.0 / 255), ui::ControlStateFlag::Disabled);
    addLoginBarButtonAtRight(navigationBar_, addButton_);

    const ui::Image logotype = loginThemeImage(kQXThemeQXLogotypeImage);
    auto* logotypeView = new ui::ImageView(logotype);
    const QSizeF logotypeSize = logotype.size();
    // Centred and rounded to whole units: a bar 320 wide with a logotype 101 wide gives 109.5, so
    // the picture starts at 110.
    logotypeView->setFrame(QRectF(std::round((width - logotypeSize.width()) / 2),
                                  std::round((kQXLoginBarHeight - logotypeSize.height()) / 2), logotypeSize.width(),
                                  logotypeSize.height()));
    logotypeView->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                      | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    navigationBar_->addSubview(logotypeView);

    // Has to come before the table is made, because the table takes its frame from contentView_'s
    // bounds.
    const QXLoginScreenViews frame = loginScreenViews(navigationBar_);
    backgroundImageView_ = frame.background;
    shadowView_ = frame.shadow;
    contentView_ = frame.content;

    tableView_ = new ui::TableView(contentView_->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    tableView_->setBackgroundColor(ui::Color::clearColor());
    tableView_->setOpaque(false);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setRowHeight(kRowHeight);
    // The controller has several delegate bases, so self() is cast to the exact interface that
    // each setter takes.
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    horizontalSwipe_ = std::make_shared<ui::SwipeGestureRecognizer>(self(), [weak](ui::GestureRecognizer*) {
        if (const auto strong = weak.lock())
            strong->horizontalSwipe();
    });
    // A swipe to either side leaves edit mode. gestureRecognizerShouldBegin holds the recognizer
    // back at other times, so outside edit mode the swipe is left to the table and its rows.
    horizontalSwipe_->setDirection(ui::SwipeGestureRecognizer::Left | ui::SwipeGestureRecognizer::Right);
    horizontalSwipe_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    tableView_->addGestureRecognizer(horizontalSwipe_);

    logoHeaderView_ = new ui::View(QRectF(0, 0, width, kLogoHeaderHeight));
    logoHeaderView_->setClipsToBounds(true);
    logoHeaderView_->setBackgroundColor(ui::Color::clearColor());
    logoHeaderView_->setOpaque(false);
    const ui::Image logo = ui::Image::imageNamed(QStringLiteral("qx_logo_registered.png"));
    logoImageView_ = new ui::ImageView(logo);
    logoImageView_->setFrame(QRectF(std::round((width - logo.size().width()) / 2),
                                    std::round((kLogoHeaderHeight - logo.size().height()) / 2), logo.size().width(),
                                    logo.size().height()));
    logoImageView_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    logoHeaderView_->addSubview(logoImageView_);
    // As the table's header the logo scrolls with the rows and counts in contentSize, which the
    // rotation code relies on when it subtracts the header's height.
    tableView_->setTableHeaderView(logoHeaderView_);
    contentView_->addSubview(tableView_);

    setView(frame.root);
}

void QXLoginViewController::viewDidLoad()
{
    setEditButtonEditingLook(tableView_->isEditing());
}

void QXLoginViewController::setEditButtonEditingLook(bool editing)
{
    // While a sign-in runs, the button is the way to stop waiting.
    const QString title = signingIn_ ? QStringLiteral("Anuluj") : editing ? QStringLiteral("Gotowe") : QStringLiteral("Edytuj");
    // Signing in outranks editing: with both true the button reads "Anuluj" in the ordinary
    // colour, and editButtonPressed tests the two in the same order.
    editButton_->setTitleForState(fnd::localizedString(title), ui::ControlStateFlag::Normal);
    editButton_->setTitleColorForState(editing && !signingIn_ ? kEditingTitleColor : loginBarButtonTitleColor(),
                                       ui::ControlStateFlag::Normal);
    editButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateFlag::Highlighted);
}

void QXLoginViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Rebuilds the rows on each appearance, so accounts added or removed while another screen was
    // in front show up here.
    tableView_->reloadData();
    // With no saved account there is nothing to choose from, so the add-profile screen opens at
    // once, without a cancel button that would lead back to an empty list.
    if (notEditableProfiles().empty())
        presentAddProfileViewControllerAnimatedWithCancelButtonVisibleAndKeyboardPresentedAutomatically(false, false,
                                                                                                         false);
}

// ---- Rotation -----------------------------------------------------------------------------

bool QXLoginViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    // The picture for the new orientation is chosen while the question is being answered. The
    // check covers a question asked before loadView has made the view.
    if (backgroundImageView_)
        backgroundImageView_->setImage(loginBackgroundImage(orientation));
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

void QXLoginViewController::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation, double)
{
    // Both values are taken before the turn starts: the animation step needs the old orientation
    // to tell which way the screen turns, and the scroll position from before the layout changes.
    previousOrientation_ = interfaceOrientation();
    offset_ = tableView_->contentOffset().y();
}

void QXLoginViewController::willAnimateRotationToInterfaceOrientationDuration(ui::InterfaceOrientation orientation,
                                                                             double)
{
    const qreal headerHeight = logoHeaderView_->frame().height();
    if (!isLandscapeOrientation(previousOrientation_) && isLandscapeOrientation(orientation)) {
        // Moves the list only if the user had not scrolled past the header. With the 160 high
        // header, offset 140 leaves its last 20 in view; a list scrolled further keeps its place.
        if (offset_ <= headerHeight)
            tableView_->setContentOffsetAnimated(QPointF(0, 140), true);
        // Rows that do not fill the turned table may still scroll the logo away.
        const qreal tableHeight = tableView_->bounds().height();
        // contentSize includes the logo header, so the header is taken off to get the height of
        // the rows alone.
        const qreal rowsHeight = tableView_->contentSize().height() - headerHeight;
        ui::EdgeInsets insets = tableView_->contentInset();
        // The inset makes offset 140 the furthest scroll position of a short list. Three rows are
        // 162 high; in a table 268 high the inset is 268 - 162 - 20 = 86, the whole is 160 + 162 +
        // 86 = 408, and 408 - 268 = 140. Without it the table would have no room to stay scrolled
        // there. Rows at least as high as the table need no inset.
        insets.bottom = rowsHeight < tableHeight ? tableHeight - rowsHeight - 20 : 0;
        tableView_->setContentInset(insets);
    } else if (isLandscapeOrientation(previousOrientation_) && !isLandscapeOrientation(orientation)) {
        // Back in portrait the logo is shown whole again, unless the user had scrolled beyond it
        // before the turn.
        if (offset_ <= headerHeight)
            tableView_->setContentOffsetAnimated(QPointF(0, 0), true);
        // The extra space serves landscape only; kept in portrait, it would let a short list
        // scroll into emptiness.
        tableView_->setContentInset(ui::EdgeInsets());
    }
}

// ---- Table --------------------------------------------------------------------------------

qsizetype QXLoginViewController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    return qsizetype(notEditableProfiles().size());
}

ui::TableViewCell* QXLoginViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                        const ui::IndexPath& indexPath)
{
    // The cast gives null when there is no cell to reuse, and a new one is made. Delegate and
    // selection style are the same for every row, so they are set only at creation.
    auto* cell = dynamic_cast<QXLoginProfileTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = new QXLoginProfileTableViewCell(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->setDelegate(std::static_pointer_cast<QXLoginProfileTableViewCellDelegate>(self()));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto profiles = notEditableProfiles();
    // A row beyond the current list still yields a cell, since the table needs one, but gets no
    // text or avatar here.
    if (indexPath.row() < qsizetype(profiles.size())) {
        const auto& profile = profiles[size_t(indexPath.row())];
        cell->setLabelText(rowTextForProfile(*profile));
        const auto application = QXContextMutable::application();
        cell->setAvatar(application ? application->cachedAvatarForUinSize(profile->qxId(), QSizeF(30, 30)) : ui::Image());
    }
    // The cell names its row by this path when it asks for deletion, so a reused cell must get the
    // new one. deleteProfileAtIndexPath corrects the visible cells when rows move up.
    cell->setIndexPath(indexPath);
    // A reused cell may come from a row with its delete controls open; outside edit mode this call
    // puts it back to its default state.
    cell->setEditing(tableView->isEditing());
    return cell;
}

std::optional<ui::IndexPath> QXLoginViewController::tableViewWillSelectRowAtIndexPath(ui::TableView*,
                                                                                     const ui::IndexPath& indexPath)
{
    // The lock goes on before the row is selected, so no second row can be tapped while the first
    // one is being handled.
    setSigningIn(true);
    return indexPath;
}

void QXLoginViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    if (auto* cell = dynamic_cast<QXLoginProfileTableViewCell*>(tableView->cellForRowAtIndexPath(indexPath)))
        cell->showSpinnerAnimated(true);
    signInActionWithIndex(indexPath.row());
}

void QXLoginViewController::tableViewWillBeginEditingRowAtIndexPath(ui::TableView*, const ui::IndexPath&)
{
    setEditButtonEditingLook(true);
}

void QXLoginViewController::tableViewDidEndEditingRowAtIndexPath(ui::TableView*, const ui::IndexPath&)
{
    // The row's delete confirmation has closed with the editing, so no row counts as open any
    // more.
    selectedIndexPath_ = ui::IndexPath();
    setEditButtonEditingLook(false);
}

void QXLoginViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView*, ui::TableViewCellEditingStyle style,
                                                                         const ui::IndexPath& indexPath)
{
    if (style == ui::TableViewCellEditingStyle::Delete) {
        // The table's own delete asks the same question as the row's button, but leaves edit mode
        // as it is afterwards. The row is removed only once the user agrees.
        confirmDeletionAtIndexPath(indexPath, false);
        return;
    }
    if (notEditableProfiles().empty()) {
        leaveEditModeAnimated();
        presentAddProfileViewControllerAnimatedWithCancelButtonVisibleAndKeyboardPresentedAutomatically(true, false, true);
    }
}

// ---- Signing in ---------------------------------------------------------------------------

void QXLoginViewController::signInActionWithIndex(qsizetype index)
{
    const auto profiles = notEditableProfiles();
    // tableViewWillSelectRowAtIndexPath has already locked the screen, so an index that matches no
    // account must unlock it before returning.
    if (index < 0 || index >= qsizetype(profiles.size())) {
        setSigningIn(false);
        return;
    }
    const auto profile = profiles[size_t(index)];
    const auto application = QXContextMutable::application();
    // When the version check fails no attempt is made: the selection, the spinner and the lock set
    // by the tap are all undone, and the row can be tapped again.
    if (application && !application->checkVersions()) {
        const ui::IndexPath path(index, 0);
        tableView_->deselectRowAtIndexPathAnimated(path, true);
        if (auto* cell = dynamic_cast<QXLoginProfileTableViewCell*>(tableView_->cellForRowAtIndexPath(path)))
            cell->hideSpinnerAnimated(true);
        setSigningIn(false);
        return;
    }
    // Set before the attempt starts, because the client callbacks get no profile and take it from
    // context_.
    context_ = contextWithProfile(profile);
    // An authorized profile needs no connection and goes straight to the delegate.
    if (profile->isAuthorized()) {
        didFinishLoginWithProfile(profile);
        return;
    }
    // Without a client nothing would ever call back, so the failure is reported here. Having no
    // error to describe it, the alert reads "Nieznany błąd.".
    const auto client = context_ ? context_->client() : nullptr;
    if (!client) {
        endSignIn();
        didFailLoginWithProfileError(profile, std::nullopt);
        return;
    }
    // From here the result arrives through the client delegate methods below, unless the user
    // cancels first.
    signIn_.start(context_, std::static_pointer_cast<QXClientDelegate>(self()));
}

void QXLoginViewController::endSignIn()
{
    signIn_.end();
    setSigningIn(false);
}

void QXLoginViewController::setSigningIn(bool signingIn)
{
    // The flag is stored even before the view exists; viewDidLoad then gives the button the
    // matching title.
    signingIn_ = signingIn;
    if (!isViewLoaded())
        return;
    // The screen stays locked but for the button that stops the wait.
    tableView_->setUserInteractionEnabled(!signingIn);
    addButton_->setEnabled(!signingIn);
    // Must follow the change of signingIn_, from which the button's title is chosen.
    setEditButtonEditingLook(tableView_->isEditing());
}

void QXLoginViewController::cancelSignIn()
{
    // Does nothing when no sign-in runs, so a late call cannot disturb a selection.
    if (!signingIn_)
        return;
    // The attempt is stopped before the screen is unlocked, so that a new row cannot be chosen
    // while the old connection is still in use.
    signIn_.cancel();
    setSigningIn(false);
    hideAllSpinnersAnimated(true);
    if (isViewLoaded())
        tableView_->deselectRowAtIndexPathAnimated(tableView_->indexPathForSelectedRow(), true);
}

void QXLoginViewController::clientReconnectAttemptFailureOutOf(QXClient& client, qint32, qint32)
{
    // Further attempts would go on behind an alert that said the sign-in failed, and one that
    // got through would sign the account in unasked: the sign-in ends with its first failure,
    // and the row tried again is a fresh one.
    const fnd::Error error = signIn_.endAtFailure(client);
    // endAtFailure has already ended the attempt, so only the screen is left to unlock, where the
    // other callbacks use endSignIn.
    setSigningIn(false);
    didFailLoginWithProfileError(context_ ? context_->profile() : nullptr, error);
}

void QXLoginViewController::clientDidLoginWithQXNumber(QXClient&, qint32)
{
    // The screen is unlocked before the delegate hears of the login, so whatever the delegate does
    // next finds the attempt ended.
    endSignIn();
    if (context_)
        didFinishLoginWithProfile(context_->profile());
}

void QXLoginViewController::clientDidNotLogin(QXClient&)
{
    // The server was reached but refused the login, which is reported as a bad password rather
    // than a connection failure.
    endSignIn();
    didFailLoginWithProfileError(context_ ? context_->profile() : nullptr, badPasswordError());
}

void QXLoginViewController::clientDidNotConnectWithError(QXClient& client, const QString&)
{
    // The error is worked out from the client and the configuration first, while the attempt is
    // still in place; the text passed in by the client is not used.
    const auto configuration = context_ ? context_->configuratorManager() : nullptr;
    const fnd::Error error = connectionFailureError(client, configuration.get());
    endSignIn();
    didFailLoginWithProfileError(context_ ? context_->profile() : nullptr, error);
}

void QXLoginViewController::clientWillDisconnectWithError(QXClient& client, const std::optional<fnd::Error>&)
{
    // Both kinds of lost connection end alike. The text passed on does not matter, as the
    // receiving method ignores it.
    clientDidNotConnectWithError(client, QString());
}

void QXLoginViewController::didFinishLoginWithProfile(const std::shared_ptr<QXProfile>& profile)
{
    if (!profile)
        return;
    // An account stays editable while it is being added. Clearing the flag after its first login
    // puts it in notEditableProfiles, and the number serves as its name, so its row shows the
    // number alone.
    if (profile->isEditable()) {
        profile->setEditable(false);
        profile->setName(profile->qxId());
    }
    // This screen neither closes itself nor switches profiles; both are left to the delegate, and
    // if that is gone nothing further happens.
    if (const auto delegate = delegate_.lock())
        delegate->loginViewControllerDidLoginWithProfile(this, profile);
}

void QXLoginViewController::didFailLoginWithProfileError(const std::shared_ptr<QXProfile>&,
                                                         const std::optional<fnd::Error>& error)
{
    // The failed row is not looked up: every spinner is stopped, which also holds when the profile
    // is null or its row has moved.
    hideAllSpinnersAnimated(true);
    if (isViewLoaded())
        tableView_->deselectRowAtIndexPathAnimated(tableView_->indexPathForSelectedRow(), true);
    // Only this alert carries a tag and a delegate, because its button leads on to the add-profile
    // screen with the same context. Other errors are just shown.
    if (error && error->code == kQXLoginBadPasswordErrorCode) {
        showLoginAlert(fnd::localizedString(QStringLiteral("Niepoprawne hasło.")),
                       std::static_pointer_cast<ui::AlertViewDelegate>(self()), kWrongPasswordAlertTag);
        return;
    }
    showLoginAlert(error ? error->description : fnd::localizedString(QStringLiteral("Nieznany błąd.")));
}

void QXLoginViewController::hideAllSpinnersAnimated(bool animated)
{
    if (!isViewLoaded())
        return;
    const qsizetype rows = tableView_->numberOfRowsInSection(0);
    // Rows without a cell at the moment give null and are skipped.
    for (qsizetype row = 0; row < rows; ++row)
        if (auto* cell = dynamic_cast<QXLoginProfileTableViewCell*>(tableView_->cellForRowAtIndexPath(ui::IndexPath(row, 0))))
            cell->hideSpinnerAnimated(animated);
}

void QXLoginViewController::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    // Whichever button closes the wrong-password alert, the account is opened for correction with
    // the context of the failed attempt. For the delete question every button but cancel means
    // yes.
    if (alert->tag() == kWrongPasswordAlertTag)
        presentAddProfileViewControllerAnimatedWithContext(context_);
    else if (alert->tag() == kDeleteAccountAlertTag)
        deletionAnswered(index != alert->cancelButtonIndex());
}

// ---- The add-profile screen ---------------------------------------------------------------

void QXLoginViewController::presentAddProfileViewControllerAnimatedWithCancelButtonVisibleAndKeyboardPresentedAutomatically(
    bool animated, bool cancelButtonVisible, bool keyboardPresentedAutomatically)
{
    // A new account must not inherit the context of an earlier sign-in. context_ stays null until
    // a row is chosen or an account deleted, hence the null checks in the callbacks.
    context_.reset();
    auto addProfile = QXAddProfileViewController::initWithProfileManager(profileManager_);
    addProfile->setShouldDisplayCancelButton(cancelButtonVisible);
    addProfile->setShouldPresentKeyboardPresentKeyboard(keyboardPresentedAutomatically);
    presentModalViewControllerAnimated(addProfile, animated);
}

void QXLoginViewController::presentAddProfileViewControllerAnimatedWithContext(const std::shared_ptr<QXContextMutable>& context)
{
    // Without a context there is no account to correct, so the screen stays as it is.
    if (!context)
        return;
    auto addProfile = QXAddProfileViewController::initWithContext(context);
    addProfile->setShouldDisplayCancelButton(true);
    addProfile->setShouldPresentKeyboardPresentKeyboard(true);
    presentModalViewControllerAnimated(addProfile, true);
}

void QXLoginViewController::addButtonPressed()
{
    // Cancel is offered only if there are saved accounts to come back to.
    presentAddProfileViewControllerAnimatedWithCancelButtonVisibleAndKeyboardPresentedAutomatically(
        true, !notEditableProfiles().empty(), true);
}

// ---- Edit mode and deleting ---------------------------------------------------------------

void QXLoginViewController::editButtonPressed()
{
    // During a sign-in this same button reads "Anuluj", so a press stops the wait and must not
    // also switch edit mode.
    if (signingIn_) {
        cancelSignIn();
        return;
    }
    const bool editing = !tableView_->isEditing();
    tableView_->setEditingAnimated(editing, true);
    if (!editing)
        selectedIndexPath_ = ui::IndexPath();
    setEditButtonEditingLook(editing);
}

void QXLoginViewController::leaveEditModeAnimated()
{
    selectedIndexPath_ = ui::IndexPath();
    tableView_->setEditingAnimated(false, true);
    setEditButtonEditingLook(false);
}

void QXLoginViewController::horizontalSwipe()
{
    leaveEditModeAnimated();
}

bool QXLoginViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer* recognizer)
{
    // Only the controller's own swipe is restricted; any other recognizer that asks may begin.
    return recognizer != horizontalSwipe_.get() || tableView_->isEditing();
}

QXLoginProfileTableViewCell* QXLoginViewController::selectedCell()
{
    // The open row is kept as an index path and not as a cell pointer, since a cell scrolled off
    // the screen may be reused for another account. The result is also null if the row has no cell
    // now.
    if (!selectedIndexPath_.isValid() || !isViewLoaded())
        return nullptr;
    return dynamic_cast<QXLoginProfileTableViewCell*>(tableView_->cellForRowAtIndexPath(selectedIndexPath_));
}

void QXLoginViewController::setSelectedCell(QXLoginProfileTableViewCell* cell)
{
    selectedIndexPath_ = cell ? cell->indexPath() : ui::IndexPath();
}

void QXLoginViewController::shouldRemoveCellAtIndexPathAndEndEditing(const ui::IndexPath& indexPath, bool endEditing)
{
    confirmDeletionAtIndexPath(indexPath, endEditing);
}

QString QXLoginViewController::rowTextForProfile(const QXProfile& profile)
{
    const QString name = profile.name();
    const QString number = profile.qxId();
    // Name "Ola" with number 12345 gives "Ola (12345)"; an empty name, or the name 12345, gives
    // just 12345, so the number is not shown twice.
    if (name.isEmpty() || name == number)
        return number;
    // Both values go into one arg call: with chained calls, a name containing "%2" would itself be
    // replaced by the number.
    return QStringLiteral("%1 (%2)").arg(name, number);
}

void QXLoginViewController::confirmDeletionAtIndexPath(const ui::IndexPath& indexPath, bool endEditing)
{
    const auto profiles = notEditableProfiles();
    // A path that no longer matches an account asks nothing.
    if (indexPath.row() < 0 || indexPath.row() >= qsizetype(profiles.size()))
        return;
    const auto& account = profiles[size_t(indexPath.row())];
    // Remembers the account rather than its row, which may move before the answer. The weak
    // pointer does not keep alive an account that is removed meanwhile.
    accountToDelete_ = account;
    deletionEndsEditing_ = endEditing;
    const QString message = fnd::localizedString(QStringLiteral("Usunąć konto %1 z tego urządzenia?")).arg(rowTextForProfile(*account));
    auto* alert = new ui::AlertView(QString(), message, std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                    fnd::localizedString(QStringLiteral("Anuluj")), {fnd::localizedString(QStringLiteral("Usuń"))});
    // alertViewClickedButtonAtIndex tells the two alerts apart by this tag alone.
    alert->setTag(kDeleteAccountAlertTag);
    alert->show();
}

void QXLoginViewController::deletionAnswered(bool confirmed)
{
    // The remembered account is cleared as it is read, so one question can delete at most once. A
    // null result means it has gone in the meantime.
    const auto account = std::exchange(accountToDelete_, {}).lock();
    if (!account || !isViewLoaded())
        return;
    // The row is looked up again: the list may have changed while the question was up.
    const auto profiles = notEditableProfiles();
    const auto found = std::find(profiles.begin(), profiles.end(), account);
    if (found == profiles.end())
        return;
    // If the account was in row 3 when asked about and an earlier row has since gone, this gives
    // row 2.
    const ui::IndexPath indexPath(qsizetype(found - profiles.begin()), 0);
    if (!confirmed) {
        // After a refusal the row stays, with its spinner stopped and its delete button taking
        // touches again, so that deletion can be asked for once more.
        if (auto* cell = dynamic_cast<QXLoginProfileTableViewCell*>(tableView_->cellForRowAtIndexPath(indexPath))) {
            cell->hideSpinnerAnimated(true);
            cell->deleteButton()->setUserInteractionEnabled(true);
        }
        return;
    }
    deleteProfileAtIndexPath(indexPath);
    if (deletionEndsEditing_)
        leaveEditModeAnimated();
}

void QXLoginViewController::deleteProfileAtIndexPath(const ui::IndexPath& indexPath)
{
    const auto profiles = notEditableProfiles();
    if (indexPath.row() < 0 || indexPath.row() >= qsizetype(profiles.size()))
        return;
    // A strong pointer, so the profile outlives its removal by the delegate below.
    const auto account = profiles[size_t(indexPath.row())];
    // Points context_ away from the account before it is deleted: to the active profile, or to the
    // empty one if the active profile is the one going.
    context_ = contextWithProfile(profileManager_->activeProfile());
    if (context_ && context_->profile() == account)
        context_ = contextWithProfile(profileManager_->emptyProfile());
    // The delegate does the actual deletion and must be called before the table is updated:
    // deleteRows expects the data source to report one row fewer by then.
    if (const auto delegate = delegate_.lock())
        delegate->loginViewControllerDidDeleteProfile(this, account);

    // The rows below move up: each cell's delete button must keep addressing its own account.
    for (ui::TableViewCell* visible : tableView_->visibleCells())
        if (auto* cell = dynamic_cast<QXLoginProfileTableViewCell*>(visible))
            if (cell->indexPath().row() > indexPath.row())
                cell->setIndexPath(ui::IndexPath(cell->indexPath().row() - 1, cell->indexPath().section()));
    // An open confirmation on the deleted row is forgotten, or selectedCell would return the
    // account that moves into its place.
    if (selectedIndexPath_ == indexPath)
        selectedIndexPath_ = ui::IndexPath();
    tableView_->beginUpdates();
    tableView_->deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Right);
    tableView_->endUpdates();

    // With the last account gone the add-profile screen takes over, without cancel and with the
    // keyboard up.
    if (notEditableProfiles().empty()) {
        leaveEditModeAnimated();
        presentAddProfileViewControllerAnimatedWithCancelButtonVisibleAndKeyboardPresentedAutomatically(true, false, true);
    }
}
