/*
 * Builds the bar above the chat pages and keeps it in step with the current chat. buildHeader
 * makes the views, loadNavigationBar places them in the navigation bar, and showInterlocutorHeader
 * or showConferenceHeader chooses which header is on show. In a one-to-one chat, changes in the
 * observed partner lead to chatButtonUpdate, which picks an action, has
 * setChatButtonStateForAction put up its button and ends in layoutStatusBar. Notifications reach
 * layoutStatusBar through parseNotifications. The header views must have been built before a
 * header is shown, since those methods use them unchecked.
 */
#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXStatusView.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXStatusCodes.h"
#include "games/core/GameManager.h"
#include "platform/ui/Button.h"
#include "shell/QXCaller.h"
#include "platform/ui/ImageView.h"

#include <cmath>

QXBadgeButton* QXChatsViewControllerChat::badgeButton() const
{
    return badgeButton_;
}

QXStatusView* QXChatsViewControllerChat::interlocutorView() const
{
    return interlocutorView_;
}

QXConferenceStatusView* QXChatsViewControllerChat::conferenceStatusView() const
{
    return conferenceStatusView_;
}

ui::ImageView* QXChatsViewControllerChat::yourMoveButtonBackgroundView() const
{
    return yourMoveButtonBackgroundView_;
}

QXCustomNavigationBar* QXChatsViewControllerChat::navigationBar() const
{
    return navigationBar_;
}

namespace {

// The header is built at a nominal 320 by 44 and stretched later by the autoresizing masks. The
// action area takes a 44 by 44 square off its right end, so it starts at x = 320 - 44 = 276.
constexpr qreal kHeaderWidth = 320;
constexpr qreal kHeaderHeight = 44;
constexpr qreal kBarHeight = 40;
constexpr qreal kBarButtonSide = 40;
constexpr int kAnimationViewTag = 1212;

// The images must be set before sizeToFit, which measures them. With all four margins flexible the
// button keeps its size and its relative place when the action area is resized.
ui::Button* customButton(const ui::Image& normal, const ui::Image& highlighted)
{
    auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setImageForState(normal, ui::ControlStateFlag::Normal);
    button->setImageForState(highlighted, ui::ControlStateFlag::Highlighted);
    button->sizeToFit();
    button->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    return button;
}

} // namespace

