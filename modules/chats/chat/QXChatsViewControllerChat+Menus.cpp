// The drop-down menus of the chat screen and what their entries open: the archive, the
// contact card or add-contact form, the acquaintance invitation, the conference's members,
// leaving, clearing and closing the chat.
#include "modules/chats/chat/QXChatsViewControllerChat.h"

#include "modules/archive/QXArchiveViewControllerIndex.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/add/QXAddContactDetailsViewController.h"
#include "modules/contacts/card/QXContactCardViewController.h"
#include "modules/invitations/QXInvitationsAPI.h"

#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "games/core/GameManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "protocol/QXClient.h"

namespace {

// The leading 64-bit integer of a route value ("12345+678" gives 12345), as a number reader
// takes it; none without digits.
std::optional<qint64> leadingInt64(QStringView text)
{
    qsizetype end = 0;
    // A single sign is stepped over, so "-12+3" stops at the second sign and gives -12. A sign
    // with no digit behind it is left alone in the slice and fails the conversion.
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    while (end < text.size() && text[end].isDigit())
        ++end;
    bool ok = false;
    // The slice ends before the first character that is not a digit because toLongLong rejects
    // trailing text. An empty slice or a number beyond 64 bits leaves ok false, and the caller
    // gets no value rather than a zero.
    const qint64 value = text.left(end).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// ---- Sheets ----------------------------------------------------------------------------------

QString QXChatsViewControllerChat::menuText(const char* text)
{
    // The literal itself is the lookup key. It goes through fromUtf8 because the keys hold Polish
    // letters.
    return fnd::localizedString(QString::fromUtf8(text));
}

void QXChatsViewControllerChat::showMenuAlert(const QString& message)
{
    (new ui::AlertView(QString(), message, {}, menuText("OK"), {}))->show();
}

// The caller only has to return on false, as the user has been told by then. The reconnecting text
// needs a client that says it is reconnecting; a missing context, profile or client falls back to
// the signIn text. Both arguments are string table keys, not finished texts.
bool QXChatsViewControllerChat::canSendElseAlert(const char* signIn, const char* reconnecting)
{
    const auto profile = context() ? context()->profile() : nullptr;
    if (profile && profile->isLogged())
        return true;
    const auto client = profile ? profile->client() : nullptr;
    showMenuAlert(menuText(client && client->isReconnecting() ? reconnecting : signIn));
    return false;
}

// Walks the whole view tree on each call, so tables added since the previous call get the pinch
// action too. A pinch closes the chat just as the menu's last entry does.
void QXChatsViewControllerChat::menusViewWillAppear()
{
    // The closures are held by tables inside the screen's own view, so they capture a weak
    // pointer; a strong one would let the screen keep itself alive.
    const std::weak_ptr<QXChatsViewControllerChat> weak = sharedSelf();
    // An explicit work list instead of recursion. The order in which views are visited does not
    // matter, as each table is set up independently of the others.
    std::vector<ui::View*> pending{view()};
    while (!pending.empty()) {
        ui::View* next = pending.back();
        pending.pop_back();
        if (auto* table = dynamic_cast<QXTableViewWithPinchRecognition*>(next))
            table->setTargetForPinchGestureAction(ui::Target(weak.lock()), [weak](QXTableViewWithPinchRecognition*) {
                if (const auto screen = weak.lock())
                    screen->closeChat();
            });
        for (ui::View* child : next->subviews())
            pending.push_back(child);
    }
}

void QXChatsViewControllerChat::menusViewDidLoad()
{
    const std::weak_ptr<QXChatsViewControllerChat> weak = sharedSelf();
    // The cast covers two cases at once: a null view and a view that is not a button are both
    // passed over, so the calls below need no checks of their own.
    const auto onTap = [weak](ui::View* view, void (QXChatsViewControllerChat::*action)()) {
        if (auto* button = dynamic_cast<ui::Button*>(view))
            button->addTargetActionForControlEvents(ui::Target(button), [weak, action](ui::Control*, ui::Event*) {
                if (const auto screen = weak.lock())
                    ((*screen).*action)();
            }, ui::ControlEvent::TouchUpInside);
    };
    onTap(buttonForAction(AddContact), &QXChatsViewControllerChat::addToContacts);
    onTap(buttonForAction(InviteContact), &QXChatsViewControllerChat::sendInvitationToContact);
    onTap(buttonForAction(StartGame), &QXChatsViewControllerChat::startGame);
    onTap(buttonForAction(GameInProgress), &QXChatsViewControllerChat::continueGame);
    onTap(buttonForAction(YourMove), &QXChatsViewControllerChat::continueGame);
    // The back arrow is the bar's first component, the drop-down its last.
    const auto components = navigationBar_ ? navigationBar_->viewComponents() : std::vector<ui::View*>{};
    // front() and back() are undefined on an empty vector, so a missing bar or one without
    // components is skipped. A bar with a single component would get both actions on the same
    // button.
    if (!components.empty()) {
        onTap(components.front(), &QXChatsViewControllerChat::backPressed);
        onTap(components.back(), &QXChatsViewControllerChat::firefoxButtonPressed);
    }
}

// Besides the arrow, handleActiveChatActiveOrLatestChange calls this when the last page has gone
// and no other screen lies in the module. The row is reset even if the module controller is of
// another type.
void QXChatsViewControllerChat::backPressed()
{
    resetLastVisibleRow();
    if (auto* module = dynamic_cast<QXChatsModuleController*>(moduleController()))
        module->backPressed();
}

// The handlers tell entries apart by position alone, so the order of the list passed in must match
// the cases of the handler for that tag. The cancel button is added after the entries and takes
// the index behind them: with four entries it is 4, which no case handles.
ui::ActionSheet* QXChatsViewControllerChat::showSheetWithTag(qint32 tag, const QString& title, const QStringList& entries)
{
    const auto self = sharedSelf();
    auto* sheet = new ui::ActionSheet(title, std::weak_ptr<ui::ActionSheetDelegate>(self), QString(), QString(), entries);
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(menuText("Anuluj")));
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    // actionSheetClickedButtonAtIndex picks the handler by this tag, so each kind of sheet needs
    // its own.
    sheet->setTag(tag);
    sheet->showInView(view());
    return sheet;
}

// Picks one of three sheets: the conference's, the common one, or the common one with the current
// chat action put in front. An entry added or moved here needs the same change in the matching
// click handler.
void QXChatsViewControllerChat::firefoxButtonPressed()
{
    const auto chat = dataSrcs_ ? dataSrcs_->currentChat() : nullptr;
    if (chat && chat->isConference()) {
        showSheetWithTag(FirefoxConferenceSheetTag, QString(),
                         {menuText("Rozmówcy"), menuText("Opuść konferencję"), menuText("Archiwum"), menuText("Wyczyść rozmowę"),
                          menuText("Zamknij rozmowę")});
        return;
    }
    const QStringList common{menuText("Archiwum"), menuText("Profil kontaktu"), menuText("Wyczyść rozmowę"), menuText("Zamknij rozmowę")};
    QString first;
    switch (currentChatAction_) {
    case AddContact: first = menuText("Dodaj do kontaktów"); break;
    case InviteContact: first = menuText("Zaproś do kontaktu"); break;
    case StartGame: first = menuText("Zagraj"); break;
    case GameInProgress:
    case YourMove: {
        const auto entry = partnerListEntry();
        // The games list is keyed by the id in decimal, so id 7 is looked up as "7". An unknown id
        // or a missing contact gives an empty title, which still takes row 0 and keeps the rows
        // below it in their places.
        first = entry ? GameManager::getGamesList().value(QString::asprintf("%d", entry->gameId())) : QString();
        break;
    }
    // Any other action has no entry of its own. The separate tag matters here: under the contact
    // tag the handler would take row 0 for the chat action and shift the rest by one.
    default:
        showSheetWithTag(FirefoxSheetTag, QString(), common);
        return;
    }
    showSheetWithTag(FirefoxContactSheetTag, QString(), QStringList{first} + common);
}

// The one delegate method for the sheets of this screen, the game ones included. A tag without a
// case is ignored.
void QXChatsViewControllerChat::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    if (!sheet)
        return;
    switch (sheet->tag()) {
    case GamesSheetTag: gamesListActionSheetClickedButtonAtIndex(sheet, index); break;
    case InvitationAnswersSheetTag: invitationActionSheetClickedButtonAtIndex(sheet, index); break;
    case ContactInvitationSheetTag: contactInvitationActionSheetClickedButtonAtIndex(sheet, index); break;
    case CancelGameInvitationSheetTag: cancelGameInvitationActionSheetClickedButtonAtIndex(sheet, index); break;
    case FirefoxSheetTag: firefoxButtonActionSheetClickedButtonAtindex(sheet, index); break;
    case FirefoxContactSheetTag: firefoxContactButtonActionSheetClickedButtonAtindex(sheet, index); break;
    case FirefoxConferenceSheetTag: firefoxConferenceButtonActionSheetClickedButtonAtindex(sheet, index); break;
    default: break;
    }
}