// The five action buttons are made here but get no superview: setChatButtonStateForAction puts one
// at a time into viewForChatButton_. The other header views join the tree under statusBar_ at the
// end.
void QXChatsViewControllerChat::buildHeader()
{
    statusBar_ = new ui::View(QRectF(0, 0, kHeaderWidth, kHeaderHeight));
    statusBar_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);

    const auto self = sharedSelf();
    // The width of 260 is provisional: layoutStatusBar replaces it with the room left of the
    // badge.
    interlocutorView_ = new QXStatusView(QRectF(0, 0, 260, kHeaderHeight));
    interlocutorView_->setDelegate(std::weak_ptr<QXStatusViewDelegate>(self));
    interlocutorView_->setShouldEnableStatusViewTouch(true);
    interlocutorView_->setShouldTruncateStatusDescription(true);
    interlocutorView_->setAvatarSize(30);
    interlocutorView_->setShowNameFontColor(ui::Color::whiteColor());
    interlocutorView_->setShowNameShadowColor(ui::Color::blackColor());
    interlocutorView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin
                                           | ui::View::FlexibleBottomMargin);

    // Starts as a hidden child of statusBar_ with the same size; showConferenceHeader later moves
    // it into headerSlot_.
    conferenceStatusView_ = new QXConferenceStatusView(QRectF(0, 0, kHeaderWidth, kHeaderHeight),
                                                       std::weak_ptr<QXConferenceStatusViewDelegate>(self), context());
    conferenceStatusView_->setHidden(true);

    viewForChatButton_ = new ui::View(QRectF(kHeaderWidth - kHeaderHeight, 0, kHeaderHeight, kHeaderHeight));
    viewForChatButton_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleTopMargin
                                            | ui::View::FlexibleBottomMargin);
    viewForChatButton_->setBackgroundColor(ui::Color::clearColor());
    // This separator has to stay the first subview of the area: setChatButtonStateForAction
    // removes the subviews from index 1 upwards and counts on index 0 being the line.
    auto* line = new ui::View(QRectF(-2, 0, 1, kHeaderHeight));
    line->setBackgroundColor(ui::Color::rgb255(9, 10, 11));
    line->setAutoresizingMask(ui::View::FlexibleHeight);
    viewForChatButton_->addSubview(line);

    const std::weak_ptr<QXChatsViewControllerChat> weak = self;
    // The handler holds the screen weakly, so a button does not keep it alive and a touch that
    // comes after the screen is gone does nothing.
    const auto onTouch = [weak](ui::Button* button, ui::ControlEvents events, void (QXChatsViewControllerChat::*action)()) {
        button->addTargetActionForControlEvents(ui::Target(button), [weak, action](ui::Control*, ui::Event*) {
            if (const auto screen = weak.lock())
                ((*screen).*action)();
        }, events);
    };
    const ui::Image addImage = ui::Image::imageNamed(QStringLiteral("add_button_bar.png"));
    const ui::Image addHover = ui::Image::imageNamed(QStringLiteral("add_button_bar_hover.png"));
    addContactButton_ = customButton(addImage, addHover);
    inviteContactButton_ = customButton(addImage, addHover);
    startGameButton_ = customButton(ui::Image::imageNamed(QStringLiteral("start_game.png")),
                                    ui::Image::imageNamed(QStringLiteral("start_game_hover.png")));
    // value(0) gives a default image if the icon list is empty, where plain indexing would run out
    // of range. The icons of game 0 are replaced in setChatButtonStateForAction before the button
    // goes on show.
    gameInProgressGameButton_ = customButton(GameManager::iconsForGameId(0).value(0), GameManager::selectedIconForGameId(0));
    yourMoveButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    yourMoveButton_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                         | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    // The pressed look of the button, hidden until a touch. It takes no touches itself, so they go
    // to the button. It is made before the animationGameImageView call below because that call
    // also fills in its image and frame.
    yourMoveButtonBackgroundView_ = new ui::ImageView(QRectF());
    yourMoveButtonBackgroundView_->setHidden(true);
    yourMoveButtonBackgroundView_->setUserInteractionEnabled(false);
    yourMoveButton_->addSubview(yourMoveButtonBackgroundView_);
    yourMoveButton_->addSubview(animationGameImageView());
    // The menus, invitations and games these buttons open are the chat's other parts.
    onTouch(yourMoveButton_, ui::ControlEvent::TouchDown, &QXChatsViewControllerChat::continueGameSelected);
    // A finger lifted outside the button brings the animation back; without this the pressed look
    // would stay.
    onTouch(yourMoveButton_, ui::ControlEvent::TouchUpOutside, &QXChatsViewControllerChat::continueGameSelectionCancel);

    // The zero width lasts until layoutStatusBar fits the badge to its text.
    badgeButton_ = new QXBadgeButton(QRectF(0, 8, 0, 25));
    badgeButton_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleTopMargin
                                      | ui::View::FlexibleBottomMargin);
    onTouch(badgeButton_, ui::ControlEvent::TouchUpInside, &QXChatsViewControllerChat::badgeButtonPressed);

    // Later subviews lie above earlier ones, so the badge is added last to stay on top of the
    // partner view and the conference view.
    statusBar_->addSubview(interlocutorView_);
    statusBar_->addSubview(viewForChatButton_);
    statusBar_->addSubview(conferenceStatusView_);
    statusBar_->addSubview(badgeButton_);

    // The change that arrives is not looked at: parseNotifications leads to a fresh count of the
    // centre's list. Without a context there is no centre to observe and the count is taken as
    // zero.
    if (const auto center = context() ? context()->notificationCenter() : nullptr)
        notificationsObservation_ = center->observe(QStringLiteral("notifications"), {},
                                                    [weak](const fnd::KeyValueChange&) {
                                                        if (const auto screen = weak.lock())
                                                            screen->parseNotifications();
                                                    });
    // None of the new action buttons is in the area yet, so an action kept from an earlier header
    // would be untrue.
    currentChatAction_ = NoAction;
}

void QXChatsViewControllerChat::loadNavigationBar()
{
    // The header is made with the screen, but it lives in the view: a view released after a
    // memory warning took it along, so a view loaded again makes it again.
    if (!statusBar_) {
        // The action buttons not on show at the release were outside the view: they would
        // be left behind by the new ones.
        destroyDetachedHeaderViews();
        buildHeader();
        // A new badge has no text, so the present count is read here without waiting for the next
        // notification.
        parseNotifications();
    }
    const qreal width = view()->bounds().width();
    navigationBar_ = new QXCustomNavigationBar(QRectF(0, 0, width, kBarHeight));
    navigationBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    navigationBar_->setBackgroundColor(ui::Color::rgb255(48, 51, 58));

    auto* back = ui::Button::buttonWithType(ui::ButtonType::Custom);
    back->setFrame(QRectF(0, 0, kBarButtonSide, kBarButtonSide));
    back->setImageForState(ui::Image::imageNamed(QStringLiteral("back")), ui::ControlStateFlag::Normal);
    back->setImageForState(ui::Image::imageNamed(QStringLiteral("back_hover")), ui::ControlStateFlag::Highlighted);
    back->setAutoresizingMask(ui::View::FlexibleHeight);
    auto* dropDown = ui::Button::buttonWithType(ui::ButtonType::Custom);
    dropDown->setFrame(QRectF(0, 0, kBarButtonSide, kBarButtonSide));
    dropDown->setImageForState(ui::Image::imageNamed(QStringLiteral("dropdown.png")), ui::ControlStateFlag::Normal);
    dropDown->setImageForState(ui::Image::imageNamed(QStringLiteral("dropdown_hover.png")),
                               ui::ControlStateFlag::Highlighted);
    dropDown->setAutoresizingMask(ui::View::FlexibleHeight);

    // The bar deletes a component it is given no more, so the header it swaps is held in a
    // slot of its own: the one-to-one header and the conference bar take turns inside it.
    headerSlot_ = new ui::View(statusBar_->frame());
    headerSlot_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    statusBar_->setFrame(headerSlot_->bounds());
    headerSlot_->addSubview(statusBar_);
    navigationBar_->setComponents({back, QXCustomNavigationBar::defaultSeparatorView(), headerSlot_.data(),
                                   QXCustomNavigationBar::defaultSeparatorView(), dropDown});

    // One point taller than the bar: of the 41 points the bar takes 40, and the black line sits at
    // y = 41 - 1 = 40, just below it.
    navigationBarContainerView_ = new ui::View(QRectF(0, 0, width, kBarHeight + 1));
    navigationBarContainerView_->setAutoresizingMask(ui::View::FlexibleWidth);
    navigationBarContainerView_->addSubview(navigationBar_);
    auto* line = new ui::View(QRectF(0, navigationBarContainerView_->bounds().height() - 1, width, 1));
    line->setBackgroundColor(ui::Color::blackColor());
    line->setAutoresizingMask(ui::View::FlexibleWidth);
    navigationBarContainerView_->addSubview(line);
    view()->addSubview(navigationBarContainerView_);
}

// Puts the conference bar in the place of the one-to-one header. Before loadNavigationBar has run
// there is no slot; the conference view then stays a visible child of statusBar_, next to the
// hidden partner view, and enters the navigation bar together with it.
void QXChatsViewControllerChat::showConferenceHeader(const QString& conferenceId)
{
    conferenceStatusView_->setHidden(false);
    if (headerSlot_) {
        statusBar_->removeFromSuperview();
        conferenceStatusView_->setFrame(headerSlot_->bounds());
        headerSlot_->addSubview(conferenceStatusView_);
    }
    chatOptionsButtonUpdate(nullptr); // no file sending in conferences
    interlocutorView_->setHidden(true);
    conferenceStatusView_->setConference(conferenceId);
    // Null drops the observations of the former partner, whose changes would otherwise go on
    // reworking the action button and the file button during the conference.
    setObservedStatus(nullptr);
    // Has to follow the unhiding above, because the layout treats the action area differently
    // while the conference view is visible.
    layoutStatusBar();
}