// The cases follow the common list in firefoxButtonPressed. The contact sheet's handler calls this
// too, with its index already lowered by one.
void QXChatsViewControllerChat::firefoxButtonActionSheetClickedButtonAtindex(ui::ActionSheet*, qsizetype index)
{
    switch (index) {
    case 0: showArchive(); break;
    case 1: showContactCard(); break;
    case 2: clearChatContent(); break;
    case 3: closeChat(); break;
    default: break;
    }
}

void QXChatsViewControllerChat::firefoxContactButtonActionSheetClickedButtonAtindex(ui::ActionSheet* sheet, qsizetype index)
{
    // Row 0 is the chat action and the common entries start at 1. A tap on "Wyczyść rozmowę"
    // arrives as 3 and is passed on as 2, which clears the chat; the cancel button arrives as 5,
    // becomes 4 and does nothing.
    if (index != 0) {
        firefoxButtonActionSheetClickedButtonAtindex(sheet, index - 1);
        return;
    }
    switch (currentChatAction_) {
    case AddContact: addToContacts(); break;
    case InviteContact: sendInvitationToContact(); break;
    case StartGame: startGame(); break;
    case GameInProgress:
    case YourMove:
        // The contact is looked up again at the tap; if the partner has no list entry by then,
        // nothing opens.
        if (const auto entry = partnerListEntry())
            showGameViewWithContact(entry);
        break;
    default: break;
    }
}