// Undoes showConferenceHeader and fills the header from the partner. With a null partner, or one
// without a contact entry, entry stays null: chatButtonUpdate then offers to add the contact and
// chatOptionsButtonUpdate turns file sending off.
void QXChatsViewControllerChat::showInterlocutorHeader(const std::shared_ptr<QXChatsInterlocutorContact>& partner)
{
    interlocutorView_->setHidden(false);
    // A conference bar left from an earlier page would otherwise still count in the layout.
    conferenceStatusView_->setHidden(true);
    // Needed when a conference took statusBar_ out of the slot. The conference view returns under
    // statusBar_, so it belongs to the header's tree again, and the header takes the slot's
    // present bounds, as the slot may have been resized in the meantime.
    if (headerSlot_ && statusBar_->superview() != headerSlot_) {
        conferenceStatusView_->removeFromSuperview();
        statusBar_->addSubview(conferenceStatusView_);
        statusBar_->setFrame(headerSlot_->bounds());
        headerSlot_->addSubview(statusBar_);
    }
    setObservedStatus(partner);
    std::shared_ptr<QXContactProtocol> entry;
    if (partner) {
        // The contact entry fills the view when there is one; otherwise the partner object does,
        // so somebody outside the contact list still gets a header.
        entry = partner->contact();
        if (entry)
            interlocutorView_->setContactWithBasicState(partner->contact());
        else
            interlocutorView_->setContactWithBasicState(partner);
    } else {
        interlocutorView_->setContactWithBasicState(nullptr);
    }
    chatButtonUpdate(entry);
    chatOptionsButtonUpdate(entry);
}

// The same partner again returns early, which keeps the existing observations. For another partner
// the old ones are cleared first, and observedStatus_ is set before the loop because
// observePartnerKey registers on it and needs it non-null.
void QXChatsViewControllerChat::setObservedStatus(const std::shared_ptr<QXChatsInterlocutorContact>& partner)
{
    if (partner == observedStatus_)
        return;
    partnerObservations_.clear();
    observedStatus_ = partner;
    if (!observedStatus_)
        return;
    for (const QString& key : {QStringLiteral("statusCode"), QStringLiteral("bilateralAcquaintance"),
                               QStringLiteral("gameState"), QStringLiteral("contact")})
        observePartnerKey(key);
}

void QXChatsViewControllerChat::observePartnerKey(const QString& key)
{
    const auto weak = std::weak_ptr<QXChatsViewControllerChat>(sharedSelf());
    fnd::ObservingOptions options = fnd::ObservingOption::New;
    if (key == QStringLiteral("contact"))
        options |= fnd::ObservingOption::Old;
    // The handler ignores the value it is handed and reads the contact anew, so it works on the
    // present entry, which may be null. observedStatus_ is tested again because a conference
    // header may have reset it since the registration.
    partnerObservations_.push_back(observedStatus_->observe(key, options, [weak, key](const fnd::KeyValueChange&) {
        const auto screen = weak.lock();
        if (!screen || !screen->observedStatus_)
            return;
        const std::shared_ptr<QXContactProtocol> entry = screen->observedStatus_->contact();
        // The action area reads the status too (nothing is offered while it is unknown): a
        // status and a relation that change one after the other leave no stale offer behind.
        if (key == QStringLiteral("statusCode") || key == QStringLiteral("bilateralAcquaintance")) {
            screen->chatButtonUpdate(entry);
            screen->chatOptionsButtonUpdate(entry);
        } else {
            screen->chatButtonUpdate(entry);
        }
    }));
}

// The first matching test decides, so the order counts: a blocked contact who is not a mutual
// acquaintance gets no button rather than an invitation. For example, a mutual contact, neither
// blocked nor a bot, with status 3 and game state 1 gives GameInProgress; with status 6 or 0 the
// same contact gets the whole area hidden.
void QXChatsViewControllerChat::chatButtonUpdate(const std::shared_ptr<QXContactProtocol>& contact)
{
    qint32 action = NoAction;
    bool areaShown = true;
    if (!contact) {
        action = AddContact;
    } else if (contact->flagBlocked() || contact->hasBotExtendedStatus() || contact->statusCode() == 6
               || contact->statusCode() == 0) {
        areaShown = false;
    } else if (!contact->bilateralAcquaintance()) {
        action = InviteContact;
    } else {
        // Stored before setChatButtonStateForAction runs, since the icons are looked up by this
        // id.
        actualGameId_ = contact->gameId();
        switch (contact->gameState()) {
        case 2: action = YourMove; break;
        case 1: action = GameInProgress; break;
        case 0: action = StartGame; break;
        default: action = NoAction; break;
        }
    }
    viewForChatButton_->setHidden(!areaShown);
    setChatButtonStateForAction(action);
    // Showing or hiding the area changes the room for the badge and the name, so the layout has to
    // come after setHidden.
    layoutStatusBar();
}

// NoAction and unknown values give null, which setChatButtonStateForAction takes as having nothing
// to put up.
ui::Button* QXChatsViewControllerChat::buttonForAction(qint32 action) const
{
    switch (action) {
    case AddContact: return addContactButton_;
    case InviteContact: return inviteContactButton_;
    case StartGame: return startGameButton_;
    case GameInProgress: return gameInProgressGameButton_;
    case YourMove: return yourMoveButton_;
    default: return nullptr;
    }
}

// Puts the button of the action into the area in place of the former one. If it is already there,
// the swap and the centring are skipped and just the game icons or the animation are refreshed.
void QXChatsViewControllerChat::setChatButtonStateForAction(qint32 action)
{
    currentChatAction_ = action;
    ui::Button* button = buttonForAction(action);
    if (!button) {
        currentChatAction_ = NoAction;
        return;
    }
    // Stands outside the swap below because the game can change while the same button stays in
    // place.
    if (action == GameInProgress) {
        button->setImageForState(GameManager::iconsForGameId(actualGameId_).value(0), ui::ControlStateFlag::Normal);
        button->setImageForState(GameManager::selectedIconForGameId(actualGameId_), ui::ControlStateFlag::Highlighted);
    }
    if (button->superview() != viewForChatButton_) {
        animationGameImageView()->stopAnimating();
        // The list is held in a local copy, so removing views does not disturb the loop. It starts
        // at 1 to spare the separator line at index 0.
        const auto subviews = viewForChatButton_->subviews();
        for (std::size_t i = 1; i < subviews.size(); ++i)
            subviews[i]->removeFromSuperview(); // the buttons stay the screen's
        QSizeF size = button->frame().size();
        // The icon set above may differ in size from the one the button was made with, so the
        // button is fitted again before it is centred.
        if (action == GameInProgress) {
            button->sizeToFit();
            size = button->frame().size();
        }
        // This button has no image of its own, so its size comes from the animation view, whose
        // frame follows the first icon of the game. The cancel call clears a pressed look left by
        // an earlier touch.
        if (action == YourMove) {
            size = animationGameImageView()->frame().size();
            continueGameSelectionCancel();
        }
        const QRectF area = viewForChatButton_->bounds();
        // Rounding down keeps the origin on whole points: a button 31 points wide in a 44-point
        // area gets floor(13 * 0.5) = 6 as its left edge.
        button->setFrame(QRectF(std::floor((area.width() - size.width()) * 0.5),
                                std::floor((area.height() - size.height()) * 0.5), size.width(), size.height()));
        viewForChatButton_->addSubview(button);
    }
    // Runs even if the button was already in place; animationGameImageView first reloads the
    // frames for the current game, and the animation starts with those.
    if (action == YourMove)
        animationGameImageView()->startAnimating();
}