// The cases follow the conference list in firefoxButtonPressed. Leaving asks for confirmation
// first, while clearing and closing act at once.
void QXChatsViewControllerChat::firefoxConferenceButtonActionSheetClickedButtonAtindex(ui::ActionSheet*, qsizetype index)
{
    switch (index) {
    case 0: showConferenceInterlocutors(); break;
    case 1: showAlertViewLeaveConference(); break;
    case 2: showArchive(); break;
    case 3: clearChatContent(); break;
    case 4: closeChat(); break;
    default: break;
    }
}

// ---- Archive ---------------------------------------------------------------------------------

void QXChatsViewControllerChat::showArchive()
{
    const auto self = sharedSelf();
    const auto archive = QXModuleViewController::initWithContext<QXArchiveViewControllerIndex>(context());
    archive->setDelegate(std::weak_ptr<QXRootViewControllerModalViewDelegate>(self));
    QXModuleController* module = moduleController();
    // Without a module or a URL the string is empty, no filter below matches, and the archive
    // opens with no filter set from here.
    QString url = module ? module->getURL().value_or(QString()) : QString();
    // Only the chat's own parameter counts: a game or a message after it is not the archive's.
    if (const qsizetype amp = url.indexOf(u'&'); amp >= 0)
        url.truncate(amp);
    // Pairs a route parameter with the archive's name for it. The route keys include the equals
    // sign, so the value begins right where the match ends.
    const struct {
        QString routeKey;
        QString archiveKey;
    } filters[] = {{QStringLiteral("chat_interlocutors="), QStringLiteral("interlocutorID")},
                   {QStringLiteral("chat_conferenceId="), QStringLiteral("conferenceID")}};
    for (const auto& filter : filters) {
        const qsizetype at = url.indexOf(filter.routeKey);
        if (at < 0)
            continue;
        // For "chat_interlocutors=12345+678&x=1" the cut above leaves
        // "chat_interlocutors=12345+678"; the reader then sees "12345+678", and 12345 goes out as
        // interlocutorID. A value without a leading number sets no filter.
        if (const auto number = leadingInt64(QStringView(url).mid(at + filter.routeKey.size())))
            archive->performActionWithParameters({{filter.archiveKey, *number}});
    }
    archive->presentModallyOn(this);
}

// The delegate's two-argument form; its animation flag is ignored and the dismissal is animated in
// every case.
void QXChatsViewControllerChat::dismissModalViewControllerAnimated(ui::ViewController* controller, bool)
{
    dismissPresentedOverChat(controller);
}

// ---- Screens over the chat -------------------------------------------------------------------

void QXChatsViewControllerChat::endTextInput()
{
    if (isViewLoaded())
        view()->endEditing(true);
    shouldHideEmoticonsView();
}

// The counterpart is dismissPresentedOverChat, which registers for the keyboard again. A screen
// opened here has to be closed through it, or the chat's bar stops following the keyboard.
void QXChatsViewControllerChat::presentOverChat(const std::shared_ptr<ui::ViewController>& screen)
{
    // The screen over the chat has its own text fields: the chat's bar must not follow them.
    unregisterKeyboardNotifications();
    if (auto* card = dynamic_cast<QXContactCardViewController*>(screen.get()))
        card->presentModallyOn(this);
    else if (auto* form = dynamic_cast<QXAddContactDetailsViewController*>(screen.get()))
        form->presentModallyOn(this);
    else
        presentModalViewControllerAnimated(screen, true);
}