// More than a getter: the view is created on first use, and every call loads the icons of
// actualGameId_ into it and into the pressed background. Callers that show a game must have set
// actualGameId_ before.
ui::ImageView* QXChatsViewControllerChat::animationGameImageView()
{
    if (!animationGameView_) {
        animationGameView_ = new ui::ImageView(QRectF());
        animationGameView_->setAnimationDuration(1.0);
        animationGameView_->setUserInteractionEnabled(false);
        animationGameView_->setTag(kAnimationViewTag);
    }
    const QList<ui::Image> icons = GameManager::iconsForGameId(actualGameId_);
    animationGameView_->setAnimationImages(std::vector<ui::Image>(icons.begin(), icons.end()));
    // first() needs a non-empty list, so without icons the former image and frame stay.
    if (!icons.isEmpty()) {
        animationGameView_->setImage(icons.first());
        animationGameView_->setFrame(QRectF(QPointF(0, 0), icons.first().size()));
    }
    if (yourMoveButtonBackgroundView_) {
        const ui::Image selected = GameManager::selectedIconForGameId(actualGameId_);
        yourMoveButtonBackgroundView_->setImage(selected);
        yourMoveButtonBackgroundView_->setFrame(QRectF(QPointF(0, 0), selected.size()));
    }
    return animationGameView_;
}

// Together with continueGameSelectionCancel this keeps exactly one of the two views visible. Both
// are used unchecked, so buildHeader must have run.
void QXChatsViewControllerChat::continueGameSelected()
{
    yourMoveButtonBackgroundView_->setHidden(false);
    animationGameView_->setHidden(true);
}

void QXChatsViewControllerChat::continueGameSelectionCancel()
{
    yourMoveButtonBackgroundView_->setHidden(true);
    animationGameView_->setHidden(false);
}

// A null contact, as passed for a conference, gives false, and so does a contact who is available
// but not a mutual acquaintance.
bool QXChatsViewControllerChat::fileSendingAllowedForContact(const std::shared_ptr<QXContactProtocol>& contact)
{
    return contact && contact->bilateralAcquaintance() && QXStatusCodeIsAvailable(contact->statusCode());
}

// The result is stored and not just applied: while there is no input bar updateInputState returns
// at once, and the stored flag takes effect when loadInputView builds the bar.
void QXChatsViewControllerChat::chatOptionsButtonUpdate(const std::shared_ptr<QXContactProtocol>& contact)
{
    fileSendingEnabled_ = fileSendingAllowedForContact(contact);
    updateInputState();
}

void QXChatsViewControllerChat::badgeButtonPressed()
{
    QXCaller::callerWithScheme(QStringLiteral("qx-recent"))->index();
}

// The count is read inside layoutStatusBar, so a new layout is enough to refresh the badge.
void QXChatsViewControllerChat::parseNotifications()
{
    layoutStatusBar();
}