void QXChatsViewControllerChat::dismissPresentedOverChat(ui::ViewController* screen)
{
    // The dismissal goes to the screen's parent if it has one, else to its presenter, and to the
    // chat itself when neither is known or the screen is null.
    ui::ViewController* owner = screen ? (screen->parentViewController() ? screen->parentViewController()
                                                                         : screen->presentingViewController())
                                       : nullptr;
    (owner ? owner : static_cast<ui::ViewController*>(this))->dismissModalViewControllerAnimated(true);
    registerKeyboardNotifications();
}

// True while the pages are dragged or still gliding. The partner and the chat may be about to
// change then, so actions that depend on them give up instead of acting on a page being left.
bool QXChatsViewControllerChat::pagesAreMoving() const
{
    const ui::ScrollView* pages = horizScrollView();
    return pages && (pages->isDragging() || pages->isDecelerating());
}

// Null has two meanings here: no partner at all, or a partner who is not on the contact list.
// Callers that need to tell them apart ask currentPartner themselves.
std::shared_ptr<QXContactDataModel> QXChatsViewControllerChat::partnerListEntry() const
{
    const auto partner = currentPartner();
    return partner ? partner->contact() : nullptr;
}

// ---- Contact ---------------------------------------------------------------------------------

void QXChatsViewControllerChat::showContactCard()
{
    // Input ends before the partner is checked, so the keyboard goes away even when no screen
    // opens.
    endTextInput();
    const auto partner = currentPartner();
    if (!partner)
        return;
    const auto self = sharedSelf();
    if (const auto entry = partner->contact()) {
        const auto card = QXContactCardViewController::initWithContextContact(context(), entry);
        card->setChatsModuleParent(true);
        card->setDelegate(std::weak_ptr<QXContactCardViewControllerDelegate>(self));
        presentOverChat(card);
        return;
    }
    // A partner who is not on the list has no card to show, so the add form opens instead, filled
    // with nothing but the number.
    const auto form = QXAddContactDetailsViewController::initWithContextAndAdditionalContactData(
        context(), QXPubDirAPIContact::initWithUin(partner->uin()));
    form->setDelegate(std::weak_ptr<QXAddContactDetailsViewControllerDelegate>(self));
    presentOverChat(form);
}

void QXChatsViewControllerChat::addToContacts()
{
    if (pagesAreMoving())
        return;
    const auto partner = currentPartner();
    if (!partner || partner->contact())
        return;
    const auto self = sharedSelf();
    // The partner's public directory record fills the form when there is one; otherwise only the
    // number is known.
    const auto form = QXAddContactDetailsViewController::initWithContextAndAdditionalContactData(
        context(), partner->pubDirContact().value_or(QXPubDirAPIContact::initWithUin(partner->uin())));
    form->setDelegate(std::weak_ptr<QXAddContactDetailsViewControllerDelegate>(self));
    presentOverChat(form);
}

void QXChatsViewControllerChat::contactCardViewControllerDidFinish(QXContactCardViewController* card)
{
    dismissPresentedOverChat(card);
}

void QXChatsViewControllerChat::contactCardViewControllerDidDeleteContact(QXContactCardViewController* card)
{
    dismissPresentedOverChat(card);
}

void QXChatsViewControllerChat::contactCardViewControllerDidDisapearWithGameContinueRequest(QXContactCardViewController*)
{
    continueGame();
}

void QXChatsViewControllerChat::addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController* form)
{
    dismissPresentedOverChat(form);
}

void QXChatsViewControllerChat::addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController* form)
{
    dismissPresentedOverChat(form);
}

// ---- Acquaintance invitation -------------------------------------------------------------------

std::shared_ptr<QXInvitationsAPI> QXChatsViewControllerChat::invitationsAPI()
{
    // Made on first use and then kept, so later invitations share one object and the context it
    // was given. It gets only a weak pointer back to the screen, so the two do not own each other.
    // Its answers arrive in the two inviteToContactsFinished methods.
    if (!invitationsAPI_) {
        const auto self = sharedSelf();
        invitationsAPI_ = QXInvitationsAPI::initWithContextAndDelegate(context(), std::weak_ptr<QXInvitationsAPIDelegate>(self));
    }
    return invitationsAPI_;
}

// Only asks: the request goes out from contactInvitationActionSheetClickedButtonAtIndex once the
// user confirms. A partner without a list entry has no name to show and gets no sheet.
void QXChatsViewControllerChat::sendInvitationToContact()
{
    if (pagesAreMoving())
        return;
    endTextInput();
    if (const auto entry = partnerListEntry())
        showActionSheetWillInviteContactWithShowName(entry->showName());
}

void QXChatsViewControllerChat::showActionSheetWillInviteContactWithShowName(const QString& showName)
{
    QString title = menuText("Do użytkownika %@ zostanie wysłane zaproszenie do znajomości.");
    // The name goes in after the lookup, because the key must still hold the placeholder to be
    // found, and a translation may put it elsewhere in the sentence.
    title.replace(QStringLiteral("%@"), showName);
    showSheetWithTag(ContactInvitationSheetTag, title, {menuText("Zaproś")});
}

void QXChatsViewControllerChat::contactInvitationActionSheetClickedButtonAtIndex(ui::ActionSheet*, qsizetype index)
{
    if (index != 0)
        return;
    const auto entry = partnerListEntry();
    // The list entry may be gone since the sheet opened, or may hold no number; in both cases no
    // request is sent.
    if (const auto number = entry ? entry->uin() : std::nullopt)
        invitationsAPI()->inviteToContactsRequestWithUser(*number);
}

void QXChatsViewControllerChat::inviteToContactsFinishedSuccessfully()
{
    showMenuAlert(QXInvitationsAPI::inviteToContactFinishedSuccessfullyMessage());
}

void QXChatsViewControllerChat::inviteToContactsFinishedWithError(const QString& error)
{
    showMenuAlert(error);
}

// ---- Conference ------------------------------------------------------------------------------

void QXChatsViewControllerChat::showConferenceInterlocutors()
{
    if (pagesAreMoving())
        return;
    const auto chat = dataSrcs_ ? dataSrcs_->currentChat() : nullptr;
    // An ordinary chat has one partner instead of a member list, so the contact card stands in for
    // it.
    if (!chat || !chat->isConference()) {
        showContactCard();
        return;
    }
    presentModalViewControllerAnimated(
        QXConferenceInvitationContactsViewController::initWithConferenceIdContext(chat->conferenceId(), context()), true);
}

void QXChatsViewControllerChat::showAlertViewLeaveConference()
{
    const auto self = sharedSelf();
    auto* alert = new ui::AlertView(QString(), menuText("Czy na pewno chcesz opuścić konferencję?"),
                                    std::weak_ptr<ui::AlertViewDelegate>(self), menuText("Anuluj"), {menuText("Wyjdź")});
    alert->setTag(LeaveConferenceAlertTag);
    alert->show();
}

// "Anuluj" is index 0 and "Wyjdź" is 1, so only the confirmation leaves. Alerts from showMenuAlert
// are given no delegate and do not arrive here.
void QXChatsViewControllerChat::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    if (alert && alert->tag() == LeaveConferenceAlertTag && index == 1)
        leaveConference();
}

void QXChatsViewControllerChat::leaveConference()
{
    const auto chat = dataSrcs_ ? dataSrcs_->currentChat() : nullptr;
    // A conference that ended under the user was left already.
    if (chat && chat != endedChat_ && chat->isConference() && context())
        chat->leaveConferenceInContext(*context());
    // Going back happens in every case, even when there was nothing to leave.
    if (auto* module = dynamic_cast<QXChatsModuleController*>(moduleController()))
        module->back();
}

// ---- Clearing and closing --------------------------------------------------------------------

void QXChatsViewControllerChat::clearChatContent()
{
    const auto chat = dataSrcs_ ? dataSrcs_->currentChat() : nullptr;
    if (!chat)
        return;
    // The messages are held twice, in the page's list and in the chat, and both have to be
    // emptied. The list is cleared even when no page view exists for it yet.
    if (const auto list = dataSrcs_->dataSrcAtIndex(dataSrcs_->currentChatIdx())) {
        QXChatsActiveChatView* page = chatViewForDataSource(list.get());
        list->tableViewSetMessages(page ? page->tableView() : nullptr, {});
    }
    chat->clearChatContent();
}

void QXChatsViewControllerChat::closeChat()
{
    const auto chat = dataSrcs_ ? dataSrcs_->currentChat() : nullptr;
    // handleActiveChatActiveOrLatestChange normally removes the page when the chat's notification
    // comes. For an ended chat that handler may already have run, kept the page and dropped the
    // observer, so no further notification would close it. dropEndedChat therefore resets
    // endedChat_ and calls the handler directly.
    if (chat && chat == endedChat_)
        dropEndedChat(); // gone from the store already: only its page is left to close
    else if (chat && context())
        chat->moveActiveToLatestOrDeleteInContext(*context());
}