// Works from right to left: action area, badge, then the name in what remains. In a 320-point
// header the area starts at 320 - 44 = 276, a 30-point badge at 276 - 30 - 10 = 236, and the
// partner view becomes 236 wide. With the area hidden in a one-to-one chat the badge moves to 320
// - 30 - 10 = 280.
void QXChatsViewControllerChat::layoutStatusBar()
{
    const QRectF header = statusBar_->bounds();
    QRectF area = viewForChatButton_->frame();
    area.moveLeft(header.width() - area.width());
    viewForChatButton_->setFrame(area);
    qreal areaLeft = area.left();
    // While the conference view is visible the area's room is kept even if the area is hidden, so
    // the badge's place there does not depend on the partner shown before.
    if (viewForChatButton_->isHidden() && conferenceStatusView_->isHidden())
        areaLeft = header.width();

    const auto center = context() ? context()->notificationCenter() : nullptr;
    const int count = center ? int(center->notifications().size()) : 0;
    // No notifications give an empty text, which hides the badge further down. The text must be
    // set before sizeToFit, because the width follows the digits.
    badgeButton_->setText(count >= 1 ? QString::asprintf("%i", count) : QString());
    badgeButton_->sizeToFit();
    QRectF badge = badgeButton_->frame();
    badge.moveTopLeft(QPointF(areaLeft - badge.width() - 10.0, std::round((header.height() - badge.height()) * 0.5)));
    badgeButton_->setFrame(badge);
    badgeButton_->setHidden(badgeButton_->text().isEmpty());
    // A hidden badge gives its width to the name but not the 10-point gap: badge.right() is
    // areaLeft - 10, so the name gets 266 points beside a visible area.
    const qreal badgeLeft = badgeButton_->isHidden() ? badge.right() : badge.left();

    QRectF partner = interlocutorView_->frame();
    // The badge's left edge can serve as a width because the partner view starts at x = 0.
    partner.setWidth(badgeLeft);
    interlocutorView_->setFrame(partner);

    // The conference view has a badge of its own. It copies the text, frame and visibility worked
    // out above, so the two badges cannot disagree.
    QXBadgeButton* conferenceBadge = conferenceStatusView_->badgeButton();
    conferenceBadge->setText(badgeButton_->text());
    conferenceBadge->setFrame(badge);
    conferenceBadge->setHidden(badgeButton_->isHidden());
    // The conference bar fits its name around the badge from its own width.
    conferenceStatusView_->setNeedsLayout();
}

// Gives an empty string when the chat, the context, the messages controller or the partner is
// missing, so callers need no checks of their own.
QString QXChatsViewControllerChat::actionBarTitle() const
{
    const auto chat = dataSrcs_ ? dataSrcs_->currentChat() : nullptr;
    const auto context = this->context();
    if (!chat || !context)
        return {};
    if (chat->isConference()) {
        const auto messages = context->messagesController();
        return messages ? messages->nameOfConferenceChat(*chat) : QString();
    }
    const auto partner = currentPartner();
    return partner ? partner->showName() : QString();
}

// Conferences share one group icon. A one-to-one chat gets the 12 by 12 icon for the partner's
// status code, or a default image if the partner cannot be found.
ui::Image QXChatsViewControllerChat::actionBarIcon() const
{
    const auto chat = dataSrcs_ ? dataSrcs_->currentChat() : nullptr;
    if (!chat)
        return {};
    if (chat->isConference())
        return ui::Image::imageNamed(QStringLiteral("recent_group_icon.png"));
    const auto partner = currentPartner();
    return partner ? QXContactStatusIconView::iconForStatusCodeForSize(partner->statusCode(), QSizeF(12, 12)) : ui::Image();
}

// Looks at the first interlocutor. The result is empty without a chat, for a conference, for an
// empty list, for an interlocutor of another type, where the cast gives null, and for the number
// 0. A number that is returned is therefore never zero.
std::optional<qint64> QXChatsViewControllerChat::partnerNumberOfChat(const std::shared_ptr<QXChatsChat>& chat)
{
    if (!chat || chat->isConference())
        return std::nullopt;
    const auto interlocutors = chat->interlocutors();
    const auto any = interlocutors.empty() ? nullptr : std::dynamic_pointer_cast<QXChatsQXInterlocutor>(interlocutors.front());
    const std::optional<qint64> number = any ? any->qxNumber() : std::nullopt;
    return number && *number != 0 ? number : std::nullopt;
}

// Goes from the current chat to its number and from there to the manager's contact. A missing link
// on the way gives null, which callers have to expect.
std::shared_ptr<QXChatsInterlocutorContact> QXChatsViewControllerChat::currentPartner() const
{
    const auto number = partnerNumberOfChat(dataSrcs_ ? dataSrcs_->currentChat() : nullptr);
    const auto manager = number && context() ? context()->interlocutorsManager() : nullptr;
    return manager ? manager->contactWithUin(number) : nullptr;
}
